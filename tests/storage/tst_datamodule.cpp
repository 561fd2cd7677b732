// The data module on the delivered files: every table object opens, links
// and look-ups work on the real schema, missing files are reported.
#include "storage/Upgrade.h"
#include "support/StorageTestUtil.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;

// Each test works on its own copy of the delivered files in a temporary folder, so changes made by
// one are not seen by another.
class TestDataModule : public QObject
{
    Q_OBJECT
private slots:
    void opensEveryTableOfTheDeliveredFiles()
    {
        // Declared before the module so that it is destroyed after it: the files are closed before
        // their folder is removed.
        QTemporaryDir dir;
        auto dm = test::openDeliveredCopy(dir.path());
        QVERIFY(dm);
        for (DataTable *t : dm->mainTables() + dm->qualityTables())
            QVERIFY2(t->isOpen(), qPrintable(t->tableName()));
        // No row is located first, so these checks also rely on the opening leaving each table on
        // its first row.
        QCOMPARE(dm->tblEtablissement->recordCount(), 1);
        QCOMPARE(dm->tblEtablissement->text("ET_TYPE"), QStringLiteral("Public"));
        QCOMPARE(dm->tblCalcul->text("CA_TYPE"), QStringLiteral("C"));
    }

    void linesFollowTheCurrentCalculation()
    {
        QTemporaryDir dir;
        auto dm = test::openDeliveredCopy(dir.path());
        QVERIFY(dm);
        // Moving the calculation is enough to change the lines shown; the test makes no refresh of
        // the linked tables.
        QVERIFY(dm->tblCalcul->locateKey(2));
        // Without this check the loop below would pass on an empty table.
        QVERIFY(dm->tblMateriel->recordCount() > 0);
        for (int r = 0; r < dm->tblMateriel->recordCount(); ++r)
            QCOMPARE(dm->tblMateriel->valueAt(r, "MA_CALCUL").toLongLong(), 2);
        QVERIFY(dm->tblPrevention->recordCount() > 0);
        // Calculation 1 has no lines, so the linked tables must become empty rather than keep the
        // rows of calculation 2.
        QVERIFY(dm->tblCalcul->locateKey(1));
        QCOMPARE(dm->tblMateriel->recordCount(), 0);
        QCOMPARE(dm->tblPrevention->recordCount(), 0);
    }

    void stepsShowTheirNames()
    {
        QTemporaryDir dir;
        auto dm = test::openDeliveredCopy(dir.path());
        QVERIFY(dm);
        DataTable *nc = dm->tblNonConformite;
        nc->append();
        nc->setValue("NC_NUMERO", 1);
        // The parent is posted before a step is added, since the step takes its EN_NC from the key
        // of the current parent row.
        QVERIFY(nc->post());
        DataTable *steps = dm->tblEtapeNc;
        steps->append();
        steps->setValue("EN_ETAPE", 1);
        // 0 matches no point, which the look-up must show as an empty text and not as an error.
        steps->setValue("EN_POINT", 0);
        steps->setValue("EN_DECISION", 1);
        QVERIFY(steps->post());
        // EN_NC was not set by the test: the link filled it in.
        QCOMPARE(steps->integer("EN_NC"), nc->currentKey());
        QVERIFY(!steps->text("EN_ETAPE_LK").isEmpty());
        QCOMPARE(steps->text("EN_POINT_LK"), QString());
        QCOMPARE(steps->text("EN_DECISION_LK"), QStringLiteral("Préparation détruite"));
    }

    void missingFilesAreReported_data()
    {
        QTest::addColumn<bool>("mainPresent");
        QTest::addColumn<bool>("qualityPresent");
        QTest::addColumn<QString>("missing");
        QTest::newRow("main missing")
            << false << true << QString::fromLatin1(TdmdDatas::MainFileName);
        QTest::newRow("quality missing")
            << true << false << QString::fromLatin1(TdmdDatas::QualityFileName);
        // Only the main file is expected, because the opening stops at the first failure.
        QTest::newRow("both missing, main first")
            << false << false << QString::fromLatin1(TdmdDatas::MainFileName);
    }
    void missingFilesAreReported()
    {
        QFETCH(bool, mainPresent);
        QFETCH(bool, qualityPresent);
        QFETCH(QString, missing);
        QTemporaryDir dir;
        QVERIFY(test::copyDeliveredFiles(dir.path()));
        if (!mainPresent)
            QFile::remove(dir.filePath(TdmdDatas::MainFileName));
        if (!qualityPresent)
            QFile::remove(dir.filePath(TdmdDatas::QualityFileName));
        TdmdDatas dm;
        dm.setDataDir(dir.path());
        // Attached before the opening, as a spy records only the signals sent after it is made.
        QSignalSpy opened(&dm, &TdmdDatas::fileOpened);
        QString error;
        // The && leaves the quality file untried when the main one fails, so the message and the
        // last signal both concern the same file.
        const bool ok = dm.OuvreBaseDonnees(&error) && dm.OuvreBaseQualite(&error);
        QVERIFY(!ok);
        const QString path = QDir::toNativeSeparators(dir.filePath(missing));
        QCOMPARE(error,
                 QStringLiteral(
                     "Le fichier de données \"%1\" n'existe pas, l'application va se terminer !")
                     .arg(path));
        // The path of the last file tried is the one handed to the clipboard.
        QCOMPARE(opened.last().first().toString(), path);
    }

