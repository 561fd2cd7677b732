// Export of a period to a workbook (read back from the file) and the
// analysis table filled from the register.
#include "support/TestSupport.h"
#include "register/AnalyseNc.h"
#include "register/ColonnesRegistre.h"
#include "register/ExportNc.h"
#include "register/Pivot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;

namespace {

// Runs one statement with its values bound in order to the question marks. An error stops the
// whole program at once: with incomplete rows, the figures expected further down would mean
// nothing.
void exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// The workbook as read back: rows of [kind, value, bold, bordered].
struct Classeur
{
    // Rows from the top, the title row being number 0.
    QJsonArray rows;
    // The first cell that still scrolls: "A2" means that the title row stays in place.
    QString frozen;
    // How many column widths the sheet sets, not the widths themselves.
    int widths = 0;
    QStringList sheets; // names of every sheet of the workbook
    // A row past the end comes back as an empty array, so cell() answers "absent" for it.
    QJsonArray row(int i) const { return rows.at(i).toArray(); }
    // Kind and value of a cell: "s:text", "n:12", "d:01/03/2026", "e:".
    QString cell(int r, int c) const
    {
        const QJsonArray cells = row(r);
        // "absent" means that the row ends before this column, while "e:" is an empty cell with
        // written ones after it. The same empty value can therefore read either way, depending on
        // its place.
        if (c >= cells.size())
            return QStringLiteral("absent");
        const QJsonArray x = cells.at(c).toArray();
        const QJsonValue v = x.at(1);
        // Numbers arrive as doubles and are shortened to six significant digits: 12.0 reads "12".
        // That is enough for the small values of these tests.
        return x.at(0).toString() + QLatin1Char(':')
               + (v.isDouble() ? QString::number(v.toDouble()) : v.toString());
    }
};

using Sortie = test::CliOutput;

// Runs the command on the given data directory. The tests pass the one that holds their own
// database, so the command works on the rows they have just inserted.
Sortie olmuCli(const QString &dataDir, const QStringList &args)
{
    return test::runOlmuCli(dataDir, args);
}

// The sheet numbered `sheet` (from 1) of the workbook.
Classeur lit(const QString &file, int sheet = 1)
{
    // The workbook is read by a Python script and not by the code that wrote it, so an error
    // shared by a writer and its own reader cannot hide.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(OLMU_TEST_SOURCE_DIR "/lire_xlsx.py"), file, QString::number(sheet)});
    // A reader that does not start, takes over a minute or ends with an error stops the program,
    // with its own message. Callers can therefore use the result without checking it.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("lire_xlsx: %s", p.readAllStandardError().constData());
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    QStringList sheets;
    for (const QJsonValue &v : o.value(QStringLiteral("sheets")).toArray())
        sheets << v.toString();
    // The values follow the order in which Classeur declares its fields; moving a field there
    // means moving it here.
    return {o.value(QStringLiteral("rows")).toArray(), o.value(QStringLiteral("frozen")).toString(),
            int(o.value(QStringLiteral("widths")).toArray().size()), sheets};
}

} // namespace

// init() puts the same five non-conformities back before each test. From there the tests take
// three routes to the same register: the export functions, whose workbook is read back with lit();
// the table filled by TableAnalyse, with the pivot worked out from it; and the command line,
// through olmuCli(). Several tests compare two of these routes with each other, so the expected
// values depend on the rows of init() and on their order.
class TestExportAnalyse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void controlePeriode_data();
    void controlePeriode();
    void listeCourte();
    void listeDetail();
    void periodeSansNonConformite();
    void plusieursFeuilles_data();
    void plusieursFeuilles();
    void progressionNommeLaFeuille();
    void fichierImpossible();
    void tableAnalyse();
    void memesTypesExportAnalyse();
    void analyseParDefaut();
    void valeursToutesDifferentes();
    void commandeAnalyse_data();
    void commandeAnalyse();
    void commandeExport();
    void descriptionAutre();
    void commandePeriodesEtAide();

private:
    // One directory for the whole class: the files of a test stay there for the following ones, so
    // a name used again is written over. It is declared before m_dm so that the database is let go
    // before the directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<TdmdDatas> m_dm;
    // Usable once init() has opened the copy.
    QSqlDatabase db() const { return m_dm->dbQualite(); }
};

