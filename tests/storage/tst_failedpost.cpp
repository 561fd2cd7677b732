// An edit that cannot be written is never lost without a word: the failure
// is reported with the file and the reason, the typed values stay pending
// (to be corrected or cancelled), and nothing moves away from them.
#include "support/TestSupport.h"
#include "register/Registre.h"
#include "storage/Datas_dmd.h"
#include "support/StorageTestUtil.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;
using namespace olmu::test;

namespace {

// Makes every write to `table` fail as a full or read-only disk would.
bool refuseWrites(QSqlDatabase db, const QString &table, const QString &when = {})
{
    QSqlQuery q(db);
    const QString cond = when.isEmpty() ? QString() : QStringLiteral(" WHEN ") + when;
    return q.exec(QStringLiteral("CREATE TRIGGER refus_insert_%1 BEFORE INSERT ON %1%2 BEGIN "
                                 "SELECT RAISE(ABORT, 'disque plein'); END")
                      .arg(table, cond))
        && q.exec(QStringLiteral("CREATE TRIGGER refus_update_%1 BEFORE UPDATE ON %1%2 BEGIN "
                                 "SELECT RAISE(ABORT, 'disque plein'); END")
                      .arg(table, cond));
}

} // namespace

class TestFailedPost : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TdmdDatas> m_dm;

    // Three open periods of 2026 and a non-conformity in each.
    bool addPeriods()
    {
        QSqlQuery q(m_dm->dbQualite());
        for (int month : {1, 2, 3}) {
            const QString start = QStringLiteral("2026-%1-01").arg(month, 2, 10, QLatin1Char('0'));
            const QString end = QStringLiteral("2026-%1-28").arg(month, 2, 10, QLatin1Char('0'));
            if (!q.exec(QStringLiteral("insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_NB_NC, "
                                       "PE_TERMINEE) values ('%1', '%2', 100, 0, 0)")
                            .arg(start, end))
                || !q.exec(QStringLiteral("insert into NonConformite (NC_NUMERO, NC_DATE) "
                                          "values (%1, '%2')")
                               .arg(month)
                               .arg(start)))
                return false;
        }
        q.finish();
        m_dm->tblPeriodeQualite->refresh();
        m_dm->tblNonConformite->refresh();
        return m_dm->tblPeriodeQualite->recordCount() == 3;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_dm = openDeliveredCopy(m_dir.path());
        QVERIFY(m_dm);
        QVERIFY(m_dm->tblCalcul->locateKey(2));
    }
    void cleanup() { m_dm.reset(); }

    // A new equipment line that cannot be written stays with what was typed,
    // and the message names the table, the file and the reason.
    void failedInsertIsReportedAndKept()
    {
        QVERIFY(refuseWrites(m_dm->dbMain(), QStringLiteral("Materiel")));
        QSignalSpy reported(m_dm.get(), &TdmdDatas::ecritureEchouee);
        DataTable *lines = m_dm->tblMateriel;
        const int before = lines->recordCount();
        QVERIFY(lines->append());
        QVERIFY(lines->setValue(QStringLiteral("MA_NOM"), QStringLiteral("Isolateur 2")));
        QVERIFY(!lines->post());

        QCOMPARE(reported.count(), 1);
        const QString message = reported.at(0).at(0).toString();
        QVERIFY2(message.contains(QStringLiteral("Materiel")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("« %1 »")
                                      .arg(QDir::toNativeSeparators(m_dm->mainFilePath()))),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("disque plein")), qPrintable(message));
        QCOMPARE(lines->state(), DataTable::Insert);
        QCOMPARE(lines->recordCount(), before + 1);
        QCOMPARE(lines->text(QStringLiteral("MA_NOM")), QStringLiteral("Isolateur 2"));

        // The user cancels: the line goes, nothing was stored.
        lines->cancel();
        QCOMPARE(lines->recordCount(), before);
    }

    // Adding a row while the pending edit cannot be written: refused, the
    // pending edit stays, and values meant for the refused row do not land
    // in it.
    void appendRefusedWhileEditFails()
    {
        QVERIFY(refuseWrites(m_dm->dbMain(), QStringLiteral("Materiel")));
        DataTable *lines = m_dm->tblMateriel;
        QVERIFY(lines->recordCount() > 0);
        const int before = lines->recordCount();
        QVERIFY(lines->setValue(QStringLiteral("MA_NOM"), QStringLiteral("Hotte corrigée")));
        QVERIFY(!lines->append());
        QVERIFY(!lines->setValue(QStringLiteral("MA_NOM"), QString()));
        QCOMPARE(lines->state(), DataTable::Edit);
        QCOMPARE(lines->recordCount(), before);
        QCOMPARE(lines->text(QStringLiteral("MA_NOM")), QStringLiteral("Hotte corrigée"));
        // Back in the event loop, the pending row can be corrected again.
        QCoreApplication::processEvents();
        QVERIFY(lines->setValue(QStringLiteral("MA_NOM"), QStringLiteral("Hotte")));
        QCOMPARE(lines->text(QStringLiteral("MA_NOM")), QStringLiteral("Hotte"));
    }

    // Neither moving the master nor reloading throws the typed line away.
    void masterMoveAndReloadKeepTheLine_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("master moves") << "master";
        QTest::newRow("detail reloads") << "refresh";
        QTest::newRow("detail moves") << "first";
    }
    void masterMoveAndReloadKeepTheLine()
    {
        QFETCH(QString, action);
        QVERIFY(refuseWrites(m_dm->dbMain(), QStringLiteral("Materiel")));
        DataTable *lines = m_dm->tblMateriel;
        QVERIFY(lines->append());
        QVERIFY(lines->setValue(QStringLiteral("MA_NOM"), QStringLiteral("Isolateur 2")));
        const int calcul = m_dm->tblCalcul->currentRow();
        if (action == QLatin1String("master"))
            QVERIFY(!m_dm->tblCalcul->first());
        else if (action == QLatin1String("refresh"))
            lines->refresh();
        else
            QVERIFY(!lines->first());
        QCOMPARE(m_dm->tblCalcul->currentRow(), calcul);
        QCOMPARE(lines->state(), DataTable::Insert);
        QCOMPARE(lines->text(QStringLiteral("MA_NOM")), QStringLiteral("Isolateur 2"));
    }

    // A number beyond the column's range is refused on entry, and one read
    // from a file is invalid (null), never wrapped.
    void integerRangeOnEntry_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("1e300") << QVariant(1e300);
        QTest::newRow("text 1e300") << QVariant(QStringLiteral("1e300"));
        QTest::newRow("above 32 bits") << QVariant(QStringLiteral("3000000000"));
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc"));
    }
    void integerRangeOnEntry()
    {
        QFETCH(QVariant, value);
        QVERIFY(addPeriods());
        DataTable *periods = m_dm->tblPeriodeQualite;
        QVERIFY(periods->first());
        const QVariant before = periods->value(QStringLiteral("PE_NB_PREP"));
        QVERIFY(!periods->setValue(QStringLiteral("PE_NB_PREP"), value));
        QCOMPARE(periods->value(QStringLiteral("PE_NB_PREP")), before);
        QVERIFY(!periods->lastError().isEmpty());
        QVERIFY(periods->setValue(QStringLiteral("PE_NB_PREP"), 2147483647));
        QCOMPARE(periods->integer(QStringLiteral("PE_NB_PREP")), 2147483647);
    }
    void integerOutOfRangeInFileReadsAsInvalid_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("1e300") << "1e300";
        QTest::newRow("-1e300") << "-1e300";
        QTest::newRow("above 32 bits") << "5000000000";
    }
    void integerOutOfRangeInFileReadsAsInvalid()
    {
        QFETCH(QString, stored);
        QVERIFY(addPeriods());
        DataTable *periods = m_dm->tblPeriodeQualite;
        QSqlQuery q(m_dm->dbQualite());
        QVERIFY(q.exec(QStringLiteral("update Periode set PE_NB_PREP = %1 "
                                      "where PE_COMPTEUR = (select min(PE_COMPTEUR) from Periode)")
                           .arg(stored)));
        periods->refresh();
        QVERIFY(periods->first());
        QVERIFY(periods->isNull(QStringLiteral("PE_NB_PREP")));
        QVERIFY(ListePeriodes(periods).first().nbPrep.isNull());
    }

    // The periods are recomputed all together or not at all.
    void periodsRecomputedInOneTransaction()
    {
        QVERIFY(addPeriods());
        DataTable *periods = m_dm->tblPeriodeQualite;
        QSqlQuery q(m_dm->dbQualite());
        QVERIFY(q.exec(QStringLiteral("update Periode set PE_NB_NC = 999, PE_TERMINEE = 0")));
        q.finish();
        QVERIFY(periods->recordCount() >= 2);
        const qint64 last = periods->keyAt(periods->recordCount() - 1);
        QVERIFY(refuseWrites(m_dm->dbQualite(), QStringLiteral("Periode"),
                             QStringLiteral("NEW.PE_COMPTEUR = %1").arg(last)));
        periods->refresh();
        QSignalSpy reported(periods, &DataTable::postFailed);
        QVERIFY(!CalculePeriodes(periods));
        QCOMPARE(reported.count(), 1); // the user is told
        Connection c(m_dm->qualityFilePath(), true);
        QCOMPARE(c.rows(QStringLiteral("select distinct PE_NB_NC from Periode")),
                 QStringList {QStringLiteral("999")});
        QCOMPARE(periods->state(), DataTable::Browse);
        QCOMPARE(periods->integer(QStringLiteral("PE_NB_NC")), 999);
    }
};

QTEST_GUILESS_MAIN(TestFailedPost)
#include "tst_failedpost.moc"
