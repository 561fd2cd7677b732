// The rate control chart, the Pareto of causes, the criticality ranking and
// the analysis' step level and percentages, each checked against known
// answers and an independent SQL computation on a small register, through
// the rules and through olmu-cli.
#include "support/TestSupport.h"
#include "register/AnalyseNc.h"
#include "register/CausesNc.h"
#include "register/Pivot.h"
#include "register/SuiviTaux.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace olmu;

// Qt Test keeps the column values of a data table by meta-type, so this vector has to be declared
// as one before addColumn and QFETCH can carry it. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(QVector<olmu::PeriodeTaux>)

namespace {

void exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    test::execBound(db, sql, values);
}

// Rows of an independent query: "label=count" with null and '' as "(vide)".
QMap<QString, qint64> groupes(const QSqlDatabase &db, const QString &sql)
{
    // SQL grouping keeps null and '' as two separate groups. Adding into the map joins them under
    // one label, so a null group of 1 and an empty group of 1 give "(vide)" = 2.
    QMap<QString, qint64> m;
    QSqlQuery q(db);
    // QVERIFY returns from the enclosing function without a value and cannot be used in a helper
    // that returns a map, so a failing query ends the whole run with its text.
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    while (q.next()) {
        const QString l = q.value(0).toString();
        m[l.isEmpty() ? QStringLiteral("(vide)") : l] += q.value(1).toLongLong();
    }
    return m;
}

