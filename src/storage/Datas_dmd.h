// The data module: the only owner of data access. Both connections, one
// table object per table and use with their master-detail links, and the
// opening routines of the two database files. Lives for the whole run.
#pragma once

#include "storage/DataTable.h"
#include "storage/Postgres.h"
#include "storage/Upgrade.h"

#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace olmu {

class TdmdDatas : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *MainConnection = "dbBase";
    static constexpr const char *QualityConnection = "dbQualite";
    static constexpr const char *MainFileName = "Datas.ABS";
    static constexpr const char *QualityFileName = "Qualite.ABS";

    explicit TdmdDatas(QObject *parent = nullptr);
    ~TdmdDatas() override;

    // Folder holding both files; the program's own folder by default.
    void setDataDir(const QString &dir);
    QString dataDir() const { return m_dataDir; }
    QString mainFilePath() const;
    QString qualityFilePath() const;

    QSqlDatabase dbMain() const;
    QSqlDatabase dbQualite() const;

    // What an opening prepares besides the file itself (its lock, checks
    // and upgrade always run).
    enum class Ouverture {
        AvecTables, // every table object of the file is opened too
        FichierSeul // no table object: open those needed with ouvreTable()
    };

    // Open (or reopen) a file, create or upgrade its tables, open its table
    // objects. On failure they return false and `error` holds the French
    // message to show (the missing-file message, or the engine's error).
    bool OuvreBaseDonnees(QString *error = nullptr, Ouverture ouverture = Ouverture::AvecTables);
    bool OuvreBaseQualite(QString *error = nullptr, Ouverture ouverture = Ouverture::AvecTables);
    // Opens one table object of a file already open (with its masters
    // first); false with the reason in `error` otherwise.
    bool ouvreTable(DataTable *table, QString *error = nullptr);
    // Why the last opening failed (Aucun after a success).
    storage::EchecOuverture dernierEchec() const { return m_echec; }
    // Snapshot of both open files into the backup folder beside them
    // ("Sauvegardes"), then pruning. With `seulementPremierDuJour`, only the
    // first call of each day copies anything.
    bool sauvegarde(bool seulementPremierDuJour, QStringList *written = nullptr,
                    QString *error = nullptr);
    // Closes both connections and every table object.
    void closeAll();
    // Closes one file ("Datas.ABS" or "Qualite.ABS") and its table objects,
    // so that it can be replaced; OuvreBaseDonnees()/OuvreBaseQualite() open
    // it again.
    void fermeFichier(const QString &fileName);

    // The full quick check of each file at its opening (olmu-cli --verify,
    // a start after a run that did not end cleanly); otherwise the opening
    // checks the header, the layout and the journal only, and the check runs
    // apart (storage/Integrite.h). Off by default.
    void setVerificationAOuverture(bool verifie) { m_verification = verifie; }
    bool verificationAOuverture() const { return m_verification; }
    // A file found damaged after its opening: its table objects refuse every
    // change from now on, and `message` joins those of read-only files.
    void marqueEndommage(const QString &path, const QString &message);

    // Files that cannot be written are opened read-only: their table objects
    // refuse every change. Detected at each opening (a read-only file, a
    // folder where the engine cannot keep its journal); `forcee` opens both
    // files read-only whatever their rights.
    void setLectureSeuleForcee(bool forcee) { m_lectureSeuleForcee = forcee; }
    bool lectureSeule() const { return !m_lectureSeule.isEmpty(); }
    // One message per file opened read-only, naming it and the reason.
    QStringList messagesLectureSeule() const { return m_lectureSeule.values(); }

    // The data on a PostgreSQL server (storage/Postgres.h) instead of the
    // files of the data folder: each opening then opens the schema of the
    // file on the server. A server whose schema version differs from the
    // program's is opened read-only, with the message saying so.
    void setServeur(const pg::Parametres &serveur, const QString &motDePasse);
    bool surServeur() const { return m_serveur.postgres; }
    pg::Parametres serveur() const { return m_serveur; }

    // ---- main file ------------------------------------------------------
    DataTable *tblListeCoutType = nullptr; // TypeCout
    DataTable *tblListeCoutDetail = nullptr; // CoutDetail
    DataTable *tblDefinition = nullptr;
    DataTable *tblEtablissement = nullptr;
    DataTable *tblSalaire = nullptr;
    DataTable *tblListeSalaire = nullptr; // ordered by LS_NOM
    DataTable *tblDetailSalaire = nullptr; // detail of tblListeSalaire
    DataTable *tblEnvironnement = nullptr;
    DataTable *tblTypePrevention = nullptr; // ordered by TP_NOM
    DataTable *tblCalcul = nullptr;
    DataTable *tblMateriel = nullptr; // detail of tblCalcul
    DataTable *tblPersonnel = nullptr; // detail of tblCalcul
    DataTable *tblPersonnelDetail = nullptr; // detail of tblPersonnel
    DataTable *tblControle = nullptr; // detail of tblCalcul
    DataTable *tblControleDetail = nullptr; // detail of tblControle
    DataTable *tblPrevention = nullptr; // detail of tblCalcul
    DataTable *tblPreventionDetail = nullptr; // detail of tblPrevention
    DataTable *tblTypeCout = nullptr;
    DataTable *tblCoutDetail = nullptr; // detail of tblTypeCout
    DataTable *tblQualite = nullptr;
    DataTable *tblPeriode = nullptr; // detail of tblQualite
    DataTable *tblPeriodeDetail = nullptr; // detail of tblPeriode
    DataTable *tblMaj = nullptr;
    DataTable *tblTexte = nullptr;

    // ---- quality file ---------------------------------------------------
    DataTable *tblListePoint = nullptr; // Point, look-ups only
    DataTable *tblListeDescription = nullptr; // Description, look-ups only
    DataTable *tblCategorie = nullptr;
    DataTable *tblParametre = nullptr; // detail of tblCategorie
    DataTable *tblDecision = nullptr;
    DataTable *tblMolecule = nullptr;
    DataTable *tblService = nullptr;
    DataTable *tblEtape = nullptr;
    DataTable *tblPoint = nullptr; // detail of tblEtape
    DataTable *tblDescription = nullptr; // detail of tblPoint
    DataTable *tblUtilisateur = nullptr; // ordered by UT_NOM
    DataTable *tblNonConformite = nullptr; // ordered by NC_NUMERO
    DataTable *tblEtapeNc = nullptr; // detail of tblNonConformite
    DataTable *tblPeriodeQualite = nullptr; // Periode of the quality file
    DataTable *tblListeParametre = nullptr; // Parametres, look-ups only

    QList<DataTable *> mainTables() const { return m_mainTables; }
    QList<DataTable *> qualityTables() const { return m_qualityTables; }
    // Tables holding an edit or insert that is not written yet.
    QList<DataTable *> tablesEnSaisie() const;

signals:
    // A database file was opened: its full path (the window program puts it
    // on the clipboard).
    void fileOpened(const QString &path);
    // A pending edit of one of the tables could not be written: the French
    // message names the file and the reason. The edit stays pending.
    void ecritureEchouee(const QString &message);

private:
    DataTable *mainTable(const QString &table);
    DataTable *qualityTable(const QString &table);
    bool openConnection(const QString &connection, const QString &path, QString *error);
    void detecteLectureSeule(const QList<DataTable *> &tables, const QSqlDatabase &db,
                             const QString &path, bool lectureSeule);

    bool ouvreSurServeur(bool principal, QString *error, Ouverture ouverture);

    pg::Parametres m_serveur;
    QString m_motDePasse;
    QString m_dataDir;
    storage::EchecOuverture m_echec = storage::EchecOuverture::Aucun;
    QList<DataTable *> m_mainTables;
    QList<DataTable *> m_qualityTables;
    bool m_lectureSeuleForcee = false;
    bool m_verification = false;
    QMap<QString, QString> m_lectureSeule; // path -> message
};

} // namespace olmu
