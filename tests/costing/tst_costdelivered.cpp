// The example simulation of the delivered main file, computed by the core
// routine and by "olmu-cli cost".
#include "CliRun.h"
#include "costing/CostComputation.h"
#include "storage/GCode.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;

using test::olmuCli;
using test::Sortie;

// Checks the cost figures of two delivered calculations: number 2, the worked example, and number
// 1, which is empty. The first test pins the core routine's amounts as literals. The JSON test
// then takes that routine's result as the reference for the command-line tool, so a wrong amount
// is best looked for in exampleSimulation first. Each test works on a temporary copy of the
// delivered files, and the tool is judged by its exit code, standard output and standard error.
// The last test reads back what the tool wrote to the data file.
class TestCostDelivered : public QObject
{
    Q_OBJECT
private slots:
    void exampleSimulation();
    void cliJsonGivesTheSameFigures();
    void cliEmptyCalculationHasNoShares();
    void cliText();
    void cliUnknownCalculation_data();
    void cliUnknownCalculation();
    void cliResetsTheRealCalculationGrid();
};

// The seven components add up to the total: 52000 + 47333.33 + 1500 + 471000 + 27500 + 34000 +
// 114984 = 748317.33. A changed price in the delivered data therefore breaks several of these
// checks together.
void TestCostDelivered::exampleSimulation()
{
    // Declared before the data module, so that the module is destroyed first and the folder is
    // removed after it.
    QTemporaryDir dir;
    auto dm = test::openDeliveredCopy(dir.path());
    QVERIFY(dm);
    // The overload called next gets no calculation number, so the table must already stand on the
    // example.
    QVERIFY(dm->tblCalcul->locateKey(2));
    const auto r = CalculeResultats(dm.get());
    QVERIFY(r);
    QCOMPARE(r->titre, QStringLiteral("Exemple : unité de 12 000 préparations par an"));
    QCOMPARE(r->composante(Composante::MaterielProduction), 52000.0);
    // Kept as a sum because 200000 / 15 has no finite decimal form; the component comes to about
    // 47333.33.
    QCOMPARE(r->composante(Composante::MaterielAssocie), 20000.0 + 4000.0 + 200000.0 / 15 + 10000);
    QCOMPARE(r->composante(Composante::MaterielPrevention), 1500.0);
    QCOMPARE(r->composante(Composante::PersonnelPreparation), 471000.0);
    QCOMPARE(r->composante(Composante::PersonnelControle), 27500.0);
    QCOMPARE(r->composante(Composante::PersonnelPrevention), 34000.0);
    // Energy is not an eighth component: the total only works out with these 2984 counted inside
    // the 114984 of Environnement.
    QCOMPARE(r->energie, 2984.0);
    QCOMPARE(r->composante(Composante::Environnement), 114984.0);
    QCOMPARE(formatMonnaie(r->total), QStringLiteral("748 317,33 €"));
    // 748317.33 / 12000 preparations = 62.3598, shown as 62,36.
    QCOMPARE(formatMonnaie(r->coutPreparation), QStringLiteral("62,36 €"));
    // Shares in percent, rounded to two decimals and listed in the numeric order of Composante,
    // which indexes the list below. The first is Environnement: 114984 / 748317.33 = 15.37 %.
    // Reordering the enumeration means reordering this list.
    const QList<double> parts = {15.37, 6.95, 6.33, 0.20, 62.94, 3.67, 4.54};
    // A share is optional; -1 stands for a missing one and matches none of the expected values.
    for (Composante c : toutesComposantes())
        QCOMPARE(r->part(c).value_or(-1), parts.at(int(c)));
    QVERIFY(r->coherent);
    QCOMPARE(r->preparationsEtablissement, qint64(12000));

    QCOMPARE(r->materielProduction.size(), 1);
    QCOMPARE(r->materielProduction.first().nombre, qint64(2));
    QCOMPARE(r->materielAssocie.size(), 3);
    QCOMPARE(r->materielAssocie.at(2).appareil, QStringLiteral("Centrale de traitement"));
    QCOMPARE(r->personnel.size(), 3);
    QCOMPARE(r->personnel.at(0).statut, QStringLiteral("Pharmacien PH"));
    QCOMPARE(r->personnel.at(0).pourcentages, QStringLiteral("100 - 50"));
    QCOMPARE(r->personnel.at(2).statut, QStringLiteral("Préparateur PPH"));
    // One line groups the people of a post: five people here, hence five percentages in the joined
    // text.
    QCOMPARE(r->personnel.at(2).nombre, qint64(5));
    QCOMPARE(r->personnel.at(2).pourcentages, QStringLiteral("100 - 100 - 100 - 100 - 50"));
    QCOMPARE(r->prevention.size(), 2);
}