// An aggregate over the base structure: olmuCli fills it by brace initialisation from the runner's
// result, which a user-declared constructor here would stop from compiling.
struct Sortie : test::CliOutput
{
    // Output that is not a JSON object yields an empty object, whose fields then read as 0, false
    // or an empty string. The tests therefore check the exit code before they read any figure.
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

Sortie olmuCli(const QString &dataDir, const QStringList &args)
{
    return {test::runOlmuCli(dataDir, args)};
}

// Each pair is (preparations, non-conformities), in that order. Keys count from 1 and the periods
// are successive months from January 2026. Day 28 exists in every month, so each end date is
// valid; sixteen pairs run on to April 2027.
QVector<PeriodeTaux> periodes(const QVector<std::pair<qint64, qint64>> &nx)
{
    QVector<PeriodeTaux> v;
    for (int i = 0; i < nx.size(); ++i)
        v.append(PeriodeTaux {i + 1, QDate(2026, 1, 1).addMonths(i), QDate(2026, 1, 28).addMonths(i),
                              nx.at(i).first, nx.at(i).second});
    return v;
}

// Gives every period the same n, so the control limits are equal at each point and only the counts
// in xs vary.
QVector<std::pair<qint64, qint64>> repete(qint64 n, const QVector<qint64> &xs)
{
    QVector<std::pair<qint64, qint64>> v;
    for (qint64 x : xs)
        v.append({n, x});
    return v;
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus "_data", or once if there
// is none. init() runs again before each of those rows, so a test may delete or change records
// without affecting the next one.
class TestCauses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void suiviTaux_data();
    void suiviTaux();
    void commandeRates();
    void commandeRatesVide();
    void pareto_data();
    void pareto();
    void paretoCommeSql_data();
    void paretoCommeSql();
    void paretoPeriode();
    void criticite_data();
    void criticite();
    void criticiteCommeSql();
    void niveauEtapes();
    void analysePourcentages_data();
    void analysePourcentages();
    void analyseDetail_data();
    void analyseDetail();
    void erreursCommandes_data();
    void erreursCommandes();

private:
    // Declared before m_dm on purpose of lifetime: members are destroyed in reverse order, so the
    // data object goes first and the folder holding its files is removed after it.
    QTemporaryDir m_dir;
    std::unique_ptr<TdmdDatas> m_dm;
    // Valid only once init() has filled m_dm. A failed check in init() makes Qt Test skip the test
    // function, so the tests do not reach this with a null pointer.
    QSqlDatabase db() const { return m_dm->dbQualite(); }
};

void TestCauses::initTestCase()
{
    // The folder is created with the test object. A failure here stops the run before init() could
    // work on an unusable path.
    QVERIFY(m_dir.isValid());
}

// Services 901 "Dialyse", 902 "Écho", 903 "Fin", 904 with an empty name;
// descriptions 901 "Rupture", 902 "Étiquette"; drug 901 "Molécule M".
//  NC 1 (5 Jan, Dialyse, drug): steps Rupture (1,2,3), Étiquette (4,0,1)
//  NC 2 (20 Jan, Dialyse):      step Étiquette (2,2,2)
//  NC 3 (3 Feb, Écho):          step without description (empty,1,empty)
//  NC 4 (10 Feb, service 0):    no step
//  NC 5 (15 Mar, Fin):          step Rupture (3,3,0)
//  NC 6 (20 Mar, service 904):  step Rupture (0,0,0)
// Periods: 81 January (100 preparations), 82 February (0 preparations),
// 83 March (50), 84 without dates (10).
void TestCauses::init()
{
    // The previous row's data object has to go before its folder is deleted under it.
    m_dm.reset();
    // This removes the folder itself and not only its contents, which is why the same path is
    // created again before the copy is opened.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    m_dm = test::openDeliveredCopy(m_dir.path());
    QVERIFY(m_dm);
    const QSqlDatabase q = db();
    // Steps are deleted before the non-conformities that EN_NC refers to. Only these three tables
    // are emptied; services, descriptions and drugs of the opened copy stay, and the fixture adds
    // its own under keys from 901 up.
    exec(q, QStringLiteral("delete from Etape_NonConformite"));
    exec(q, QStringLiteral("delete from NonConformite"));
    exec(q, QStringLiteral("delete from Periode"));
    exec(q, QStringLiteral("insert into Service (SE_COMPTEUR, SE_NOM) values (901, 'Dialyse'), "
                           "(902, 'Écho'), (903, 'Fin'), (904, '')"));
    exec(q, QStringLiteral("insert into Description (DE_COMPTEUR, DE_NOM, DE_POINT) values "
                           "(901, 'Rupture', 0), (902, 'Étiquette', 0)"));
    exec(q, QStringLiteral("insert into Molecule (MO_COMPTEUR, MO_NOM) values (901, 'Molécule M')"));
    const QString nc = QStringLiteral("insert into NonConformite (NC_COMPTEUR, NC_NUMERO, NC_DATE, "
                                      "NC_SERVICE, NC_MOLECULE) values (?, ?, ?, ?, ?)");
    // Bound as SQL null. The fixture needs it apart from 0: service 0 on NC 4 is a key that names
    // none of the fixture's services, and an empty gravity on step 13 is not the same as the zeros
    // of step 15.
    const QVariant null;
    exec(q, nc, {1, 1, "2026-01-05", 901, 901});
    exec(q, nc, {2, 2, "2026-01-20", 901, null});
    exec(q, nc, {3, 3, "2026-02-03", 902, null});
    exec(q, nc, {4, 4, "2026-02-10", 0, null});
    exec(q, nc, {5, 5, "2026-03-15", 903, null});
    exec(q, nc, {6, 6, "2026-03-20", 904, null});
    const QString step = QStringLiteral(
        "insert into Etape_NonConformite (EN_COMPTEUR, EN_NC, EN_DESCRIPTION, EN_GR_PATIENT, "
        "EN_GR_PERSONNEL, EN_GR_PROCESS) values (?, ?, ?, ?, ?, ?)");
    // The order of the step keys matters. The SQL used for comparison takes the lowest EN_COMPTEUR
    // as the first step, so NC 1 counts as "Rupture" (10) and its "Étiquette" (11) appears only at
    // the steps level.
    exec(q, step, {10, 1, 901, 1, 2, 3});
    exec(q, step, {11, 1, 902, 4, 0, 1});
    exec(q, step, {12, 2, 902, 2, 2, 2});
    exec(q, step, {13, 3, 0, null, 1, null});
    exec(q, step, {14, 5, 901, 3, 3, 0});
    exec(q, step, {15, 6, 901, 0, 0, 0});
    const QString periode = QStringLiteral("insert into Periode (PE_COMPTEUR, PE_DEBUT, PE_FIN, "
                                           "PE_NB_PREP, PE_TERMINEE) values (?, ?, ?, ?, 0)");
    // PE_NB_NC is left out and PE_TERMINEE is 0, so the periods are open and have no count of
    // non-conformities until the rates command works it out.
    exec(q, periode, {81, "2026-01-01", "2026-01-31", 100});
    exec(q, periode, {82, "2026-02-01", "2026-02-28", 0});
    exec(q, periode, {83, "2026-03-01", "2026-03-31", 50});
    exec(q, periode, {84, null, null, 10});
}

// Periods without preparations give no point, and their non-conformities stay out of the centre
// too: (10,0), (0,4), (10,1) give 1/20 = 5 %, not 5/20. The upper limit is then 5 +
// 3·√(0.05·0.95/10) = 25.676 %. In the last row p is 2.5, so p(1-p) is negative and both limits
// fall back on the centre, 250.
void TestCauses::suiviTaux_data()
{
    QTest::addColumn<QVector<PeriodeTaux>>("entree");
    QTest::addColumn<QString>("centre");
    // An entry of a single character means that the row checks only the run mark of each point;
    // see the test on the length of the first entry.
    QTest::addColumn<QStringList>("attendu"); // per point: "taux lic lsc H S"
    QTest::newRow("empty register") << QVector<PeriodeTaux> {} << "none" << QStringList {};
    // There are three non-conformities but nothing to divide by, so neither a centre nor a point
    // is expected.
    QTest::newRow("no preparations anywhere")
        << periodes({{0, 3}, {0, 0}}) << "none" << QStringList {};
    // p = 90/5000 = 1.8 %; limits at n = 1000: 1.8 ± 3·√(0.018·0.982/1000).
    QTest::newRow("a point above the upper limit")
        << periodes(repete(1000, {10, 10, 10, 10, 50})) << "1.8"
        << QStringList {"1 0.539 3.061 - -", "1 0.539 3.061 - -", "1 0.539 3.061 - -",
                        "1 0.539 3.061 - -", "5 0.539 3.061 H -"};
    // 5 % over 10 preparations: the lower limit would be negative.
    QTest::newRow("lower limit floored, a period without preparations left out")
        << periodes({{10, 0}, {0, 4}, {10, 1}}) << "5" << QStringList {"0 0 25.676 - -", "10 0 25.676 - -"};
    // The counts add up to 88 + 72 = 160 over 16000, a centre of 1 %. Eight points lie at 1.1 %
    // and eight at 0.9 %, and all sixteen are marked: a run marks its earlier points as well as
    // the eighth.
    QTest::newRow("run of 8 on each side")
        << periodes(repete(1000, {11, 11, 11, 11, 11, 11, 11, 11, 9, 9, 9, 9, 9, 9, 9, 9})) << "1"
        << QStringList(16, QStringLiteral("S"));
    // The centre is again 160/16000 = 1 %, and the counts of 10 lie exactly on it. Such a point
    // belongs to neither side, so each run ends at 7 and no point is marked.
    QTest::newRow("runs of 7 broken by a point on the centre line")
        << periodes(repete(1000, {11, 11, 11, 11, 11, 11, 11, 10, 9, 9, 9, 9, 9, 9, 9, 10})) << "1"
        << QStringList(16, QStringLiteral("-"));
    // More non-conformities than preparations: no negative variance.
    QTest::newRow("more non-conformities than preparations")
        << periodes({{2, 5}}) << "250" << QStringList {"250 250 250 - -"};
}

void TestCauses::suiviTaux()
{
    QFETCH(QVector<PeriodeTaux>, entree);
    QFETCH(QString, centre);
    QFETCH(QStringList, attendu);
    const SuiviTaux s = CalculeSuiviTaux(entree);
    // The centre is optional; "none" stands for its absence, which is distinct from a centre of 0.
    QCOMPARE(s.centre ? QString::number(*s.centre, 'g', 6) : QStringLiteral("none"), centre);
    QStringList vus;
    for (const PointTaux &p : s.points) {
        // value(0) gives an empty string when no point is expected, so the empty rows take the
        // long form without reading out of range. In that form the numbers are cut to three
        // decimals and lose their trailing zeros: 5.000 reads "5" and 0.539 stays as it is.
        if (attendu.value(0).size() == 1) // only the run marks
            vus.append(p.serie ? QStringLiteral("S") : QStringLiteral("-"));
        else
            vus.append(QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(QString::number(p.taux, 'f', 3).remove(QRegularExpression("\\.?0+$")),
                                QString::number(p.lic, 'f', 3).remove(QRegularExpression("\\.?0+$")),
                                QString::number(p.lsc, 'f', 3).remove(QRegularExpression("\\.?0+$")))
                           .arg(p.horsLimites ? "H" : "-", p.serie ? "S" : "-"));
    }
    for (QString &v : vus)
        if (v.startsWith(QLatin1Char(' ')))
            v.prepend(QLatin1Char('0'));
    QCOMPARE(vus, attendu);
}

// The command's figures against the periods' sums read by plain SQL.
void TestCauses::commandeRates()
{
    const Sortie s = olmuCli(m_dir.path(), {"rates", "--json"});
    QVERIFY2(s.code == 0, s.err.constData());
    // The raw bytes are checked because QJsonObject sorts its keys, so the order in which they
    // were written can no longer be seen after parsing.
    QVERIFY(s.out.startsWith("{\"centre\": "));
    const QJsonObject o = s.json();
    // The command recomputes the open periods first, as the tab does.
    QSqlQuery q(db());
    // This has to be read after the command has run, since the command is what fills PE_NB_NC. The
    // conditions drop February, which has no preparations, and period 84, which has no dates.
    QVERIFY(q.exec(QStringLiteral(
        "select sum(PE_NB_NC), sum(PE_NB_PREP) from Periode where PE_NB_PREP > 0 and "
        "PE_DEBUT is not null and PE_NB_NC is not null")));
    QVERIFY(q.next());
    const double p = q.value(0).toDouble() / q.value(1).toDouble();
    // Two non-conformities in January and two in March: a 4 here shows that the counts were really
    // computed. Over 150 preparations the centre is 2.667 %.
    QCOMPARE(q.value(0).toInt(), 4);
    QCOMPARE(o.value("centre").toDouble(), p * 100);
    const QJsonArray points = o.value("periodes").toArray();
    QCOMPARE(points.size(), 2);
    // Sorted by start date because the loop below pairs each point with the next row; another
    // order on either side would compare January with March.
    QVERIFY(q.exec(QStringLiteral("select PE_COMPTEUR, PE_DEBUT, PE_FIN, PE_NB_PREP, PE_NB_NC from "
                                  "Periode where PE_NB_PREP > 0 and PE_DEBUT is not null order by "
                                  "PE_DEBUT")));
    for (const QJsonValue &v : points) {
        QVERIFY(q.next());
        const QJsonObject pt = v.toObject();
        const double n = q.value(3).toDouble(), x = q.value(4).toDouble();
        QCOMPARE(pt.value("cle").toInt(), q.value(0).toInt());
        QCOMPARE(pt.value("debut").toString(), q.value(1).toString());
        QCOMPARE(pt.value("fin").toString(), q.value(2).toString());
        QCOMPARE(pt.value("preparations").toDouble(), n);
        QCOMPARE(pt.value("nc").toDouble(), x);
        QCOMPARE(pt.value("taux").toDouble(), x / n * 100);
        // The limits depend on each period's own n. For January, 3·√(0.02667·0.97333/100) is about
        // 0.0483, so the upper limit is about 7.5 % and the lower one is floored at 0. For March,
        // with 50 preparations, the upper limit widens to about 9.5 %.
        const double ecart = 3 * std::sqrt(p * (1 - p) / n);
        QCOMPARE(pt.value("lsc").toDouble(), (p + ecart) * 100);
        QCOMPARE(pt.value("lic").toDouble(), std::max(0.0, p - ecart) * 100);
        // The rates of 2 % and 4 % lie inside these limits, and two points are too few for a run
        // of 8.
        QCOMPARE(pt.value("hors_limites").toBool(), false);
        QCOMPARE(pt.value("serie").toBool(), false);
    }
    // Keys in the documented order.
    const QByteArray premier = s.out.mid(s.out.indexOf("{\"cle\""));
    // Holds the position of each key, listed in the documented order. Quoting the names keeps a
    // short key such as "nc" from matching inside a longer word.
    QStringList ordre;
    for (const char *k : {"cle", "debut", "fin", "preparations", "nc", "taux", "lic", "lsc",
                          "hors_limites", "serie"})
        ordre.append(QString::number(premier.indexOf(QByteArray("\"") + k + "\"")));
    QStringList trie = ordre;
    // Positions are compared as numbers because as text "100" would come before "20". If sorting
    // changes nothing, the keys were written in the expected order; a missing key gives -1 and
    // moves to the front.
    std::sort(trie.begin(), trie.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    QCOMPARE(ordre, trie);
}

void TestCauses::commandeRatesVide()
{
    // The non-conformities stay in the register: without a period there is still no rate, and the
    // centre must be null and not 0.
    exec(db(), QStringLiteral("delete from Periode"));
    const Sortie s = olmuCli(m_dir.path(), {"rates", "--json"});
    QVERIFY2(s.code == 0, s.err.constData());
    // Compared byte for byte, so the spacing and the final line feed are part of what is checked.
    QCOMPARE(s.out, QByteArray("{\"centre\": null, \"periodes\": []}\n"));
}

void TestCauses::pareto_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("attendu"); // total; libellé=nombre ...
    // Ties: French order ("Écho" before "Fin"), the empty value last; null,
    // 0 and an empty name make one "(vide)".
    QTest::newRow("service")
        << QStringList {"--field", "SERVICE"} << "6; Dialyse=2 (vide)=2 Écho=1 Fin=1";
    // NC 1, 5 and 6 start with "Rupture" and NC 2 with "Étiquette". NC 3, whose step has no
    // description, and NC 4, which has no step, both fall under "(vide)".
    QTest::newRow("description, first step")
        << QStringList {"--field", "Description"} << "6; Rupture=3 (vide)=2 Étiquette=1";
    // The total is 7 for 6 non-conformities: the six steps, plus NC 4, which still counts once as
    // "(vide)". At two each, "Étiquette" comes before "(vide)".
    QTest::newRow("description, every step")
        << QStringList {"--field", "DESCRIPTION", "--level", "steps"}
        << "7; Rupture=3 Étiquette=2 (vide)=2";
    QTest::newRow("drug") << QStringList {"--field", "MOLECULE"} << "6; (vide)=5 Molécule M=1";
    QTest::newRow("a period") << QStringList {"--field", "SERVICE", "--period", "82"}
                              << "2; Écho=1 (vide)=1";
    // "error" is never compared with any output; the test recognises this row by its name.
    QTest::newRow("a period without non-conformity")
        << QStringList {"--field", "SERVICE", "--period", "84"} << "error";
}

void TestCauses::pareto()
{
    QFETCH(QStringList, args);
    QFETCH(QString, attendu);
    // The row is matched by its tag, so renaming it in the data function without changing this
    // line would send it through the normal path, where an exit code of 0 is required.
    if (QTest::currentDataTag() == QLatin1String("a period without non-conformity")) {
        // A period without dates has no non-conformity to look at.
        const Sortie s = olmuCli(m_dir.path(), QStringList {"pareto"} + args + QStringList {"--json"});
        QCOMPARE(s.code, 1);
        QCOMPARE(s.err, QByteArray("La période 84 n'a pas de date de début ou de fin.\n"));
        return;
    }
    const Sortie s = olmuCli(m_dir.path(), QStringList {"pareto"} + args + QStringList {"--json"});
    QVERIFY2(s.code == 0, s.err.constData());
    const QJsonObject o = s.json();
    QStringList vus;
    // Counts are summed and divided only at the end, so rounding does not build up from one
    // percentage to the next. For the services, 2 then 4 of 6 give 33.33 % and 66.67 %.
    double cumul = 0;
    for (const QJsonValue &v : o.value("categories").toArray()) {
        const QJsonObject c = v.toObject();
        vus.append(c.value("libelle").toString() + QLatin1Char('=')
                   + QString::number(c.value("nombre").toInt()));
        const double pct = c.value("nombre").toDouble() * 100 / o.value("total").toDouble();
        QCOMPARE(c.value("pourcentage").toDouble(), pct);
        cumul += c.value("nombre").toDouble();
        QCOMPARE(c.value("cumul").toDouble(), cumul * 100 / o.value("total").toDouble());
    }
    // The labels are joined in the order received, so this also checks the ranking, ties included.
    QCOMPARE(QString::number(o.value("total").toInt()) + QStringLiteral("; ") + vus.join(' '), attendu);
}

void TestCauses::paretoCommeSql_data()
{
    QTest::addColumn<QString>("champ");
    // Converted to NiveauAnalyse in the test: 0 has to remain the non-conformity level and 1 the
    // steps level.
    QTest::addColumn<int>("niveau");
    QTest::addColumn<QString>("sql");
    // Joins only the step with the lowest key. For a non-conformity without step the subquery is
    // null and nothing matches, but the left join keeps the row, which then counts as "(vide)".
    const QString premiere = QStringLiteral(
        " from NonConformite left join Etape_NonConformite e on e.EN_COMPTEUR = (select "
        "min(EN_COMPTEUR) from Etape_NonConformite where EN_NC = NC_COMPTEUR)");
    QTest::newRow("service") << "SERVICE" << 0
                             << "select SE_NOM, count(*) from NonConformite left join Service on "
                                "SE_COMPTEUR = NC_SERVICE group by 1";
    QTest::newRow("description, first step")
        << "DESCRIPTION" << 0
        << "select DE_NOM, count(*)" + premiere
               + " left join Description on DE_COMPTEUR = e.EN_DESCRIPTION group by 1";
    // Both joins are left joins, so that NC 4 without step and step 13 without description remain
    // in the count.
    QTest::newRow("description, steps")
        << "DESCRIPTION" << 1
        << "select DE_NOM, count(*) from NonConformite left join Etape_NonConformite on EN_NC = "
           "NC_COMPTEUR left join Description on DE_COMPTEUR = EN_DESCRIPTION group by 1";
    QTest::newRow("drug") << "MOLECULE" << 0
                          << "select MO_NOM, count(*) from NonConformite left join Molecule on "
                             "MO_COMPTEUR = NC_MOLECULE group by 1";
}

// The rule's counts equal those of a plain grouping query.
void TestCauses::paretoCommeSql()
{
    QFETCH(QString, champ);
    QFETCH(int, niveau);
    QFETCH(QString, sql);
    QString erreur;
    // An empty optional for the bounds means that the whole register is counted, as in the
    // queries, which have no date condition.
    const auto r = CalculePareto(db(), champ, NiveauAnalyse(niveau), std::nullopt, &erreur);
    QVERIFY2(r, qPrintable(erreur));
    // The map gives up the order, which pareto() checks, and compares counts alone. Were "(vide)"
    // returned as two categories, insert would keep only the last one and the comparison with the
    // summed groups would fail.
    QMap<QString, qint64> vus;
    for (const CategoriePareto &c : r->categories)
        vus.insert(c.libelle, c.nombre);
    QCOMPARE(vus, groupes(db(), sql));
    qint64 total = 0;
    for (qint64 n : vus)
        total += n;
    QCOMPARE(r->total, total);
}

void TestCauses::paretoPeriode()
{
    QString erreur;
    const auto bornes = BornesPeriodeAnalyse(db(), 83, &erreur);
    QVERIFY(bornes);
    const auto r = CalculePareto(db(), QStringLiteral("SERVICE"), NiveauAnalyse::NonConformite,
                                 bornes, &erreur);
    QVERIFY(r);
    QMap<QString, qint64> vus;
    for (const CategoriePareto &c : r->categories)
        vus.insert(c.libelle, c.nombre);
    // Exactly one period row is joined, so no count is multiplied, and "between" includes both end
    // dates. For March this gives "Fin" = 1 and, for the service with an empty name, "(vide)" = 1.
    QCOMPARE(vus, groupes(db(), QStringLiteral(
                                    "select SE_NOM, count(*) from NonConformite left join Service "
                                    "on SE_COMPTEUR = NC_SERVICE, Periode where PE_COMPTEUR = 83 "
                                    "and NC_DATE between PE_DEBUT and PE_FIN group by 1")));
    QVERIFY(!BornesPeriodeAnalyse(db(), 999, &erreur));
    QCOMPARE(erreur, QStringLiteral("La période 999 n'existe pas."));
    // An empty register: no category, a total of 0.
    exec(db(), QStringLiteral("delete from Etape_NonConformite"));
    exec(db(), QStringLiteral("delete from NonConformite"));
    // Run after the deletions: an empty register has to give a result with no categories, not the
    // empty optional that stands for an error.
    const auto vide = CalculePareto(db(), QStringLiteral("ETAPE"), NiveauAnalyse::Etapes,
                                    std::nullopt, &erreur);
    QVERIFY(vide);
    QCOMPARE(vide->total, 0);
    QVERIFY(vide->categories.isEmpty());
}

void TestCauses::criticite_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("attendu"); // description nombre max moyenne criticité
    // The gravity of a step is the highest of its three values. "Rupture" has steps at 3, 3 and 0:
    // count 3, maximum 3, mean 2. Criticality is count times maximum, 3 × 3 = 9, not count times
    // mean. NC 4 has no step and so does not appear at all, unlike in the Pareto.
    QTest::newRow("highest of the three, the default")
        << QStringList {} << QStringList {"Rupture 3 3 2 9", "Étiquette 2 4 3 8", "(vide) 1 1 1 1"};
    // An empty gravity counts 0.
    QTest::newRow("patient")
        << QStringList {"--gravity", "patient"}
        << QStringList {"Rupture 3 3 1.33333 9", "Étiquette 2 4 3 8", "(vide) 1 0 0 0"};
    QTest::newRow("staff") << QStringList {"--gravity", "staff"}
                           << QStringList {"Rupture 3 3 1.66667 9", "Étiquette 2 2 1 4",
                                           "(vide) 1 1 1 1"};
    QTest::newRow("process") << QStringList {"--gravity", "process"}
                             << QStringList {"Rupture 3 3 1 9", "Étiquette 2 2 1.5 4",
                                             "(vide) 1 0 0 0"};
    // Only steps 14 and 15 belong to March. Their gravities 3 and 0 give a mean of 1.5, so a step
    // at zero still counts, and 2 × 3 = 6.
    QTest::newRow("a period") << QStringList {"--period", "83"}
                              << QStringList {"Rupture 2 3 1.5 6"};
    QTest::newRow("February: a step without description") << QStringList {"--period", "82", "--gravity", "max"}
                                            << QStringList {"(vide) 1 1 1 1"};
}

