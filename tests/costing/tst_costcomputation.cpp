// The cost computation on a small main file built by the test.
#include "costing/CostComputation.h"
#include "storage/GCode.h"
#include "support/CostFixture.h"

#include <QtTest>

#include <limits>

using namespace olmu;
using olmu::test::CostFixture;

namespace {

// One equipment row for addMateriel, with the fields in the order that the brace initialisers use.
// The five values are QVariant so that a scenario can store an empty QVariant() as well as a
// number.
struct Equipement
{
    // One letter that decides the component. The expected values put I, H and A in production, L,
    // M and T in associated equipment and P in prevention; X is counted nowhere.
    QString type;
    // Price, years in operation, years chosen for amortisation, yearly upkeep, preparations made.
    // While 0 < fonct < choix the row costs acquisition / choix + maintenance: 50000 over 4 years
    // with 700 gives 13200. Outside that range only the maintenance is left.
    QVariant acquisition, fonct, choix, maintenance, preparations;
};

struct LigneEquipe
{
    // Passed to addLigne as the table to insert into, so it must be spelled exactly like one of
    // these.
    QString table; // "Personnel", "Controle", "Prevention"
    int poste; // 1 "Préparateur" (40 000), 2 "Pharmacien" (100 000) on the public column
    // Share of the post's salary: 50 on post 1 costs 20 000. An empty QVariant counts as 0.
    QVariant pourcentage;
};

// All the rows of one calculation, kept as plain data so that a test table can hold it as a column
// and construit() can write it to a new database for each run.
struct Scenario
{
    QVariantMap calcul;
    QList<Equipement> materiel;
    QList<LigneEquipe> equipe;
};

using Composantes = QList<double>; // in the order of Composante
using Parts = QList<double>; // empty: no share is given

// The three default prices per m² (sum 37,30).
void prixParDefaut(CostFixture &f)
{
    // Energy is the sum of these prices times CA_FT_SURFACE: 100 m² gives 3730 and 10 m² gives
    // 373.
    f.addPrix(QStringLiteral("électricité"), 10.75);
    f.addPrix(QStringLiteral("chauffage"), 23.05);
    f.addPrix(QStringLiteral("eau"), 3.50);
}

// Call this before adding staff lines that should cost something. The scenarios refer to the posts
// by number, 1 then 2, so the order of the two calls matters.
void postesParDefaut(CostFixture &f)
{
    // The salaries are in the order public, private, then the one used for ESPIC and for any other
    // type of establishment. The three amounts differ so that a result shows which column was
    // read.
    f.addPoste(QStringLiteral("Préparateur"), 40000, 35000, 38000);
    f.addPoste(QStringLiteral("Pharmacien"), 100000, 90000, 95000);
}

// Writes the scenario to the database and returns the number of the new calculation, which is what
// CalculeResultats takes. It can be called several times on one fixture, each call adding a
// separate calculation.
qint64 construit(CostFixture &f, const Scenario &s)
{
    // Works on a copy because insert() replaces an existing key: a title or type set by the
    // scenario is overwritten here. A test that needs another CA_TYPE has to call addCalcul
    // itself.
    QVariantMap colonnes = s.calcul;
    colonnes.insert(QStringLiteral("CA_TITRE"), QStringLiteral("Essai"));
    colonnes.insert(QStringLiteral("CA_TYPE"), QStringLiteral("S"));
    // The calculation comes first, since the equipment and staff rows below need its number.
    const qint64 id = f.addCalcul(colonnes);
    for (const Equipement &e : s.materiel)
        f.addMateriel(id, e.type, e.acquisition, e.fonct, e.choix, e.maintenance, e.preparations);
    for (const LigneEquipe &l : s.equipe)
        f.addLigne(l.table, id, l.poste, l.pourcentage);
    return id;
}

// The worked example: an isolator and two preparers on 100 m².
Scenario exempleChiffre()
{
    // Expected by hand: 100 m² × 37,30 = 3730 of energy; 100000 / 5 + 5000 = 25000 for the
    // isolator; 40000 + 20000 = 60000 of staff; 88730 in total. The 12000 preparations of the
    // isolator equal CA_PREP_ETA, which makes the calculation coherent.
    Scenario s;
    s.calcul = {{QStringLiteral("CA_FT_SURFACE"), 100},
                {QStringLiteral("CA_PREP_ETA"), 12000},
                {QStringLiteral("CA_GRILLE"), 0}};
    s.materiel = {{QStringLiteral("I"), 100000, 2, 5, 5000, 12000}};
    s.equipe = {{QStringLiteral("Personnel"), 1, 100}, {QStringLiteral("Personnel"), 1, 50}};
    return s;
}

} // namespace

// Lets QTest store a Scenario as a data column. The macro specialises a Qt template, so it has to
// stand at global scope, after the anonymous namespace is closed and before the first use in
// addColumn or QFETCH.
Q_DECLARE_METATYPE(Scenario)