// The core routine and the tool each get their own folder, so neither can see what the other
// writes. Here the calculation is chosen by its number and not by the current row of a table.
void TestCostDelivered::cliJsonGivesTheSameFigures()
{
    QTemporaryDir dirCli;
    QTemporaryDir dirCore;
    QVERIFY(test::copyDeliveredFiles(dirCli.path()));
    auto dm = test::openDeliveredCopy(dirCore.path());
    QVERIFY(dm);
    const auto r = CalculeResultats(dm->dbMain(), 2);
    QVERIFY(r);

    const Sortie s = olmuCli(
        dirCli.path(), {QStringLiteral("cost"), QStringLiteral("2"), QStringLiteral("--json")});
    QCOMPARE(s.code, 0);
    QJsonParseError perr;
    const QJsonObject o = QJsonDocument::fromJson(s.out, &perr).object();
    // Unreadable output leaves the object empty; this check comes before its values are used, so
    // the failure shows the parser's own message.
    QVERIFY2(perr.error == QJsonParseError::NoError, qPrintable(perr.errorString()));

    // The complete set of top-level keys. Both lists are sorted before they are compared, so order
    // is free, but a missing, renamed or additional key fails and has to be entered here too.
    const QStringList cles = {"calcul",
                              "titre",
                              "composantes",
                              "total",
                              "parts",
                              "energie",
                              "preparations_etablissement",
                              "preparations_externalisees",
                              "controles_etablissement",
                              "controles_externalises",
                              "cout_preparation",
                              "coherent",
                              "message",
                              "resume"};
    QStringList presentes = o.keys();
    presentes.sort();
    QStringList attendues = cles;
    attendues.sort();
    QCOMPARE(presentes, attendues);

    QCOMPARE(o.value("calcul").toInteger(), 2);
    QCOMPARE(o.value("titre").toString(), r->titre);
    // Full precision: the printed numbers read back to the very same doubles.
    QCOMPARE(o.value("total").toDouble(), r->total);
    // QCOMPARE lets doubles differ by a tiny relative amount; the plain == does not, so a digit
    // lost in printing is caught.
    QVERIFY(o.value("total").toDouble() == r->total);
    QVERIFY(o.value("cout_preparation").toDouble() == r->coutPreparation);
    QVERIFY(o.value("energie").toDouble() == r->energie);
    const QJsonObject composantes = o.value("composantes").toObject();
    const QJsonObject parts = o.value("parts").toObject();
    // The loop only looks up known components; the count catches a key that belongs to none of
    // them.
    QCOMPARE(composantes.size(), 7);
    for (Composante c : toutesComposantes()) {
        QVERIFY2(composantes.value(cleComposante(c)).toDouble() == r->composante(c),
                 qPrintable(cleComposante(c)));
        // The total is not zero in the example, so each share has a value to unwrap.
        QVERIFY(parts.value(cleComposante(c)).toDouble() == r->part(c).value());
    }
    QCOMPARE(o.value("preparations_etablissement").toInteger(), 12000);
    // toInteger() also gives 0 for a missing key, which the comparison of the key lists has
    // already ruled out.
    QCOMPARE(o.value("preparations_externalisees").toInteger(), 0);
    QCOMPARE(o.value("controles_etablissement").toInteger(), 0);
    QCOMPARE(o.value("controles_externalises").toInteger(), 0);
    QCOMPARE(o.value("coherent").toBool(), true);
    QCOMPARE(o.value("message").toString(), QString());

    const QJsonObject resume = o.value("resume").toObject();
    const QJsonArray prod = resume.value("materiel_production").toArray();
    QCOMPARE(prod.size(), 1);
    QCOMPARE(prod.at(0).toObject().value("appareil").toString(), QStringLiteral("Isolateur"));
    QCOMPARE(prod.at(0).toObject().value("nombre").toInteger(), 2);
    QVERIFY(prod.at(0).toObject().value("cout_total").toDouble() == 52000.0);
    // The cost per preparation is not rounded in the JSON: 52000 / 12000 is 4.333..., compared to
    // the last bit.
    QVERIFY(prod.at(0).toObject().value("cout").toDouble() == 52000.0 / 12000);
    QCOMPARE(resume.value("materiel_associe").toArray().size(), 3);
    QCOMPARE(resume.value("materiel_prevention").toArray().size(), 1);
    const QJsonArray prep = resume.value("personnel_preparation").toArray();
    QCOMPARE(prep.size(), 3);
    QCOMPARE(prep.at(1).toObject().value("statut").toString(), QStringLiteral("Interne pharmacie"));
    QCOMPARE(prep.at(1).toObject().value("pourcentages").toString(), QStringLiteral("100"));
    QCOMPARE(resume.value("personnel_controle").toArray().size(), 1);
    const QJsonArray prev = resume.value("personnel_prevention").toArray();
    QCOMPARE(prev.size(), 2);
    QVERIFY(prev.at(0).toObject().value("cout_total").toDouble() == 14000.0);
}

