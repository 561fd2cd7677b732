// Upgrade of older database files: what is added, what is kept, the backup
// copy, the single transaction, and that a second opening changes nothing.
#include "storage/SeedScript.h"
#include "storage/Upgrade.h"
#include "support/StorageTestUtil.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;
using namespace olmu::test;

namespace {

const QString MainFile = QStringLiteral("Datas.ABS");
const QString QualityFile = QStringLiteral("Qualite.ABS");

storage::UpgradeResult upgrade(const QString &fileName, QSqlDatabase db, const QString &path)
{
    return fileName == MainFile ? storage::upgradeMainFile(db, path)
                                : storage::upgradeQualityFile(db, path);
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT

private:
    // A folder holding both files in the older layout.
    bool makeOlder(QTemporaryDir &dir)
    {
        QString error;
        if (!storage::writeOlderLayout(dir.path(), seedDir(), &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        return true;
    }
    // The layout of a freshly generated delivered file.
    QStringList deliveredLayout(const QString &fileName)
    {
        QTemporaryDir dir;
        QString error;
        if (!storage::writeDeliveredFiles(dir.path(), seedDir(), &error))
            qWarning("%s", qPrintable(error));
        Connection c(QDir(dir.path()).filePath(fileName), true);
        return layoutOf(c.db());
    }

private slots:
    void qualityFileGetsNewColumnsAndKeepsRows()
    {
        QTemporaryDir dir;
        QVERIFY(makeOlder(dir));
        const QString path = QDir(dir.path()).filePath(QualityFile);
        const QByteArray original = fileBytes(path);

        Connection c(path);
        const QString ncColumns = QStringLiteral(
            "select NC_COMPTEUR, NC_NUMERO, NC_DATE, NC_SAISI_PAR, NC_PERSONNE, NC_COMMENTAIRE, "
            "NC_EQ_STERILITE, NC_EQ_ACIDE, NC_EQ_ACIDE_AUTRE, NC_HO_FLUX, NC_EN_ZAC, "
            "NC_ORDONNANCIER, NC_SERVICE from NonConformite order by NC_COMPTEUR");
        const QString stepRows
            = QStringLiteral("select * from Etape_NonConformite order by EN_COMPTEUR");
        const QString periodRows = QStringLiteral(
            "select PE_COMPTEUR, PE_DEBUT, PE_FIN, PE_NB_PREP, PE_NB_NC, PE_PCT_NC "
            "from Periode order by PE_COMPTEUR");
        const QStringList ncBefore = c.rows(ncColumns);
        const QStringList stepsBefore = c.rows(stepRows);
        const QStringList periodsBefore = c.rows(periodRows);
        QCOMPARE(ncBefore.size(), 4);
        QCOMPARE(periodsBefore.size(), 3);

        const storage::UpgradeResult r = storage::upgradeQualityFile(c.db(), path);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(!r.applied.isEmpty());

        // The copy is beside the file, named after the time, equal to the
        // file as it was.
        QVERIFY(QRegularExpression(QStringLiteral("^Qualite\\.ABS\\.bak-\\d{8}-\\d{6}$"))
                    .match(QFileInfo(r.backupPath).fileName())
                    .hasMatch());
        QCOMPARE(QFileInfo(r.backupPath).absolutePath(), QFileInfo(path).absolutePath());
        QCOMPARE(fileBytes(r.backupPath), original);

        // New columns: no drug, no dose, not anticipated in every old row.
        QCOMPARE(c.rows(ncColumns), ncBefore);
        QCOMPARE(c.rows(QStringLiteral("select NC_MOLECULE, NC_POSOLOGIE, NC_ANTICIPATION "
                                       "from NonConformite")),
                 QStringList(4, QStringLiteral("NULL | NULL | 0")));
        // Every period already there counts as not finished.
        QCOMPARE(c.rows(QStringLiteral("select PE_TERMINEE from Periode")),
                 QStringList(3, QStringLiteral("0")));
        QCOMPARE(c.rows(periodRows), periodsBefore);
        QCOMPARE(c.rows(stepRows), stepsBefore);

        // Drugs: a new, empty list.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Molecule")).toInt(), 0);

        const QStringList indexes = indexesOf(c.db());
        for (const QString &expected :
             {QStringLiteral("NonConformite_IDX_MOLECULE (NC_MOLECULE)"),
              QStringLiteral("NonConformite_IDX_ANTICIPATION (NC_ANTICIPATION)"),
              QStringLiteral("Molecule_IDX_COMPTEUR unique (MO_COMPTEUR)"),
              QStringLiteral("Molecule_IDX_NOM (MO_NOM)"),
              QStringLiteral("Periode_IDX_TERMINEE (PE_TERMINEE)"),
              QStringLiteral("Service_IDX_COMPTEUR (SE_COMPTEUR)")})
            QVERIFY2(indexes.contains(expected), qPrintable(expected));

        // A new non-conformity is not anticipated unless said so.
        QSqlQuery q(c.db());
        QVERIFY(q.exec(QStringLiteral("insert into NonConformite (NC_NUMERO) values (5)")));
        QCOMPARE(c.scalar(QStringLiteral("select NC_ANTICIPATION from NonConformite "
                                         "where NC_NUMERO = 5"))
                     .toInt(),
                 0);
    }

    void mainFileGetsMissingTablesAndKeepsRows()
    {
        QTemporaryDir dir;
        QVERIFY(makeOlder(dir));
        const QString path = QDir(dir.path()).filePath(MainFile);
        const QByteArray original = fileBytes(path);

        Connection c(path);
        QMap<QString, QStringList> before;
        for (const QString &table : tableNames(c.db()))
            before[table] = c.rows(QStringLiteral("select * from %1").arg(table));
        QCOMPARE(before.value(QStringLiteral("Calcul")).size(), 3);

        const storage::UpgradeResult r = storage::upgradeMainFile(c.db(), path);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.applied.size(), 5);
        QCOMPARE(fileBytes(r.backupPath), original);

        for (const QString &table :
             {QStringLiteral("Prevention"), QStringLiteral("TypePrevention"),
              QStringLiteral("PreventionDetail"), QStringLiteral("PersonnelDetail"),
              QStringLiteral("ControleDetail")}) {
            QVERIFY2(tableNames(c.db()).contains(table), qPrintable(table));
            QCOMPARE(c.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), 0);
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(c.rows(QStringLiteral("select * from %1").arg(it.key())), it.value());
    }

    // An upgraded older file has exactly the layout of a delivered one:
    // same tables, columns (names, types, defaults, order) and indexes.
    void upgradedLayoutEqualsDelivered_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("main file") << MainFile;
        QTest::newRow("quality file") << QualityFile;
    }
    void upgradedLayoutEqualsDelivered()
    {
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        QVERIFY(makeOlder(dir));
        const QString path = QDir(dir.path()).filePath(fileName);
        Connection c(path);
        QVERIFY(layoutOf(c.db()) != deliveredLayout(fileName));
        const storage::UpgradeResult r = upgrade(fileName, c.db(), path);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(layoutOf(c.db()), deliveredLayout(fileName));
    }

    void secondOpeningChangesNothing_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("main file") << MainFile;
        QTest::newRow("quality file") << QualityFile;
    }
    void secondOpeningChangesNothing()
    {
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        QVERIFY(makeOlder(dir));
        const QString path = QDir(dir.path()).filePath(fileName);
        {
            Connection c(path);
            const storage::UpgradeResult first = upgrade(fileName, c.db(), path);
            QVERIFY2(first.ok, qPrintable(first.error));
            QVERIFY(!first.backupPath.isEmpty());
        }
        QCOMPARE(backupsOf(dir.path(), fileName).size(), 1);
        const QByteArray afterFirst = fileBytes(path);

        Connection c(path);
        const QStringList layout = layoutOf(c.db());
        const storage::UpgradeResult second = upgrade(fileName, c.db(), path);
        QVERIFY2(second.ok, qPrintable(second.error));
        QVERIFY(second.applied.isEmpty());
        QVERIFY(second.backupPath.isEmpty());
        QCOMPARE(layoutOf(c.db()), layout);
        c.close();
        QCOMPARE(backupsOf(dir.path(), fileName).size(), 1);
        QCOMPARE(fileBytes(path), afterFirst);
    }

