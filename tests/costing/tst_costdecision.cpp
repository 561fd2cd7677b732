// The figures that help decide: every line's own cost, calculations side by
// side, and what moves the cost of one preparation; through the core rules
// and through olmu-cli, on the worked example and on the delivered example.
#include "CliRun.h"
#include "costing/Comparaison.h"
#include "costing/CostComputation.h"
#include "costing/Sensibilite.h"
#include "storage/GCode.h"
#include "support/CostFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;
using test::CostFixture;
using test::olmuCli;
using test::Sortie;

namespace {

// The worked example: an isolator (100 000 over 5 years, 2 in operation,
// 5 000 of maintenance), two preparers at 100 % and 50 % of 40 000, 100 m²
// at the three default prices, 12 000 preparations; plus 3 000 a year of
// isolator consumables so that one operating cost is not 0.
qint64 exempleChiffre(CostFixture &f)
{
    // The three prices add up to 37.30 per m², so 100 m² cost 3 730 a year. The tests below rely
    // on this and on the other amounts set here: changing one means working out the expected
    // values again.
    f.addPrix(QStringLiteral("électricité"), 10.75);
    f.addPrix(QStringLiteral("chauffage"), 23.05);
    f.addPrix(QStringLiteral("eau"), 3.50);
    // With the establishment set to Public, the sensitivity test expects a salary of 40 000, the
    // first of the three amounts given here.
    const qint64 poste = f.addPoste(QStringLiteral("Préparateur"), 40000, 35000, 38000);
    f.setEtablissement(QStringLiteral("Public"));
    const qint64 id = f.addCalcul({{QStringLiteral("CA_TITRE"), QStringLiteral("Exemple")},
                                   {QStringLiteral("CA_FT_SURFACE"), 100},
                                   {QStringLiteral("CA_FT_ISOLATEUR"), 3000},
                                   {QStringLiteral("CA_PREP_ETA"), 12000},
                                   {QStringLiteral("CA_GRILLE"), 0}});
    // The isolator costs 100 000 / 5 = 20 000 of amortisation plus 5 000 of maintenance a year.
    // The quantity of 2 does not multiply this: the expected 88 730 is 25 000 of equipment + 60
    // 000 of staff + 3 730 of energy.
    f.addMateriel(id, QStringLiteral("I"), 100000, 2, 5, 5000, 12000, QStringLiteral("Iso"));
    f.addLigne(QStringLiteral("Personnel"), id, poste, 100, QStringLiteral("A"));
    f.addLigne(QStringLiteral("Personnel"), id, poste, 50, QStringLiteral("B"));
    return id;
}

// Every row of the tables a computation reads, to show that nothing changed.
QStringList contenu(const QSqlDatabase &db)
{
    // Each row becomes one string headed by its table name, so two snapshots compare with a plain
    // equality. Sorting on the first column matters because SQL promises no order without it, and
    // a mere reordering would look like a write.
    QStringList out;
    for (const char *table : {"Calcul", "Materiel", "Personnel", "Controle", "Prevention",
                              "Salaire", "Environnement"}) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << QLatin1String(table) + QLatin1Char(':') + row.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Finds an input by its exact displayed name, or returns null, which callers check before use. The
// pointer leads into the list held by the result, so the result must outlive it.
const EntreeSensibilite *entree(const ResultatSensibilite &s, const QString &nom)
{
    for (const EntreeSensibilite &e : s.entrees) {
        if (e.nom == nom)
            return &e;
    }
    return nullptr;
}

// Output that does not parse gives an empty object; the parser's message and the raw output go to
// the log to explain the checks that fail afterwards.
QJsonObject json(const Sortie &s)
{
    QJsonParseError perr;
    const QJsonDocument d = QJsonDocument::fromJson(s.out, &perr);
    if (perr.error != QJsonParseError::NoError)
        qWarning() << perr.errorString() << s.out;
    return d.object();
}

} // namespace

// Qt Test runs a test once for each row that the slot of the same name ending in _data fills in.
// The class holds no state: a test that needs data makes its own copy of the delivered files or
// its own fixture, so what it modifies cannot disturb the next one.
class TestCostDecision : public QObject
{
    Q_OBJECT
private slots:
    void deliveredLinesAddUp();
    void cliCostDetail();

