/*
 * Builds the table objects for two database files, each file with its own named connection, and
 * opens, upgrades, snapshots and closes those files. The constructor wires tables, master links
 * and look-ups without opening anything. An opening then closes what was open, checks the file,
 * connects, upgrades, settles read-only state and finally opens the tables. The two table lists
 * carry this flow: their order is the opening order, so a master has to be created before its
 * details. When a server is configured, openings go to the server routine and the file steps are
 * skipped.
 */
#include "storage/Datas_dmd.h"

#include "storage/FichierSortie.h"
#include "storage/FrenchOrder.h"
#include "storage/Sauvegardes.h"
#include "storage/SqliteFile.h"
#include "storage/Upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace olmu {

// The program's folder can only be asked for once an application object exists, so without one the
// current directory is the starting data folder. setDataDir() can replace it before the first
// opening.
TdmdDatas::TdmdDatas(QObject *parent)
    : QObject(parent)
    , m_dataDir(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                             : QDir::currentPath())
{
    const QString main = QString::fromLatin1(MainConnection);
    const QString qual = QString::fromLatin1(QualityConnection);

    // Main file, in opening order: masters before their details.
    tblListeCoutType = mainTable(QStringLiteral("TypeCout"));
    // This object and the TypeCout one above have no master, so they are not tied to a current
    // row. The linked pair over the same two tables is tblTypeCout and tblCoutDetail, further
    // down.
    tblListeCoutDetail = mainTable(QStringLiteral("CoutDetail"));
    tblDefinition = mainTable(QStringLiteral("Definition"));
    tblEtablissement = mainTable(QStringLiteral("Etablissement"));
    tblSalaire = mainTable(QStringLiteral("Salaire"));
    tblListeSalaire = mainTable(QStringLiteral("ListeSalaire"));
    tblListeSalaire->setOrderBy(QStringLiteral("LS_NOM"));
    tblDetailSalaire = mainTable(QStringLiteral("DetailSalaire"));
    // The second argument is the column of the detail table that holds the key of its master's
    // row. The master pointer must already be set here, which is why tblListeSalaire is created
    // first.
    tblDetailSalaire->setMaster(tblListeSalaire, QStringLiteral("DS_LISTE"));
    tblEnvironnement = mainTable(QStringLiteral("Environnement"));
    tblTypePrevention = mainTable(QStringLiteral("TypePrevention"));
    tblTypePrevention->setOrderBy(QStringLiteral("TP_NOM"));
    tblCalcul = mainTable(QStringLiteral("Calcul"));
    tblMateriel = mainTable(QStringLiteral("Materiel"));
    tblMateriel->setMaster(tblCalcul, QStringLiteral("MA_CALCUL"));
    tblPersonnel = mainTable(QStringLiteral("Personnel"));
    tblPersonnel->setMaster(tblCalcul, QStringLiteral("PE_CALCUL"));
    tblPersonnelDetail = mainTable(QStringLiteral("PersonnelDetail"));
    // Third level of a chain: Calcul, then Personnel, then PersonnelDetail. Each level names just
    // its direct master, and ouvreTable() climbs the chain from there.
    tblPersonnelDetail->setMaster(tblPersonnel, QStringLiteral("PN_PERSONNEL"));
    tblControle = mainTable(QStringLiteral("Controle"));
    tblControle->setMaster(tblCalcul, QStringLiteral("CO_CALCUL"));
    tblControleDetail = mainTable(QStringLiteral("ControleDetail"));
    tblControleDetail->setMaster(tblControle, QStringLiteral("CD_CONTROLE"));
    tblPrevention = mainTable(QStringLiteral("Prevention"));
    tblPrevention->setMaster(tblCalcul, QStringLiteral("PR_CALCUL"));
    tblPreventionDetail = mainTable(QStringLiteral("PreventionDetail"));
    tblPreventionDetail->setMaster(tblPrevention, QStringLiteral("PD_PREVENTION"));
    // Second object over TypeCout, serving as master of tblCoutDetail. Its position and edits are
    // separate from those of tblListeCoutType, so moving in one does not move the other.
    tblTypeCout = mainTable(QStringLiteral("TypeCout"));
    tblCoutDetail = mainTable(QStringLiteral("CoutDetail"));
    tblCoutDetail->setMaster(tblTypeCout, QStringLiteral("CD_TYPECOUT"));
    tblQualite = mainTable(QStringLiteral("Qualite"));
    tblPeriode = mainTable(QStringLiteral("Periode"));
    tblPeriode->setMaster(tblQualite, QStringLiteral("PE_QUALITE"));
    tblPeriodeDetail = mainTable(QStringLiteral("PeriodeDetail"));
    tblPeriodeDetail->setMaster(tblPeriode, QStringLiteral("PD_PERIODE"));
    // Look-ups name a connection and a table rather than a DataTable, so they put no condition on
    // the creation order. The field PD_TYPECOUT_LK shows the TC_NOM of the row whose TC_COMPTEUR
    // equals PD_TYPECOUT.
    tblPeriodeDetail->addLookup(QStringLiteral("PD_TYPECOUT_LK"), QStringLiteral("PD_TYPECOUT"),
                                main, QStringLiteral("TypeCout"), QStringLiteral("TC_COMPTEUR"),
                                QStringLiteral("TC_NOM"));
    tblPeriodeDetail->addLookup(QStringLiteral("PD_COUTDETAIL_LK"), QStringLiteral("PD_COUTDETAIL"),
                                main, QStringLiteral("CoutDetail"), QStringLiteral("CD_COMPTEUR"),
                                QStringLiteral("CD_NOM"));
    tblPeriodeDetail->setFieldTitle(QStringLiteral("PD_NOMBRE"), QStringLiteral("Qté"));
    tblPeriodeDetail->setFieldTitle(QStringLiteral("PD_PE"), QStringLiteral("P/E"));
    // Titles go on the look-up fields, not on the key columns behind them, since the names are
    // what the user reads.
    tblPeriodeDetail->setFieldTitle(QStringLiteral("PD_TYPECOUT_LK"), QStringLiteral("Catégorie"));
    tblPeriodeDetail->setFieldTitle(QStringLiteral("PD_COUTDETAIL_LK"), QStringLiteral("Détail"));
    tblMaj = mainTable(QStringLiteral("Maj"));
    tblTexte = mainTable(QStringLiteral("Texte"));

    // Quality file, in opening order.
    tblListePoint = qualityTable(QStringLiteral("Point"));
    tblListeDescription = qualityTable(QStringLiteral("Description"));
    tblCategorie = qualityTable(QStringLiteral("Categorie"));
    tblParametre = qualityTable(QStringLiteral("Parametres"));
    tblParametre->setMaster(tblCategorie, QStringLiteral("PA_CATEGORIE"));
    tblDecision = qualityTable(QStringLiteral("Decision"));
    tblMolecule = qualityTable(QStringLiteral("Molecule"));
    tblService = qualityTable(QStringLiteral("Service"));
    tblEtape = qualityTable(QStringLiteral("Etape"));
    // Linked counterpart of tblListePoint: this one follows the current Etape, while the other has
    // no master.
    tblPoint = qualityTable(QStringLiteral("Point"));
    tblPoint->setMaster(tblEtape, QStringLiteral("PO_ETAPE"));
    tblDescription = qualityTable(QStringLiteral("Description"));
    tblDescription->setMaster(tblPoint, QStringLiteral("DE_POINT"));
    tblUtilisateur = qualityTable(QStringLiteral("Utilisateur"));
    tblUtilisateur->setOrderBy(QStringLiteral("UT_NOM"));
    tblNonConformite = qualityTable(QStringLiteral("NonConformite"));
    tblNonConformite->setOrderBy(QStringLiteral("NC_NUMERO"));
    tblNonConformite->setFieldTitle(QStringLiteral("NC_NUMERO"), QStringLiteral("Numéro"));
    tblNonConformite->setFieldTitle(QStringLiteral("NC_ORDONNANCIER"),
                                    QStringLiteral("N° Ordonancier"));
    tblNonConformite->addLookup(QStringLiteral("NC_SAISI_PAR_LK"), QStringLiteral("NC_SAISI_PAR"),
                                qual, QStringLiteral("Utilisateur"), QStringLiteral("UT_COMPTEUR"),
                                QStringLiteral("UT_NOM"));
    // These nine columns all hold a key into Parametres, so one loop gives each its look-up. For
    // example NC_EQ_ACIDE yields the field NC_EQ_ACIDE_LK, showing the PA_NOM found through
    // PA_COMPTEUR. A new column of this kind only needs its name added to the list.
    for (const char *f :
         {"NC_EQ_ACIDE", "NC_EQ_AUTOMATE", "NC_EQ_MAINTENANCE", "NC_EQ_STERILITE", "NC_EN_ZAC",
          "NC_EN_MAINTENANCE", "NC_EN_ELIMINATION", "NC_HO_FLUX", "NC_HO_MAINTENANCE"}) {
        const QString field = QString::fromLatin1(f);
        tblNonConformite->addLookup(field + QStringLiteral("_LK"), field, qual,
                                    QStringLiteral("Parametres"), QStringLiteral("PA_COMPTEUR"),
                                    QStringLiteral("PA_NOM"));
    }
    tblEtapeNc = qualityTable(QStringLiteral("Etape_NonConformite"));
    tblEtapeNc->setMaster(tblNonConformite, QStringLiteral("EN_NC"));
    tblEtapeNc->addLookup(QStringLiteral("EN_ETAPE_LK"), QStringLiteral("EN_ETAPE"), qual,
                          QStringLiteral("Etape"), QStringLiteral("ET_COMPTEUR"),
                          QStringLiteral("ET_NOM"));
    tblEtapeNc->addLookup(QStringLiteral("EN_POINT_LK"), QStringLiteral("EN_POINT"), qual,
                          QStringLiteral("Point"), QStringLiteral("PO_COMPTEUR"),
                          QStringLiteral("PO_NOM"));
    tblEtapeNc->addLookup(QStringLiteral("EN_DESCRIPTION_LK"), QStringLiteral("EN_DESCRIPTION"),
                          qual, QStringLiteral("Description"), QStringLiteral("DE_COMPTEUR"),
                          QStringLiteral("DE_NOM"));
    // Decision and Description both use the column names DE_COMPTEUR and DE_NOM; the table name
    // alone tells the two look-ups apart.
    tblEtapeNc->addLookup(QStringLiteral("EN_DECISION_LK"), QStringLiteral("EN_DECISION"), qual,
                          QStringLiteral("Decision"), QStringLiteral("DE_COMPTEUR"),
                          QStringLiteral("DE_NOM"));
    tblEtapeNc->setFieldTitle(QStringLiteral("EN_ETAPE_LK"), QStringLiteral("Etape"));
    tblEtapeNc->setFieldTitle(QStringLiteral("EN_POINT_LK"), QStringLiteral("Point"));
    tblEtapeNc->setFieldTitle(QStringLiteral("EN_DESCRIPTION_LK"), QStringLiteral("Description"));
    // The main file has a table of the same name, held by tblPeriode; the connection given by
    // qualityTable() keeps them distinct.
    tblPeriodeQualite = qualityTable(QStringLiteral("Periode"));
    tblListeParametre = qualityTable(QStringLiteral("Parametres"));
}