class TestCostComputation : public QObject
{
    Q_OBJECT
private slots:
    void computation_data();
    void computation();
    void workedExampleSummaryRows();
    void percentagesList_data();
    void percentagesList();
    void salaryColumn_data();
    void salaryColumn();
    void customGrid();
    void realCalculationUsesNationalGrid_data();
    void realCalculationUsesNationalGrid();
    void everyEnvironmentRowCounts();
    void inconsistencyMessage();
    void unknownCalculation();
    // Shares the table of computation(), so a row added there is also checked line by line here.
    void linesAddUpToComponents_data() { computation_data(); }
    void linesAddUpToComponents();
    void workedExampleLines();
    void customGridLines();
    void countsBeyondEntryAreInvalid_data();
    void countsBeyondEntryAreInvalid();
};

// Each row gives a scenario and its results worked out by hand. The columns must be filled in this
// order and with these exact types, or QTest aborts; that is why totals are written 0.0 and not 0.
void TestCostComputation::computation_data()
{
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<Composantes>("composantes");
    QTest::addColumn<double>("total");
    // Percentages of the total, each rounded to 2 decimals. An empty list means that no component
    // may have a share, which differs from a share of 0.
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<double>("cout");
    // True when CA_PREP_ETA equals the preparations of the production equipment and no count is
    // invalid.
    QTest::addColumn<bool>("coherent");

    // env, prod, assoc, prev equipment, prep staff, control staff, prevention staff
    QTest::newRow("exemple chiffré: isolateur, deux lignes, 100 m²")
        << exempleChiffre() << Composantes {3730, 25000, 0, 0, 60000, 0, 0} << 88730.0
        << Parts {4.20, 28.18, 0, 0, 67.62, 0, 0} << 88730.0 / 12000 << true;

    Scenario vide;
    vide.calcul = {{QStringLiteral("CA_PREP_ETA"), 0}};
    QTest::newRow("aucune ligne, 0 préparation")
        << vide << Composantes {0, 0, 0, 0, 0, 0, 0} << 0.0 << Parts {} << 0.0 << true;

    // 500 preparations declared against 0 made by equipment: the result is still computed, but
    // flagged as inconsistent.
    Scenario vide500;
    vide500.calcul = {{QStringLiteral("CA_PREP_ETA"), 500}};
    QTest::newRow("aucune ligne, 500 préparations déclarées")
        << vide500 << Composantes {0, 0, 0, 0, 0, 0, 0} << 0.0 << Parts {} << 0.0 << false;

    // L gives 10000 / 5 + 1000 = 3000, M only its 200 because it has 0 years in operation, T 30000
    // / 10 + 1000 = 4000, hence 7200. P gives 2000 / 4 + 100 = 600. The 50 preparations of P are
    // not counted, so the 0 declared stays coherent.
    Scenario associe;
    associe.calcul = {{QStringLiteral("CA_PREP_ETA"), 0}};
    associe.materiel = {{QStringLiteral("L"), 10000, 1, 5, 1000, 0},
                        {QStringLiteral("M"), 5000, 0, 5, 200, 0},
                        {QStringLiteral("T"), 30000, 2, 10, 1000, 0},
                        {QStringLiteral("P"), 2000, 1, 4, 100, 50}};
    QTest::newRow("matériel associé et de prévention seulement")
        << associe << Composantes {0, 0, 7200, 600, 0, 0, 0} << 7800.0
        << Parts {0, 0, 92.31, 7.69, 0, 0, 0} << 0.0 << true;

    // Same equipment with 100 preparations declared: each one costs 7800 / 100 = 78, but no
    // production equipment covers them, so the calculation is not coherent.
    Scenario associe100 = associe;
    associe100.calcul = {{QStringLiteral("CA_PREP_ETA"), 100}};
    QTest::newRow("matériel non productif: les préparations déclarées ne sont pas couvertes")
        << associe100 << Composantes {0, 0, 7200, 600, 0, 0, 0} << 7800.0
        << Parts {0, 0, 92.31, 7.69, 0, 0, 0} << 78.0 << false;

    // Varies only the two year counts that control amortisation. The 1000 preparations match on
    // both sides, so these rows are all coherent, and a machine without amortisation costs 700 /
    // 1000 = 0.7 per preparation.
    const auto uneMachine = [](QVariant fonct, QVariant choix) {
        Scenario s;
        s.calcul = {{QStringLiteral("CA_PREP_ETA"), 1000}};
        s.materiel = {{QStringLiteral("H"), 50000, fonct, choix, 700, 1000}};
        return s;
    };
    QTest::newRow("aucune année de fonctionnement: maintenance seule")
        << uneMachine(0, 5) << Composantes {0, 700, 0, 0, 0, 0, 0} << 700.0
        << Parts {0, 100, 0, 0, 0, 0, 0} << 0.7 << true;
    // The limit is strict: once the years in operation reach the years chosen, nothing is left to
    // amortise.
    QTest::newRow("entièrement amorti (années égales)")
        << uneMachine(5, 5) << Composantes {0, 700, 0, 0, 0, 0, 0} << 700.0
        << Parts {0, 100, 0, 0, 0, 0, 0} << 0.7 << true;
    QTest::newRow("entièrement amorti (au-delà)")
        << uneMachine(8, 5) << Composantes {0, 700, 0, 0, 0, 0, 0} << 700.0
        << Parts {0, 100, 0, 0, 0, 0, 0} << 0.7 << true;
    QTest::newRow("années choisies à 0: pas d'amortissement")
        << uneMachine(2, 0) << Composantes {0, 700, 0, 0, 0, 0, 0} << 700.0
        << Parts {0, 100, 0, 0, 0, 0, 0} << 0.7 << true;
    // Here -1 is not 0 and the divisor is 0, so a test for equality with 0 alone would let the
    // division through.
    QTest::newRow("années négatives: pas d'amortissement ni de division par zéro")
        << uneMachine(-1, 0) << Composantes {0, 700, 0, 0, 0, 0, 0} << 700.0
        << Parts {0, 100, 0, 0, 0, 0, 0} << 0.7 << true;
    // The whole price is spread over the years chosen, not over those that remain: 50000 / 4 =
    // 12500, plus 700.
    QTest::newRow("amortissement en cours")
        << uneMachine(1, 4) << Composantes {0, 13200, 0, 0, 0, 0, 0} << 13200.0
        << Parts {0, 100, 0, 0, 0, 0, 0} << 13.2 << true;

    // Both the machine and the staff line hold empty values; only the maintenance of 800 was
    // filled in, and it alone must come out.
    Scenario nuls;
    nuls.materiel = {{QStringLiteral("A"), QVariant(), QVariant(), QVariant(), 800, QVariant()}};
    nuls.equipe = {{QStringLiteral("Personnel"), 1, QVariant()}};
    QTest::newRow("valeurs vides comptées comme 0")
        << nuls << Composantes {0, 800, 0, 0, 0, 0, 0} << 800.0 << Parts {0, 100, 0, 0, 0, 0, 0}
        << 0.0 << true;

    // Were X counted, it would add 1000 / 5 + 100 = 300 and 20 preparations. The zero cost and the
    // coherent result show that both are left out.
    Scenario inconnue;
    inconnue.calcul = {{QStringLiteral("CA_PREP_ETA"), 0}};
    inconnue.materiel = {{QStringLiteral("X"), 1000, 1, 5, 100, 20}};
    QTest::newRow("lettre de type inconnue ignorée")
        << inconnue << Composantes {0, 0, 0, 0, 0, 0, 0} << 0.0 << Parts {} << 0.0 << true;

    // The costs 1 to 11 add up to 66, each with a different value so that one omitted or counted
    // twice shows in the sum. The 10 m² add 373 of energy.
    Scenario fonctionnement;
    fonctionnement.calcul
        = {{QStringLiteral("CA_FT_SURFACE"), 10},   {QStringLiteral("CA_FT_DECONTAMINATION"), 1},
           {QStringLiteral("CA_FT_COMPTAGE"), 2},   {QStringLiteral("CA_FT_DECHET"), 3},
           {QStringLiteral("CA_FT_ISOLATEUR"), 4},  {QStringLiteral("CA_FT_HOTTE"), 5},
           {QStringLiteral("CA_FT_AUTOMATE"), 6},   {QStringLiteral("CA_FT_PREPARATION"), 7},
           {QStringLiteral("CA_FT_CONTROLE"), 8},   {QStringLiteral("CA_FT_HYGIENE"), 9},
           {QStringLiteral("CA_FT_TRANSPORT"), 10}, {QStringLiteral("CA_FT_EXTERNALISATION"), 11},
           {QStringLiteral("CA_PREP_ETA"), 0}};
    QTest::newRow("onze frais de fonctionnement et énergie")
        << fonctionnement << Composantes {66 + 373, 0, 0, 0, 0, 0, 0} << 439.0
        << Parts {100, 0, 0, 0, 0, 0, 0} << 0.0 << true;

    // One team per component: 100000 × 100 %, 40000 × 50 % and 40000 × 25 %, the last with a 0 %
    // line that adds nothing. The shares are rounded one by one, so they add up to 99.99 and not
    // 100.
    Scenario equipes;
    equipes.calcul = {{QStringLiteral("CA_PREP_ETA"), 0}};
    equipes.equipe = {{QStringLiteral("Personnel"), 2, 100},
                      {QStringLiteral("Controle"), 1, 50},
                      {QStringLiteral("Prevention"), 1, 25},
                      {QStringLiteral("Prevention"), 2, 0}};
    QTest::newRow("trois équipes")
        << equipes << Composantes {0, 0, 0, 0, 100000, 20000, 10000} << 130000.0
        << Parts {0, 0, 0, 0, 76.92, 15.38, 7.69} << 0.0 << true;

    // A negative maintenance is the simplest way to a total below 0. Percentages of it would make
    // no sense, so every share stays unset.
    Scenario negatif;
    negatif.calcul = {{QStringLiteral("CA_PREP_ETA"), 0}};
    negatif.materiel = {{QStringLiteral("L"), 0, 0, 0, -1000, 0}};
    QTest::newRow("total négatif: pas de parts")
        << negatif << Composantes {0, 0, -1000, 0, 0, 0, 0} << -1000.0 << Parts {} << 0.0 << true;
}