    void comparisonEqualsCost();
    void comparisonRefused_data();
    void comparisonRefused();
    void ecartAgainstReference_data();
    void ecartAgainstReference();
    void cliCompare();
    void cliCompareRefused_data();
    void cliCompareRefused();

    void sensitivityWorkedExample();
    void sensitivityDelivered();
    void sensitivityWritesNothing();
    void sensitivityCurve();
    void cliSensitivity();
    void cliSensitivityRefused_data();
    void cliSensitivityRefused();
};

// Sums the lines component by component and compares with the figure the same result gives for
// that component, so a line left out, counted twice or filed under the wrong component shows up as
// a difference.
void TestCostDecision::deliveredLinesAddUp()
{
    QTemporaryDir dir;
    auto dm = test::openDeliveredCopy(dir.path());
    QVERIFY(dm);
    const auto r = CalculeResultats(dm->dbMain(), 2);
    QVERIFY(r);
    int materiel = 0;
    for (Composante c : toutesComposantes()) {
        double somme = 0;
        for (const LigneCout &l : r->lignes) {
            if (l.composante == c)
                somme += l.montant;
        }
        QVERIFY2(qAbs(somme - r->composante(c)) < 1e-6, qPrintable(cleComposante(c)));
    }
    for (const LigneCout &l : r->lignes) {
        if (l.composante == Composante::MaterielProduction
            || l.composante == Composante::MaterielAssocie
            || l.composante == Composante::MaterielPrevention) {
            ++materiel;
            QCOMPARE(l.montant, l.amortissement + l.maintenance);
        }
    }
    // Six equipment lines are expected in calculation 2. Without this count, the check on
    // amortisation and maintenance would also pass on a result with no equipment line.
    QCOMPARE(materiel, 2 + 3 + 1);
}

void TestCostDecision::cliCostDetail()
{
    QTemporaryDir dir;
    QVERIFY(test::copyDeliveredFiles(dir.path()));
    const Sortie sans = olmuCli(dir.path(), {"cost", "2", "--json"});
    QCOMPARE(sans.code, 0);
    QVERIFY(!json(sans).contains("lignes"));

    const Sortie s = olmuCli(dir.path(), {"cost", "2", "--json", "--detail"});
    QCOMPARE(s.code, 0);
    const QJsonObject o = json(s);
    const QJsonArray lignes = o.value("lignes").toArray();
    QVERIFY(!lignes.isEmpty());
    const QJsonObject composantes = o.value("composantes").toObject();
    QHash<QString, double> sommes;
    for (const QJsonValue &v : lignes) {
        const QJsonObject l = v.toObject();
        QVERIFY(l.contains("composante") && l.contains("libelle") && l.contains("montant"));
        QVERIFY2(composantes.contains(l.value("composante").toString()),
                 qPrintable(l.value("composante").toString()));
        sommes[l.value("composante").toString()] += l.value("montant").toDouble();
    }
    // The loop goes over the components and not over the sums, so a component without lines is
    // checked too: value() gives 0 for it, and its amount must then be 0.
    for (auto it = composantes.begin(); it != composantes.end(); ++it)
        QVERIFY2(qAbs(sommes.value(it.key()) - it.value().toDouble()) < 1e-6, qPrintable(it.key()));
    // The keys of a line in their documented order.
    const QByteArray premiere = s.out.mid(s.out.indexOf("\"lignes\""));
    // The order is checked on the raw bytes because QJsonObject sorts its keys. The closing quote
    // in the search keeps "composante" from matching "composantes".
    QVERIFY(premiere.indexOf("\"composante\"") < premiere.indexOf("\"libelle\""));
    QVERIFY(premiere.indexOf("\"libelle\"") < premiere.indexOf("\"montant\""));

    const Sortie texte = olmuCli(dir.path(), {"cost", "2", "--detail"});
    QCOMPARE(texte.code, 0);
    QVERIFY2(QString::fromUtf8(texte.out).contains(QStringLiteral("Détail par ligne")),
             texte.out.constData());
}

void TestCostDecision::comparisonEqualsCost()
{
    QTemporaryDir dir;
    auto dm = test::openDeliveredCopy(dir.path());
    QVERIFY(dm);
    const QSqlDatabase db = dm->dbMain();
    // A third calculation: the example with more preparations.
    const qint64 copie = DupliqueCalcul(db, 2);
    QVERIFY(copie > 2);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE Calcul SET CA_PREP_ETA=15000, CA_FT_HOTTE=999 "
                             "WHERE CA_COMPTEUR=?"));
    q.addBindValue(copie);
    QVERIFY(q.exec());

    // The keys are in descending order, so a result sorted by ascending key, as a query might
    // return it, would fail the check on calcul below.
    const QList<qint64> ids = {copie, 2, 1};
    QString error;
    const auto calculs = CompareCalculs(db, ids, &error);
    QVERIFY2(calculs, qPrintable(error));
    QCOMPARE(calculs->size(), 3);
    for (int i = 0; i < ids.size(); ++i) {
        const auto r = CalculeResultats(db, ids.at(i));
        QVERIFY(r);
        const ResultatsCout &c = calculs->at(i);
        QCOMPARE(c.calcul, ids.at(i));
        // This is an exact == and not the approximate comparison QCOMPARE makes on doubles:
        // comparing calculations must give the very value that computing one alone gives.
        for (int ligne = 0; ligne < NombreLignesComparaison; ++ligne)
            QVERIFY2(figureComparaison(c, ligne) == figureComparaison(*r, ligne),
                     qPrintable(libelleLigneComparaison(ligne)));
    }
    QCOMPARE(figureComparaison(calculs->at(0), int(LigneComparaison::Preparations)), 15000.0);
    QCOMPARE(calculs->at(1).coutPreparation, calculs->at(1).total / 12000);
}