// Runs while the table objects still exist: they are children of this object and are deleted
// later, by the QObject destructor. The connections are registered globally in Qt and would
// otherwise stay open after this object is gone.
TdmdDatas::~TdmdDatas()
{
    closeAll();
}

// Creates a table object owned by this object through the Qt parent and appends it to the list, so
// the order of calls in the constructor becomes the opening order. A failed write of the table is
// relayed as ecritureEchouee, which lets a listener connect once instead of to each table.
DataTable *TdmdDatas::mainTable(const QString &table)
{
    auto *t = new DataTable(QString::fromLatin1(MainConnection), table, this);
    connect(t, &DataTable::postFailed, this, &TdmdDatas::ecritureEchouee);
    m_mainTables.append(t);
    return t;
}

// Same as mainTable(), on the quality connection and list. A table put in the wrong list would be
// opened, closed and made read-only along with the wrong file.
DataTable *TdmdDatas::qualityTable(const QString &table)
{
    auto *t = new DataTable(QString::fromLatin1(QualityConnection), table, this);
    connect(t, &DataTable::postFailed, this, &TdmdDatas::ecritureEchouee);
    m_qualityTables.append(t);
    return t;
}

// Changes the paths used from the next opening on; a file already open stays on its connection
// until it is closed or reopened.
void TdmdDatas::setDataDir(const QString &dir)
{
    m_dataDir = dir;
    // No output may land on the files of this folder.
    storage::protegeDossier(dir);
}