// Runs one row of the table on a fresh database with the default prices and posts, then checks the
// components, the total, the shares, the cost per preparation and the coherence.
void TestCostComputation::computation()
{
    QFETCH(Scenario, scenario);
    QFETCH(Composantes, composantes);
    QFETCH(double, total);
    QFETCH(Parts, parts);
    QFETCH(double, cout);
    QFETCH(bool, coherent);

    CostFixture f;
    prixParDefaut(f);
    postesParDefaut(f);
    const qint64 id = construit(f, scenario);
    QString error;
    const auto r = CalculeResultats(f.db(), id, &error);
    QVERIFY2(r.has_value(), qPrintable(error));
    for (Composante c : toutesComposantes()) {
        // The expected lists are indexed by the enum value, so they must follow the order of
        // Composante and hold one entry for each.
        const double attendu = composantes.at(int(c));
        // QCOMPARE on doubles is fuzzy except around 0.
        if (attendu == 0)
            QVERIFY2(qAbs(r->composante(c)) < 1e-9, qPrintable(cleComposante(c)));
        else
            QCOMPARE(r->composante(c), attendu);
    }
    if (total == 0)
        QVERIFY(qAbs(r->total) < 1e-9);
    else
        QCOMPARE(r->total, total);
    // The fallback -1 is not an expected share, so a share that is missing fails the comparison
    // instead of passing for 0.
    for (Composante c : toutesComposantes()) {
        if (parts.isEmpty())
            QVERIFY2(!r->part(c).has_value(), qPrintable(cleComposante(c)));
        else
            QCOMPARE(r->part(c).value_or(-1), parts.at(int(c)));
    }
    if (cout == 0)
        QCOMPARE(r->coutPreparation, 0.0);
    else
        QCOMPARE(r->coutPreparation, cout);
    QCOMPARE(r->coherent, coherent);
    // The message and the flag go together: a text if and only if the calculation is not coherent.
    QCOMPARE(r->message.isEmpty(), coherent);
}