// With a total of 0 a share would be a division by zero, so the tool prints null for it while the
// amounts stay 0 and the calculation still counts as coherent.
void TestCostDelivered::cliEmptyCalculationHasNoShares()
{
    QTemporaryDir dir;
    QVERIFY(test::copyDeliveredFiles(dir.path()));
    const Sortie s = olmuCli(
        dir.path(), {QStringLiteral("cost"), QStringLiteral("1"), QStringLiteral("--json")});
    QCOMPARE(s.code, 0);
    const QJsonObject o = QJsonDocument::fromJson(s.out).object();
    QCOMPARE(o.value("total").toDouble(), 0.0);
    const QJsonObject parts = o.value("parts").toObject();
    // Makes sure the loop below has something to check; output that could not be parsed would give
    // an empty object and stop here.
    QCOMPARE(parts.size(), 7);
    for (const QString &k : parts.keys())
        QVERIFY2(parts.value(k).isNull(), qPrintable(k));
    QCOMPARE(o.value("cout_preparation").toDouble(), 0.0);
    QVERIFY(o.value("coherent").toBool());
}

void TestCostDelivered::cliText()
{
    QTemporaryDir dir;
    QVERIFY(test::copyDeliveredFiles(dir.path()));
    const Sortie s = olmuCli(dir.path(), {QStringLiteral("cost"), QStringLiteral("2")});
    QCOMPARE(s.code, 0);
    // The tool writes UTF-8; the accents and the euro sign compared below depend on this decoding.
    const QString texte = QString::fromUtf8(s.out);
    QVERIFY2(texte.contains(QStringLiteral("TOTAL : 748 317,33 €")), qPrintable(texte));
    QVERIFY(
        texte.contains(QStringLiteral("Coût de revient d'une préparation injectable : 62,36 €")));
    // The share is the amount over the total: 471000 / 748317.33 = 62.94 %.
    QVERIFY(texte.contains(QStringLiteral(
        "Composante du coût relative au personnel de l'unité de préparation : 471 000,00 € "
        "(62,94 %)")));
}

// The first row is a well-formed call for a calculation that does not exist and gets its own
// message; the other two have no usable number and get the usage text.
void TestCostDelivered::cliUnknownCalculation_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("erreur");
    QTest::newRow("calcul inconnu")
        << QStringList {QStringLiteral("cost"), QStringLiteral("999"), QStringLiteral("--json")}
        << QStringLiteral("Le calcul n° 999 n'existe pas.");
    QTest::newRow("numéro absent")
        << QStringList {QStringLiteral("cost")} << QStringLiteral("Usage : olmu-cli");
    QTest::newRow("numéro illisible")
        << QStringList {QStringLiteral("cost"), QStringLiteral("deux")}
        << QStringLiteral("Usage : olmu-cli");
}

void TestCostDelivered::cliUnknownCalculation()
{
    QFETCH(QStringList, args);
    QFETCH(QString, erreur);
    QTemporaryDir dir;
    QVERIFY(test::copyDeliveredFiles(dir.path()));
    const Sortie s = olmuCli(dir.path(), args);
    QCOMPARE(s.code, 1);
    QVERIFY2(s.err.contains(erreur), qPrintable(s.err));
    // Errors go to standard error alone, so a program reading the JSON finds nothing on standard
    // output.
    QVERIFY(s.out.isEmpty());
}

// Computing a calculation from the command line also sets its CA_GRILLE to 0 in the data file. One
// row starts from another number and one from NULL, since both must end as a stored 0.
void TestCostDelivered::cliResetsTheRealCalculationGrid()
{
    QTemporaryDir dir;
    {
        auto dm = test::openDeliveredCopy(dir.path());
        QVERIFY(dm);
        QSqlQuery q(dm->dbMain());
        QVERIFY(q.exec(QStringLiteral("UPDATE Calcul SET CA_GRILLE=3 WHERE CA_COMPTEUR=1")));
        QVERIFY(q.exec(QStringLiteral("UPDATE Calcul SET CA_GRILLE=NULL WHERE CA_COMPTEUR=2")));
        // The file is closed here, before the tool opens it from another process.
        dm->closeAll();
    }
    QCOMPARE(olmuCli(dir.path(), {QStringLiteral("cost"), QStringLiteral("1")}).code, 0);
    QCOMPARE(olmuCli(dir.path(), {QStringLiteral("cost"), QStringLiteral("2")}).code, 0);
    {
        // The file is read through a plain SQLite connection of its own, so the values seen are
        // those on disk. The enclosing block ends the query and the connection object before
        // removeDatabase(), which must not run while they are in use.
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lecture"));
        db.setDatabaseName(QDir(dir.path()).filePath(QStringLiteral("Datas.ABS")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT CA_COMPTEUR, CA_GRILLE FROM Calcul ORDER BY 1")));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toInt(), 0);
        QVERIFY(q.next());
        // toInt() turns NULL into 0, so the next line alone could not tell a reset grid from an
        // untouched one.
        QVERIFY(!q.value(1).isNull());
        QCOMPARE(q.value(1).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lecture"));
}

QTEST_GUILESS_MAIN(TestCostDelivered)
#include "tst_costdelivered.moc"
