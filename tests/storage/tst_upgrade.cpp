// Upgrade of older database files: what is added, what is kept, the backup
// copy, the single transaction, and that a second opening changes nothing.
#include "storage/SeedScript.h"
#include "storage/SecretHash.h"
#include "storage/Settings.h"
#include "storage/Upgrade.h"
#include "support/StorageTestUtil.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;
using namespace olmu::test;

namespace {

// Both names are also fed to the data-driven tests as row values, and upgrade() picks the routine
// by comparing against this one.
const QString MainFile = QStringLiteral("Datas.ABS");
const QString QualityFile = QStringLiteral("Qualite.ABS");

// Lets one test body serve both files. Any name other than MainFile goes to the quality routine,
// so a third file would need its own case here.
storage::UpgradeResult upgrade(const QString &fileName, QSqlDatabase db, const QString &path)
{
    return fileName == MainFile ? storage::upgradeMainFile(db, path)
                                : storage::upgradeQualityFile(db, path);
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The class keeps no fields: a test that needs files builds its own temporary
// folder, so the order of the tests does not matter. The usual path is to write an older layout,
// note its state, upgrade, then compare with that state.
class TestUpgrade : public QObject
{
    Q_OBJECT

private:
    // A folder holding both files in the older layout.
    bool makeOlder(QTemporaryDir &dir)
    {
        // Reports through the return value because QVERIFY leaves the function with a plain
        // return, which a bool function cannot do. Callers wrap the call in QVERIFY, so a test
        // stops before it works on an incomplete folder.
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
        // The folder is declared before the connection and so destroyed after it: the file is
        // closed by the time the folder is removed. The returned list is independent of both.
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
        // Read before the upgrade touches the file, to be compared later with the backup copy.
        const QStringList originalContent = contentOf(path);

        Connection c(path);
        // The old columns are named one by one because the upgrade adds columns to this table;
        // with "select *" the rows would differ afterwards even if no old value had changed.
        const QString ncColumns = QStringLiteral(
            "select NC_COMPTEUR, NC_NUMERO, NC_DATE, NC_SAISI_PAR, NC_PERSONNE, NC_COMMENTAIRE, "
            "NC_EQ_STERILITE, NC_EQ_ACIDE, NC_EQ_ACIDE_AUTRE, NC_HO_FLUX, NC_EN_ZAC, "
            "NC_ORDONNANCIER, NC_SERVICE from NonConformite order by NC_COMPTEUR");
        // This table is expected to gain nothing, so "select *" is right here: an added column
        // would show up as a difference too.
        const QString stepRows
            = QStringLiteral("select * from Etape_NonConformite order by EN_COMPTEUR");
        // PE_TERMINEE is left out, as it exists only after the upgrade.
        const QString periodRows = QStringLiteral(
            "select PE_COMPTEUR, PE_DEBUT, PE_FIN, PE_NB_PREP, PE_NB_NC, PE_PCT_NC "
            "from Periode order by PE_COMPTEUR");
        const QStringList ncBefore = c.rows(ncColumns);
        const QStringList stepsBefore = c.rows(stepRows);
        const QStringList periodsBefore = c.rows(periodRows);
        // Fixed counts make sure the comparisons below are not between empty lists. The same 4 and
        // 3 give the number of expected rows for the new columns.
        QCOMPARE(ncBefore.size(), 4);
        QCOMPARE(periodsBefore.size(), 3);

        const storage::UpgradeResult r = storage::upgradeQualityFile(c.db(), path);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(!r.applied.isEmpty());

        // The copy is in the backup folder beside the file, named after the
        // time, with the content the file had.
        QVERIFY(QRegularExpression(QStringLiteral("^Qualite-maj-\\d{8}-\\d{6}\\.ABS$"))
                    .match(QFileInfo(r.backupPath).fileName())
                    .hasMatch());
        // An absolute path is compared, so the copy must be in the folder of this very data file
        // and not in one relative to the working directory.
        QCOMPARE(QFileInfo(r.backupPath).absolutePath(),
                 QDir(dir.path()).filePath(QStringLiteral("Sauvegardes")));
        QCOMPARE(contentOf(r.backupPath), originalContent);

        // New columns: no drug, no dose, not anticipated in every old row.
        QCOMPARE(c.rows(ncColumns), ncBefore);
        // rows() gives one text per row with the values joined by " | ". All four rows must read
        // the same, so the query needs no order, and a lost or doubled row would fail as well.
        QCOMPARE(c.rows(QStringLiteral("select NC_MOLECULE, NC_POSOLOGIE, NC_ANTICIPATION "
                                       "from NonConformite")),
                 QStringList(4, QStringLiteral("NULL | NULL | 0")));
        // Every period already there counts as not finished.
        QCOMPARE(c.rows(QStringLiteral("select PE_TERMINEE from Periode")),
                 QStringList(3, QStringLiteral("0")));
        // Read again with the same query as before the upgrade: adding PE_TERMINEE must leave the
        // older values and their order alone.
        QCOMPARE(c.rows(periodRows), periodsBefore);
        QCOMPARE(c.rows(stepRows), stepsBefore);

        // Drugs: the list delivered with the program, usable at once.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Molecule")).toInt(), 48);
        // NC_MOLECULE holds numbers, so the key of a drug matters as much as its name. A list of
        // 48 loaded with shifted keys would pass the count but fail here.
        QCOMPARE(c.scalar(QStringLiteral("select MO_NOM from Molecule where MO_COMPTEUR = 12"))
                     .toString(),
                 QStringLiteral("cisplatine"));

        // Each index is described as its name, "unique" where it applies, and its columns. A right
        // name on the wrong column, or a missing "unique", therefore fails too. Further indexes
        // are allowed here; upgradedLayoutEqualsDelivered() compares the whole layout.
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
        // Only NC_NUMERO is given, so the 0 read back has to come from the column's default and
        // not from a value filled into the rows that were already there.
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
        const QStringList originalContent = contentOf(path);

        Connection c(path);
        // Every row as it was; the calculations without their passwords,
        // which are hashed.
        auto rowsOf = [&c](const QString &table) {
            // CA_PASSE is the one value the upgrade is meant to rewrite here. It is checked on its
            // own at the end of the test.
            if (table == QLatin1String("Calcul"))
                return c.rows(QStringLiteral("select CA_COMPTEUR, CA_TYPE, CA_TITRE, CA_GRILLE, "
                                             "CA_VEROUILLE, CA_PREP_ETA from Calcul"));
            return c.rows(QStringLiteral("select * from %1").arg(table));
        };
        // Holds only the tables present before the upgrade. The later loop walks this map, so
        // tables the upgrade creates are not compared with anything.
        QMap<QString, QStringList> before;
        for (const QString &table : tableNames(c.db()))
            before[table] = rowsOf(table);
        // Shows that the map was really filled, and that the calculations survive as three rows
        // and not as an empty list equal to another.
        QCOMPARE(before.value(QStringLiteral("Calcul")).size(), 3);
        const QStringList clearPasswords = c.rows(QStringLiteral(
            "select CA_PASSE from Calcul where CA_PASSE <> '' order by CA_COMPTEUR"));
        // The condition drops empty passwords and also NULL ones, since a comparison with NULL is
        // never true in SQL. One password is left, which is why hashing counts as a single step
        // below.
        QCOMPARE(clearPasswords, QStringList {QStringLiteral("hotte")});

        const storage::UpgradeResult r = storage::upgradeMainFile(c.db(), path);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.applied.size(), 8); // 6 tables, the prevention types, the passwords
        // The copy must still hold the password as it was: it is taken before any step runs.
        QCOMPARE(contentOf(r.backupPath), originalContent);

        for (const QString &table :
             {QStringLiteral("Prevention"), QStringLiteral("PreventionDetail"),
              QStringLiteral("PersonnelDetail"), QStringLiteral("ControleDetail")}) {
            // These tables must exist and start empty, unlike TypePrevention below, which is
            // filled when it is created.
            QVERIFY2(tableNames(c.db()).contains(table), qPrintable(table));
            QCOMPARE(c.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), 0);
        }
        // The prevention types delivered with the program, usable at once.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from TypePrevention")).toInt(), 8);
        // The eighth name has accented letters, so this also fails if the delivered text is read
        // in the wrong encoding.
        QCOMPARE(c.scalar(QStringLiteral("select TP_NOM from TypePrevention where TP_COMPTEUR = 8"))
                     .toString(),
                 QStringLiteral("Nettoyage et décontamination"));
        // rowsOf() runs the same query as before the upgrade, now against the changed file. Most
        // tables are read with "select *", so a column added to one of them would fail here as
        // well.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(rowsOf(it.key()), it.value());

        // The password kept in the clear is now a hash of itself.
        const QString stored = c.scalar(QStringLiteral(
            "select CA_PASSE from Calcul where CA_PASSE <> '' order by CA_COMPTEUR")).toString();
        // Three checks are needed: the value has the form of a hash, the old password still opens
        // it, and the same word with a capital letter does not, so case has to count.
        QVERIFY2(storage::estHache(stored), qPrintable(stored));
        QVERIFY(storage::verifieSecret(stored, QStringLiteral("hotte")));
        QVERIFY(!storage::verifieSecret(stored, QStringLiteral("Hotte")));
    }

