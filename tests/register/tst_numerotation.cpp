// Several workstations adding non-conformities at the same time, on the
// files and on a PostgreSQL server: every number is given once.
#include "support/ServeurTest.h"
#include "support/StorageTestUtil.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace olmu;

// Runs four worker processes that each add 25 records at the same time, then reads the table back
// and checks the numbers handed out. One test body serves two data rows: files in a temporary
// folder, or the same folder loaded on a server. The data is prepared first, then all the workers
// start, and the reading begins once each has exited with code 0.
class TestNumerotation : public QObject
{
    Q_OBJECT

private slots:
    void ajoutsSimultanes_data()
    {
        QTest::addColumn<bool>("serveur");
        QTest::newRow("files") << false;
        QTest::newRow("server") << true;
    }
    void ajoutsSimultanes()
    {
        QFETCH(bool, serveur);
        QTemporaryDir dir;
        QVERIFY(test::copyDeliveredFiles(dir.path()));
        QString service;
        if (serveur) {
            OLMU_SANS_SERVEUR_PASSE();
            const pg::Parametres p = test::chargeSurServeur(dir.path());
            test::declareServices(dir.path(), {p});
            service = test::nomService(p);
        }
        constexpr int Postes = 4;
        constexpr int Ajouts = 25;
        std::vector<std::unique_ptr<QProcess>> postes;
        // Every process is started here before the next loop waits for one; waiting inside this
        // loop would run them in turn and the numbering would never be contested.
        for (int i = 0; i < Postes; ++i) {
            auto p = std::make_unique<QProcess>();
            QStringList args = {dir.path(), QString::number(Ajouts)};
            if (!service.isEmpty())
                args << service;
            p->start(QStringLiteral(OLMU_AJOUT_WORKER), args);
            postes.push_back(std::move(p));
        }
        for (auto &p : postes) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        // Declared before db so that it is destroyed after it: in the files row, db is a handle
        // taken from this connection.
        std::unique_ptr<test::Connection> fichier;
        QSqlDatabase db;
        if (serveur) {
            db = test::connexion(QStringLiteral("lecture"),
                                 test::baseTest(service));
            test::execOrDie(db, QStringLiteral("set search_path to qualite"));
        } else {
            fichier = std::make_unique<test::Connection>(
                QDir(dir.path()).filePath(QStringLiteral("Qualite.ABS")));
            db = fichier->db();
        }
        QCOMPARE(test::storedValue(db, QStringLiteral("select count(*) from NonConformite")).toInt(),
                 Postes * Ajouts);
        // A number given twice would leave the row count at 100 but bring this one down to 99. The
        // maximum below then shows that no number went past 100.
        QCOMPARE(test::storedValue(db, QStringLiteral("select count(distinct NC_NUMERO) "
                                                      "from NonConformite"))
                     .toInt(),
                 Postes * Ajouts);
        QCOMPARE(test::storedValue(db, QStringLiteral("select max(NC_NUMERO) from NonConformite"))
                     .toInt(),
                 Postes * Ajouts);
        if (serveur) {
            db.close();
            // Qt expects no QSqlDatabase object to refer to a connection being removed, so the
            // handle is emptied first.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("lecture"));
        }
    }
};

QTEST_GUILESS_MAIN(TestNumerotation)
#include "tst_numerotation.moc"
