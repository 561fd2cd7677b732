// The pivot engine checked against hand-made tables.
#include "register/AnalyseNc.h"
#include "register/Pivot.h"

#include <QtTest>

using namespace olmu;

// Builds small tables in memory, runs the pivot calculation on them and compares the resulting
// grid, as text, with lines worked out by hand. A layout names its row fields, column fields and
// measures through column indices of a table, so it is built with the helpers from a table of the
// same shape as the one it is applied to. Most tests share one six-record table; the others use an
// empty one and one whose values are all 0. The layout type is registered here because QTest
// stores data columns as QVariant.
Q_DECLARE_METATYPE(olmu::DispositionPivot)

namespace {

// Six non-conformities: service, date, patient gravity (QTE is 1).
TableAnalyse tableMain()
{
    TableAnalyse t;
    struct R
    {
        const char *service;
        QDate date;
        QVariant gravite;
    };
    // The expected grids depend on these details: three records per year, one record without a
    // service, one without a gravity, and 30 December 2024, which belongs to an ISO week of 2025.
    // Changing a row means reworking the results in several tests.
    const R rows[] = {
        {"Onco", QDate(2025, 1, 15), 2},   {"Onco", QDate(2025, 5, 3), 4},
        {"Hémato", QDate(2025, 1, 20), 1}, {"Hémato", QDate(2024, 12, 30), QVariant()},
        {"", QDate(2024, 6, 1), 3},        {"Onco", QDate(2024, 6, 2), 5},
    };
    qint64 cle = 100;
    for (const R &r : rows) {
        // One slot per column of the table; those not set below stay null and count as empty
        // values.
        QVector<QVariant> ligne(t.colonnes());
        ligne[t.indexColonne(QStringLiteral("SERVICE"))] = QString::fromUtf8(r.service);
        ligne[t.indexColonne(QStringLiteral("DATE"))] = r.date;
        ligne[t.indexColonne(QStringLiteral("QTE"))] = 1;
        ligne[t.indexColonne(QStringLiteral("GRAVITE_PATIENT"))] = r.gravite;
        t.ajoute(ligne, ++cle); // keys 101 to 106
    }
    return t;
}

// Resolves a field by name and aborts the run when it is unknown, so a typo in a test stops at
// once instead of dereferencing an empty optional.
ChampPivot champ(const TableAnalyse &t, const char *nom)
{
    const auto c = ChampParNom(t, QString::fromUtf8(nom));
    if (!c)
        qFatal("unknown field %s", nom);
    return *c;
}

// Unlike champ(), this does not check the name: the index found is passed on as it is. The last
// member keeps its default, and the grids then show headings such as "Moyenne de Gravité patient".
MesurePivot mesure(const TableAnalyse &t, const char *nom, Agregat a)
{
    return MesurePivot {t.indexColonne(QString::fromUtf8(nom)), a, {}};
}

// The grid as text: a heading line with the column labels, then one line per
// row: its labels, then its cells ("-" when empty), "|" between cells.
QStringList rendu(const ResultatPivot &r)
{
    // Empty labels are dropped, so a total spanning several fields reads "Total général" and not
    // "Total général/".
    auto labels = [&r](bool ligne, const TuplePivot &t) {
        QStringList parts;
        const int n = int(ligne ? r.champsLignes().size() : r.champsColonnes().size());
        for (int i = 0; i < n; ++i) {
            const QString l = r.libelle(ligne, t, i);
            if (!l.isEmpty())
                parts.append(l);
        }
        return parts.join(QLatin1Char('/'));
    };
    QStringList out;
    QStringList tete;
    for (const TuplePivot &c : r.colonnes())
        tete.append(labels(false, c));
    // Trimming matters when the only column has no label: the heading then becomes a bare "|".
    out.append((QStringLiteral("| ") + tete.join(QStringLiteral(" | "))).trimmed());
    for (int i = 0; i < r.lignes().size(); ++i) {
        QString line = labels(true, r.lignes().at(i));
        for (int j = 0; j < r.colonnes().size(); ++j) {
            const QString v = r.texte(i, j);
            line += QStringLiteral(" | ") + (v.isEmpty() ? QStringLiteral("-") : v);
        }
        out.append(line);
    }
    return out;
}

} // namespace