    // An upgraded older file has exactly the layout of a delivered one:
    // same tables, columns (names, types, defaults, order) and indexes.
    void upgradedLayoutEqualsDelivered_data()
    {
        // The column name and type must match the QFETCH in the test slot, otherwise the fetch
        // fails at run time.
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
        // Proves that the older file really differs at the start. Without this, an older layout
        // that was already up to date would let the final comparison pass with an upgrade that did
        // nothing.
        QVERIFY(layoutOf(c.db()) != deliveredLayout(fileName));
        const storage::UpgradeResult r = upgrade(fileName, c.db(), path);
        QVERIFY2(r.ok, qPrintable(r.error));
        // deliveredLayout() generates a new reference file at each call, so the upgraded file is
        // never compared with something the upgrade itself has touched.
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
            // The inner block closes the first connection. The bytes read afterwards are then
            // those of a closed file, and the second upgrade starts from a real reopening.
            Connection c(path);
            const storage::UpgradeResult first = upgrade(fileName, c.db(), path);
            QVERIFY2(first.ok, qPrintable(first.error));
            QVERIFY(!first.backupPath.isEmpty());
        }
        // Counts the copies on disk, whatever path the result gave. The count is taken again after
        // the second run.
        QCOMPARE(backupsOf(dir.path(), fileName).size(), 1);
        // Bytes are stricter than rows: SQLite keeps a change counter in the file header, so even
        // a write that leaves the same rows would be noticed.
        const QByteArray afterFirst = fileBytes(path);