// Computed at each call from the current folder: "/srv/donnees" gives "/srv/donnees/Datas.ABS".
// The result is also the key of the file in m_lectureSeule, so it must be used there in this exact
// form.
QString TdmdDatas::mainFilePath() const
{
    return QDir(m_dataDir).filePath(QString::fromLatin1(MainFileName));
}

QString TdmdDatas::qualityFilePath() const
{
    return QDir(m_dataDir).filePath(QString::fromLatin1(QualityFileName));
}

// The false argument stops Qt from opening the connection as a side effect of looking it up. The
// handle may therefore be closed, or invalid if no opening has registered the connection yet.
QSqlDatabase TdmdDatas::dbMain() const
{
    return QSqlDatabase::database(QString::fromLatin1(MainConnection), false);
}

QSqlDatabase TdmdDatas::dbQualite() const
{
    return QSqlDatabase::database(QString::fromLatin1(QualityConnection), false);
}

// Expects the connection to be closed already, because Qt applies the file name and the options
// only at the next open().
bool TdmdDatas::openConnection(const QString &connection, const QString &path, QString *error)
{
    // Reuses the registered connection when there is one: adding the same name again would make Qt
    // replace it and invalidate the handles and queries still using it.
    QSqlDatabase db = QSqlDatabase::contains(connection)
        ? QSqlDatabase::database(connection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    // The empty string matters when reopening: it clears a read-only option left on the reused
    // connection by an earlier opening.
    db.setConnectOptions(m_lectureSeuleForcee ? QStringLiteral("QSQLITE_OPEN_READONLY")
                                              : QString());
    if (!db.open()) {
        if (error)
            *error = QStringLiteral("Le fichier « %1 » ne peut pas être ouvert.\nDétail : %2")
                         .arg(QDir::toNativeSeparators(path), db.lastError().text());
        return false;
    }
    // SQLite keeps the busy timeout and the collations per connection, not in the file, so both
    // are set again after each open, before the upgrade or a table runs a query.
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(storage::AttenteVerrouMs));
    installFrenchCollation(db);
    return true;
}