    void deliveredFilesNeedNoUpgrade_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("main file") << MainFile;
        QTest::newRow("quality file") << QualityFile;
    }
    void deliveredFilesNeedNoUpgrade()
    {
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString path = QDir(dir.path()).filePath(fileName);
        const QByteArray original = fileBytes(path);
        {
            Connection c(path);
            const storage::UpgradeResult r = upgrade(fileName, c.db(), path);
            QVERIFY2(r.ok, qPrintable(r.error));
            QVERIFY2(r.applied.isEmpty(), qPrintable(r.applied.join(QStringLiteral(", "))));
            QVERIFY(r.backupPath.isEmpty());
        }
        QVERIFY(backupsOf(dir.path(), fileName).isEmpty());
        QCOMPARE(fileBytes(path), original);
    }

    // Each step has its own test: a file that already has some of what is
    // new gets only the rest, and what it has is left as it is.
    void partlyUpgradedQualityFile()
    {
        QTemporaryDir dir;
        QVERIFY(makeOlder(dir));
        const QString path = QDir(dir.path()).filePath(QualityFile);
        Connection c(path);
        QSqlQuery q(c.db());
        QVERIFY(q.exec(QStringLiteral("alter table NonConformite add column NC_MOLECULE INTEGER")));
        QVERIFY(q.exec(QStringLiteral("update NonConformite set NC_MOLECULE = 7")));
        QVERIFY(q.exec(QStringLiteral("create table Molecule (MO_COMPTEUR INTEGER PRIMARY KEY "
                                      "AUTOINCREMENT, MO_NOM VARCHAR(200))")));
        QVERIFY(q.exec(QStringLiteral("insert into Molecule (MO_NOM) values ('cisplatine')")));
        QVERIFY(
            q.exec(QStringLiteral("create index Service_IDX_COMPTEUR on Service (SE_COMPTEUR)")));
        q.finish();

        const storage::UpgradeResult r = storage::upgradeQualityFile(c.db(), path);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(!r.applied.join(QLatin1Char(' ')).contains(QStringLiteral("NC_MOLECULE")));
        QVERIFY(!r.applied.join(QLatin1Char(' ')).contains(QStringLiteral("Table Molecule")));
        QVERIFY(!r.applied.join(QLatin1Char(' ')).contains(QStringLiteral("Service")));
        QCOMPARE(c.rows(QStringLiteral("select NC_MOLECULE, NC_POSOLOGIE, NC_ANTICIPATION "
                                       "from NonConformite")),
                 QStringList(4, QStringLiteral("7 | NULL | 0")));
        QCOMPARE(c.rows(QStringLiteral("select MO_NOM from Molecule")),
                 QStringList {QStringLiteral("cisplatine")});
        QVERIFY(
            indexesOf(c.db()).contains(QStringLiteral("NonConformite_IDX_MOLECULE (NC_MOLECULE)")));
    }

    void presentMainTableIsLeftUnchanged()
    {
        QTemporaryDir dir;
        QVERIFY(makeOlder(dir));
        const QString path = QDir(dir.path()).filePath(MainFile);
        Connection c(path);
        QSqlQuery q(c.db());
        QVERIFY(q.exec(QStringLiteral("create table TypePrevention (TP_COMPTEUR INTEGER PRIMARY "
                                      "KEY AUTOINCREMENT, TP_NOM VARCHAR(80))")));
        QVERIFY(
            q.exec(QStringLiteral("insert into TypePrevention (TP_NOM) values ('Vaccination')")));
        q.finish();

        const storage::UpgradeResult r = storage::upgradeMainFile(c.db(), path);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.applied.size(), 4);
        QCOMPARE(c.rows(QStringLiteral("select TP_COMPTEUR, TP_NOM from TypePrevention")),
                 QStringList {QStringLiteral("1 | Vaccination")});
        QVERIFY(!indexesOf(c.db())
                     .join(QLatin1Char(' '))
                     .contains(QStringLiteral("TypePrevention_IDX")));
        QVERIFY(tableNames(c.db()).contains(QStringLiteral("PreventionDetail")));
    }

    // A statement that fails undoes every change of the file: the engine's
    // message is given back, the copy taken before stays.
    void failedStepRollsBackEverything_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("blocker"); // a table named like an index to create
        QTest::newRow("main file") << MainFile << QStringLiteral("ControleDetail_IDX_QUALITE");
        QTest::newRow("quality file") << QualityFile << QStringLiteral("Periode_IDX_TERMINEE");
    }
    void failedStepRollsBackEverything()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, blocker);
        QTemporaryDir dir;
        QVERIFY(makeOlder(dir));
        const QString path = QDir(dir.path()).filePath(fileName);
        Connection c(path);
        QSqlQuery q(c.db());
        QVERIFY(q.exec(QStringLiteral("create table %1 (X INTEGER)").arg(blocker)));
        q.finish();
        const QStringList layout = layoutOf(c.db());
        const QByteArray original = fileBytes(path);

        const storage::UpgradeResult r = upgrade(fileName, c.db(), path);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(blocker), qPrintable(r.error));
        QVERIFY(r.applied.isEmpty());
        QCOMPARE(layoutOf(c.db()), layout);
        QCOMPARE(fileBytes(r.backupPath), original);
        // Still usable: nothing left half done or locked.
        QSqlQuery after(c.db());
        QVERIFY(after.exec(QStringLiteral("select count(*) from %1").arg(blocker)));
    }

    void missingFileMessage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("main file") << QStringLiteral("/opt/olmu/Datas.ABS");
        QTest::newRow("spaces and accents")
            << QStringLiteral("/home/pharmacie/Unité centralisée/Qualite.ABS");
    }
    void missingFileMessage()
    {
        QFETCH(QString, path);
        QCOMPARE(storage::missingFileMessage(path),
                 QStringLiteral("Le fichier de données \"") + QDir::toNativeSeparators(path)
                     + QStringLiteral("\" n'existe pas, l'application va se terminer !"));
    }
};

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