        Connection c(path);
        const QStringList layout = layoutOf(c.db());
        const storage::UpgradeResult second = upgrade(fileName, c.db(), path);
        QVERIFY2(second.ok, qPrintable(second.error));
        // No step applied and no backup path belong together: a copy is made only when there is
        // something to change, otherwise every start of the program would add one.
        QVERIFY(second.applied.isEmpty());
        QVERIFY(second.backupPath.isEmpty());
        QCOMPARE(layoutOf(c.db()), layout);
        // Closed before the file is read again, so that nothing the connection still holds can be
        // missing from the comparison.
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
        // Starts from the delivered files themselves, where the layout test generates its own.
        // They must already contain everything the upgrade would add.
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString path = QDir(dir.path()).filePath(fileName);
        const QByteArray original = fileBytes(path);
        {
            Connection c(path);
            const storage::UpgradeResult r = upgrade(fileName, c.db(), path);
            QVERIFY2(r.ok, qPrintable(r.error));
            // On failure the message lists the steps that were applied, which tells what the
            // delivered file lacks.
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
        // The file is brought halfway by hand: one of the new columns, a drug table with a single
        // row, and one index. The value 7 and the single row make any overwriting visible.
        QVERIFY(q.exec(QStringLiteral("alter table NonConformite add column NC_MOLECULE INTEGER")));
        QVERIFY(q.exec(QStringLiteral("update NonConformite set NC_MOLECULE = 7")));
        QVERIFY(q.exec(QStringLiteral("create table Molecule (MO_COMPTEUR INTEGER PRIMARY KEY "
                                      "AUTOINCREMENT, MO_NOM VARCHAR(200))")));
        QVERIFY(q.exec(QStringLiteral("insert into Molecule (MO_NOM) values ('cisplatine')")));
        QVERIFY(
            q.exec(QStringLiteral("create index Service_IDX_COMPTEUR on Service (SE_COMPTEUR)")));
        // Releases the statement before the upgrade works on the same connection, so that no
        // active statement gets in the way of its transaction.
        q.finish();

        const storage::UpgradeResult r = storage::upgradeQualityFile(c.db(), path);
        QVERIFY2(r.ok, qPrintable(r.error));
        // The steps are joined into one text and searched for a fragment, so the test does not
        // depend on their full wording.
        QVERIFY(!r.applied.join(QLatin1Char(' ')).contains(QStringLiteral("NC_MOLECULE")));
        QVERIFY(!r.applied.join(QLatin1Char(' ')).contains(QStringLiteral("Table Molecule")));
        QVERIFY(!r.applied.join(QLatin1Char(' ')).contains(QStringLiteral("Service")));
        // Each row keeps its 7, while the two missing columns arrive with their usual starting
        // values, NULL and 0.
        QCOMPARE(c.rows(QStringLiteral("select NC_MOLECULE, NC_POSOLOGIE, NC_ANTICIPATION "
                                       "from NonConformite")),
                 QStringList(4, QStringLiteral("7 | NULL | 0")));
        // The delivered list goes only into a table the upgrade has just created. Here the table
        // was present, so its one row stays alone and the 48 drugs are not added.
        QCOMPARE(c.rows(QStringLiteral("select MO_NOM from Molecule")),
                 QStringList {QStringLiteral("cisplatine")});
        // The column was added by hand without its index, so column and index have to be looked
        // for separately.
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
        // Two fewer than the 8 of an untouched older file: neither the table TypePrevention nor
        // its delivered types are added.
        QCOMPARE(r.applied.size(), 6); // 5 tables and the clear password
        QCOMPARE(c.rows(QStringLiteral("select TP_COMPTEUR, TP_NOM from TypePrevention")),
                 QStringList {QStringLiteral("1 | Vaccination")});
        // The index belongs to the creation of the table, so a table found in place does not get
        // it. For the quality file, the index on a column already there is added.
        QVERIFY(!indexesOf(c.db())
                     .join(QLatin1Char(' '))
                     .contains(QStringLiteral("TypePrevention_IDX")));
        QVERIFY(tableNames(c.db()).contains(QStringLiteral("PreventionDetail")));
    }