void TestCauses::criticite()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, attendu);
    const Sortie s = olmuCli(m_dir.path(), QStringList {"criticality"} + args + QStringList {"--json"});
    QVERIFY2(s.code == 0, s.err.constData());
    // The lines are kept in the order received, so the ranking by falling criticality is checked
    // together with the figures. Means are written with six significant digits, which is why 4/3
    // is expected as 1.33333.
    QStringList vus;
    for (const QJsonValue &v : s.json().value("lignes").toArray()) {
        const QJsonObject l = v.toObject();
        vus.append(QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(l.value("description").toString())
                       .arg(l.value("nombre").toInt())
                       .arg(l.value("gravite_max").toInt())
                       .arg(QString::number(l.value("gravite_moyenne").toDouble(), 'g', 6))
                       .arg(l.value("criticite").toInt()));
    }
    QCOMPARE(vus, attendu);
}

// The rule against a plain grouping of the steps.
void TestCauses::criticiteCommeSql()
{
    QString erreur;
    const auto lignes = CalculeCriticite(db(), AxeGravite::Max, std::nullopt, &erreur);
    QVERIFY2(lignes, qPrintable(erreur));
    QSqlQuery q(db());
    // In SQLite, max with several arguments works within one row and with a single argument over
    // the group. The first kind returns null as soon as one argument is null, hence the ifnull:
    // step 13 gives max(0, 1, 0) = 1. The inner join starts from the steps, so non-conformities
    // without step are left out.
    QVERIFY(q.exec(QStringLiteral(
        "select coalesce(nullif(DE_NOM, ''), '(vide)'), count(*), max(g), avg(g), count(*) * max(g) "
        "from (select DE_NOM, max(ifnull(EN_GR_PATIENT, 0), ifnull(EN_GR_PERSONNEL, 0), "
        "ifnull(EN_GR_PROCESS, 0)) g from Etape_NonConformite join NonConformite on NC_COMPTEUR = "
        "EN_NC left join Description on DE_COMPTEUR = EN_DESCRIPTION) group by 1")));
    // Keyed by description, so only the figures are compared here; the order is the concern of
    // criticite().
    QMap<QString, QString> attendu, vus;
    while (q.next())
        attendu.insert(q.value(0).toString(), QStringLiteral("%1 %2 %3 %4")
                                                  .arg(q.value(1).toInt())
                                                  .arg(q.value(2).toInt())
                                                  .arg(q.value(3).toDouble())
                                                  .arg(q.value(4).toInt()));
    for (const LigneCriticite &l : *lignes)
        vus.insert(l.description, QStringLiteral("%1 %2 %3 %4")
                                      .arg(l.nombre)
                                      .arg(l.graviteMax)
                                      .arg(l.graviteMoyenne)
                                      .arg(l.criticite));
    QCOMPARE(vus, attendu);
}