// The seven keys include some that the delivered example does not have, yet the expected message
// is about their number, so the count is judged first. In {2, 1, 2} the repeated keys are not side
// by side, so comparing neighbours would not be enough.
void TestCostDecision::comparisonRefused_data()
{
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<QString>("message");
    QTest::newRow("un seul calcul") << QList<qint64> {2}
                                    << QStringLiteral("Choisissez de 2 à 6 calculs à comparer.");
    QTest::newRow("sept calculs") << QList<qint64> {1, 2, 3, 4, 5, 6, 7}
                                  << QStringLiteral("Choisissez de 2 à 6 calculs à comparer.");
    QTest::newRow("calcul choisi deux fois")
        << QList<qint64> {2, 1, 2} << QStringLiteral("Le calcul n° 2 est choisi deux fois.");
    QTest::newRow("calcul inconnu") << QList<qint64> {2, 99}
                                    << QStringLiteral("Le calcul n° 99 n'existe pas.");
}

void TestCostDecision::comparisonRefused()
{
    QFETCH(QList<qint64>, ids);
    QFETCH(QString, message);
    QTemporaryDir dir;
    auto dm = test::openDeliveredCopy(dir.path());
    QVERIFY(dm);
    QString error;
    QVERIFY(!CompareCalculs(dm->dbMain(), ids, &error));
    QCOMPARE(error, message);
}

// The percentage is taken over the size of the reference, without its sign. From -100 to -50 the
// difference is +50, and 50 / 100 gives +50 %; dividing by -100 would show a rise as a fall.
void TestCostDecision::ecartAgainstReference_data()
{
    QTest::addColumn<double>("figure");
    QTest::addColumn<double>("reference");
    QTest::addColumn<double>("valeur");
    QTest::addColumn<double>("pourcent"); // -1: none
    QTest::newRow("hausse") << 110.0 << 100.0 << 10.0 << 10.0;
    QTest::newRow("baisse") << 75.0 << 100.0 << -25.0 << -25.0;
    QTest::newRow("référence nulle: pas de pourcentage") << 50.0 << 0.0 << 50.0 << -1.0;
    QTest::newRow("référence négative: le signe suit l'écart") << -50.0 << -100.0 << 50.0 << 50.0;
}