void TestExportAnalyse::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Reference rows of their own (keys 901...), and five non-conformities:
//  1 (1 March, service A): three steps; the third has no decision;
//    one item found, one 0, one unknown, one negative; a drug;
//  2 (31 March, service B): no step;
//  3 (1 April, no service): its first step's stage no longer exists;
//  4 (no date, service A): one step;
//  5 (28 February, service A): one step.
void TestExportAnalyse::init()
{
    // The previous copy is released before another is opened in the same directory.
    m_dm.reset();
    m_dm = test::openDeliveredCopy(m_dir.path());
    QVERIFY(m_dm);
    const QSqlDatabase q = db();
    // Steps first, then the non-conformities they belong to.
    exec(q, QStringLiteral("delete from Etape_NonConformite"));
    exec(q, QStringLiteral("delete from NonConformite"));
    exec(q, QStringLiteral("insert into Service (SE_COMPTEUR, SE_NOM) values (901, 'Service A'), "
                           "(902, 'Service B')"));
    exec(q, QStringLiteral("insert into Etape (ET_COMPTEUR, ET_NOM) values (901, 'Etape X'), "
                           "(902, 'Etape Y')"));
    exec(q, QStringLiteral("insert into Point (PO_COMPTEUR, PO_NOM, PO_ETAPE) values "
                           "(901, 'Point P', 901)"));
    exec(q, QStringLiteral("insert into Description (DE_COMPTEUR, DE_NOM, DE_POINT) values "
                           "(901, 'Description D', 901)"));
    exec(q, QStringLiteral("insert into Decision (DE_COMPTEUR, DE_NOM) values (901, 'Décision Z')"));
    exec(q, QStringLiteral("insert into Parametres (PA_COMPTEUR, PA_NOM, PA_CATEGORIE) values "
                           "(901, 'Item I', 1)"));
    exec(q, QStringLiteral("insert into Molecule (MO_COMPTEUR, MO_NOM) values (901, 'Molécule M')"));
    // The values given below follow this list of 17 columns by position alone, so a column added
    // here needs a value in each of the five calls.
    const QString nc = QStringLiteral(
        "insert into NonConformite (NC_COMPTEUR, NC_NUMERO, NC_DATE, NC_SERVICE, NC_ORDONNANCIER, "
        "NC_PERSONNE, NC_COMMENTAIRE, NC_EQ_ACIDE, NC_EQ_AUTOMATE, NC_EQ_MAINTENANCE, NC_EN_ZAC, "
        "NC_EQ_ACIDE_AUTRE, NC_EN_DATE, NC_EN_LECTURE, NC_MOLECULE, NC_POSOLOGIE, NC_ANTICIPATION) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // A QVariant without a value is bound as NULL.
    const QVariant null;
    // The four item columns take 901, 0, 999 and -1: one key that exists and three that lead to no
    // item. The last value, 1, is the yes/no column, which the export writes as a text.
    exec(q, nc,
         {1, 1, "2026-03-01", 901, "ORD-1", "Dr Martin", "Ligne 1\nLigne 2", 901, 0, 999, -1,
          "précision", "2026-02-15", 7, 901, "2 mg/kg", 1});
    // The last day of March. With number 1 on the first day and numbers 3 and 5 just outside, a
    // bound left out or taken one day too wide changes the counts.
    exec(q, nc, {2, 2, "2026-03-31", 902, null, null, null, null, null, null, null, null, null,
                 null, null, null, 0});
    exec(q, nc, {3, 3, "2026-04-01", 0, null, null, null, null, null, null, null, null, null, null,
                 null, null, 0});
    // Without a date it belongs to no period: no export lists it, but the analysis counts it.
    exec(q, nc, {4, 4, null, 901, null, null, null, null, null, null, null, null, null, null, null,
                 null, 0});
    exec(q, nc, {5, 5, "2026-02-28", 901, null, null, null, null, null, null, null, null, null,
                 null, null, null, 0});
    const QString step = QStringLiteral(
        "insert into Etape_NonConformite (EN_COMPTEUR, EN_NC, EN_ETAPE, EN_POINT, EN_DESCRIPTION, "
        "EN_DECISION, EN_GR_PATIENT, EN_GR_PERSONNEL, EN_GR_PROCESS) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Key 10 is the lowest of the three steps, so this is the "first step" the analysis reads. The
    // next one has other severities (4, 5, 6) so that a mix-up shows.
    exec(q, step, {10, 1, 901, 901, 901, 901, 1, 2, 3});
    exec(q, step, {11, 1, 902, 901, 901, 901, 4, 5, 6});
    // No decision: the short list keeps this step and the detailed one leaves it out, which gives
    // 3 rows against 2 for March.
    exec(q, step, {12, 1, 901, 901, 901, null, 0, 0, 0});
    // Stage 903 is not among the rows added above, while the other keys of the step are. Only the
    // stage should read as empty.
    exec(q, step, {13, 3, 903, 901, 901, 901, 2, 2, 2});
    exec(q, step, {14, 4, 902, 901, 901, 901, 1, 1, 1});
    exec(q, step, {15, 5, 901, 901, 901, 901, 3, 3, 3});
}

void TestExportAnalyse::controlePeriode_data()
{
    QTest::addColumn<bool>("existe");
    // The dates are QVariants because a period may lack one or both, and a value without content
    // stands for that.
    QTest::addColumn<QVariant>("debut");
    QTest::addColumn<QVariant>("fin");
    QTest::addColumn<QString>("message");
    const QVariant d(QDate(2026, 3, 1));
    // An empty message means that the period can be exported. The same day serves as start and
    // end, so a period of one day is accepted.
    QTest::newRow("both dates") << true << d << d << QString();
    QTest::newRow("no start")
        << true << QVariant() << d
        << "La période sélectionnée n'a pas de date de début : saisissez-la avant d'exporter.";
    QTest::newRow("no end")
        << true << d << QVariant()
        << "La période sélectionnée n'a pas de date de fin : saisissez-la avant d'exporter.";
    QTest::newRow("neither")
        << true << QVariant() << QVariant()
        << "La période sélectionnée n'a ni date de début ni date de fin : saisissez-les avant "
           "d'exporter.";
    // With no period selected the dates are empty too, but the message speaks of the period and
    // not of its dates.
    QTest::newRow("no period")
        << false << QVariant() << QVariant()
        << "Aucune période n'est sélectionnée : ajoutez une période d'observation avant d'exporter.";
}

void TestExportAnalyse::controlePeriode()
{
    QFETCH(bool, existe);
    QFETCH(QVariant, debut);
    QFETCH(QVariant, fin);
    QFETCH(QString, message);
    QCOMPARE(ControlePeriodeExport(existe, debut, fin), message);
}

void TestExportAnalyse::listeCourte()
{
    // The path is built from the name the application itself proposes, which is checked on the
    // way.
    const QString file = m_dir.filePath(NomFichierExport(DocumentExport::Liste));
    QCOMPARE(file.section(QLatin1Char('/'), -1), QStringLiteral("Non-conformités.xlsx"));
    const ResultatExport r = ExporteNonConformites(db(), DocumentExport::Liste, QDate(2026, 3, 1),
                                                   QDate(2026, 3, 31), file);
    QVERIFY2(r.ok, qPrintable(r.erreur));
    // One row per step, both bounds included; the non-conformity without a
    // step is left out; the step without a decision is listed.
    QCOMPARE(r.lignes, 3);
    const Classeur x = lit(file);
    // The title row and the three steps of number 1. Number 2 is in the period but has no step to
    // list.
    QCOMPARE(x.rows.size(), 4);
    QStringList titres;
    for (int c = 0; c < 4; ++c)
        titres << x.cell(0, c);
    QCOMPARE(titres, (QStringList {"s:NC_NUMERO", "s:ET_NOM", "s:PO_NOM", "s:DE_NOM"}));
    // The number is stored as a number, not as a text that looks like one.
    QCOMPARE(x.cell(1, 0), QStringLiteral("n:1"));
    QCOMPARE(x.cell(1, 1), QStringLiteral("s:Etape X"));
    QCOMPARE(x.cell(2, 1), QStringLiteral("s:Etape Y"));
    // The third row is the step without a decision (key 12), in the order of the keys.
    QCOMPARE(x.cell(3, 1), QStringLiteral("s:Etape X"));
    QCOMPARE(x.cell(3, 3), QStringLiteral("s:Description D"));
    QCOMPARE(x.frozen, QStringLiteral("A2"));
    QCOMPARE(x.widths, 4);
    // The third entry of a cell is its bold flag: set on the titles, not on the data.
    QVERIFY(x.row(0).at(0).toArray().at(2).toBool()); // bold titles
    QVERIFY(!x.row(1).at(0).toArray().at(2).toBool());
}

void TestExportAnalyse::listeDetail()
{
    const QString file = m_dir.filePath(NomFichierExport(DocumentExport::Detail));
    QCOMPARE(file.section(QLatin1Char('/'), -1), QStringLiteral("Non-conformités-détail.xlsx"));
    const ResultatExport r = ExporteNonConformites(db(), DocumentExport::Detail,
                                                   QDate(2026, 3, 1), QDate(2026, 3, 31), file);
    QVERIFY2(r.ok, qPrintable(r.erreur));
    // The step without a decision is not in the detailed list.
    QCOMPARE(r.lignes, 2);
    const Classeur x = lit(file);
    QCOMPARE(x.rows.size(), 3);
    const QStringList titres = TitresExport(DocumentExport::Detail);
    // Fixes the number of columns and which one is last, since the checks further down rely on the
    // last column being an empty one.
    QCOMPARE(titres.size(), 43);
    QCOMPARE(titres.last(), QStringLiteral("DESCRIPTION_AUTRE"));
    for (int c = 0; c < titres.size(); ++c)
        QCOMPARE(x.cell(0, c), QStringLiteral("s:") + titres.at(c));
    QCOMPARE(titres.at(1), QStringLiteral("Ordonnancier"));
    // Finds a column by its title, so the checks below do not depend on the order of the columns.
    auto at = [&](int row, const char *titre) {
        return x.cell(row, int(titres.indexOf(QString::fromUtf8(titre))));
    };
    QCOMPARE(at(1, "NUMERO"), QStringLiteral("n:1"));
    QCOMPARE(at(1, "Ordonnancier"), QStringLiteral("s:ORD-1"));
    QCOMPARE(at(1, "DATE"), QStringLiteral("d:01/03/2026"));
    QCOMPARE(at(1, "PERSONNE"), QStringLiteral("s:Dr Martin"));
    QCOMPARE(at(1, "SERVICE"), QStringLiteral("s:Service A"));
    QCOMPARE(at(1, "COMMENTAIRE"), QStringLiteral("s:Ligne 1\nLigne 2"));
    QCOMPARE(at(1, "ETAPE"), QStringLiteral("s:Etape X"));
    QCOMPARE(at(2, "ETAPE"), QStringLiteral("s:Etape Y"));
    QCOMPARE(at(1, "POINT"), QStringLiteral("s:Point P"));
    QCOMPARE(at(1, "DESCRIPTION"), QStringLiteral("s:Description D"));
    QCOMPARE(at(1, "DECISION"), QStringLiteral("s:Décision Z"));
    // The second row is the step with key 11, so its severities are that step's own and not those
    // of the first.
    QCOMPARE(at(2, "GRAVITE_PATIENT"), QStringLiteral("n:4"));
    QCOMPARE(at(2, "GRAVITE_PROCESS"), QStringLiteral("n:6"));
    QCOMPARE(at(1, "NC_EQ_ACIDE"), QStringLiteral("s:Item I"));
    QCOMPARE(at(1, "NC_EQ_ACIDE_AUTRE"), QStringLiteral("s:précision"));
    QCOMPARE(at(1, "NC_EQ_AUTOMATE"), QStringLiteral("e:")); // key 0
    QCOMPARE(at(1, "NC_EQ_MAINTENANCE"), QStringLiteral("e:")); // unknown key
    QCOMPARE(at(1, "NC_EN_ZAC"), QStringLiteral("e:")); // negative key
    QCOMPARE(at(1, "NC_EN_DATE"), QStringLiteral("d:15/02/2026"));
    QCOMPARE(at(1, "NC_EN_LECTURE"), QStringLiteral("n:7"));
    QCOMPARE(at(1, "NC_MOLECULE"), QStringLiteral("s:Molécule M"));
    QCOMPARE(at(1, "NC_POSOLOGIE"), QStringLiteral("s:2 mg/kg"));
    // The yes/no value stored as 1 comes out as the text "True".
    QCOMPARE(at(1, "NC_ANTICIPATION"), QStringLiteral("s:True"));
    QCOMPARE(at(1, "DESCRIPTION_AUTRE"), QStringLiteral("absent")); // last, empty
    // Every cell written has its border; an empty one is not written at all
    // (the reader shows the gaps it fills as unbordered empty cells).
    QCOMPARE(x.row(0).size(), titres.size());
    // Counts the cells that were written. The final comparison shows that the loop has seen data
    // cells, and not the titles alone.
    int ecrites = 0;
    for (int row = 0; row < x.rows.size(); ++row) {
        for (const QJsonValue &c : x.row(row)) {
            const bool vide = c.toArray().at(0).toString() == QLatin1String("e");
            // A border and a content go together in both directions: a bordered empty cell fails
            // as much as a written cell without a border.
            QCOMPARE(c.toArray().at(3).toBool(), !vide);
            ecrites += vide ? 0 : 1;
        }
    }
    QVERIFY(ecrites > titres.size());
    QCOMPARE(x.frozen, QStringLiteral("A2"));
    QCOMPARE(x.widths, titres.size());
}

void TestExportAnalyse::periodeSansNonConformite()
{
    // Both documents behave alike with no rows: the export succeeds, reports 0 lines and still
    // writes a workbook with its title row.
    for (DocumentExport doc : {DocumentExport::Liste, DocumentExport::Detail}) {
        const QString file = m_dir.filePath(QStringLiteral("vide.xlsx"));
        const ResultatExport r = ExporteNonConformites(db(), doc, QDate(2020, 1, 1),
                                                       QDate(2020, 12, 31), file);
        QVERIFY2(r.ok, qPrintable(r.erreur));
        QCOMPARE(r.lignes, 0);
        const Classeur x = lit(file);
        QCOMPARE(x.rows.size(), 1);
        QCOMPARE(x.row(0).size(), TitresExport(doc).size());
    }
    // A start after the end selects nothing either.
    const ResultatExport r
        = ExporteNonConformites(db(), DocumentExport::Liste, QDate(2026, 3, 31),
                                QDate(2026, 3, 1), m_dir.filePath(QStringLiteral("inverse.xlsx")));
    QCOMPARE(r.lignes, 0);
}

// Rows beyond a sheet go on in further sheets, each with the title row,
// frozen; the progress names the sheet being written. The limit is the
// writer's (a sheet holds 1 048 576 rows), here a small one.
void TestExportAnalyse::plusieursFeuilles_data()
{
    // The document travels as an int and is turned back into the enumeration in the test.
    QTest::addColumn<int>("document");
    // The limit counts the title row: 3 means two rows of data on a sheet.
    QTest::addColumn<int>("lignesParFeuille");
    // The names the sheets should carry. The first has the plain name, and the following ones add
    // their number from 2 on.
    QTest::addColumn<QStringList>("feuilles");
    QTest::addColumn<QList<int>>("lignes"); // data rows of each sheet
    const QString nom = QStringLiteral("Non-conformités");
    // The short list has 3 rows for March: two on the first sheet, one on the second.
    QTest::newRow("short list, 2 rows a sheet")
        << int(DocumentExport::Liste) << 3 << QStringList {nom, nom + QStringLiteral(" (2)")}
        << QList<int> {2, 1};
    QTest::newRow("short list, 1 row a sheet")
        << int(DocumentExport::Liste) << 2
        << QStringList {nom, nom + QStringLiteral(" (2)"), nom + QStringLiteral(" (3)")}
        << QList<int> {1, 1, 1};
    // The detailed list has 2 rows, which fill the sheet exactly. A second sheet must be opened
    // when a row needs it, not as soon as the first is full.
    QTest::newRow("detail, sheet just full: no empty sheet")
        << int(DocumentExport::Detail) << 3 << QStringList {nom} << QList<int> {2};
    QTest::newRow("detail, 1 row a sheet")
        << int(DocumentExport::Detail) << 2 << QStringList {nom, nom + QStringLiteral(" (2)")}
        << QList<int> {1, 1};
}

void TestExportAnalyse::plusieursFeuilles()
{
    QFETCH(int, document);
    QFETCH(int, lignesParFeuille);
    QFETCH(QStringList, feuilles);
    QFETCH(QList<int>, lignes);
    const DocumentExport doc = DocumentExport(document);
    const QString file = m_dir.filePath(QStringLiteral("feuilles.xlsx"));
    // The empty braces stand for no progress function; the last argument replaces the usual number
    // of rows per sheet.
    const ResultatExport r = ExporteNonConformites(db(), doc, QDate(2026, 3, 1),
                                                   QDate(2026, 3, 31), file, {}, lignesParFeuille);
    QVERIFY2(r.ok, qPrintable(r.erreur));
    QCOMPARE(r.feuilles, int(feuilles.size()));
    const QStringList titres = TitresExport(doc);
    QStringList numeros; // the first column of every data row, in order
    for (int f = 0; f < feuilles.size(); ++f) {
        const Classeur x = lit(file, f + 1);
        QCOMPARE(x.sheets, feuilles);
        // The data rows plus the title row, which is repeated on each sheet.
        QCOMPARE(x.rows.size(), lignes.at(f) + 1);
        for (int c = 0; c < titres.size(); ++c)
            QCOMPARE(x.cell(0, c), QStringLiteral("s:") + titres.at(c));
        QVERIFY(x.row(0).at(0).toArray().at(2).toBool()); // bold titles
        QCOMPARE(x.frozen, QStringLiteral("A2"));
        QCOMPARE(x.widths, titres.size());
        for (int row = 1; row < x.rows.size(); ++row)
            numeros << x.cell(row, 0);
    }
    // Added up over the sheets, the rows match the number the export reports, so none is lost or
    // written twice where a sheet ends.
    QCOMPARE(numeros.size(), r.lignes);
    // The same export with the usual limit, on a single sheet, serves as the reference. If it
    // fails, an empty name goes to lit().
    const Classeur seule = lit(
        [&] {
            const QString one = m_dir.filePath(QStringLiteral("une-feuille.xlsx"));
            return ExporteNonConformites(db(), doc, QDate(2026, 3, 1), QDate(2026, 3, 31), one).ok
                ? one
                : QString();
        }());
    QStringList attendus;
    for (int row = 1; row < seule.rows.size(); ++row)
        attendus << seule.cell(row, 0);
    QCOMPARE(numeros, attendus); // the same rows, in the same order
    // The closing message gives the number of sheets when there are several; with one, the
    // ordinary wording is enough.
    QVERIFY(MessageFinExport(r.lignes, file, r.feuilles)
                .contains(feuilles.size() > 1 ? QStringLiteral("%1 feuilles").arg(feuilles.size())
                                              : QStringLiteral("Exportation terminée")));
}

void TestExportAnalyse::progressionNommeLaFeuille()
{
    // 1 200 more steps: 1 203 rows, 600 a sheet.
    exec(db(), QStringLiteral("insert into Etape_NonConformite (EN_COMPTEUR, EN_NC, EN_ETAPE, "
                              "EN_POINT, EN_DESCRIPTION, EN_DECISION) "
                              "with recursive n(i) as (select 100 union all select i + 1 from n "
                              "where i < 1299) select i, 1, 901, 901, 901, 901 from n"));
    const QString file = m_dir.filePath(QStringLiteral("progression.xlsx"));
    // The calls received while rows are being written, as pairs of rows done and current sheet.
    QList<QPair<int, int>> appels;
    const ResultatExport r = ExporteNonConformites(
        db(), DocumentExport::Liste, QDate(2026, 3, 1), QDate(2026, 3, 31), file,
        [&](int lignes, int feuille, bool compression) {
            // The calls made during compression are left out: they are not about rows, and their
            // number is not what this test is about.
            if (!compression)
                appels.append({lignes, feuille});
            return true;
        },
        601);
    QVERIFY2(r.ok, qPrintable(r.erreur));
    QCOMPARE(r.lignes, 1203);
    // 601 rows a sheet leave 600 for data, so 1 203 rows take two full sheets and a third with 3.
    QCOMPARE(r.feuilles, 3);
    // One call every 500 rows. Row 500 is on the first sheet and row 1000 on the second, which
    // runs from 601 to 1200. The 203 rows left do not reach another 500, so the third sheet is not
    // announced.
    QCOMPARE(appels, (QList<QPair<int, int>> {{500, 1}, {1000, 2}}));
    const Classeur x = lit(file, 3);
    // The title row and the last 3 rows.
    QCOMPARE(x.rows.size(), 4);
    QCOMPARE(x.sheets.last(), QStringLiteral("Non-conformités (3)"));
}

void TestExportAnalyse::fichierImpossible()
{
    // The folders of this path do not exist, so the file cannot be created.
    const QString file = m_dir.filePath(QStringLiteral("absent/dossier/liste.xlsx"));
    const ResultatExport r = ExporteNonConformites(db(), DocumentExport::Liste, QDate(2026, 3, 1),
                                                   QDate(2026, 3, 31), file);
    QVERIFY(!r.ok);
    // The message names the file, so the user knows which one could not be written, and nothing is
    // left on the disk.
    QVERIFY2(r.erreur.contains(QStringLiteral("liste.xlsx")), qPrintable(r.erreur));
    QVERIFY(!QFile::exists(file));
}

void TestExportAnalyse::tableAnalyse()
{
    TableAnalyse t;
    QString error;
    QVERIFY2(t.remplit(db(), &error), qPrintable(error));
    QCOMPARE(t.lignes(), 5); // every non-conformity, whatever its period
    // Reads a value by row and column name. The rows follow the numbers of the non-conformities:
    // row 0 is number 1.
    auto v = [&t](int row, const char *col) {
        return t.valeur(row, t.indexColonne(QString::fromUtf8(col)));
    };
    QCOMPARE(v(0, "NUMERO"), QVariant(qint64(1)));
    QCOMPARE(v(0, "DATE"), QVariant(QDate(2026, 3, 1)));
    QCOMPARE(v(0, "SERVICE"), QVariant(QStringLiteral("Service A")));
    // The first step (lowest key) alone: three steps count once.
    QCOMPARE(v(0, "ETAPE"), QVariant(QStringLiteral("Etape X")));
    QCOMPARE(v(0, "DECISION"), QVariant(QStringLiteral("Décision Z")));
    // 1 is the severity of the first step. The second step has 4, so a maximum or a sum over the
    // steps would give another figure.
    QCOMPARE(v(0, "GRAVITE_PATIENT"), QVariant(qint64(1)));
    QCOMPARE(v(0, "GRAVITE_PROCESS"), QVariant(qint64(3)));
    QCOMPARE(v(0, "QTE"), QVariant(qint64(1)));
    QCOMPARE(v(0, "NC_EQ_ACIDE"), QVariant(QStringLiteral("Item I")));
    // The keys 0, 999 and -1 lead to no item. They give a value without content, not the key
    // itself or an empty text.
    QVERIFY(!v(0, "NC_EQ_AUTOMATE").isValid());
    QVERIFY(!v(0, "NC_EQ_MAINTENANCE").isValid());
    QVERIFY(!v(0, "NC_EN_ZAC").isValid());
    QCOMPARE(v(0, "NC_EN_DATE"), QVariant(QDate(2026, 2, 15)));
    QCOMPARE(v(0, "COMMENTAIRE"), QVariant(QStringLiteral("Ligne 1\nLigne 2")));
    // Without steps: empty step columns, still one.
    QVERIFY(!v(1, "ETAPE").isValid());
    QVERIFY(!v(1, "GRAVITE_PATIENT").isValid());
    // The quantity is 1 for a non-conformity without a step too, so that summing this column
    // counts non-conformities.
    QCOMPARE(v(1, "QTE"), QVariant(qint64(1)));
    // No service; a stage deleted since.
    QVERIFY(!v(2, "SERVICE").isValid());
    QVERIFY(!v(2, "ETAPE").isValid());
    // The point belongs to the same step as the stage that cannot be found: one unknown key
    // empties its own column and not the rest of the step.
    QCOMPARE(v(2, "POINT"), QVariant(QStringLiteral("Point P")));
    // No date: analysed with an empty date.
    QVERIFY(!v(3, "DATE").isValid());
    QCOMPARE(v(3, "ETAPE"), QVariant(QStringLiteral("Etape Y")));
}

// Every column the detailed export and the analysis both hold is written
// with the same kind of value: a number, a date or a text, and the same
// value (non-conformity 1, whose first step is the sheet's first row).
void TestExportAnalyse::memesTypesExportAnalyse()
{
    const QString file = m_dir.filePath(QStringLiteral("types.xlsx"));
    // A period of one day keeps number 1 alone. Its first step is row 1 of the sheet and row 0 of
    // the table, so the two can be compared column by column.
    const ResultatExport r = ExporteNonConformites(db(), DocumentExport::Detail,
                                                   QDate(2026, 3, 1), QDate(2026, 3, 1), file);
    QVERIFY2(r.ok, qPrintable(r.erreur));
    const Classeur x = lit(file);
    TableAnalyse t;
    QString error;
    QVERIFY2(t.remplit(db(), &error), qPrintable(error));
    const QStringList titres = TitresExport(DocumentExport::Detail);
    int communes = 0;
    for (const ColonneRegistre &c : ColonnesDuRegistre()) {
        // Columns held by just one of the two sides have nothing to be compared with.
        if (!c.exportee() || !c.analysee())
            continue;
        ++communes;
        // The table is asked by the name of the column and the sheet, below, by its title. The two
        // can differ: ORDONNANCIER here is "Ordonnancier" there.
        const int colonne = t.indexColonne(c.nom);
        QVERIFY2(colonne >= 0, qPrintable(c.nom));
        const QVariant v = t.valeur(0, colonne);
        // The value of the analysis is put in the form the reader gives a cell. The prefix carries
        // the kind, so 7 as a number and "7" as a text do not match.
        QString attendu = QStringLiteral("e:");
        if (v.typeId() == QMetaType::QDate)
            attendu = QStringLiteral("d:") + v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        else if (v.typeId() == QMetaType::LongLong)
            attendu = QStringLiteral("n:") + QString::number(v.toLongLong());
        else if (v.isValid())
            attendu = QStringLiteral("s:") + v.toString();
        QString ecrit = x.cell(1, int(titres.indexOf(c.titre)));
        // An empty value in the last column is not written at all, which here means the same as an
        // empty cell.
        if (ecrit == QLatin1String("absent"))
            ecrit = QStringLiteral("e:");
        QVERIFY2(ecrit == attendu, qPrintable(c.nom + QLatin1String(": ") + ecrit
                                              + QLatin1String(" / ") + attendu));
    }
    // Without this count the loop would pass even if it had skipped the whole list. It changes
    // when a column is added to both sides or taken from one.
    QCOMPARE(communes, 39);
}

void TestExportAnalyse::analyseParDefaut()
{
    TableAnalyse t;
    QVERIFY(t.remplit(db()));
    // The default layout counts by service: numbers 1, 4 and 5 for Service A, number 2 for Service
    // B, and number 3 under the empty value, which comes last.
    QVector<CellulePivot> cellules = CellulesPivot(CalculePivot(t, DispositionParDefaut(t)));
    QStringList vues;
    for (const CellulePivot &c : cellules)
        vues << c.lignes.join(QLatin1Char(',')) + QLatin1Char('=') + QString::number(c.valeur);
    QCOMPARE(vues, (QStringList {"Service A=3", "Service B=1", "=1"}));

    // A new non-conformity is counted on the next filling.
    exec(db(), QStringLiteral("insert into NonConformite (NC_NUMERO, NC_DATE, NC_SERVICE) "
                              "values (6, '2026-05-01', 902)"));
    // The same table is filled a second time. The old rows must be replaced and not added to:
    // Service A still adds up to 3 below.
    QVERIFY(t.remplit(db()));
    DispositionPivot d = DispositionParDefaut(t);
    // The months go across while the services stay down the side. The name joins the date column
    // and the part of the date wanted.
    d.colonnes = {*ChampParNom(t, QStringLiteral("DATE:mois"))};
    const ResultatPivot r = CalculePivot(t, d);
    cellules = CellulesPivot(r);
    vues.clear();
    for (const CellulePivot &c : cellules)
        vues << c.lignes.join(QLatin1Char(',')) + QLatin1Char('/') + c.colonnes.join(QLatin1Char(','))
                    + QLatin1Char('=') + QString::number(c.valeur);
    // Service A splits into numbers 5 (February), 1 (March) and 4 (no date, after the months). The
    // new number 6 is the May of Service B.
    QCOMPARE(vues, (QStringList {"Service A/Février=1", "Service A/Mars=1", "Service A/=1",
                                 "Service B/Mars=1", "Service B/Mai=1", "/Avril=1"}));
}

// Past the first rows, a column whose values all differ is kept without
// looking for repeats: a repeat further down still groups with its twin.
void TestExportAnalyse::valeursToutesDifferentes()
{
    // Adds the numbers 6 to 3005, each with its own text "ORD-" and number, which makes 3005 rows
    // with those of init().
    exec(db(), QStringLiteral(
                   "with recursive n(i) as (select 6 union all select i + 1 from n where i < 3005) "
                   "insert into NonConformite (NC_NUMERO, NC_DATE, NC_ORDONNANCIER, NC_SERVICE) "
                   "select i, '2026-01-01', 'ORD-' || i, 902 from n"));
    // The very last row now repeats the text of number 6, some three thousand rows further up.
    exec(db(), QStringLiteral("update NonConformite set NC_ORDONNANCIER = 'ORD-6' where "
                              "NC_NUMERO = 3005"));
    TableAnalyse t;
    QVERIFY(t.remplit(db()));
    QCOMPARE(t.lignes(), 3005);
    // The last row has its own number and the repeated text, so neither column has shifted against
    // the other.
    QCOMPARE(t.valeur(3004, t.indexColonne(QStringLiteral("ORDONNANCIER"))),
             QVariant(QStringLiteral("ORD-6")));
    QCOMPARE(t.valeur(3004, t.indexColonne(QStringLiteral("NUMERO"))), QVariant(qint64(3005)));
    DispositionPivot d = DispositionParDefaut(t);
    d.lignes = {*ChampParNom(t, QStringLiteral("ORDONNANCIER"))};
    // The filter keeps two values, so the result stays short enough to compare whole.
    d.selections = {FiltrePivot {d.lignes.first(), {QStringLiteral("ORD-6"), QStringLiteral("ORD-7")}}};
    QStringList vues;
    for (const CellulePivot &c : CellulesPivot(CalculePivot(t, d)))
        vues << c.lignes.join(QLatin1Char(',')) + QLatin1Char('=') + QString::number(c.valeur);
    // ORD-6 groups numbers 6 and 3005. Two separate lines of 1 would mean that the repeat was
    // taken for another value.
    QCOMPARE(vues, (QStringList {"ORD-6=2", "ORD-7=1"}));
}

void TestExportAnalyse::commandeAnalyse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("attendu");
    // The expected cells read "axes|measure=value", rows before columns, joined by a slash. An
    // empty axis value leaves nothing before the bar.
    QTest::newRow("default layout") << QStringList {}
                                    << QStringList {"Service A|Quantité=3", "Service B|Quantité=1",
                                                    "|Quantité=1"};
    // The rows are asked by label and the columns by name; both are accepted. Numbers 1 and 5 are
    // in 2026, and number 4 has no date.
    QTest::newRow("two axes by label, a filter")
        << QStringList {"--rows", "Service", "--cols", "DATE:annee", "--values", "QTE:sum",
                        "--filter", "SERVICE=Service A"}
        << QStringList {"Service A/2026|Quantité=2", "Service A/|Quantité=1"};
    // The maximum is 3, from number 5. The 4 of the second step of number 1 does not count, since
    // the analysis reads first steps.
    QTest::newRow("measures on the rows, two aggregates")
        << QStringList {"--rows", "#MESURES", "--values", "GRAVITE_PATIENT:max,NUMERO:count"}
        << QStringList {"|Maximum de Gravité patient=3", "|Nombre de Numéro=5"};
    // Nothing after the equals sign selects the non-conformities without a service. That is number
    // 3, and 1 April 2026 is a Wednesday.
    QTest::newRow("the empty value as a filter")
        << QStringList {"--rows", "DATE:jour_semaine", "--filter", "SERVICE="}
        << QStringList {"Mercredi|Quantité=1"};
}

// The command prints the cells the engine computes.
void TestExportAnalyse::commandeAnalyse()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, attendu);
    const Sortie s = olmuCli(m_dir.path(), QStringList {"analyse"} + args + QStringList {"--json"});
    QVERIFY2(s.code == 0, s.err.constData());
    const QJsonArray cellules
        = QJsonDocument::fromJson(s.out).object().value(QStringLiteral("cellules")).toArray();
    // Keys in the documented order.
    QVERIFY(s.out.startsWith("{\"cellules\": ["));
    // The order of the keys is looked up in the raw output because the parsed object sorts its
    // keys by name and would hide it.
    QVERIFY(s.out.indexOf("\"lignes\"") < s.out.indexOf("\"colonnes\""));
    QVERIFY(s.out.indexOf("\"mesure\"") < s.out.indexOf("\"valeur\""));
    QStringList vues;
    for (const QJsonValue &v : cellules) {
        const QJsonObject o = v.toObject();
        QStringList axes;
        // The row values come before the column values, as in the expected texts.
        for (const char *axe : {"lignes", "colonnes"})
            for (const QJsonValue &x : o.value(QLatin1String(axe)).toArray())
                axes.append(x.toString());
        vues.append(axes.join(QLatin1Char('/')) + QLatin1Char('|')
                    + o.value(QStringLiteral("mesure")).toString() + QLatin1Char('=')
                    + QString::number(o.value(QStringLiteral("valeur")).toDouble()));
    }
    QCOMPARE(vues, attendu);
}