// One row per step; a non-conformity without step keeps one row.
void TestCauses::niveauEtapes()
{
    TableAnalyse t;
    // The level is set before the table is filled, as it decides how many rows there are.
    t.setNiveau(NiveauAnalyse::Etapes);
    QVERIFY(t.remplit(db()));
    QCOMPARE(t.lignes(), test::storedValue(db(), "select count(*) from NonConformite left join "
                                           "Etape_NonConformite on EN_NC = NC_COMPTEUR")
                             .toInt());
    // Each entry is number:patient gravity:key. "-" marks an empty gravity, as for NC 3 and NC 4,
    // while the recorded zero of NC 6 must come out as "0". The list also fixes the order: by
    // non-conformity, then by step.
    QStringList vus;
    const int numero = t.indexColonne(QStringLiteral("NUMERO"));
    const int patient = t.indexColonne(QStringLiteral("GRAVITE_PATIENT"));
    for (int i = 0; i < t.lignes(); ++i)
        vus.append(QStringLiteral("%1:%2:%3")
                       .arg(t.valeur(i, numero).toInt())
                       .arg(t.valeur(i, patient).isValid() ? t.valeur(i, patient).toString()
                                                           : QStringLiteral("-"))
                       .arg(t.cleNc(i)));
    QCOMPARE(vus, (QStringList {"1:1:1", "1:4:1", "2:2:2", "3:-:3", "4:-:4", "5:3:5", "6:0:6"}));
    // The first-step level is unchanged: one row per non-conformity.
    TableAnalyse nc;
    QVERIFY(nc.remplit(db()));
    QCOMPARE(nc.lignes(), 6);
}