namespace {
// Tables are closed before their connection, so that none still holds a query on it. The
// connection stays registered for reuse by openConnection(); a name not registered yet is skipped.
void closeConnection(const QList<DataTable *> &tables, const QString &connection)
{
    for (DataTable *t : tables)
        t->close();
    if (QSqlDatabase::contains(connection))
        QSqlDatabase::database(connection, false).close();
}

// Follows the list order, which puts masters ahead of their details, and stops at the first
// failure so that the error reported is the one of that table.
bool openTables(const QList<DataTable *> &tables, QString *error)
{
    for (DataTable *t : tables) {
        if (!t->open()) {
            if (error)
                *error = t->lastError();
            return false;
        }
    }
    return true;
}
} // namespace

bool TdmdDatas::OuvreBaseDonnees(QString *error, Ouverture ouverture)
{
    if (m_serveur.postgres)
        return ouvreSurServeur(true, error, ouverture);
    const QString path = QDir::toNativeSeparators(mainFilePath());
    emit fileOpened(path);
    const QString connection = QString::fromLatin1(MainConnection);
    // Comes before the checks, so a reopening that is refused does not leave the former file in
    // use.
    closeConnection(m_mainTables, connection);
    // SQLite creates an empty database when asked to open a path that does not exist; testing
    // first turns a missing file into an error instead.
    if (!QFileInfo::exists(mainFilePath())) {
        if (error)
            *error = storage::missingFileMessage(mainFilePath());
        return false;
    }
    m_echec = storage::EchecOuverture::Aucun;
    // Asked before connecting: a non-empty text is the reason to refuse the file, and SQLite then
    // never touches it.
    const QString obstacle = storage::obstacleOuverture(mainFilePath());
    if (!obstacle.isEmpty()) {
        m_echec = storage::EchecOuverture::Autre;
        if (error)
            *error = obstacle;
        return false;
    }
    if (!openConnection(connection, mainFilePath(), error))
        return false;
    const storage::UpgradeResult up
        = storage::upgradeMainFile(dbMain(), mainFilePath(), m_verification);
    // Copied on success as well, since dernierEchec() has to report the latest opening. The field
    // is shared by both files, so read it before opening the other one.
    m_echec = up.echec;
    if (!up.ok) {
        if (error)
            *error = up.texteComplet();
        // A file refused by the upgrade is not used at all.
        closeConnection(m_mainTables, QString::fromLatin1(MainConnection));
        return false;
    }
    // Placed after the upgrade, whose result says whether the file is read-only, and before the
    // tables open. It covers every table of the file, so those opened later with ouvreTable()
    // already carry the right state.
    detecteLectureSeule(m_mainTables, dbMain(), mainFilePath(), up.lectureSeule);
    if (ouverture == Ouverture::FichierSeul)
        return true;
    return openTables(m_mainTables, error);
}