void TestCostComputation::workedExampleSummaryRows()
{
    CostFixture f;
    prixParDefaut(f);
    postesParDefaut(f);
    // The expected figures are those worked out in exempleChiffre(); this test looks at the
    // grouped rows shown in the summary.
    const qint64 id = construit(f, exempleChiffre());
    const auto r = CalculeResultats(f.db(), id);
    QVERIFY(r);
    QCOMPARE(r->energie, 3730.0);
    QCOMPARE(r->preparationsEtablissement, qint64(12000));
    QCOMPARE(r->preparationsMateriel, qint64(12000));
    // Shown as 7,39 € on the page, kept unrounded.
    QCOMPARE(formatMonnaie(r->coutPreparation), QStringLiteral("7,39 €"));
    QVERIFY(qAbs(r->coutPreparation - 7.3941666666) < 1e-9);

    QCOMPARE(r->materielProduction.size(), 1);
    // A reference into the result, valid as long as r lives.
    const LigneMateriel &iso = r->materielProduction.first();
    QCOMPARE(iso.appareil, QStringLiteral("Isolateur"));
    QCOMPARE(iso.nombre, qint64(1));
    QCOMPARE(iso.coutTotal, 25000.0);
    // What one preparation of the establishment bears for the isolators.
    QCOMPARE(iso.cout, 25000.0 / 12000);
    QVERIFY(r->materielAssocie.isEmpty());
    QVERIFY(r->materielPrevention.isEmpty());

    // The two preparers hold the same post, so they are grouped in one row: 2 people, 40000 +
    // 20000, and their percentages joined in one text.
    QCOMPARE(r->personnel.size(), 1);
    const LignePersonnel &prep = r->personnel.first();
    QCOMPARE(prep.statut, QStringLiteral("Préparateur"));
    QCOMPARE(prep.nombre, qint64(2));
    QCOMPARE(prep.coutTotal, 60000.0);
    QCOMPARE(prep.pourcentages, QStringLiteral("100 - 50"));
    QVERIFY(r->controle.isEmpty());
    QVERIFY(r->prevention.isEmpty());

    // Without preparations the per-preparation column is 0.
    Scenario s = exempleChiffre();
    // insert() replaces the 12000 of the example. The division by the number of preparations must
    // then give 0 rather than infinity.
    s.calcul.insert(QStringLiteral("CA_PREP_ETA"), 0);
    // Second calculation in the same database; its rows are told apart from those of the first by
    // their calculation number.
    const auto r0 = CalculeResultats(f.db(), construit(f, s));
    QVERIFY(r0);
    QCOMPARE(r0->materielProduction.first().cout, 0.0);
    QCOMPARE(r0->coutPreparation, 0.0);
}