void TestCauses::analysePourcentages_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("sql"); // rows label, value as percentage
    // The factor 100.0 forces a real division, where integers would be truncated. Null and empty
    // names are folded into one label before grouping, giving 2/6 = 33.33 % for the empty service.
    // With no --rows option, the rows are expected to be the services.
    const QString parService = QStringLiteral(
        "select coalesce(nullif(SE_NOM, ''), ''), count(*) * 100.0 / (select count(*) from "
        "NonConformite) from NonConformite left join Service on SE_COMPTEUR = NC_SERVICE group by 1");
    QTest::newRow("pct-total, non-conformities") << QStringList {"--show", "pct-total"} << parService;
    // Steps of each description per quarter, as a share of the description's steps.
    QTest::newRow("pct-row, steps")
        << QStringList {"--rows", "DESCRIPTION", "--cols", "DATE:trimestre", "--level", "steps",
                        "--show", "pct-row"}
        << "select coalesce(DE_NOM, '') || '/T1', 100.0 from NonConformite left join "
           "Etape_NonConformite on EN_NC = NC_COMPTEUR left join Description on DE_COMPTEUR = "
           "EN_DESCRIPTION group by DE_NOM";
    // The subquery counts the whole column of a description, with null and 0 taken as the same.
    // "Rupture" has three steps, one each for Dialyse, Fin and the empty service, so each cell is
    // 33.33 %; the column without description is shared by Écho and the empty service, 50 % each.
    QTest::newRow("pct-col, steps of each service")
        << QStringList {"--rows", "SERVICE", "--cols", "DESCRIPTION", "--level", "steps", "--show",
                        "pct-col"}
        << "select coalesce(nullif(SE_NOM, ''), '') || '/' || coalesce(DE_NOM, ''), count(*) * "
           "100.0 / (select count(*) from NonConformite n2 left join Etape_NonConformite e2 on "
           "e2.EN_NC = n2.NC_COMPTEUR where coalesce(e2.EN_DESCRIPTION, 0) = coalesce(e.EN_DESCRIPTION, 0)) "
           "from NonConformite left join Etape_NonConformite e on e.EN_NC = NC_COMPTEUR left join "
           "Service on SE_COMPTEUR = NC_SERVICE left join Description on DE_COMPTEUR = "
           "e.EN_DESCRIPTION group by 1";
}

