/*
 * Checks the establishment row, turns it into a web form and reads the server's answer back into a
 * registration number stored in ET_ID. enregistreEtablissement runs the whole sequence in the
 * calling thread: pending edits are posted, required fields checked, limits set, the form sent,
 * the reply parsed and the number written. The other functions keep no state that changes between
 * calls, so a caller that sends the request from another thread can use them one by one in the
 * same order.
 */
#include "establishment/Enregistrement.h"

#include "net/NetworkSettings.h"
#include "storage/DataTable.h"

#include <QRegularExpression>
#include <QSysInfo>

namespace olmu {

const QList<ChampObligatoire> &champsObligatoires()
{
    // Built once, on the first call, and kept until the program ends. premierChampVide returns
    // pointers into this list, so they stay valid after the call.
    static const QList<ChampObligatoire> champs {
        {QStringLiteral("ET_NOM"), QStringLiteral("Veuillez saisir le nom de l'établissement")},
        {QStringLiteral("ET_CP"), QStringLiteral("Veuillez saisir le code postal")},
        {QStringLiteral("ET_VILLE"), QStringLiteral("Veuillez saisir la ville")},
        {QStringLiteral("ET_REFERENT"),
         QStringLiteral("Veuillez saisir le pharmacien responsable de l'activité")},
        {QStringLiteral("ET_MAIL"), QStringLiteral("Veuillez saisir l'adresse mail")},
    };
    return champs;
}

const ChampObligatoire *premierChampVide(const DataTable *et)
{
    // The list order decides which message comes first: with ET_CP and ET_MAIL both empty, the
    // postal code is asked for.
    for (const ChampObligatoire &c : champsObligatoires()) {
        if (et->text(c.field).isEmpty())
            return &c;
    }
    return nullptr;
}

QString texteConnexionEnCours()
{
    return QStringLiteral("Connexion sur la base de données...");
}

QString texteEnregistrementEffectue()
{
    return QStringLiteral("Enregistrement / Mise à jour effectué");
}

QString texteEnregistrementEchoue()
{
    return QStringLiteral("Enregistrement non effectué");
}

QString messageEnregistrementEchoue(const QString &detail)
{
    return QStringLiteral("L'enregistrement a échoué : %1").arg(detail);
}

QString systemeExploitation()
{
    return QSysInfo::prettyProductName();
}

QList<QPair<QString, QString>> formulaireEnregistrement(const DataTable *et,
                                                       const QString &systeme)
{
    // The values are copied out of the row here, so the finished form can go to another thread
    // without the table. ET_ID is sent as it stands, which is 0 after a reset.
    return {
        {QStringLiteral("AU_ET_COMPTEUR"), QString::number(et->integer(QStringLiteral("ET_ID")))},
        {QStringLiteral("AU_ET_NOM"), et->text(QStringLiteral("ET_NOM"))},
        {QStringLiteral("AU_ET_TYPE"), et->text(QStringLiteral("ET_TYPE"))},
        {QStringLiteral("AU_ET_REFERENT"), et->text(QStringLiteral("ET_REFERENT"))},
        {QStringLiteral("AU_ET_MAIL"), et->text(QStringLiteral("ET_MAIL"))},
        {QStringLiteral("AU_ET_CP"), et->text(QStringLiteral("ET_CP"))},
        {QStringLiteral("AU_ET_VILLE"), et->text(QStringLiteral("ET_VILLE"))},
        {QStringLiteral("AU_OS_SYSTEME"), systeme},
    };
}

void limiteTransfertEnregistrement(net::Transfer &transfer)
{
    transfer.setReplyLimit(TailleMaxReponseEnregistrement);
    transfer.setTotalTimeout(DureeMaxEnregistrementMs);
}

std::optional<int> numeroEnregistrement(const QByteArray &reply)
{
    // Nine digits at most, so the largest match, 999999999, fits an int and toInt cannot overflow.
    // A ten-digit number is refused even when it would fit.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d{1,9})\\s*$"));
    const QRegularExpressionMatch m = number.match(QString::fromUtf8(reply));
    if (!m.hasMatch())
        return std::nullopt;
    const int value = m.captured(1).toInt();
    // "0" and "000" pass the pattern but stop here, since an ET_ID of 0 means not registered. A
    // reply of " 57" and a line break gives 57.
    if (value <= 0)
        return std::nullopt;
    return value;
}

QString extraitReponse(const QByteArray &reply, int maximum)
{
    // A UTF-8 character takes at most four bytes, so with a maximum of 200 only the first 800
    // bytes are decoded, whatever the size of the reply.
    const QString text = QString::fromUtf8(reply.left(qsizetype(maximum) * 4)).trimmed();
    QString shown;
    for (const QChar c : text.left(maximum)) {
        // Tabs and line breaks are control characters too, so the extract stays on one line.
        const bool control = c.category() == QChar::Other_Control
            || c.category() == QChar::Other_Format || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
        shown += control ? QChar(QChar::ReplacementCharacter) : c;
    }
    // The second test catches bytes dropped before decoding. For 900 bytes starting with 700
    // blanks, the 800 kept trim down to 100 characters, under the maximum, yet the "…" is still
    // due.
    if (text.size() > maximum || reply.size() > qsizetype(maximum) * 4)
        shown += QChar(0x2026);
    return shown;
}

bool enregistreNumero(DataTable *et, int numero, QString *error)
{
    // A row already being edited is left so, and what was typed in it is posted together with the
    // number.
    if (!et->isEditing())
        et->edit();
    et->setValue(QStringLiteral("ET_ID"), numero);
    if (et->post())
        return true;
    if (error)
        *error = et->lastError();
    return false;
}

bool enregistreEtablissement(DataTable *et, const net::NetworkSettings &settings,
                             net::Transfer &transfer, QString *reply, QString *error)
{
    // Posted first, so that the check and the form below work on the stored row.
    if (et->isEditing() && !et->post()) {
        if (error)
            *error = et->lastError();
        return false;
    }
    if (const ChampObligatoire *vide = premierChampVide(et)) {
        if (error)
            *error = vide->message;
        return false;
    }
    limiteTransfertEnregistrement(transfer);
    const net::Result r = transfer.postForm(settings.registrationUrl(),
                                            formulaireEnregistrement(et, systemeExploitation()));
    // Handed over before any test, so the caller has the server's text for a refused reply as
    // well.
    if (reply)
        *reply = QString::fromUtf8(r.body);
    if (!r.ok) {
        if (error)
            *error = messageEnregistrementEchoue(r.error);
        return false;
    }
    // A request that succeeded may still bring back a web page or an error text; ET_ID is touched
    // only when the reply is a number.
    const std::optional<int> numero = numeroEnregistrement(r.body);
    if (!numero) {
        if (error)
            *error = messageEnregistrementEchoue(
                QStringLiteral("la réponse du serveur n'est pas un numéro d'enregistrement."));
        return false;
    }
    return enregistreNumero(et, *numero, error);
}

} // namespace olmu
