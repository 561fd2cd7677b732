#include "storage/AdminGate.h"

#include "storage/Settings.h"

#include <QByteArray>
#include <sodium.h>

namespace olmu::admin {

namespace {

// The code in force on a new installation, until the administrator changes it
// (README: "Code administrateur").
constexpr char CodeParDefaut[] = "K4TR9VZ";

bool initSodium()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString &cheminImpose()
{
    static QString path;
    return path;
}

const QString &hacheParDefaut()
{
    static QString hash;
    if (hash.isEmpty())
        hash = HacheCode(QString::fromLatin1(CodeParDefaut));
    return hash;
}

QString hacheStocke(const QString &iniPath)
{
    return readIniValue(iniPath, QString::fromUtf8(SectionAdministration),
                        QString::fromUtf8(CleMotDePasse))
        .trimmed();
}

} // namespace

QString NormaliseReponse(const QString &answer)
{
    QString kept = answer.left(LongueurCode);
    for (QChar &c : kept) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return kept;
}

bool CodeConforme(const QString &code)
{
    if (code.size() != LongueurCode)
        return false;
    for (const QChar c : code) {
        const bool capital = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!capital && !digit)
            return false;
    }
    return true;
}

QString HacheCode(const QString &code)
{
    if (!initSodium())
        return {};
    const QByteArray clear = code.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, clear.constData(), quint64(clear.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool VerifieHache(const QString &hash, const QString &code)
{
    if (hash.isEmpty() || !initSodium())
        return false;
    const QByteArray stored = hash.toLatin1();
    const QByteArray clear = code.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), clear.constData(), quint64(clear.size()))
        == 0;
}

QString cheminConfiguration()
{
    return cheminImpose().isEmpty() ? settingsFilePath() : cheminImpose();
}

void setCheminConfiguration(const QString &iniPath)
{
    cheminImpose() = iniPath;
}

QString hacheEnVigueur(const QString &iniPath)
{
    const QString stored = hacheStocke(iniPath);
    return stored.isEmpty() ? hacheParDefaut() : stored;
}

bool ReponseAcceptee(const QString &answer, const QString &iniPath)
{
    const QString normalised = NormaliseReponse(answer);
    // Only a well-formed answer can be the code; the others fail at once.
    if (!CodeConforme(normalised))
        return false;
    return VerifieHache(hacheEnVigueur(iniPath), normalised);
}

Changement ChangeCode(const QString &ancien, const QString &nouveau, const QString &confirmation,
                      const QString &iniPath)
{
    if (!ReponseAcceptee(ancien, iniPath))
        return Changement::AncienIncorrect;
    if (!CodeConforme(nouveau))
        return Changement::NouveauNonConforme;
    if (nouveau != confirmation)
        return Changement::ConfirmationDifferente;
    const QString hash = HacheCode(nouveau);
    if (hash.isEmpty()
        || !writeIniValue(iniPath, QString::fromUtf8(SectionAdministration),
                          QString::fromUtf8(CleMotDePasse), hash))
        return Changement::EcritureImpossible;
    return Changement::Effectue;
}

QString MessageChangement(Changement result)
{
    switch (result) {
    case Changement::Effectue:
        return QStringLiteral("Le mot de passe administrateur a été modifié.");
    case Changement::AncienIncorrect:
        return QStringLiteral("L'ancien mot de passe est incorrect !");
    case Changement::NouveauNonConforme:
        return QStringLiteral(
            "Le nouveau mot de passe doit comporter exactement 7 lettres majuscules ou chiffres !");
    case Changement::ConfirmationDifferente:
        return QStringLiteral("Les deux saisies du nouveau mot de passe sont différentes !");
    case Changement::EcritureImpossible:
        return QStringLiteral(
            "Le fichier de configuration ne peut pas être écrit, le mot de passe n'a pas été "
            "modifié !");
    }
    return {};
}

bool pressePapierActive(const QString &iniPath)
{
    return readIniBool(iniPath, QString::fromUtf8(SectionAdministration),
                       QString::fromUtf8(ClePressePapier), false);
}

QString codePourPressePapier(const QString &iniPath)
{
    if (!pressePapierActive(iniPath))
        return {};
    const QString code = QString::fromLatin1(CodeParDefaut);
    return VerifieHache(hacheEnVigueur(iniPath), code) ? code : QString();
}

} // namespace olmu::admin
