// olmu-cli on a PostgreSQL server: pg-init, pg-import and pg-upgrade, the
// commands giving on the server what they give on the files, the password's
// sources, the roles, the settings refused.
#include "storage/Postgres.h"
#include "support/ServeurTest.h"
#include "support/TestSupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;

// Runs olmu-cli against a PostgreSQL server and checks its exit codes, output and error texts. The
// slots run in the order they are declared and share one data folder and one database:
// memesResultats creates and fills that database on its first row, and the slots after it stop at
// once if m_base is still unnamed. Those that need the server begin with OLMU_SANS_SERVEUR_PASSE.
// enClairRefuse needs none and works in a folder of its own.
class TestCliPg : public QObject
{
    Q_OBJECT

private:
    // Imported to the server and also read directly for the comparison, so a slot that changed the
    // registers here would make the two sides differ.
    QTemporaryDir m_dir;
    // Empty until memesResultats creates the database; a filled base name also marks the import as
    // already started.
    pg::Parametres m_base;

    QString service() const { return test::nomService(m_base); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(test::copyDeliveredFiles(m_dir.path()));
    }

    // Without a server: a connection in the clear to another machine is
    // refused before anything is sent.
    void enClairRefuse()
    {
        // A separate folder, because the olmu.ini written below selects PostgreSQL and would do so
        // for the file side of memesResultats too if it were in m_dir.
        QTemporaryDir dir;
        QVERIFY(test::copyDeliveredFiles(dir.path()));
        QFile ini(QDir(dir.path()).filePath(QStringLiteral("olmu.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The escapes c3 b4 are "ô" in UTF-8. A name under .invalid is reserved never to resolve,
        // so no real machine can be reached.
        ini.write("[Base]\nMoteur=postgresql\nH\xc3\xb4te=pg.hopital.invalid\nBase=olmu\n"
                  "Utilisateur=pharmacie\nMode TLS=disable\n");
        ini.close();
        const test::CliOutput r = test::runOlmuCli(dir.path(), {QStringLiteral("periods")});
        QCOMPARE(r.code, 1);
        // The text is checked as well as the code, since a failed host lookup could also end with
        // 1.
        QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("en clair")), r.err.constData());
    }

    // The files of a folder moved to the server: every command then gives
    // there what it gives on the files.
    void memesResultats_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("cost") << QStringList {"cost", "1", "--json", "--detail"};
        QTest::newRow("periods") << QStringList {"periods", "--json"};
        QTest::newRow("rates") << QStringList {"rates", "--json"};
        QTest::newRow("sensitivity") << QStringList {"sensitivity", "1", "--json"};
        QTest::newRow("compare") << QStringList {"compare", "1", "2", "--json"};
    }
    void memesResultats()
    {
        OLMU_SANS_SERVEUR_PASSE();
        // Qt Test calls this slot once per row; only the first row that runs creates and imports
        // the database, whichever row it is.
        if (m_base.base.isEmpty()) {
            m_base = test::baseNeuve(QStringLiteral("olmu_cli"));
            // Declared before the first command, because --pg receives only the service name.
            test::declareServices(m_dir.path(), {m_base});
            const test::CliOutput import = test::runOlmuCli(
                m_dir.path(), {QStringLiteral("--pg"), service(), QStringLiteral("pg-import")});
            QVERIFY2(import.code == 0, import.err.constData());
        }
        QFETCH(QStringList, args);
        const test::CliOutput fichiers = test::runOlmuCli(m_dir.path(), args);
        // Same folder and same arguments on both sides; only the --pg pair in front differs.
        const test::CliOutput serveur = test::runOlmuCli(
            m_dir.path(), QStringList {QStringLiteral("--pg"), service()} + args);
        // The two exit codes must agree with each other; the server's error text is shown when
        // they do not.
        QVERIFY2(serveur.code == fichiers.code, serveur.err.constData());
        QCOMPARE(serveur.out, fichiers.out);
    }