void TestExportAnalyse::commandeExport()
{
    // Period 71 is complete; 72 has no end date and serves for the refusal below.
    exec(db(), QStringLiteral("insert into Periode (PE_COMPTEUR, PE_DEBUT, PE_FIN) values "
                              "(71, '2026-03-01', '2026-03-31'), (72, '2026-03-01', null)"));
    const QString file = m_dir.filePath(QStringLiteral("cli.xlsx"));
    // The period is given by its key, not by its place in the list.
    Sortie s = olmuCli(m_dir.path(), {"export", "71", "detail", "--out", file});
    QVERIFY2(s.code == 0, s.err.constData());
    QVERIFY(QString::fromUtf8(s.out).startsWith(
        QStringLiteral("Exportation terminée : 2 ligne(s) exportée(s)")));
    // The title row and the two March steps that have a decision.
    QCOMPARE(lit(file).rows.size(), 3);
    s = olmuCli(m_dir.path(), {"export", "72", "liste", "--out", file});
    QCOMPARE(s.code, 1);
    QVERIFY(QString::fromUtf8(s.err).contains(QStringLiteral("pas de date de fin")));
    // Key 73 belongs to no period, and further down "tout" is not a known document. Both end with
    // code 1, as does the period without an end.
    s = olmuCli(m_dir.path(), {"export", "73", "liste", "--out", file});
    QCOMPARE(s.code, 1);
    s = olmuCli(m_dir.path(), {"export", "71", "tout", "--out", file});
    QCOMPARE(s.code, 1);
    // A workbook is never written under another extension.
    const QString csv = m_dir.filePath(QStringLiteral("liste.csv"));
    s = olmuCli(m_dir.path(), {"export", "71", "liste", "--out", csv});
    QCOMPARE(s.code, 1);
    QVERIFY2(QString::fromUtf8(s.err).contains(QStringLiteral("l'extension .xlsx")), s.err.constData());
    QVERIFY(!QFile::exists(csv));
}