void TestCostDecision::ecartAgainstReference()
{
    QFETCH(double, figure);
    QFETCH(double, reference);
    QFETCH(double, valeur);
    QFETCH(double, pourcent);
    const Ecart e = ecart(figure, reference);
    QCOMPARE(e.valeur, valeur);
    // The -1 means no percentage just when the reference is 0, since a real fall is negative too:
    // 75 against 100 expects -25 and must reach the other branch. There, value_or(-999) makes a
    // missing percentage fail.
    if (pourcent < 0 && reference == 0)
        QVERIFY(!e.pourcent);
    else
        QCOMPARE(e.pourcent.value_or(-999), pourcent);
}

void TestCostDecision::cliCompare()
{
    // The command line and the core get separate copies of the files, so the command does not work
    // on the database that the test holds open.
    QTemporaryDir dirCli;
    QTemporaryDir dirCore;
    QVERIFY(test::copyDeliveredFiles(dirCli.path()));
    auto dm = test::openDeliveredCopy(dirCore.path());
    QVERIFY(dm);
    const Sortie s = olmuCli(dirCli.path(), {"compare", "2", "1", "--json"});
    QCOMPARE(s.code, 0);
    const QJsonArray calculs = json(s).value("calculs").toArray();
    QCOMPARE(calculs.size(), 2);
    const QList<qint64> ids = {2, 1};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject c = calculs.at(i).toObject();
        const auto r = CalculeResultats(dm->dbMain(), ids.at(i));
        QVERIFY(r);
        QCOMPARE(c.value("cle").toInteger(), ids.at(i));
        QCOMPARE(c.value("titre").toString(), r->titre);
        QVERIFY(c.value("total").toDouble() == r->total);
        QCOMPARE(c.value("preparations").toInteger(), r->preparationsEtablissement);
        QVERIFY(c.value("cout_preparation").toDouble() == r->coutPreparation);
        const QJsonArray composantes = c.value("composantes").toArray();
        QCOMPARE(composantes.size(), NombreComposantes);
        for (Composante k : toutesComposantes()) {
            // The enumeration value serves as the index, so the array must follow the order of the
            // enumeration; the check on the name catches a shift.
            const QJsonObject o = composantes.at(int(k)).toObject();
            QCOMPARE(o.value("nom").toString(), cleComposante(k));
            QVERIFY(o.value("montant").toDouble() == r->composante(k));
            // A component may have no share of the total. The JSON must then carry an explicit
            // null: a key left out reads as undefined, for which isNull() is false.
            if (r->part(k))
                QVERIFY(o.value("part").toDouble() == *r->part(k));
            else
                QVERIFY(o.value("part").isNull());
        }
    }
    const Sortie texte = olmuCli(dirCli.path(), {"compare", "2", "1"});
    QCOMPARE(texte.code, 0);
    // This is the line of calculation 1, whose total is 0, set against the first calculation
    // named: 0 - 748 317.33, hence -100 %. Naming 1 first would make the reference 0 and leave no
    // percentage.
    QVERIFY2(QString::fromUtf8(texte.out)
                 .contains(QStringLiteral("TOTAL : 0,00 € (écart -748 317,33 €, -100,00 %)")),
             texte.out.constData());
}

void TestCostDecision::cliCompareRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("un seul calcul") << QStringList {"compare", "2"}
                                    << QStringLiteral("Choisissez de 2 à 6 calculs à comparer.");
    QTest::newRow("numéro invalide") << QStringList {"compare", "2", "x"}
                                     << QStringLiteral("Numéro de calcul invalide : x");
    QTest::newRow("option inconnue") << QStringList {"compare", "2", "1", "--csv"}
                                     << QStringLiteral("Option inconnue : --csv");
    QTest::newRow("calcul inconnu") << QStringList {"compare", "2", "42"}
                                    << QStringLiteral("Le calcul n° 42 n'existe pas.");
}