    // The register's readers that step the file itself say they cannot
    // read a server yet, rather than naming no file.
    void lectureDirecteRefusee()
    {
        OLMU_SANS_SERVEUR_PASSE();
        QVERIFY(!m_base.base.isEmpty());
        const test::CliOutput r = test::runOlmuCli(
            m_dir.path(), {QStringLiteral("--pg"), service(), QStringLiteral("criticality")});
        QCOMPARE(r.code, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("serveur PostgreSQL")),
                 r.err.constData());
    }

    void importDeuxFoisRefuse()
    {
        OLMU_SANS_SERVEUR_PASSE();
        QVERIFY(!m_base.base.isEmpty());
        // The database already holds the import made by memesResultats, so this second one must be
        // refused.
        const test::CliOutput r = test::runOlmuCli(
            m_dir.path(), {QStringLiteral("--pg"), service(), QStringLiteral("pg-import")});
        QCOMPARE(r.code, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("rien n'a été écrit")),
                 r.err.constData());
        const test::CliOutput init = test::runOlmuCli(
            m_dir.path(), {QStringLiteral("--pg"), service(), QStringLiteral("pg-init")});
        QCOMPARE(init.code, 1);
        // Run after both refusals, to show that they left the two registers readable and intact.
        const test::CliOutput check = test::runOlmuCli(
            m_dir.path(), {QStringLiteral("--pg"), service(), QStringLiteral("check")});
        QVERIFY2(check.code == 0, check.err.constData());
        QCOMPARE(check.out, QByteArray("datas : intact\nqualite : intact\n"));
        // Unlike a second import, upgrading a database already at the current version succeeds and
        // says so.
        const test::CliOutput up = test::runOlmuCli(
            m_dir.path(), {QStringLiteral("--pg"), service(), QStringLiteral("pg-upgrade")});
        QVERIFY2(up.code == 0, up.err.constData());
        QVERIFY(QString::fromUtf8(up.out).contains(QStringLiteral("déjà à la version")));
    }

    // An account that needs its password: OLMU_PG_PASSWORD gives it, the
    // command line never asks for it. An account of olmu_saisie enters the
    // register but cannot change a reference list.
    void motDePasseEtRoles()
    {
        OLMU_SANS_SERVEUR_PASSE();
        QVERIFY(!m_base.base.isEmpty());
        {
            // The inner scope destroys this handle before removeDatabase, which needs every copy
            // of the connection gone.
            QSqlDatabase admin = test::connexion(QStringLiteral("admin"), m_base);
            // PostgreSQL has no CREATE ROLE IF NOT EXISTS, and a role belongs to the whole server,
            // so it can outlive the database of an earlier run.
            test::execOrDie(admin, QStringLiteral(
                "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'olmu_mdp') "
                "THEN CREATE ROLE olmu_mdp LOGIN PASSWORD 'secret-du-test'; END IF; END $$"));
            test::execOrDie(admin, QStringLiteral("GRANT olmu_saisie TO olmu_mdp"));
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
        const pg::Parametres saisie = test::baseTest(m_base.base, QStringLiteral("olmu_mdp"));
        test::declareServices(m_dir.path(), {m_base, saisie});
        const QStringList args = {QStringLiteral("--pg"), test::nomService(saisie),
                                  QStringLiteral("periods")};
        // A value inherited from the caller's environment would hide the case without a password.
        qunsetenv(pg::VariableMotDePasse);
        const test::CliOutput sans = test::runOlmuCli(m_dir.path(), args);
        QCOMPARE(sans.code, 1);
        QVERIFY2(sans.err.contains("password"), sans.err.constData());
        qputenv(pg::VariableMotDePasse, "secret-du-test");
        const test::CliOutput avec = test::runOlmuCli(m_dir.path(), args);
        // Cleared before the check, because a failing QVERIFY2 leaves the slot at once and the
        // variable would stay set.
        qunsetenv(pg::VariableMotDePasse);
        QVERIFY2(avec.code == 0, avec.err.constData());

        QSqlDatabase db = test::connexion(QStringLiteral("saisie"), saisie,
                                          QStringLiteral("secret-du-test"));
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("insert into qualite.NonConformite (NC_NUMERO) values (900)")),
                 qPrintable(q.lastError().text()));
        // Same account and connection as the accepted insert, so the refusal comes from the rights
        // on this table.
        QVERIFY(!q.exec(QStringLiteral("insert into qualite.Molecule (MO_NOM) values ('x')")));
        QVERIFY(q.lastError().text().contains(QStringLiteral("permission")));
        // The query holds on to the connection: it is finished and replaced, then the handle is
        // emptied, before the connection is removed.
        q.finish();
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("saisie"));
    }
};

QTEST_GUILESS_MAIN(TestCliPg)
#include "tst_clipg.moc"