// Same sequence as OuvreBaseDonnees(), on the quality file, connection and tables; a change to the
// order of steps in one belongs in the other too. The two files open independently, and closing or
// refusing this one leaves the main tables alone.
bool TdmdDatas::OuvreBaseQualite(QString *error, Ouverture ouverture)
{
    if (m_serveur.postgres)
        return ouvreSurServeur(false, error, ouverture);
    const QString path = QDir::toNativeSeparators(qualityFilePath());
    emit fileOpened(path);
    const QString connection = QString::fromLatin1(QualityConnection);
    closeConnection(m_qualityTables, connection);
    if (!QFileInfo::exists(qualityFilePath())) {
        if (error)
            *error = storage::missingFileMessage(qualityFilePath());
        return false;
    }
    m_echec = storage::EchecOuverture::Aucun;
    const QString obstacle = storage::obstacleOuverture(qualityFilePath());
    if (!obstacle.isEmpty()) {
        m_echec = storage::EchecOuverture::Autre;
        if (error)
            *error = obstacle;
        return false;
    }
    if (!openConnection(connection, qualityFilePath(), error))
        return false;
    const storage::UpgradeResult up
        = storage::upgradeQualityFile(dbQualite(), qualityFilePath(), m_verification);
    m_echec = up.echec;
    if (!up.ok) {
        if (error)
            *error = up.texteComplet();
        // A file refused by the upgrade is not used at all.
        closeConnection(m_qualityTables, QString::fromLatin1(QualityConnection));
        return false;
    }
    detecteLectureSeule(m_qualityTables, dbQualite(), qualityFilePath(), up.lectureSeule);
    if (ouverture == Ouverture::FichierSeul)
        return true;
    return openTables(m_qualityTables, error);
}