    void reopeningReturnsToTheFirstRow()
    {
        QTemporaryDir dir;
        auto dm = test::openDeliveredCopy(dir.path());
        QVERIFY(dm);
        // Leaves the first row, so that the return to row 0 checked below is a real move.
        QVERIFY(dm->tblCalcul->locateKey(2));
        dm->tblCalcul->setValue("CA_TITRE", "Titre en cours");
        QVERIFY(dm->tblCalcul->post());
        // Opens again on the same module, without closing it first; the posted title must then be
        // read back from the file.
        QVERIFY(dm->OuvreBaseDonnees());
        QCOMPARE(dm->tblCalcul->currentRow(), 0);
        QVERIFY(dm->tblCalcul->locateKey(2));
        QCOMPARE(dm->tblCalcul->text("CA_TITRE"), QStringLiteral("Titre en cours"));
    }

    // A file that cannot be written is found at the opening and opened
    // read-only: its tables refuse every change before any write is tried,
    // and the file stays as it was. A writable file is found writable and is
    // left untouched by the check.
    void filesThatCannotBeWrittenOpenReadOnly_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only") << true;
        QTest::newRow("writable") << false;
    }
    void filesThatCannotBeWrittenOpenReadOnly()
    {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        QVERIFY(test::copyDeliveredFiles(dir.path()));
        TdmdDatas dm;
        dm.setDataDir(dir.path());
        // Set before the opening, where the module decides how each file is opened.
        dm.setLectureSeuleForcee(readOnly);
        // The bytes are taken before the opening so that the final comparison also covers what the
        // opening and its write check do.
        const QByteArray main = test::fileBytes(dm.mainFilePath());
        const QByteArray quality = test::fileBytes(dm.qualityFilePath());
        QVERIFY(dm.OuvreBaseDonnees());
        QVERIFY(dm.OuvreBaseQualite());
        QCOMPARE(dm.lectureSeule(), readOnly);
        // One message for each of the two files, the main file first as it is opened first.
        QCOMPARE(dm.messagesLectureSeule().size(), readOnly ? 2 : 0);
        if (readOnly) {
            QVERIFY2(dm.messagesLectureSeule().first().contains(
                         QDir::toNativeSeparators(dm.mainFilePath())),
                     qPrintable(dm.messagesLectureSeule().first()));
            QVERIFY(dm.messagesLectureSeule().first().contains(QStringLiteral("lecture seule")));
        }
        for (DataTable *t : dm.mainTables() + dm.qualityTables())
            QCOMPARE(t->lectureSeule(), readOnly);

        DataTable *calcul = dm.tblCalcul;
        QVERIFY(calcul->locateKey(2));
        const int lines = dm.tblMateriel->recordCount();
        // The setter itself reports the refusal: it gives false on a read-only table, and on a
        // writable one it gives true and starts an edit.
        QCOMPARE(calcul->setValue("CA_TITRE", "Autre titre"), !readOnly);
        QCOMPARE(calcul->isEditing(), !readOnly);
        if (readOnly) {
            QVERIFY(calcul->lastError().contains(QStringLiteral("lecture seule")));
            QVERIFY(!dm.tblMateriel->append());
            QVERIFY(!dm.tblMateriel->remove());
            // The refused append and remove must leave the row count as it was, with no table left
            // in edit.
            QCOMPARE(dm.tblMateriel->recordCount(), lines);
            QVERIFY(dm.tablesEnSaisie().isEmpty());
        } else {
            // Drops the edit without posting it; otherwise the writable case could not expect an
            // unchanged file.
            calcul->cancel();
        }
        // Closed before the bytes are read again, so that the comparison sees the files as the
        // module leaves them.
        dm.closeAll();
        QCOMPARE(test::fileBytes(dm.mainFilePath()), main);
        QCOMPARE(test::fileBytes(dm.qualityFilePath()), quality);
    }
};

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