// "periods" shows the key that "export" and "report period" take.
void TestExportAnalyse::commandePeriodesEtAide()
{
    exec(db(), QStringLiteral("insert into Periode (PE_COMPTEUR, PE_DEBUT, PE_FIN, PE_NB_PREP, "
                              "PE_TERMINEE) values (71, '2026-03-01', '2026-03-31', 100, 0), "
                              "(85, '2026-04-01', '2026-04-30', 50, 1)"));
    Sortie s = olmuCli(m_dir.path(), {"periods", "--json"});
    QVERIFY2(s.code == 0, s.err.constData());
    const QJsonArray periodes = QJsonDocument::fromJson(s.out).array();
    // The two rows just added are the whole list: the database copy brings no period of its own.
    QCOMPARE(periodes.size(), 2);
    QCOMPARE(periodes.at(0).toObject().value(QStringLiteral("cle")).toInt(), 71);
    QCOMPARE(periodes.at(1).toObject().value(QStringLiteral("cle")).toInt(), 85);
    // The JSON gives the dates in the ISO form, while the table for reading, further down, has
    // day, month and year.
    QCOMPARE(periodes.at(1).toObject().value(QStringLiteral("debut")).toString(),
             QStringLiteral("2026-04-01"));
    s = olmuCli(m_dir.path(), {"periods"});
    QVERIFY2(s.code == 0, s.err.constData());
    const QStringList lignes = QString::fromUtf8(s.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A heading line and one line per period. The empty parts dropped by the split include the one
    // after the last line break.
    QCOMPARE(lignes.size(), 3);
    QVERIFY2(lignes.at(0).startsWith(QStringLiteral("Clé  Date de début")), qPrintable(lignes.at(0)));
    // The key is set to the right under its three-letter heading, hence the space before 71.
    QVERIFY2(lignes.at(1).startsWith(QStringLiteral(" 71  01/03/2026")), qPrintable(lignes.at(1)));
    QVERIFY2(lignes.at(2).startsWith(QStringLiteral(" 85  01/04/2026")), qPrintable(lignes.at(2)));

    // "analyse --help" lists the fields and the date parts it accepts.
    s = olmuCli(m_dir.path(), {"analyse", "--help"});
    QCOMPARE(s.code, 0);
    const QString aide = QString::fromUtf8(s.out);
    // A table that has not been filled already knows its columns. Walking through them here means
    // that a column added later must appear in the help too.
    const TableAnalyse table;
    for (int c = 0; c < table.colonnes(); ++c) {
        QVERIFY2(aide.contains(table.colonne(c).nom), qPrintable(table.colonne(c).nom));
        QVERIFY2(aide.contains(table.colonne(c).libelle), qPrintable(table.colonne(c).libelle));
    }
    // The date parts are not columns of the table, so the loop above does not cover them.
    for (const char *partie : {"DATE:annee", "DATE:trimestre", "DATE:mois", "DATE:semaine",
                               "DATE:jour", "DATE:jour_semaine"})
        QVERIFY2(aide.contains(QLatin1String(partie)), partie);
    QVERIFY(aide.contains(QStringLiteral("Date (Année)")));
}

// The description "Autre" reads with the text typed in "Précisez (autre) :"
// wherever the description is written.
void TestExportAnalyse::descriptionAutre()
{
    // This test replaces the non-conformities of init() by three of its own and keeps the
    // reference rows, among them Description D (901).
    const QSqlDatabase q = db();
    exec(q, QStringLiteral("delete from Etape_NonConformite"));
    exec(q, QStringLiteral("delete from NonConformite"));
    exec(q, QStringLiteral("insert into Description (DE_COMPTEUR, DE_NOM, DE_POINT) values "
                           "(902, 'Autre', 901)"));
    exec(q, QStringLiteral("insert into NonConformite (NC_COMPTEUR, NC_NUMERO, NC_DATE, NC_SERVICE) "
                           "values (1, 1, '2026-03-10', 901), (2, 2, '2026-03-11', 901), "
                           "(3, 3, '2026-03-12', 901)"));
    // Stage, point and decision are the same for the three steps and do exist. With a decision,
    // the steps also enter the detailed list.
    const QString step = QStringLiteral(
        "insert into Etape_NonConformite (EN_COMPTEUR, EN_NC, EN_ETAPE, EN_POINT, EN_DESCRIPTION, "
        "EN_DESCRIPTION_AUTRE, EN_DECISION) values (?, ?, 901, 901, ?, ?, 901)");
    exec(q, step, {20, 1, 902, QStringLiteral("Flacon fêlé")});
    exec(q, step, {21, 2, 902, QVariant()}); // "Autre" without a text
    // A text is stored although the description is not "Autre". It must not be added to the
    // description, but its own column still shows it.
    exec(q, step, {22, 3, 901, QStringLiteral("ancien texte")}); // not "Autre"
    // What the description should read for numbers 1, 2 and 3, in the reader's form. The same list
    // is used for the short list, the detailed list and the analysis.
    const QStringList attendu = {QStringLiteral("s:Autre : Flacon fêlé"), QStringLiteral("s:Autre"),
                                 QStringLiteral("s:Description D")};

    const QString liste = m_dir.filePath(QStringLiteral("autre-liste.xlsx"));
    QVERIFY(ExporteNonConformites(q, DocumentExport::Liste, QDate(2026, 3, 1), QDate(2026, 3, 31),
                                  liste)
                .ok);
    const Classeur l = lit(liste);
    const QString detail = m_dir.filePath(QStringLiteral("autre-detail.xlsx"));
    QVERIFY(ExporteNonConformites(q, DocumentExport::Detail, QDate(2026, 3, 1), QDate(2026, 3, 31),
                                  detail)
                .ok);
    const Classeur d = lit(detail);
    const QStringList titres = TitresExport(DocumentExport::Detail);
    const int description = int(titres.indexOf(QStringLiteral("DESCRIPTION")));
    const int autre = int(titres.indexOf(QStringLiteral("DESCRIPTION_AUTRE")));
    TableAnalyse t;
    QVERIFY(t.remplit(q));
    // Row i of the table is row i + 1 of the sheets, which begin with their titles.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(l.cell(i + 1, 3), attendu.at(i));
        QCOMPARE(d.cell(i + 1, description), attendu.at(i));
        // The table gives the bare text, so the prefix of the reader is added before comparing.
        QCOMPARE(QStringLiteral("s:") + t.valeur(i, t.indexColonne(QStringLiteral("DESCRIPTION")))
                                           .toString(),
                 attendu.at(i));
    }
    // The typed text itself, as a last column.
    QCOMPARE(d.cell(1, autre), QStringLiteral("s:Flacon fêlé"));
    QCOMPARE(d.cell(2, autre), QStringLiteral("absent")); // empty: not written
    QCOMPARE(d.cell(3, autre), QStringLiteral("s:ancien texte"));
}

// This main creates an application object without a display: these tests open no window and can
// run where there is none.
QTEST_GUILESS_MAIN(TestExportAnalyse)
#include "tst_export_analyse.moc"
