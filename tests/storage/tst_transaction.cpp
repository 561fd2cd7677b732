// The transaction guard: a write is kept only when committed, given up
// whichever way its function is left, and an immediate transaction keeps
// another connection from writing until it ends.
#include "storage/Transaction.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace olmu;

namespace {

// A failed count gives -1, so it cannot be mistaken for an empty table.
qint64 lignes(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select count(*) from T")) && q.next() ? q.value(0).toLongLong()
                                                                         : -1;
}

// Takes part in the transaction open on this connection, or is committed at once if there is none.
// Returns false when another connection holds the lock.
bool ecrit(const QSqlDatabase &db, int valeur)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into T (V) values (?)"));
    q.addBindValue(valeur);
    return q.exec();
}

// Two inserts; the second one fails when `echec` (a broken statement).
bool deuxEcritures(const QSqlDatabase &db, bool echec, bool valide)
{
    // The guard lives until the function returns. Each return that does not pass through commit()
    // leaves the undoing to its destructor.
    Transaction t(db);
    if (!t.started() || !ecrit(db, 1))
        return false;
    if (echec) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("insert into Absente values (1)")))
            return false; // left without commit: the first insert goes too
    }
    if (!ecrit(db, 2))
        return false;
    return valide ? t.commit() : false;
}

} // namespace

// Two connections, "a" and "b", share one database file: one writes, and the other shows what was
// really committed or is kept from writing. init() and cleanup() open and close both around every
// test and data row.
class TestTransaction : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        for (const char *nom : {"a", "b"}) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QString::fromLatin1(nom));
            db.setDatabaseName(m_dir.filePath(QStringLiteral("t.db")));
            // Without waiting time a blocked write fails at once, so the lock test does not spend
            // the driver's usual delay on each refusal.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(db.open());
        }
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("a")));
        // The file stays in m_dir from one test to the next, so the table may already exist and
        // has to be emptied.
        QVERIFY(q.exec(QStringLiteral("create table if not exists T (V integer)")));
        QVERIFY(q.exec(QStringLiteral("delete from T")));
    }
    void cleanup()
    {
        for (const char *nom : {"a", "b"}) {
            // A connection must be closed and no longer in use before it is removed; the temporary
            // copy here is gone at the end of the statement.
            QSqlDatabase::database(QString::fromLatin1(nom)).close();
            QSqlDatabase::removeDatabase(QString::fromLatin1(nom));
        }
    }

    void allOrNothing_data()
    {
        QTest::addColumn<bool>("echec");
        QTest::addColumn<bool>("valide");
        QTest::addColumn<qint64>("attendu");
        QTest::newRow("committed") << false << true << qint64(2);
        QTest::newRow("a step fails") << true << true << qint64(0);
        QTest::newRow("left without commit") << false << false << qint64(0);
    }
    void allOrNothing()
    {
        QFETCH(bool, echec);
        QFETCH(bool, valide);
        QFETCH(qint64, attendu);
        const QSqlDatabase a = QSqlDatabase::database(QStringLiteral("a"));
        // The function returns true only after a commit, which is exactly when rows are expected.
        QCOMPARE(deuxEcritures(a, echec, valide), attendu > 0);
        QCOMPARE(lignes(a), attendu);
        // Nothing is left open on the connection: the next write stands alone.
        QVERIFY(ecrit(a, 3));
        // Counted through the other connection, which sees committed rows only: 3 after the
        // committed case, 1 after the other two.
        QCOMPARE(lignes(QSqlDatabase::database(QStringLiteral("b"))), attendu + 1);
    }

    void immediateKeepsOthersFromWriting()
    {
        const QSqlDatabase a = QSqlDatabase::database(QStringLiteral("a"));
        const QSqlDatabase b = QSqlDatabase::database(QStringLiteral("b"));
        {
            // The block sets where both guards end, before "b" tries to write again.
            Transaction t(a, Transaction::Verrou::Immediat);
            QVERIFY(t.started());
            QVERIFY(!ecrit(b, 9));
            // The second guard cannot get the lock. It does not throw: callers must look at
            // started() and find the reason in error().
            Transaction autre(b, Transaction::Verrou::Immediat);
            QVERIFY(!autre.started());
            QVERIFY(!autre.error().isEmpty());
            QVERIFY(ecrit(a, 1));
            QVERIFY(t.commit());
        }
        QVERIFY(ecrit(b, 2));
        // The rows 1 and 2 are there; the refused 9 is not.
        QCOMPARE(lignes(a), qint64(2));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