class TestPivot : public QObject
{
    Q_OBJECT

private slots:
    void grille_data();
    void grille();
    void cellulesSansTotaux();
    void champsParNom();
    void analyseVide();
    void pourcentages_data();
    void pourcentages();
    void pourcentageDeZero();
    void clesCellule_data();
    void clesCellule();
};

void TestPivot::grille_data()
{
    QTest::addColumn<DispositionPivot>("disposition");
    QTest::addColumn<QStringList>("attendu");
    const TableAnalyse t = tableMain();

    QTest::newRow("default: one row per service, the empty one last")
        << DispositionParDefaut(t)
        << QStringList {"| Quantité", "Hémato | 2", "Onco | 3", "(vide) | 1",
                        "Total général | 6"};

    DispositionPivot deuxAxes = DispositionParDefaut(t);
    deuxAxes.colonnes = {champ(t, "DATE:annee")}; // the measures go after it
    QTest::newRow("service by year, totals both ways")
        << deuxAxes
        << QStringList {"| 2024/Quantité | 2025/Quantité | Total général/Quantité",
                        "Hémato | 1 | 1 | 2", "Onco | 1 | 2 | 3", "(vide) | 1 | - | 1",
                        "Total général | 3 | 3 | 6"};

    DispositionPivot imbrique;
    imbrique.lignes = {champ(t, "DATE:annee"), champ(t, "Service")};
    imbrique.colonnes = {ChampPivot::mesures()};
    // The average is taken over the records, not over the subtotals. For 2025 it is (2 + 4 + 1) /
    // 3 = 2,33, and overall 15 / 5 = 3,00, the record without gravity being left out of the
    // divisor. Averaging the subtotals 4,00 and 2,33 would give another figure.
    imbrique.mesures = {mesure(t, "QTE", Agregat::Somme),
                        mesure(t, "GRAVITE_PATIENT", Agregat::Moyenne)};
    QTest::newRow("nested rows with subtotals, average ignores empty values")
        << imbrique
        << QStringList {"| Quantité | Moyenne de Gravité patient",
                        "2024/Hémato | 1 | -",
                        "2024/Onco | 1 | 5,00",
                        "2024/(vide) | 1 | 3,00",
                        "2024/Total | 3 | 4,00",
                        "2025/Hémato | 1 | 1,00",
                        "2025/Onco | 2 | 3,00",
                        "2025/Total | 3 | 2,33",
                        "Total général | 6 | 3,00"};

    DispositionPivot mesuresEnLigne;
    mesuresEnLigne.lignes = {champ(t, "SERVICE"), ChampPivot::mesures()};
    mesuresEnLigne.colonnes = {champ(t, "DATE:trimestre")};
    mesuresEnLigne.mesures = {mesure(t, "QTE", Agregat::Somme),
                              mesure(t, "GRAVITE_PATIENT", Agregat::Maximum)};
    // The filter takes labels as displayed, so "(vide)" selects the record with no service. Totals
    // are computed after filtering: 4 records remain out of 6. Quarters merge the years, so T2
    // holds May 2025 together with June 2024.
    mesuresEnLigne.selections = {FiltrePivot {champ(t, "SERVICE"), {"Onco", "(vide)"}}};
    QTest::newRow("measures on the rows, a filter keeping two services")
        << mesuresEnLigne
        << QStringList {"| T1 | T2 | Total général",
                        "Onco/Quantité | 1 | 2 | 3",
                        "Onco/Maximum de Gravité patient | 2 | 5 | 5",
                        "(vide)/Quantité | - | 1 | 1",
                        "(vide)/Maximum de Gravité patient | - | 3 | 3",
                        "Total général/Quantité | 1 | 3 | 4",
                        "Total général/Maximum de Gravité patient | 2 | 5 | 5"};

    DispositionPivot parTotal = DispositionParDefaut(t);
    // The second member asks for descending order. Sorting uses the row totals 3, 2 and 1 even
    // though the grand total line is switched off.
    parTotal.triLignes = TriAxe {TriAxe::ParTotal, true, 0};
    parTotal.totauxGeneraux = false;
    QTest::newRow("sorted by total, largest first, no grand total")
        << parTotal << QStringList {"| Quantité", "Onco | 3", "Hémato | 2", "(vide) | 1"};

    DispositionPivot semaines;
    // 30 December 2024 is a Monday and opens week 1 of 2025, hence "2025-S01". Both June records
    // fall in 2024-S22, but one has no service, so the count there is 1 and the total is 5, not 6.
    semaines.lignes = {champ(t, "Date (Semaine)")};
    semaines.mesures = {mesure(t, "SERVICE", Agregat::Compte)};
    QTest::newRow("ISO weeks with their own year; a count skips empty values")
        << semaines
        << QStringList {"| Nombre de Service", "2024-S22 | 1", "2025-S01 | 1", "2025-S03 | 1",
                        "2025-S04 | 1", "2025-S18 | 1", "Total général | 5"};

    DispositionPivot mois;
    // Alphabetical order would put "Décembre" first. Its only record has no gravity, so the row
    // exists with an empty cell, and the total ignores it.
    mois.lignes = {champ(t, "DATE:mois")};
    mois.mesures = {mesure(t, "GRAVITE_PATIENT", Agregat::Minimum)};
    QTest::newRow("months in calendar order, minimum")
        << mois
        << QStringList {"| Minimum de Gravité patient", "Janvier | 1", "Mai | 4", "Juin | 3",
                        "Décembre | -", "Total général | 1"};

    DispositionPivot jours;
    jours.lignes = {champ(t, "DATE:jour_semaine")};
    jours.colonnes = {champ(t, "SERVICE")};
    jours.mesures = {mesure(t, "QTE", Agregat::Somme)};
    jours.sousTotaux = false;
    jours.totauxGeneraux = false;
    // Even in descending order the empty service stays last: Onco, Hémato, then "(vide)". On the
    // rows, weekdays without a record, such as Tuesday, get no line.
    jours.triColonnes = TriAxe {TriAxe::ParLibelle, true, 0};
    QTest::newRow("weekdays from Monday, columns sorted down, no totals")
        << jours
        << QStringList {"| Onco/Quantité | Hémato/Quantité | (vide)/Quantité",
                        "Lundi | - | 2 | -", "Mercredi | 1 | - | -", "Samedi | 1 | - | 1",
                        "Dimanche | 1 | - | -"};

    // With no measure the grid still has one column, unlabelled and empty, so that the row groups
    // can be listed.
    DispositionPivot sansMesure;
    sansMesure.lignes = {champ(t, "SERVICE")};
    sansMesure.totauxGeneraux = false;
    QTest::newRow("no measure: the groups alone")
        << sansMesure << QStringList {"|", "Hémato | -", "Onco | -", "(vide) | -"};
}