// The JSON "valeur" is the percentage, not rounded, as plain SQL computes it.
void TestCauses::analysePourcentages()
{
    QFETCH(QStringList, args);
    QFETCH(QString, sql);
    const Sortie s = olmuCli(m_dir.path(), QStringList {"analyse"} + args + QStringList {"--json"});
    QVERIFY2(s.code == 0, s.err.constData());
    QMap<QString, double> vus, attendu;
    for (const QJsonValue &v : s.json().value("cellules").toArray()) {
        const QJsonObject c = v.toObject();
        // Row labels come first, then column labels, joined by "/" to match the labels built in
        // the SQL. With no column axis the label is the row's alone.
        QStringList axes;
        for (const char *axe : {"lignes", "colonnes"})
            for (const QJsonValue &x : c.value(QLatin1String(axe)).toArray())
                axes.append(x.toString());
        vus.insert(axes.join(QLatin1Char('/')), c.value("valeur").toDouble());
    }
    QSqlQuery q(db());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    while (q.next())
        attendu.insert(q.value(0).toString(), q.value(1).toDouble());
    // The row percentages of the quarter: every step of the fixture is in
    // the first quarter.
    QCOMPARE(vus.keys(), attendu.keys());
    // Comparing the keys first matters because value() returns 0 for a missing key; here each
    // expected cell is known to exist.
    for (auto it = attendu.constBegin(); it != attendu.constEnd(); ++it)
        QCOMPARE(vus.value(it.key()), it.value());
}

