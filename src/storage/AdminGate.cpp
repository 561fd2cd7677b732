#include "storage/AdminGate.h"

#include "storage/Moteur.h"
#include "storage/Transaction.h"

#include "storage/Datas_dmd.h"
#include "storage/Settings.h"

#include "storage/SecretHash.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace olmu::admin {

namespace {

// The code in force on a new installation, until the administrator changes it
// (README: "Code administrateur").
constexpr char CodeParDefaut[] = "K4TR9VZ";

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

// The main file's connection, when the program has it open.
QSqlDatabase baseAdministration()
{
    return QSqlDatabase::database(QString::fromLatin1(TdmdDatas::MainConnection), false);
}

bool tableAdministration(const QSqlDatabase &db, bool *present)
{
    return moteurDe(db).tableExiste(db, QStringLiteral("Administration"), present, nullptr);
}

// The stored hash: the main file's (Administration table) and, while it has
// none, the one older versions kept in the settings file. `lisible` is false
// when a place that may hold it cannot be read: the code is then unknown,
// never the default.
struct CodeStocke
{
    bool lisible = true;
    QString hash;
};

CodeStocke hacheStocke(const QString &iniPath)
{
    const QSqlDatabase db = baseAdministration();
    if (db.isOpen()) {
        bool present = false;
        if (!tableAdministration(db, &present))
            return {false, {}};
        if (present) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("select AD_MOT_DE_PASSE from Administration "
                                       "where coalesce(AD_MOT_DE_PASSE, '') <> '' "
                                       "order by AD_COMPTEUR desc limit 1")))
                return {false, {}};
            if (q.next())
                return {true, q.value(0).toString().trimmed()};
        }
    }
    if (QFileInfo::exists(iniPath)) {
        QFile f(iniPath);
        if (!f.open(QIODevice::ReadOnly))
            return {false, {}};
    }
    return {true, readIniValue(iniPath, QString::fromUtf8(SectionAdministration),
                               QString::fromUtf8(CleMotDePasse))
                      .trimmed()};
}

// Writes the hash where it is kept: the main file when it is open with its
// Administration table, otherwise the settings file.
bool ecritHache(const QString &hash, const QString &iniPath)
{
    QSqlDatabase db = baseAdministration();
    bool present = false;
    if (db.isOpen() && tableAdministration(db, &present) && present) {
        Transaction transaction(db);
        if (!transaction.started())
            return false;
        QSqlQuery del(db);
        QSqlQuery ins(db);
        ins.prepare(QStringLiteral("insert into Administration (AD_MOT_DE_PASSE) values (?)"));
        ins.addBindValue(hash);
        return del.exec(QStringLiteral("delete from Administration")) && ins.exec()
            && transaction.commit();
    }
    if (db.isOpen())
        return false; // the main file cannot be read: nothing is written elsewhere
    return writeIniValue(iniPath, QString::fromUtf8(SectionAdministration),
                         QString::fromUtf8(CleMotDePasse), hash);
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
    return storage::hacheSecret(code);
}

bool VerifieHache(const QString &hash, const QString &code)
{
    // A stored hash whose cost is above the program's own is invalid: it
    // would freeze the window at every prompt.
    return storage::verifieSecret(hash, code);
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
    const CodeStocke stored = hacheStocke(iniPath);
    if (!stored.lisible)
        return {}; // unknown: no answer passes
    return stored.hash.isEmpty() ? hacheParDefaut() : stored.hash;
}

bool codeLisible(const QString &iniPath)
{
    return hacheStocke(iniPath).lisible;
}

QString messageCodeIllisible(const QString &iniPath)
{
    return QStringLiteral("Le mot de passe administrateur ne peut pas être lu : le fichier « %1 » "
                          "ou le fichier de données n'est pas lisible pour cet utilisateur. "
                          "Demandez à l'administrateur du poste d'ouvrir Olmu une fois, ou de "
                          "vous donner les droits de lecture sur ce fichier.")
        .arg(QDir::toNativeSeparators(iniPath));
}

bool ReponseAcceptee(const QString &answer, const QString &iniPath)
{
    const QString normalised = NormaliseReponse(answer);
    // Only a well-formed answer can be the code; the others fail at once.
    if (!CodeConforme(normalised))
        return false;
    const QString hash = hacheEnVigueur(iniPath);
    return !hash.isEmpty() && VerifieHache(hash, normalised);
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
    if (hash.isEmpty() || !ecritHache(hash, iniPath))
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
            "Le mot de passe ne peut pas être enregistré (fichier de données ou de "
            "configuration en lecture seule), il n'a pas été modifié !");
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
    const QString hash = hacheEnVigueur(iniPath);
    return !hash.isEmpty() && VerifieHache(hash, code) ? code : QString();
}

} // namespace olmu::admin