void TestCostDecision::cliCompareRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(test::copyDeliveredFiles(dir.path()));
    const Sortie s = olmuCli(dir.path(), args);
    // A refusal ends with code 1, its message on the error output and nothing on the standard
    // output, so a script reading the JSON does not get a partial result.
    QCOMPARE(s.code, 1);
    QVERIFY2(s.err.contains(message), qPrintable(s.err));
    QVERIFY(s.out.isEmpty());
}

// Moving the preparations divides the cost by 0.9 and 1.1; moving one
// operating cost moves it by a tenth of that cost over the preparations.
void TestCostDecision::sensitivityWorkedExample()
{
    CostFixture f;
    const qint64 id = exempleChiffre(f);
    const auto s = CalculeSensibilite(f.db(), id);
    QVERIFY(s);
    const auto r = CalculeResultats(f.db(), id);
    QCOMPARE(s->base, r->coutPreparation);
    // The total is 25 000 + 60 000 + 3 730 + 3 000 = 91 730, and over 12 000 preparations the base
    // is about 7.64.
    QCOMPARE(s->base, (88730.0 + 3000) / 12000);

    const EntreeSensibilite *prep = entree(*s, QStringLiteral("Nombre de préparations annuelles"));
    QVERIFY(prep);
    QCOMPARE(prep->valeur, 12000.0);
    // bas and haut belong to the input lowered and raised, not to the lower and higher cost. Fewer
    // preparations share the same total, so bas is the larger here: about 8.49 against 6.95 for
    // haut.
    QCOMPARE(prep->bas, s->base / 0.9);
    QCOMPARE(prep->haut, s->base / 1.1);

    const EntreeSensibilite *iso = entree(*s, QStringLiteral("Consommation isolateur"));
    QVERIFY(iso);
    QCOMPARE(iso->valeur, 3000.0);
    QCOMPARE(iso->bas, s->base - 300.0 / 12000);
    QCOMPARE(iso->haut, s->base + 300.0 / 12000);

    // An operating cost of 0 does not move anything.
    const EntreeSensibilite *hotte = entree(*s, QStringLiteral("Consommation hotte"));
    QVERIFY(hotte);
    QCOMPARE(hotte->bas, s->base);
    QCOMPARE(hotte->haut, s->base);

    // The post's salary moves both lines: 60 000 by a tenth.
    const EntreeSensibilite *salaire = entree(*s, QStringLiteral("Salaire : Préparateur"));
    QVERIFY(salaire);
    QCOMPARE(salaire->valeur, 40000.0);
    QCOMPARE(salaire->haut, s->base + 6000.0 / 12000);
    // One line's quantity: 50 % of 40 000.
    const EntreeSensibilite *ligne
        = entree(*s, QStringLiteral("Préparation : B (Préparateur) - équivalent temps plein"));
    QVERIFY(ligne);
    QCOMPARE(ligne->valeur, 50.0);
    // The step is a tenth of the value and not ten points: 50 % becomes 45 %, and 5 % of 40 000 is
    // 2 000 less.
    QCOMPARE(ligne->bas, s->base - 2000.0 / 12000);
    // The isolator's purchase: 20 000 a year of amortisation.
    const EntreeSensibilite *achat
        = entree(*s, QStringLiteral("Isolateur : Iso - coût d'acquisition"));
    QVERIFY(achat);
    // Maintenance stays at 5 000 when the purchase price moves: 110 000 / 5 = 22 000, so 2 000
    // more.
    QCOMPARE(achat->haut, s->base + 2000.0 / 12000);
    // The surface: 3 730 of energy.
    const EntreeSensibilite *surface
        = entree(*s, QStringLiteral("Surface de la zône de pharmacotechnie (m²)"));
    QVERIFY(surface);
    QCOMPARE(surface->haut, s->base + 373.0 / 12000);

    // Widest swing first.
    for (int i = 1; i < s->entrees.size(); ++i)
        QVERIFY(s->entrees.at(i - 1).ecart() >= s->entrees.at(i).ecart());
    // Its swing is about 8.49 - 6.95 = 1.54, ahead of the salary's 2 × 0.50 = 1.00.
    QCOMPARE(s->entrees.first().nom, QStringLiteral("Nombre de préparations annuelles"));
}