void TestPivot::grille()
{
    QFETCH(DispositionPivot, disposition);
    QFETCH(QStringList, attendu);
    // A second table, equal to the one the layouts were built from, so the column indices they
    // hold still fit.
    const TableAnalyse t = tableMain();
    QCOMPARE(rendu(CalculePivot(t, disposition)), attendu);
}

void TestPivot::cellulesSansTotaux()
{
    const TableAnalyse t = tableMain();
    DispositionPivot d = DispositionParDefaut(t);
    d.colonnes = {champ(t, "DATE:annee"), ChampPivot::mesures()};
    // The grid has three services by two years, plus totals. The service without a name has
    // nothing in 2025, so five cells come out of six, row by row.
    const QVector<CellulePivot> cellules = CellulesPivot(CalculePivot(t, d));
    QStringList vues;
    for (const CellulePivot &c : cellules)
        vues.append(QStringLiteral("[%1][%2] %3 = %4")
                        .arg(c.lignes.join(QLatin1Char(',')), c.colonnes.join(QLatin1Char(',')),
                             c.mesure)
                        .arg(c.valeur));
    // Empty cells and totals are left out; the empty value reads "".
    QCOMPARE(vues, (QStringList {"[Hémato][2024] Quantité = 1", "[Hémato][2025] Quantité = 1",
                                 "[Onco][2024] Quantité = 1", "[Onco][2025] Quantité = 2",
                                 "[][2024] Quantité = 1"}));
}