// Sets the state both ways: a file that has become writable again loses its message and its tables
// accept changes, so reopening is enough to leave read-only mode.
void TdmdDatas::detecteLectureSeule(const QList<DataTable *> &tables, const QSqlDatabase &db,
                                    const QString &path, bool lectureSeule)
{
    // Default reason, kept when the upgrade already reported read-only: the test below then
    // short-circuits and ecriturePossible() is not called.
    QString why = QStringLiteral("fichier ouvert en lecture seule");
    const bool refuse = lectureSeule || !storage::ecriturePossible(db, &why);
    if (refuse)
        m_lectureSeule.insert(path, storage::messageOuvertEnLectureSeule(path, why));
    else
        m_lectureSeule.remove(path);
    for (DataTable *t : tables)
        t->setLectureSeule(refuse);
}

// Takes effect without closing anything, so the data can still be read. The path must be one of
// the two files, as whatever is not the main file counts as the quality file.
void TdmdDatas::marqueEndommage(const QString &path, const QString &message)
{
    // Both sides are made absolute before comparing. With the data folder "data" and the working
    // directory "/srv", the path "/srv/data/Datas.ABS" is recognised as the main file.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const bool principal = absolute == QFileInfo(mainFilePath()).absoluteFilePath();
    for (DataTable *t : principal ? m_mainTables : m_qualityTables)
        t->setLectureSeule(true);
    // Stored under the path as this class builds it, not as received, so it replaces an earlier
    // message for the file and the next successful opening can find and remove it.
    m_lectureSeule.insert(principal ? mainFilePath() : qualityFilePath(), message);
}

// Meant for files opened with FichierSeul. Masters are opened first by recursion: asking for
// tblPersonnelDetail opens tblCalcul, then tblPersonnel, then the table itself. The first failure
// in the chain stops it, and its message reaches the caller.
bool TdmdDatas::ouvreTable(DataTable *table, QString *error)
{
    if (!table)
        return false;
    // An open table ends the recursion, so details sharing a master do not open it again.
    if (table->isOpen())
        return true;
    if (!table->database().isOpen()) {
        if (error)
            *error = QStringLiteral("Connexion %1 fermée").arg(table->connectionName());
        return false;
    }
    if (table->master() && !ouvreTable(table->master(), error))
        return false;
    if (!table->open()) {
        if (error)
            *error = table->lastError();
        return false;
    }
    return true;
}

bool TdmdDatas::sauvegarde(bool seulementPremierDuJour, QStringList *written, QString *error)
{
    // A snapshot copies the local files, which do not hold the data in server mode; the message
    // points to the server's own tool instead.
    if (m_serveur.postgres) {
        if (error)
            *error = QStringLiteral("Les données sont sur le serveur PostgreSQL « %1 » : elles se "
                                    "sauvegardent sur le serveur (pg_dump des schémas datas et "
                                    "qualite), pas dans le dossier de données.")
                         .arg(m_serveur.description());
        return false;
    }
    return storage::prendInstantane(m_dataDir, dbMain(), dbQualite(), seulementPremierDuJour,
                                    written, error);
}

// Lists main tables first, then quality ones. The pointers stay owned by this object; an empty
// list means no edit is pending.
QList<DataTable *> TdmdDatas::tablesEnSaisie() const
{
    QList<DataTable *> pending;
    for (DataTable *t : m_mainTables + m_qualityTables) {
        if (t->isEditing())
            pending << t;
    }
    return pending;
}

// Compares the bare file name, not a path; any other name does nothing. Pending edits are not
// checked here, so consult tablesEnSaisie() beforehand.
void TdmdDatas::fermeFichier(const QString &fileName)
{
    if (fileName == QLatin1String(MainFileName))
        closeConnection(m_mainTables, QString::fromLatin1(MainConnection));
    else if (fileName == QLatin1String(QualityFileName))
        closeConnection(m_qualityTables, QString::fromLatin1(QualityConnection));
}

// The connections remain registered in Qt, so both files can be opened again afterwards.
void TdmdDatas::closeAll()
{
    closeConnection(m_qualityTables, QString::fromLatin1(QualityConnection));
    closeConnection(m_mainTables, QString::fromLatin1(MainConnection));
}

} // namespace olmu