// The amounts of the delivered calculation are not written here: the expected swings are worked
// out from the result's own base and input values. It also has 12 000 preparations a year, hence
// the divisor.
void TestCostDecision::sensitivityDelivered()
{
    QTemporaryDir dir;
    auto dm = test::openDeliveredCopy(dir.path());
    QVERIFY(dm);
    const auto r = CalculeResultats(dm->dbMain(), 2);
    const auto s = CalculeSensibilite(dm->dbMain(), 2);
    QVERIFY(r && s);
    QCOMPARE(s->base, r->coutPreparation);
    const EntreeSensibilite *prep = entree(*s, QStringLiteral("Nombre de préparations annuelles"));
    QVERIFY(prep);
    QCOMPARE(prep->bas, s->base / 0.9);
    QCOMPARE(prep->haut, s->base / 1.1);
    const EntreeSensibilite *iso = entree(*s, QStringLiteral("Consommation isolateur"));
    QVERIFY(iso);
    QCOMPARE(iso->bas, s->base - iso->valeur / 10 / 12000);
    QCOMPARE(iso->haut, s->base + iso->valeur / 10 / 12000);

    // A step of 5 % halves the swing of a linear input.
    const auto cinq = CalculeSensibilite(dm->dbMain(), 2, 5);
    QVERIFY(cinq);
    const EntreeSensibilite *iso5 = entree(*cinq, QStringLiteral("Consommation isolateur"));
    QVERIFY(iso5);
    // The number of preparations would fail this check because the cost varies as its inverse: the
    // swing is about 0.1003 of the base at 5 % and 0.2020 at 10 %, slightly more than double.
    QCOMPARE(iso5->ecart() * 2, iso->ecart());
}