void TestPivot::champsParNom()
{
    const TableAnalyse t = tableMain();
    const int date = t.indexColonne(QStringLiteral("DATE"));
    // Three spellings lead to a field: the column name in any case, its display label, and either
    // of them followed by a date part, written "DATE:semaine" or "Date (Trimestre)".
    QCOMPARE(ChampParNom(t, QStringLiteral("service"))->colonne,
             t.indexColonne(QStringLiteral("SERVICE")));
    QCOMPARE(ChampParNom(t, QStringLiteral("Gravité patient"))->colonne,
             t.indexColonne(QStringLiteral("GRAVITE_PATIENT")));
    QVERIFY((*ChampParNom(t, QStringLiteral("DATE:semaine")) == ChampPivot {date, PartieDate::Semaine}));
    QVERIFY((*ChampParNom(t, QStringLiteral("Date:jour_semaine"))
             == ChampPivot {date, PartieDate::JourSemaine}));
    QVERIFY((*ChampParNom(t, QStringLiteral("Date (Trimestre)"))
             == ChampPivot {date, PartieDate::Trimestre}));
    // Each refusal has its own cause: a date part asked of a column that is not a date, an unknown
    // part, and an unknown column. All three give an empty optional.
    QVERIFY(!ChampParNom(t, QStringLiteral("SERVICE:annee")));
    QVERIFY(!ChampParNom(t, QStringLiteral("DATE:siecle")));
    QVERIFY(!ChampParNom(t, QStringLiteral("INCONNU")));
    // Six records give three distinct values, sorted, with the empty one shown as "(vide)" and
    // placed last.
    QCOMPARE(ValeursChamp(t, ChampPivot {t.indexColonne(QStringLiteral("SERVICE"))}),
             (QStringList {"Hémato", "Onco", "(vide)"}));
}

void TestPivot::analyseVide()
{
    // The table has its columns but no record. The heading remains, while no grand total line is
    // produced.
    const TableAnalyse t;
    const ResultatPivot r = CalculePivot(t, DispositionParDefaut(t));
    QCOMPARE(rendu(r), QStringList {"| Quantité"});
    QVERIFY(CellulesPivot(r).isEmpty());
}

void TestPivot::pourcentages_data()
{
    // The display mode travels as an int and is cast back in pourcentages(), which spares
    // registering the enum with QVariant.
    QTest::addColumn<int>("affichage");
    QTest::addColumn<QStringList>("attendu");
    // Service × year: Hémato 1 | 1, Onco 1 | 2, (vide) 1 | -, totals 3 | 3 | 6.
    QTest::newRow("value") << int(AffichageValeur::Valeur)
                           << QStringList {"Hémato | 1 | 1 | 2", "Onco | 1 | 2 | 3",
                                           "(vide) | 1 | - | 1", "Total général | 3 | 3 | 6"};
    // Every cell is divided by the 6 of the bottom right corner: Onco in 2025 gives 2 / 6 = 33,33
    // %.
    QTest::newRow("grand total")
        << int(AffichageValeur::PctTotal)
        << QStringList {"Hémato | 16,67 % | 16,67 % | 33,33 %", "Onco | 16,67 % | 33,33 % | 50,00 %",
                        "(vide) | 16,67 % | - | 16,67 %", "Total général | 50,00 % | 50,00 % | 100,00 %"};
    QTest::newRow("row total")
        << int(AffichageValeur::PctLigne)
        << QStringList {"Hémato | 50,00 % | 50,00 % | 100,00 %", "Onco | 33,33 % | 66,67 % | 100,00 %",
                        "(vide) | 100,00 % | - | 100,00 %",
                        "Total général | 50,00 % | 50,00 % | 100,00 %"};
    // Each column is divided by its bottom line. The total column follows the same rule, so Hémato
    // reads 2 / 6 = 33,33 % there.
    QTest::newRow("column total")
        << int(AffichageValeur::PctColonne)
        << QStringList {"Hémato | 33,33 % | 33,33 % | 33,33 %", "Onco | 33,33 % | 66,67 % | 50,00 %",
                        "(vide) | 33,33 % | - | 16,67 %",
                        "Total général | 100,00 % | 100,00 % | 100,00 %"};
}