void TestCostComputation::percentagesList_data()
{
    QTest::addColumn<QVariantList>("pourcentages");
    QTest::addColumn<QString>("liste");
    QTest::addColumn<qint64>("nombre");
    QTest::addColumn<double>("cout");

    // Halves go to the even neighbour, 12.5 to 12 and 13.5 to 14, but only in the text. The cost
    // uses the exact 26 %: 40000 × 0.26 = 10400.
    QTest::newRow("moitiés arrondies au pair, coût exact")
        << QVariantList {12.5, 13.5} << QStringLiteral("12 - 14") << qint64(2) << 10400.0;
    QTest::newRow("ligne à 0 %: comptée, sans coût, absente de la liste")
        << QVariantList {0, 100} << QStringLiteral("100") << qint64(2) << 40000.0;
    // The post keeps its row even when the list of percentages is empty.
    QTest::newRow("aucune ligne au-dessus de 0")
        << QVariantList {0} << QString() << qint64(1) << 0.0;
}

void TestCostComputation::percentagesList()
{
    QFETCH(QVariantList, pourcentages);
    QFETCH(QString, liste);
    QFETCH(qint64, nombre);
    QFETCH(double, cout);

    CostFixture f;
    postesParDefaut(f);
    // No price or equipment is needed: only the control row is examined.
    const qint64 id = f.addCalcul({{QStringLiteral("CA_GRILLE"), 0}});
    for (const QVariant &p : pourcentages)
        f.addLigne(QStringLiteral("Controle"), id, 1, p);
    const auto r = CalculeResultats(f.db(), id);
    QVERIFY(r);
    QCOMPARE(r->controle.size(), 1);
    QCOMPARE(r->controle.first().pourcentages, liste);
    QCOMPARE(r->controle.first().nombre, nombre);
    QCOMPARE(r->controle.first().coutTotal, cout);
}

// The salary column depends on the type of establishment. Each row expects the salary of the
// Préparateur from postesParDefaut() in the column chosen.
void TestCostComputation::salaryColumn_data()
{
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<double>("cout");
    QTest::newRow("Public") << QVariant(QStringLiteral("Public")) << 40000.0;
    QTest::newRow("Privé") << QVariant(QStringLiteral("Privé")) << 35000.0;
    QTest::newRow("ESPIC") << QVariant(QStringLiteral("ESPIC")) << 38000.0;
    // Whatever is neither "Public" nor "Privé" falls back on the third salary, including an empty
    // or null type.
    QTest::newRow("vide") << QVariant(QString()) << 38000.0;
    QTest::newRow("nul") << QVariant() << 38000.0;
    // The comparison is case-sensitive: the lower-case "public" is not "Public".
    QTest::newRow("autre valeur") << QVariant(QStringLiteral("public")) << 38000.0;
}

void TestCostComputation::salaryColumn()
{
    QFETCH(QVariant, type);
    QFETCH(double, cout);
    CostFixture f;
    postesParDefaut(f);
    f.setEtablissement(type);
    const qint64 id = f.addCalcul({{QStringLiteral("CA_GRILLE"), 0}});
    // Two different teams at 100 %, to check that both read the same column.
    f.addLigne(QStringLiteral("Personnel"), id, 1, 100);
    f.addLigne(QStringLiteral("Prevention"), id, 1, 100);
    const auto r = CalculeResultats(f.db(), id);
    QVERIFY(r);
    QCOMPARE(r->composante(Composante::PersonnelPreparation), cout);
    QCOMPARE(r->composante(Composante::PersonnelPrevention), cout);
}

void TestCostComputation::customGrid()
{
    CostFixture f;
    postesParDefaut(f);
    f.exec(QStringLiteral("INSERT INTO ListeSalaire (LS_COMPTEUR, LS_NOM) VALUES (4, 'Grille')"));
    // The grid prices post 1 only, and at 45000 instead of the national 40000, so the amount shows
    // which grid was used. Post 2 is left out on purpose.
    f.exec(QStringLiteral("INSERT INTO DetailSalaire (DS_LISTE, DS_NUMERO, DS_SALAIRE_PUBLIC)"
                          " VALUES (4, 1, 45000)"));
    const qint64 autre = f.addCalcul({}); // keeps number 1 away from the tested row
    QVERIFY(autre == 1);
    const qint64 id = f.addCalcul({{QStringLiteral("CA_GRILLE"), 4}});
    f.addLigne(QStringLiteral("Personnel"), id, 1, 100);
    f.addLigne(QStringLiteral("Personnel"), id, 2, 100);
    f.addLigne(QStringLiteral("Controle"), id, 1, 100);
    const auto r = CalculeResultats(f.db(), id);
    QVERIFY(r);
    QCOMPARE(r->personnel.size(), 2);
    QCOMPARE(r->personnel.at(0).statut, QStringLiteral("Préparateur"));
    QCOMPARE(r->personnel.at(0).coutTotal, 45000.0);
    QCOMPARE(r->personnel.at(0).nombre, qint64(1));
    // A post that the grid lacks keeps its row, with nothing counted.
    QCOMPARE(r->personnel.at(1).statut, QStringLiteral("Pharmacien"));
    QCOMPARE(r->personnel.at(1).nombre, qint64(0));
    QCOMPARE(r->personnel.at(1).coutTotal, 0.0);
    // Control staff always uses the national grid.
    QCOMPARE(r->composante(Composante::PersonnelControle), 40000.0);
    // Computing must leave the chosen grid of this calculation as it was, unlike the real
    // calculation tested below, whose grid is set back to 0.
    QCOMPARE(
        f.scalar(QStringLiteral("SELECT CA_GRILLE FROM Calcul WHERE CA_COMPTEUR=?"), {id}).toInt(),
        4);
}