void TestCostDecision::sensitivityWritesNothing()
{
    CostFixture f;
    const qint64 id = exempleChiffre(f);
    // The computation tries changed inputs, and none of them may stay in the tables. The wide step
    // of 25 % would make a leftover value easy to see.
    const QStringList avant = contenu(f.db());
    QVERIFY(CalculeSensibilite(f.db(), id, 25));
    QCOMPARE(contenu(f.db()), avant);
    QString error;
    QVERIFY(!CalculeSensibilite(f.db(), id, 0, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!CalculeSensibilite(f.db(), 99, 10, &error));
    QCOMPARE(error, QStringLiteral("Le calcul n° 99 n'existe pas."));
}

void TestCostDecision::sensitivityCurve()
{
    CostFixture f;
    const qint64 id = exempleChiffre(f);
    const auto s = CalculeSensibilite(f.db(), id);
    QVERIFY(s);
    QCOMPARE(s->courbe.size(), PointsCourbe);
    // The curve runs from half to twice the current number. Its middle point is at 12 000, where
    // steps of equal size would put it near 15 000; equal ratios fit, as 12 000 is twice 6 000 and
    // half of 24 000.
    QCOMPARE(s->courbe.first().x(), 6000.0);
    QCOMPARE(s->courbe.last().x(), 24000.0);
    const QPointF milieu = s->courbe.at(PointsCourbe / 2);
    QCOMPARE(milieu.x(), 12000.0);
    QCOMPARE(milieu.y(), s->base);
    // The total does not depend on the number of preparations, so half as many cost twice as much
    // each, and the curve falls from one point to the next.
    QCOMPARE(s->courbe.first().y(), s->base * 2);
    for (int i = 1; i < s->courbe.size(); ++i)
        QVERIFY(s->courbe.at(i).y() < s->courbe.at(i - 1).y());

    // No preparation: no curve.
    f.exec(QStringLiteral("UPDATE Calcul SET CA_PREP_ETA=0 WHERE CA_COMPTEUR=?"), {id});
    // Zero preparations is not refused: the result exists, with a base of 0 in place of a division
    // by 0.
    const auto vide = CalculeSensibilite(f.db(), id);
    QVERIFY(vide);
    QVERIFY(vide->courbe.isEmpty());
    QCOMPARE(vide->base, 0.0);
}

void TestCostDecision::cliSensitivity()
{
    QTemporaryDir dirCli;
    QTemporaryDir dirCore;
    QVERIFY(test::copyDeliveredFiles(dirCli.path()));
    auto dm = test::openDeliveredCopy(dirCore.path());
    QVERIFY(dm);
    const auto attendu = CalculeSensibilite(dm->dbMain(), 2, 5);
    QVERIFY(attendu);
    const Sortie s = olmuCli(dirCli.path(), {"sensitivity", "2", "--step", "5", "--json"});
    QCOMPARE(s.code, 0);
    const QJsonObject o = json(s);
    QVERIFY(o.value("base").toDouble() == attendu->base);
    const QJsonArray entrees = o.value("entrees").toArray();
    QCOMPARE(entrees.size(), attendu->entrees.size());
    // -1 stands for no previous row, as a width cannot be negative. The width needs qAbs because
    // haut is below bas for the preparations.
    double precedent = -1;
    for (int i = 0; i < entrees.size(); ++i) {
        const QJsonObject e = entrees.at(i).toObject();
        QCOMPARE(e.value("nom").toString(), attendu->entrees.at(i).nom);
        QVERIFY(e.value("valeur").toDouble() == attendu->entrees.at(i).valeur);
        const double largeur = qAbs(e.value("haut").toDouble() - e.value("bas").toDouble());
        if (precedent >= 0)
            QVERIFY(largeur <= precedent);
        precedent = largeur;
    }
    // The default step is 10 %.
    const Sortie dix = olmuCli(dirCli.path(), {"sensitivity", "2", "--json"});
    QCOMPARE(dix.code, 0);
    const QJsonArray e10 = json(dix).value("entrees").toArray();
    QCOMPARE(e10.first().toObject().value("nom").toString(),
             QStringLiteral("Nombre de préparations annuelles"));
    QVERIFY(e10.first().toObject().value("haut").toDouble()
            == CalculeSensibilite(dm->dbMain(), 2)->entrees.first().haut);
}

// The step is read both as a separate argument and after an equals sign, and text that is not a
// number gets the same message as 0. In the row without a number, --json must not be taken for the
// calculation.
void TestCostDecision::cliSensitivityRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("pas nul") << QStringList {"sensitivity", "2", "--step", "0"}
                             << QStringLiteral("Le pas doit être compris entre 0 et 100 %");
    QTest::newRow("pas illisible") << QStringList {"sensitivity", "2", "--step=dix"}
                                   << QStringLiteral("Le pas doit être compris entre 0 et 100 %");
    QTest::newRow("pas manquant") << QStringList {"sensitivity", "2", "--step"}
                                  << QStringLiteral("L'option --step demande un pourcentage.");
    QTest::newRow("numéro manquant")
        << QStringList {"sensitivity", "--json"}
        << QStringLiteral("La commande sensitivity demande le numéro du calcul.");
    QTest::newRow("deux numéros") << QStringList {"sensitivity", "2", "1"}
                                  << QStringLiteral("Argument en trop : 1");
    QTest::newRow("calcul inconnu") << QStringList {"sensitivity", "42"}
                                    << QStringLiteral("Le calcul n° 42 n'existe pas.");
}

void TestCostDecision::cliSensitivityRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(test::copyDeliveredFiles(dir.path()));
    const Sortie s = olmuCli(dir.path(), args);
    QCOMPARE(s.code, 1);
    QVERIFY2(s.err.contains(message), qPrintable(s.err));
}

// These tests use no widget, so this main function creates a QCoreApplication and needs no
// display. The .moc file is included because the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestCostDecision)
#include "tst_costdecision.moc"