void TestPivot::pourcentages()
{
    QFETCH(int, affichage);
    QFETCH(QStringList, attendu);
    const TableAnalyse t = tableMain();
    DispositionPivot d = DispositionParDefaut(t);
    d.colonnes = {champ(t, "DATE:annee"), ChampPivot::mesures()};
    d.affichage = AffichageValeur(affichage);
    const ResultatPivot r = CalculePivot(t, d);
    // The heading line is dropped, since the expected rows list only the body of the grid.
    QStringList lignes = rendu(r).mid(1);
    QCOMPARE(lignes, attendu);
    // The value behind a percentage stays the measure's own.
    QCOMPARE(r.valeurBrute(1, 1), std::optional<double>(2));
}

// A total of 0 leaves its percentages empty, never infinite.
void TestPivot::pourcentageDeZero()
{
    TableAnalyse t;
    for (int i = 0; i < 2; ++i) {
        QVector<QVariant> ligne(t.colonnes());
        ligne[t.indexColonne(QStringLiteral("SERVICE"))] = QStringLiteral("Onco");
        // A real 0, not an empty value: the sum exists and equals 0, so the percentage would be 0
        // / 0. The cells are expected to be empty, and the cell list with them.
        ligne[t.indexColonne(QStringLiteral("GRAVITE_PATIENT"))] = 0;
        t.ajoute(ligne);
    }
    DispositionPivot d = DispositionParDefaut(t);
    d.mesures = {mesure(t, "GRAVITE_PATIENT", Agregat::Somme)};
    d.affichage = AffichageValeur::PctTotal;
    const ResultatPivot r = CalculePivot(t, d);
    QCOMPARE(rendu(r).mid(1), (QStringList {"Onco | -", "Total général | -"}));
    QVERIFY(CellulesPivot(r).isEmpty());
}

void TestPivot::clesCellule_data()
{
    QTest::addColumn<int>("ligne");
    QTest::addColumn<int>("colonne");
    QTest::addColumn<QVector<qint64>>("attendu");
    // Rows: Hémato, Onco, (vide), Total; columns 2024, 2025, Total.
    QTest::newRow("Onco 2025") << 1 << 1 << QVector<qint64> {101, 102};
    // Indices count displayed rows and columns, from 0 and totals included, so row 2 is "(vide)"
    // and column 0 is 2024.
    QTest::newRow("the empty service") << 2 << 0 << QVector<qint64> {105};
    QTest::newRow("an empty cell") << 2 << 1 << QVector<qint64> {};
    // Column 2 is the total over both years, which brings together Hémato's keys 103 (2025) and
    // 104 (2024).
    QTest::newRow("a row total") << 0 << 2 << QVector<qint64> {103, 104};
    // Without Onco the rows are Hémato, "(vide)" and the total, so row 2 is now the total line.
    // For 2024 it keeps 104 and 105, while 106 belongs to Onco and disappears.
    QTest::newRow("a column total, Onco filtered out") << 2 << 0 << QVector<qint64> {104, 105};
    // Indices beyond the grid are accepted and give an empty list.
    QTest::newRow("out of the grid") << 9 << 0 << QVector<qint64> {};
}

// The non-conformities behind a cell are those its value counts.
void TestPivot::clesCellule()
{
    QFETCH(int, ligne);
    QFETCH(int, colonne);
    QFETCH(QVector<qint64>, attendu);
    const TableAnalyse t = tableMain();
    DispositionPivot d = DispositionParDefaut(t);
    d.colonnes = {champ(t, "DATE:annee"), ChampPivot::mesures()};
    // The filter is switched on by the word "filtered" in the data row's tag, so renaming that row
    // changes what is tested.
    if (QByteArray(QTest::currentDataTag()).contains("filtered"))
        d.selections = {FiltrePivot {champ(t, "SERVICE"), {"Hémato", "(vide)"}}};
    const ResultatPivot r = CalculePivot(t, d);
    QCOMPARE(ClesCellule(t, r, ligne, colonne), attendu);
    // QTE is 1 in every record, so the sum shown in a cell must equal the number of keys behind
    // it. Rows expecting no key are skipped: an empty cell has no value to compare with 0.
    if (!attendu.isEmpty() && !QByteArray(QTest::currentDataTag()).contains("filtered"))
        QCOMPARE(r.valeur(ligne, colonne), std::optional<double>(attendu.size()));
}

// Runs with a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(TestPivot)
#include "tst_pivot.moc"