void TestCostComputation::realCalculationUsesNationalGrid_data()
{
    QTest::addColumn<QVariant>("grille");
    QTest::newRow("grille personnalisée") << QVariant(4);
    QTest::newRow("grille vide") << QVariant();
}

// A calculation of type C is priced on the national grid whatever CA_GRILLE holds, and the
// computation stores 0 in that column.
void TestCostComputation::realCalculationUsesNationalGrid()
{
    QFETCH(QVariant, grille);
    CostFixture f;
    postesParDefaut(f);
    // Grid 4 exists and prices the post at 45000, so the 40000 expected below can only come from
    // the national grid.
    f.exec(QStringLiteral("INSERT INTO DetailSalaire (DS_LISTE, DS_NUMERO, DS_SALAIRE_PUBLIC)"
                          " VALUES (4, 1, 45000)"));
    const qint64 id = f.addCalcul(
        {{QStringLiteral("CA_TYPE"), QStringLiteral("C")}, {QStringLiteral("CA_GRILLE"), grille}});
    // The query further down reads row 1 by its literal number.
    QCOMPARE(id, qint64(1));
    f.addLigne(QStringLiteral("Personnel"), id, 1, 100);
    const auto r = CalculeResultats(f.db(), id);
    QVERIFY(r);
    QCOMPARE(r->composante(Composante::PersonnelPreparation), 40000.0);
    const QVariant stocke
        = f.scalar(QStringLiteral("SELECT CA_GRILLE FROM Calcul WHERE CA_COMPTEUR=1"));
    // Checked apart because toInt() on a null value also gives 0, and would hide a column left
    // empty.
    QVERIFY(!stocke.isNull());
    QCOMPARE(stocke.toInt(), 0);
}

void TestCostComputation::everyEnvironmentRowCounts()
{
    CostFixture f;
    const qint64 id = f.addCalcul({{QStringLiteral("CA_FT_SURFACE"), 100}});
    // With no price row the energy is 0, not an error. The default prices are not loaded here,
    // since they would add to the sum.
    auto r = CalculeResultats(f.db(), id);
    QVERIFY(r);
    QCOMPARE(r->energie, 0.0);
    f.addPrix(QVariant(), 2.0); // unnamed rows count too
    f.addPrix(QStringLiteral("eau"), 3.5);
    f.addPrix(QStringLiteral("sans prix"), QVariant());
    // Computed again from the database after the inserts: (2 + 3,5 + 0) × 100 m² = 550, the row
    // without a price counting as 0.
    r = CalculeResultats(f.db(), id);
    QVERIFY(r);
    QCOMPARE(r->energie, 550.0);
    QCOMPARE(r->composante(Composante::Environnement), 550.0);
}

void TestCostComputation::inconsistencyMessage()
{
    CostFixture f;
    const qint64 id = f.addCalcul({{QStringLiteral("CA_PREP_ETA"), 12000}});
    // Only these 6000 count. Adding the 6000 of the M row would reach the 12000 declared and make
    // the calculation look coherent.
    f.addMateriel(id, QStringLiteral("I"), 0, 0, 0, 0, 6000);
    f.addMateriel(id, QStringLiteral("M"), 0, 0, 0, 0, 6000); // not production equipment
    const auto r = CalculeResultats(f.db(), id);
    QVERIFY(r);
    QVERIFY(!r->coherent);
    // The text is compared whole, so the \r separators, the space after the first one and the
    // grouping of thousands are part of what is expected.
    QCOMPARE(r->message,
             QStringLiteral("Le nombre de préparations de l'établissement (12 000)\r"
                            " ne correspond pas au total des préparations de chaque matériel "
                            "(6 000)\rVeuillez rectifier vos données pour pouvoir imprimer les "
                            "résultats"));
}

void TestCostComputation::unknownCalculation()
{
    CostFixture f;
    QString error;
    // An unknown number gives an empty result and a reason in error, not a result full of zeros.
    QVERIFY(!CalculeResultats(f.db(), 99, &error));
    QCOMPARE(error, QStringLiteral("Le calcul n° 99 n'existe pas."));
}