    // A statement that fails undoes every change of the file: the engine's
    // message is given back, the copy taken before stays.
    // The administrator code's hash that an older version kept in the
    // settings file beside the data is taken over into the main file, once,
    // also when the table is already there without a code.
    void administratorCodeTakenOver_data()
    {
        QTest::addColumn<bool>("tablePresent");
        QTest::newRow("older main file") << false;
        QTest::newRow("table without a code") << true;
    }
    void administratorCodeTakenOver()
    {
        QFETCH(bool, tablePresent);
        QTemporaryDir dir;
        // Delivered files need no upgrade by themselves, so what is applied here comes only from
        // the settings value and, in one row, from the dropped table.
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString path = QDir(dir.path()).filePath(QStringLiteral("Datas.ABS"));
        // The exact text of this hash is expected in the table later. Hashing it a second time
        // during the transfer would fail the test.
        const QString hash = storage::hacheSecret(QStringLiteral("AB12CD3"));
        QVERIFY(writeIniValue(QDir(dir.path()).filePath(QStringLiteral("olmu.ini")),
                              QStringLiteral("Administration"), QStringLiteral("Mot de passe"),
                              hash));
        Connection c(path);
        // Dropping the table gives the state of a main file from before it existed. With the table
        // left in place, it is there but holds no code.
        if (!tablePresent) {
            QSqlQuery q(c.db());
            QVERIFY(q.exec(QStringLiteral("drop table Administration")));
        }
        const storage::UpgradeResult r = storage::upgradeMainFile(c.db(), path);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Exactly one row is expected in both cases, whether the table was just created or already
        // there.
        QCOMPARE(c.rows(QStringLiteral("select AD_MOT_DE_PASSE from Administration")),
                 QStringList {hash});
        QVERIFY(r.applied.contains(QStringLiteral("Code administrateur repris du fichier de réglages")));
        const storage::UpgradeResult again = storage::upgradeMainFile(c.db(), path);
        QVERIFY(again.applied.isEmpty());
    }

    void failedStepRollsBackEverything_data()
    {
        // SQLite keeps tables and indexes in one set of names, so a table with the name of an
        // index makes "create index" fail. Both names belong to indexes on things the upgrade adds
        // itself, the table ControleDetail and the column PE_TERMINEE, so there is earlier work to
        // undo.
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
        // Noted after the blocking table is created, since that table must still be there once the
        // upgrade has been undone.
        const QStringList layout = layoutOf(c.db());
        const QStringList originalContent = contentOf(path);

        const storage::UpgradeResult r = upgrade(fileName, c.db(), path);
        QVERIFY(!r.ok);
        // The full text has to name the object SQLite complained about, while the short error
        // names the file concerned.
        QVERIFY2(r.texteComplet().contains(blocker), qPrintable(r.texteComplet()));
        QVERIFY2(r.error.contains(path), qPrintable(r.error));
        // Steps that ran before the failure must not be reported, as they were undone with the
        // rest.
        QVERIFY(r.applied.isEmpty());
        QCOMPARE(layoutOf(c.db()), layout);
        QCOMPARE(contentOf(r.backupPath), originalContent);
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
        // Only the text is built, so the paths need not exist. The expected path goes through
        // toNativeSeparators() as well, because on Windows the slashes become backslashes.
        QCOMPARE(storage::missingFileMessage(path),
                 QStringLiteral("Le fichier de données \"") + QDir::toNativeSeparators(path)
                     + QStringLiteral("\" n'existe pas, l'application va se terminer !"));
    }
};

// Starts a QCoreApplication only, so the tests run without a display. The moc file has to be
// included after the class because the class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