void TestCauses::analyseDetail_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<qint64>>("numeros");
    QTest::newRow("everything") << QStringList {} << QList<qint64> {1, 2, 3, 4, 5, 6};
    QTest::newRow("one service") << QStringList {"--filter", "SERVICE=Dialyse"}
                                 << QList<qint64> {1, 2};
    // A cell of the grid: its row's and its column's values.
    QTest::newRow("a cell, steps level")
        << QStringList {"--level", "steps", "--filter", "DESCRIPTION=Rupture",
                        "--filter", "DATE:mois=Mars"}
        << QList<qint64> {5, 6};
    // An empty value after "=" selects both the service key 0 of NC 4 and the empty name of NC 6.
    QTest::newRow("empty service")
        << QStringList {"--filter", "SERVICE="} << QList<qint64> {4, 6};
    // The service exists, but its only non-conformity, NC 5, has a "Rupture" step. An empty list
    // is a success, not an error.
    QTest::newRow("nothing behind") << QStringList {"--filter", "SERVICE=Fin",
                                                    "--filter", "DESCRIPTION=Étiquette"}
                                    << QList<qint64> {};
}

// The non-conformities behind a figure, each once, with their first step's
// description.
void TestCauses::analyseDetail()
{
    QFETCH(QStringList, args);
    QFETCH(QList<qint64>, numeros);
    const Sortie s = olmuCli(m_dir.path(), QStringList {"analyse", "--detail"} + args
                                               + QStringList {"--json"});
    QVERIFY2(s.code == 0, s.err.constData());
    QList<qint64> vus;
    for (const QJsonValue &v : s.json().value("non_conformites").toArray()) {
        const QJsonObject nc = v.toObject();
        vus.append(nc.value("numero").toInteger());
        // NC 1 also has an "Étiquette" step, so finding "Rupture" here shows that the first step
        // is the one described.
        if (nc.value("numero").toInteger() == 1) {
            QCOMPARE(nc.value("date").toString(), QStringLiteral("2026-01-05"));
            QCOMPARE(nc.value("service").toString(), QStringLiteral("Dialyse"));
            QCOMPARE(nc.value("description").toString(), QStringLiteral("Rupture"));
        }
    }
    // Sorting means that the order of the list is not checked; a non-conformity listed twice would
    // still make the comparison fail.
    std::sort(vus.begin(), vus.end());
    QCOMPARE(vus, numeros);
    // The same list as text, one line per non-conformity and a count.
    const Sortie t = olmuCli(m_dir.path(), QStringList {"analyse", "--detail"} + args);
    QVERIFY2(t.code == 0, t.err.constData());
    const QStringList lignes = QString::fromUtf8(t.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The two extra lines are the count at the end and one more line, and both are there even when
    // nothing is found.
    QCOMPARE(lignes.size(), numeros.size() + 2);
    // French uses the singular for 0 as well as for 1. The plural ends in "s", so it cannot pass
    // the test for the singular.
    QVERIFY(lignes.last().endsWith(numeros.size() > 1 ? QStringLiteral("non-conformités")
                                                      : QStringLiteral("non-conformité")));
}

void TestCauses::erreursCommandes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("pareto without field") << QStringList {"pareto"} << "L'option --field est obligatoire.";
    QTest::newRow("pareto, unknown field")
        << QStringList {"pareto", "--field", "COULEUR"} << "Champ inconnu : COULEUR";
    QTest::newRow("pareto, unknown period")
        << QStringList {"pareto", "--field", "SERVICE", "--period", "999"}
        << "La période 999 n'existe pas.";
    QTest::newRow("pareto, period not a number")
        << QStringList {"pareto", "--field", "SERVICE", "--period", "x"}
        << "Numéro de période invalide : x";
    QTest::newRow("pareto, unknown level")
        << QStringList {"pareto", "--field", "SERVICE", "--level", "tout"}
        << "Niveau inconnu : tout (nc ou steps)";
    QTest::newRow("criticality, unknown gravity")
        << QStringList {"criticality", "--gravity", "forte"} << "Gravité inconnue : forte";
    QTest::newRow("analyse, unknown display")
        << QStringList {"analyse", "--show", "pct"} << "Affichage inconnu : pct";
    QTest::newRow("rates, extra argument") << QStringList {"rates", "x"} << "Argument en trop : x";
}

void TestCauses::erreursCommandes()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Sortie s = olmuCli(m_dir.path(), args);
    QCOMPARE(s.code, 1);
    // Only the first line of the error output is compared, so whatever the command prints after
    // the message is left unchecked.
    QCOMPARE(QString::fromUtf8(s.err).section(QLatin1Char('\n'), 0, 0), message);
}

// Starts a QCoreApplication, so the test needs no display. As the Q_OBJECT class is defined in a
// source file, its generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestCauses)
#include "tst_causes.moc"