// Every line's own cost: the lines of a component add up to it, and their
// shares are taken of the same total.
void TestCostComputation::linesAddUpToComponents()
{
    QFETCH(Scenario, scenario);
    CostFixture f;
    prixParDefaut(f);
    postesParDefaut(f);
    const qint64 id = construit(f, scenario);
    const auto r = CalculeResultats(f.db(), id);
    QVERIFY(r);
    // Every component is checked, even those at 0: their lines must then be absent or cancel out.
    for (Composante c : toutesComposantes()) {
        double somme = 0;
        for (const LigneCout &l : r->lignes) {
            if (l.composante == c)
                somme += l.montant;
        }
        // An absolute tolerance, because adding doubles leaves small rounding differences and a
        // relative comparison would be useless near 0.
        QVERIFY2(qAbs(somme - r->composante(c)) < 1e-6,
                 qPrintable(QStringLiteral("%1: %2 / %3")
                                .arg(cleComposante(c))
                                .arg(somme, 0, 'f', 6)
                                .arg(r->composante(c), 0, 'f', 6)));
    }
    // Lines follow the same rule as components: a share rounded to 2 decimals when the total is
    // above 0, none when it is 0 or negative.
    for (const LigneCout &l : r->lignes) {
        if (r->total > 0)
            QCOMPARE(l.part.value_or(-1), Arrondi(2, l.montant / r->total * 100));
        else
            QVERIFY(!l.part);
    }
}

void TestCostComputation::workedExampleLines()
{
    CostFixture f;
    prixParDefaut(f);
    postesParDefaut(f);
    Scenario s = exempleChiffre();
    const qint64 id = construit(f, s);
    // The names are set afterwards in SQL, as the fixture calls take none. They must be in place
    // before the computation, which builds the labels from them.
    f.exec(QStringLiteral("UPDATE Materiel SET MA_NOM='Iso 4 gants' WHERE MA_CALCUL=?"), {id});
    // The percentage picks out the second preparer. The first stays unnamed, so both forms of
    // label are covered: the post alone, and the post followed by the name.
    f.exec(QStringLiteral("UPDATE Personnel SET PE_NOM='Durand' WHERE PE_POURCENTAGE=50"));
    const auto r = CalculeResultats(f.db(), id);
    QVERIFY(r);
    // The isolator's line: amortisation 20 000 and maintenance 5 000.
    QList<LigneCout> prod;
    QList<LigneCout> personnel;
    for (const LigneCout &l : r->lignes) {
        if (l.composante == Composante::MaterielProduction)
            prod.append(l);
        if (l.composante == Composante::PersonnelPreparation)
            personnel.append(l);
    }
    QCOMPARE(prod.size(), 1);
    QCOMPARE(prod.at(0).libelle, QStringLiteral("Isolateur : Iso 4 gants"));
    QCOMPARE(prod.at(0).amortissement, 20000.0);
    QCOMPARE(prod.at(0).maintenance, 5000.0);
    QCOMPARE(prod.at(0).montant, 25000.0);
    QCOMPARE(prod.at(0).part.value_or(-1), 28.18);
    // The two preparers, 40 000 at 100 % and at 50 %, each with its own line.
    QCOMPARE(personnel.size(), 2);
    QCOMPARE(personnel.at(0).libelle, QStringLiteral("Préparateur"));
    QCOMPARE(personnel.at(0).montant, 40000.0);
    QCOMPARE(personnel.at(1).libelle, QStringLiteral("Préparateur : Durand"));
    QCOMPARE(personnel.at(1).montant, 20000.0);
    // 20000 / 88730 = 22.54 %.
    QCOMPARE(personnel.at(1).part.value_or(-1), 22.54);
    // Lines with the same post need distinct numbers to be told apart.
    QVERIFY(personnel.at(0).compteur != personnel.at(1).compteur);
    // The environment: energy first, then the eleven operating costs.
    QList<LigneCout> env;
    for (const LigneCout &l : r->lignes) {
        if (l.composante == Composante::Environnement)
            env.append(l);
    }
    // The example fills in none of the eleven costs, yet each keeps its line, at 0.
    QCOMPARE(env.size(), 1 + NombreFrais);
    QCOMPARE(env.at(0).libelle, QStringLiteral("Coût énergie"));
    QCOMPARE(env.at(0).montant, 3730.0);
    QCOMPARE(env.at(1).libelle, QStringLiteral("Décontamination aérienne"));
}

// A custom grid prices the preparation lines; a post it lacks gives its
// lines 0 and they still add up.
void TestCostComputation::customGridLines()
{
    CostFixture f;
    postesParDefaut(f);
    f.exec(QStringLiteral("INSERT INTO ListeSalaire (LS_COMPTEUR, LS_NOM) VALUES (4, 'Grille')"));
    f.exec(QStringLiteral("INSERT INTO DetailSalaire (DS_LISTE, DS_NUMERO, DS_SALAIRE_PUBLIC)"
                          " VALUES (4, 1, 45000)"));
    // Takes number 1, so that the calculation tested is another one.
    QCOMPARE(f.addCalcul({}), 1);
    const qint64 id = f.addCalcul({{QStringLiteral("CA_GRILLE"), 4}});
    // 45000 × 50 % = 22500 on the custom grid. The next line has a post that the grid lacks and
    // gives 0, and the control line stays at the national 40000.
    f.addLigne(QStringLiteral("Personnel"), id, 1, 50);
    f.addLigne(QStringLiteral("Personnel"), id, 2, 100);
    f.addLigne(QStringLiteral("Controle"), id, 1, 100);
    const auto r = CalculeResultats(f.db(), id);
    QVERIFY(r);
    QList<double> montants;
    for (const LigneCout &l : r->lignes) {
        if (l.composante == Composante::PersonnelPreparation
            || l.composante == Composante::PersonnelControle)
            montants.append(l.montant);
    }
    // The order counts too: preparation lines as inserted, then control. The parentheses keep the
    // commas inside the braces from being read as separate macro arguments.
    QCOMPARE(montants, (QList<double> {22500, 0, 40000}));
    QCOMPARE(r->composante(Composante::PersonnelPreparation), 22500.0);
}

// A count written by another tool beyond what entry accepts is reported, not
// wrapped round or shown as another number.
void TestCostComputation::countsBeyondEntryAreInvalid_data()
{
    // Names the column to overwrite; the test picks the table from it.
    QTest::addColumn<QString>("column"); // of Calcul, or MA_NBRE_PREP
    QTest::addColumn<QVariant>("stored");
    // Only the beginning of the message, which is why some rows stop before the number: 1e300 has
    // no obvious written form to expect.
    QTest::addColumn<QString>("message");
    const QString etablissement = QStringLiteral("Le nombre de préparations de l'établissement");
    QTest::newRow("largest 64-bit integer")
        << QStringLiteral("CA_PREP_ETA") << QVariant(std::numeric_limits<qint64>::max())
        << etablissement + QStringLiteral(" enregistré (9 223 372 036 854 775 807) n'est pas valide");
    QTest::newRow("smallest 64-bit integer")
        << QStringLiteral("CA_PREP_ETA") << QVariant(std::numeric_limits<qint64>::min())
        << etablissement + QStringLiteral(" enregistré (-9 223 372 036 854 775 808) n'est pas valide");
    // One above the largest count accepted, 1 000 000 000.
    QTest::newRow("beyond entry") << QStringLiteral("CA_PREP_ETA") << QVariant(qint64(1000000001))
                                  << etablissement + QStringLiteral(" enregistré (1 000 000 001)");
    QTest::newRow("negative") << QStringLiteral("CA_CTRL_EXT") << QVariant(-3)
                              << QStringLiteral("Le nombre de contrôles externalisés enregistré (-3)");
    QTest::newRow("real beyond 64 bits") << QStringLiteral("CA_PREP_EXT") << QVariant(1e300)
                                         << QStringLiteral("Le nombre de préparations externalisées");
    QTest::newRow("text") << QStringLiteral("CA_CTRL_ETA") << QVariant(QStringLiteral("beaucoup"))
                          << QStringLiteral("Le nombre de contrôles de l'établissement enregistré "
                                            "(beaucoup)");
    QTest::newRow("equipment line") << QStringLiteral("MA_NBRE_PREP")
                                    << QVariant(std::numeric_limits<qint64>::max())
                                    << QStringLiteral("Le nombre de préparations d'un matériel");
}
void TestCostComputation::countsBeyondEntryAreInvalid()
{
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, message);
    CostFixture f;
    // Starts from a coherent calculation, 100 preparations on each side, so the value stored next
    // is the only possible cause of the failure.
    const qint64 id = f.addCalcul({{QStringLiteral("CA_PREP_ETA"), 100}});
    f.addMateriel(id, QStringLiteral("I"), 1000, 1, 5, 0, 100);
    // There is one row in each table, so no WHERE is needed. The column name goes in through arg()
    // because a bound parameter can only stand for a value.
    if (column == QLatin1String("MA_NBRE_PREP"))
        f.exec(QStringLiteral("Update Materiel set MA_NBRE_PREP = ?"), {stored});
    else
        f.exec(QStringLiteral("Update Calcul set %1 = ?").arg(column), {stored});
    const auto r = CalculeResultats(f.db(), id);
    // An invalid count does not stop the computation: a result comes back, flagged and with a
    // message, rather than an empty one.
    QVERIFY(r);
    QVERIFY(!r->coherent);
    QVERIFY2(r->message.startsWith(message), qPrintable(r->message));
    QVERIFY2(r->message.contains(QStringLiteral("valeur entre 0 et 1 000 000 000 attendue")),
             qPrintable(r->message));
    QVERIFY(r->message.endsWith(
        QStringLiteral("Veuillez rectifier vos données pour pouvoir imprimer les résultats")));
    // Nothing negative or wrapped round comes out.
    QVERIFY(r->preparationsEtablissement >= 0);
    QVERIFY(r->coutPreparation >= 0);
    // The stored value must not reach the equipment rows either, whichever column was overwritten.
    for (const LigneMateriel &l : r->materielProduction)
        QVERIFY(l.preparations >= 0 && l.preparations <= CompteMaximum);
}

// Runs the tests on a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCostComputation)
#include "tst_costcomputation.moc"
