// The four printed documents laid out from a copy of the delivered files,
// and the "report" command of olmu-cli.
#include "storage/GCode.h"
#include "support/TestSupport.h"
#include "costing/EtatResultats.h"
#include "reference/EtatEtapes.h"
#include "register/EtatsNonConformite.h"
#include "report/ReportRender.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;
using report::Document;
using report::Item;

namespace {

// A fixed edition date, passed to each layout function, keeps the printed headings predictable:
// "Edition du 14/12/2026" whatever the day of the run.
const QDate Edition(2026, 12, 14);

// The first item whose text is `text`, and its page.
const Item *trouve(const Document &doc, const QString &text, int *page = nullptr)
{
    // Pages and their items are searched in stored order and the whole text must be equal, so "1"
    // does not match "41". Without a match the result is null and *page keeps its old value. The
    // pointer refers to an item inside doc and is valid only as long as doc lives.
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const Item &it : doc.pages[p].items)
            if (it.kind == Item::Kind::Text && it.text == text) {
                if (page)
                    *page = p;
                return &it;
            }
    return nullptr;
}

// Uses the same whole-text comparison as trouve; each match adds 1. It serves where a text must
// appear an exact number of times, which trouve cannot tell.
int compte(const Document &doc, const QString &text)
{
    int n = 0;
    for (const report::Page &page : doc.pages)
        for (const Item &it : page.items)
            n += it.kind == Item::Kind::Text && it.text == text;
    return n;
}

// The tests use it negated, to show that a text is absent from every page, also where it might be
// printed as part of a longer text.
bool contient(const Document &doc, const QString &part)
{
    return !report::pagesContaining(doc, part).isEmpty();
}

// Values are bound by position, in the order of the question marks. A failure logs the statement
// with the driver's message and returns false. ajouteEtape drops that result, so there a failed
// insert shows only as a warning and in later counts.
bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Inserts a non-conformity with the fewest columns the tests need and returns its key. That key is
// not numero: steps and sheets refer to the key, while the printed list shows the number. Pass
// `extra` only together with `colonnes`, with one value for each column named there.
qint64 ajouteNc(const QSqlDatabase &db, int numero, const QDate &date, const QVariantList &extra = {},
                const QString &colonnes = {})
{
    QString sql = QStringLiteral("Insert into NonConformite (NC_NUMERO, NC_DATE, NC_SAISI_PAR, NC_PERSONNE");
    QString marks = QStringLiteral("?, ?, 4, 'Mme Durand'");
    if (!colonnes.isEmpty()) {
        sql += QStringLiteral(", ") + colonnes;
        // One mark for each extra value, after the two literals. With two extra values the list
        // becomes "?, ?, 4, 'Mme Durand', ?, ?", and the binding order below is number, date, then
        // the extras.
        for (int i = 0; i < extra.size(); ++i)
            marks += QStringLiteral(", ?");
    }
    sql += QStringLiteral(") values (") + marks + QLatin1Char(')');
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(numero);
    q.addBindValue(date.toString(Qt::ISODate));
    for (const QVariant &v : extra)
        q.addBindValue(v);
    if (!q.exec())
        qWarning("%s", qPrintable(q.lastError().text()));
    return q.lastInsertId().toLongLong();
}

// The three choices are stored as given, without a lookup, so tests can pass 0 for a choice not
// made or 999 to try a key of their own.
void ajouteEtape(const QSqlDatabase &db, qint64 nc, int etape, int point, int description)
{
    exec(db,
         QStringLiteral("Insert into Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, EN_DESCRIPTION)"
                        " values (?, ?, ?, ?)"),
         {nc, etape, point, description});
}

// The dates are variants so that a test can leave one out: an empty QVariant is bound as NULL.
// Otherwise they are ISO texts such as "2026-01-31", the form ajouteNc stores too.
qint64 ajoutePeriode(const QSqlDatabase &db, const QVariant &debut, const QVariant &fin)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("Insert into Periode (PE_DEBUT, PE_FIN, PE_TERMINEE) values (?, ?, 0)"));
    q.addBindValue(debut);
    q.addBindValue(fin);
    q.exec();
    return q.lastInsertId().toLongLong();
}

struct Sortie
{
    // -1 marks a run without a normal exit: not started, not finished in time, or crashed. It
    // equals neither the 0 nor the 1 that the tests expect, so such a run cannot pass for a
    // success or a refusal.
    int code = -1;
    QString out, err;
};

// Runs the real program as a separate process on the same data folder this test has open, so rows
// inserted through m_dm must be committed before the call. The --data option goes ahead of the
// command's own arguments.
Sortie olmuCli(const QString &dataDir, const QStringList &args)
{
    QProcess p;
    p.setProgram(QStringLiteral(OLMU_CLI));
    p.setArguments(QStringList {QStringLiteral("--data"), dataDir} + args);
    p.start();
    Sortie s;
    // Waits up to two minutes. Past that, the default Sortie is returned, with code -1 and empty
    // texts.
    if (!p.waitForFinished(120000))
        return s;
    s.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

} // namespace

// The slots share one copy of the data, opened once. init() empties the three register tables
// before each of them, but nothing resets the other tables: a change to Calcul or Description
// stays for the slots that follow, unless the test undoes it.
class TstReports : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TdmdDatas> m_dm;

    // The register's database: non-conformities, their steps, descriptions and periods. The
    // calculations are in dbMain(), so a sheet needs both connections while the period list needs
    // only this one.
    QSqlDatabase qualite() const { return m_dm->dbQualite(); }

private slots:
    void initTestCase()
    {
        // Done before any layout, as row heights and line breaks depend on the fonts that measure
        // the text.
        report::ensureReportFonts();
        m_dm = test::openDeliveredCopy(m_dir.path());
        QVERIFY(m_dm);
    }
    // Qt Test calls this before each test function and each of its data rows.
    // sheetStepsFollowAGrowingComment also calls it by hand between its two passes. Steps are
    // deleted before the non-conformities they refer to.
    void init()
    {
        QVERIFY(exec(qualite(), QStringLiteral("Delete from Etape_NonConformite")));
        QVERIFY(exec(qualite(), QStringLiteral("Delete from NonConformite")));
        QVERIFY(exec(qualite(), QStringLiteral("Delete from Periode")));
    }

    void resultsOfTheDeliveredExample()
    {
        QString error;
        // Calculation 2 is the delivered example; the amounts expected below are its results. No
        // test may leave it changed, since the annex test and the command line tests read it
        // again.
        const auto d = chargeDonneesResultats(m_dm->dbMain(), 2, &error);
        QVERIFY2(d, qPrintable(error));
        const Document doc = etatResultats(*d, Edition, QStringLiteral("Mention de l'éditeur"));
        // The results on their page, the annex of every line's cost on the next.
        QCOMPARE(doc.pageCount(), 2);
        QCOMPARE(doc.fileName, QStringLiteral("Bremova"));
        QVERIFY(trouve(doc, QStringLiteral("COÛT DE REVIENT D'UNE PRÉPARATION INJECTABLE"))->shadow);
        QVERIFY(trouve(doc, QStringLiteral("Exemple : unité de 12 000 préparations par an"
                                           "   -   Edition du 14/12/2026")));
        QVERIFY(trouve(doc, QStringLiteral("12 000")));
        QVERIFY(trouve(doc, QStringLiteral("748 317,33 €")));
        QVERIFY(trouve(doc, QStringLiteral("62,36 €")));
        // Six sections in their order, then the environment at the page's foot.
        double previous = 0;
        for (Composante c : {Composante::MaterielProduction, Composante::MaterielAssocie,
                             Composante::MaterielPrevention, Composante::PersonnelPreparation,
                             Composante::PersonnelControle, Composante::PersonnelPrevention,
                             Composante::Environnement}) {
            // trouve returns the first occurrence, which matters because the annex groups its
            // lines under the same components: the positions compared here must come from the
            // first page.
            const Item *titre = trouve(doc, titreComposante(c));
            QVERIFY2(titre, qPrintable(titreComposante(c)));
            // Positions grow downwards, so a strictly larger top means lower on the page. Starting
            // from 0, each title must lie below the one before it, which fixes the order of all
            // seven.
            QVERIFY(titre->rect.top() > previous);
            previous = titre->rect.top();
            QVERIFY(trouve(doc, formatMonnaie(d->resultats.composante(c))));
        }
        QVERIFY(previous > 240); // the footer sits at the foot of the page
        QVERIFY(trouve(doc, QStringLiteral("52 000,00 €")));
        QVERIFY(trouve(doc, QStringLiteral("15,37")));
        QVERIFY(trouve(doc, QStringLiteral("Coût énergie")));
        QVERIFY(trouve(doc, QStringLiteral("2 984,00 €")));
        // Captions repeated from one section to another are counted, since trouve would be
        // satisfied with a single one.
        QCOMPARE(compte(doc, QStringLiteral("Pourcentages équivalent temps plein")), 3);
        QCOMPARE(compte(doc, QStringLiteral("Coût préparation")), 3);
        const Item *mention = trouve(doc, QStringLiteral("Mention de l'éditeur"));
        QVERIFY(mention);
        // The publisher's mention runs vertically along the right side: turned by 90 degrees and
        // starting at least 190 mm from the left edge.
        QCOMPARE(mention->rotation, 90);
        QVERIFY(mention->rect.left() >= 190);
        // Only the current calculation: the establishment's own one is not printed.
        QSqlQuery q(m_dm->dbMain());
        // Takes the titles of all other calculations in the data and checks that none is printed.
        // Empty titles are skipped, because looking for an empty text would prove nothing.
        QVERIFY(q.exec(QStringLiteral("Select CA_TITRE from Calcul where CA_COMPTEUR <> 2")));
        while (q.next())
            if (!q.value(0).toString().isEmpty())
                QVERIFY(!contient(doc, q.value(0).toString()));
        QCOMPARE(doc.tables.size(), 9);
    }

    // The annex lists every line under its component, on a page of its own
    // without the environment footer; the lines add up to the component.
    void resultsAnnexListsEveryLine()
    {
        const auto d = chargeDonneesResultats(m_dm->dbMain(), 2);
        QVERIFY(d);
        const Document doc = etatResultats(*d, Edition, QStringLiteral("Mention de l'éditeur"));
        // Page indexes start at 0, so the 1 expected below is the second page.
        int page = -1;
        QVERIFY(trouve(doc, QStringLiteral("ANNEXE : COÛT ANNUEL DE CHAQUE LIGNE"), &page));
        QCOMPARE(page, 1);
        QCOMPARE(compte(doc, QStringLiteral("Mention de l'éditeur")), 2);
        QCOMPARE(compte(doc, QStringLiteral("Décontamination aérienne")), 1); // the footer's, page 0
        // Annex labels begin with four spaces. With whole-text comparison this tells the annex
        // line from the footer's caption of the same words, which is why the count above is 1 and
        // not 2.
        QVERIFY(trouve(doc, QStringLiteral("    Décontamination aérienne"), &page));
        QCOMPARE(page, 1);
        for (const LigneCout &l : d->resultats.lignes)
            QVERIFY2(trouve(doc, QStringLiteral("    ") + l.libelle), qPrintable(l.libelle));
        const report::Table &t = doc.tables.last();
        QCOMPARE(t.title, QStringLiteral("Détail par ligne"));
        // An equal row count shows that no line is lost or doubled; the sums below then show that
        // each amount sits under the right component.
        QCOMPARE(t.rows.size(), d->resultats.lignes.size());
        for (Composante c : toutesComposantes()) {
            // Column 0 holds the component's title and column 2 the line's cost. The sum is
            // compared with a tolerance of 1e-6 because adding doubles in another order may change
            // the last digits.
            double somme = 0;
            for (const QVariantList &row : t.rows)
                if (row.at(0).toString() == titreComposante(c))
                    somme += row.at(2).toDouble();
            QVERIFY2(qAbs(somme - d->resultats.composante(c)) < 1e-6, qPrintable(cleComposante(c)));
        }
    }

    void sheetChoiceRule_data()
    {
        QTest::addColumn<int>("acide");
        QTest::addColumn<QString>("imprime");
        // Choice 5 is the one whose free text is printed, after the choice's name. Choice 2 prints
        // a name alone, and 0 stands for no choice.
        QTest::newRow("Autre prints its text") << 5 << QStringLiteral("Autre : bidon percé");
        QTest::newRow("another choice prints its name") << 2 << QStringLiteral("Concentration insuffisante");
        QTest::newRow("no choice prints nothing") << 0 << QString();
    }
    void sheetChoiceRule()
    {
        QFETCH(int, acide);
        QFETCH(QString, imprime);
        // The free text is stored in all three cases. For choices 2 and 0 the test therefore shows
        // that a text left in the record is ignored, not merely that there was none.
        const qint64 nc = ajouteNc(qualite(), 7, QDate(2026, 3, 2), {acide, QStringLiteral("bidon percé")},
                                   QStringLiteral("NC_EQ_ACIDE, NC_EQ_ACIDE_AUTRE"));
        QString error;
        const auto f = chargeFicheNc(m_dm->dbMain(), qualite(), nc, &error);
        QVERIFY2(f, qPrintable(error));
        const Document doc = ficheNonConformite(*f, Edition, QStringLiteral("Parrain"));
        const Item *label = trouve(doc, QStringLiteral("Acide péracétique"));
        QVERIFY(label);
        // the value cell sits right of its label, on the same row
        const Item *value = nullptr;
        // Label and value are separate items, linked only by position: same top, and the value's
        // left edge on the label's right edge. The comparison is exact, so a gap between the two
        // cells would make the value impossible to find.
        for (const Item &it : doc.pages[0].items)
            if (it.rect.top() == label->rect.top() && it.rect.left() == label->rect.right())
                value = &it;
        // A cell is required even when no choice was made; its text is then empty. A missing cell
        // and an empty one are different results.
        QVERIFY(value);
        QCOMPARE(value->text, imprime);
        QCOMPARE(value->rect.width(), 150.0);
        if (acide != 5)
            QVERIFY(!contient(doc, QStringLiteral("bidon percé")));
        QVERIFY(trouve(doc, QStringLiteral("FICHE DE NON CONFORMITÉ N° 7")));
        QVERIFY(trouve(doc, QStringLiteral("Préparateur"))); // NC_SAISI_PAR by name
        QVERIFY(trouve(doc, QStringLiteral("02/03/2026")));
    }

    void sheetStepsFollowAGrowingComment()
    {
        QStringList mots;
        // 400 words of 11 letters with 399 spaces between them give 4,799 characters, far more
        // than the short comment's single line.
        for (int i = 0; i < 400; ++i)
            mots << QStringLiteral("observation");
        // Each holds the page index times 1000 plus the top of the steps' heading, so a heading on
        // a later page compares as lower whatever its place there: page 1 at 12 mm gives 1012,
        // against 162 for page 0 at 162 mm.
        double topCourt = 0, topLong = 0;
        for (const QString &commentaire : {QStringLiteral("Court."), mots.join(QLatin1Char(' '))}) {
            // Qt Test ran init() only once for this function, so the first pass's record must be
            // removed before number 1 is inserted again.
            init();
            const qint64 nc = ajouteNc(qualite(), 1, QDate(2026, 3, 2), {commentaire},
                                       QStringLiteral("NC_COMMENTAIRE"));
            ajouteEtape(qualite(), nc, 1, 1, 1);
            ajouteEtape(qualite(), nc, 1, 2, 3);
            const auto f = chargeFicheNc(m_dm->dbMain(), qualite(), nc);
            QVERIFY(f);
            const Document doc = ficheNonConformite(*f, Edition, QStringLiteral("Parrain\nligne 2"));
            int page = -1;
            const Item *entete = trouve(doc, QStringLiteral("ÉTAPES CONCERNÉES :"), &page);
            QVERIFY(entete);
            // Both steps belong to the same stage, and its name is printed for each step rather
            // than once for the group.
            QCOMPARE(compte(doc, QStringLiteral("Prescription")), 2);
            QVERIFY(trouve(doc, QStringLiteral("Protocole erroné")));
            QVERIFY(trouve(doc, QStringLiteral("Poids ou surface corporelle non actualisé")));
            const Item *etape = trouve(doc, QStringLiteral("Protocole erroné"));
            QVERIFY(etape->rect.top() > entete->rect.top());
            (commentaire.size() < 20 ? topCourt : topLong) = page * 1000 + entete->rect.top();
            for (const report::Page &p : doc.pages) // the sponsor text on every page
                QCOMPARE(std::count_if(p.items.begin(), p.items.end(),
                                       [](const Item &it) { return it.rotation == 90; }),
                         1);
        }
        // The 10 mm margin, the 151 mm band and 1 mm of spacing give 162. The tolerance of 1 also
        // proves that the heading is on page 0, as any later page would give 1000 or more.
        QVERIFY(qAbs(topCourt - (10.0 + 151.0 + 1.0)) < 1); // right under the master band
        QVERIFY(topLong > topCourt);
    }

    void periodListCountsItsRowsAndPages()
    {
        const QDate debut(2026, 1, 1), fin(2026, 1, 31);
        // The dates stay inside January: i % 30 runs from 0 to 29, so number 29 falls on the 30th,
        // number 30 on the 1st and number 31 on the 2nd. Each of these 38 records has one step.
        for (int i = 1; i <= 38; ++i)
            ajouteEtape(qualite(), ajouteNc(qualite(), i, debut.addDays(i % 30)), 5, 9, 1);
        // Number 39 falls on the period's last day and must be included; number 40, one day later,
        // must not.
        const qint64 deux = ajouteNc(qualite(), 39, fin); // on the last day, two steps
        ajouteEtape(qualite(), deux, 1, 1, 1);
        ajouteEtape(qualite(), deux, 1, 2, 3);
        ajouteEtape(qualite(), ajouteNc(qualite(), 40, fin.addDays(1)), 1, 1, 1); // after
        ajouteNc(qualite(), 41, debut); // no step yet: listed with empty cells
        ajouteEtape(qualite(), ajouteNc(qualite(), 42, debut), 0, 0, 0); // an empty step
        const qint64 periode = ajoutePeriode(qualite(), debut.toString(Qt::ISODate), fin.toString(Qt::ISODate));

        QString error;
        const auto liste = chargeListePeriode(qualite(), periode, &error);
        QVERIFY2(liste, qPrintable(error));
        // Rows: 38 single steps, 2 for number 39, and one each for 41 and 42, so 42.
        // Non-conformities: 38 plus 39, 41 and 42, so 41. Steps: 38 plus 2, plus the one of number
        // 40 if it were inside; it is not, and the empty step of 42 adds
        QCOMPARE(liste->lignes.size(), 42);
        QCOMPARE(liste->nombreNc(), 41);
        QCOMPARE(liste->nombreEtapes(), 41);
        // Numbers 41 and 42 are dated 1 January and still come last, so the rows do not follow the
        // dates.
        QCOMPARE(liste->lignes.last().numero, 42);
        QCOMPARE(liste->lignes.at(40).numero, 41);
        QCOMPARE(liste->lignes.at(40).etape, QString());
        QCOMPARE(liste->lignes.at(41).description, QString());
        const Document doc = listeNonConformites(*liste, Edition);
        QCOMPARE(doc.pageCount(), 2);
        const QString entete = QStringLiteral("LISTE DES NON-CONFORMITÉS - Période du 01/01/2026 au "
                                              "31/01/2026\nEdition du 14/12/2026 - Page %1/2");
        int page = -1;
        QVERIFY(trouve(doc, entete.arg(1), &page));
        QCOMPARE(page, 0);
        QVERIFY(trouve(doc, entete.arg(2), &page));
        QCOMPARE(page, 1);
        QVERIFY(trouve(doc, QStringLiteral("41 non-conformité(s), 41 étape(s)"), &page));
        QCOMPARE(page, 1);
        // A number is printed on each row of its steps: twice for 39. The closing total is a
        // longer text, so it does not count as another "41".
        QCOMPARE(compte(doc, QStringLiteral("39")), 2);
        QCOMPARE(compte(doc, QStringLiteral("41")), 1);
        QCOMPARE(compte(doc, QStringLiteral("42")), 1);
        QVERIFY(!trouve(doc, QStringLiteral("40")));
        const Item *numero = trouve(doc, QStringLiteral("1"));
        QVERIFY(numero->style.bold);
        QVERIFY(numero->align & Qt::AlignRight);
        // The first row starts 28 mm from the top, 10 of margin and 18 of headings, and its number
        // cell is 10 mm wide and 7 high.
        QCOMPARE(numero->rect, QRectF(10, 10 + 18, 10, 7));
    }

    // A period whose steps are incomplete: every non-conformity is listed
    // and counted once, the steps counted apart.
    void periodListCountsNonConformitiesNotRows()
    {
        const QDate mars(2026, 3, 1);
        const qint64 a = ajouteNc(qualite(), 1, mars);
        ajouteEtape(qualite(), a, 1, 1, 1);
        ajouteEtape(qualite(), a, 1, 2, 3);
        // A step without a description still counts, unlike one whose three choices are all 0.
        ajouteEtape(qualite(), a, 1, 1, 0); // no description
        ajouteEtape(qualite(), ajouteNc(qualite(), 2, mars.addDays(3)), 1, 0, 0);
        ajouteNc(qualite(), 3, mars.addDays(4));
        ajouteEtape(qualite(), ajouteNc(qualite(), 4, mars.addDays(5)), 999, 999, 999);
        // 1 March plus 30 days is the 31st, the period's last day, so number 5 is included.
        ajouteEtape(qualite(), ajouteNc(qualite(), 5, mars.addDays(30)), 1, 1, 1);
        const qint64 periode = ajoutePeriode(qualite(), QStringLiteral("2026-03-01"),
                                             QStringLiteral("2026-03-31"));
        const auto liste = chargeListePeriode(qualite(), periode);
        QVERIFY(liste);
        // Number 1 has three steps, numbers 2, 4 and 5 have one each, number 3 has none: 6 steps
        // for 5 non-conformities. Number 3 still takes a row, hence 7 rows.
        QCOMPARE(liste->nombreNc(), 5);
        QCOMPARE(liste->nombreEtapes(), 6);
        QCOMPARE(liste->lignes.size(), 7);
        const Document doc = listeNonConformites(*liste, Edition);
        QVERIFY(trouve(doc, QStringLiteral("5 non-conformité(s), 6 étape(s)")));
        // Number 1 is left out because its three steps print it three times; the others have a
        // single row each.
        for (const char *n : {"2", "3", "4", "5"})
            QCOMPARE(compte(doc, QString::fromLatin1(n)), 1);
    }

    // "Autre" as a step's description prints with its text, on the sheet and
    // in the period's list.
    void descriptionAutrePrintsItsText()
    {
        // Adds a description named "Autre" under point 1. The key 950 is chosen by the test so
        // that the step below can refer to it directly.
        QVERIFY(exec(qualite(), QStringLiteral("Insert into Description (DE_COMPTEUR, DE_NOM, "
                                               "DE_POINT) values (950, 'Autre', 1)")));
        const qint64 nc = ajouteNc(qualite(), 1, QDate(2026, 3, 2));
        QVERIFY(exec(qualite(),
                     QStringLiteral("Insert into Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, "
                                    "EN_DESCRIPTION, EN_DESCRIPTION_AUTRE) values (?, 1, 1, 950, "
                                    "'Seringue non étiquetée')"),
                     {nc}));
        const QString attendu = QStringLiteral("Autre : Seringue non étiquetée");
        const auto fiche = chargeFicheNc(m_dm->dbMain(), qualite(), nc);
        QVERIFY(fiche);
        QCOMPARE(fiche->etapes.first().description, attendu);
        // The document is a temporary, so the item found in it may only be tested for null within
        // this expression, not kept. The same holds for the list below.
        QVERIFY(trouve(ficheNonConformite(*fiche, Edition, QString()), attendu));
        const qint64 periode = ajoutePeriode(qualite(), QStringLiteral("2026-03-01"),
                                             QStringLiteral("2026-03-31"));
        const auto liste = chargeListePeriode(qualite(), periode);
        QVERIFY(liste);
        QVERIFY(trouve(listeNonConformites(*liste, Edition), attendu));
    }

    void periodWithoutRowsPrintsTheCount()
    {
        const qint64 periode = ajoutePeriode(qualite(), QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"));
        const auto liste = chargeListePeriode(qualite(), periode);
        // A period without records gives a list, not a null result: null is for a period that
        // cannot be printed, such as one lacking a date.
        QVERIFY(liste);
        const Document doc = listeNonConformites(*liste, Edition);
        QCOMPARE(doc.pageCount(), 1);
        QVERIFY(trouve(doc, QStringLiteral("0 non-conformité(s), 0 étape(s)")));
    }

    void periodLackingADateIsNotPrinted_data()
    {
        QTest::addColumn<QVariant>("debut");
        QTest::addColumn<QVariant>("fin");
        QTest::addColumn<QString>("message");
        const QString d = QStringLiteral("2026-01-01");
        const QString t = QStringLiteral("La liste des non-conformités ne peut être imprimée : ");
        // An empty QVariant becomes a NULL date in the table. When both dates are missing, one
        // message names both instead of stopping at the first.
        QTest::newRow("no start") << QVariant() << QVariant(d) << t + QStringLiteral("la période n'a pas de date de début.");
        QTest::newRow("no end") << QVariant(d) << QVariant() << t + QStringLiteral("la période n'a pas de date de fin.");
        QTest::newRow("neither") << QVariant() << QVariant() << t + QStringLiteral("la période n'a ni date de début ni date de fin.");
    }
    void periodLackingADateIsNotPrinted()
    {
        QFETCH(QVariant, debut);
        QFETCH(QVariant, fin);
        QFETCH(QString, message);
        const qint64 periode = ajoutePeriode(qualite(), debut, fin);
        QString error;
        QVERIFY(!chargeListePeriode(qualite(), periode, &error));
        QCOMPARE(error, message);
        // With no period selected the dates are empty too, yet the message speaks of the
        // selection: that reason comes before the missing dates.
        QCOMPARE(motifListeImpossible(false, {}, {}),
                 QStringLiteral("La liste des non-conformités ne peut être imprimée : aucune période n'est sélectionnée."));
    }

    // A decision written on two lines makes its row grow: the next row
    // starts under it.
    void stageListRowsGrowWithTheDecision()
    {
        // Built by hand, without the database: one stage, one point and two descriptions with
        // their decisions, 2 and 0. Both descriptions are short, so only the decision's text can
        // make the first row grow.
        const QVector<EtapeImprimee> arbre {
            {QStringLiteral("Étape"),
             {{QStringLiteral("Point"),
               {{QStringLiteral("Courte"), 2}, {QStringLiteral("Suivante"), 0}}}}}};
        const Document doc = listeEtapes(arbre, Edition);
        const Item *decision = trouve(doc, QStringLiteral("Préparation administrée"));
        const Item *suivante = trouve(doc, QStringLiteral("Suivante"));
        QVERIFY(decision && suivante);
        QVERIFY(decision->lines.size() >= 2);
        // The cell must be tall enough for all its lines, and the next row must start at or below
        // its bottom edge. The 0.01 absorbs rounding in the computed heights.
        QVERIFY(decision->rect.height() + 0.01 >= double(decision->lines.size()) * decision->lineHeight);
        QVERIFY(suivante->rect.top() + 0.01 >= decision->rect.bottom());
    }

    void stagesAreNestedWithTheirDecisions()
    {
        // Decision 4 and the hidden mark are set on description 2 to show that a hidden
        // description is still listed, with an empty decision cell. init() does not undo this
        // change.
        QVERIFY(exec(qualite(), QStringLiteral("Update Description set DE_DECISION = 4, DE_MASQUER = 1"
                                               " where DE_COMPTEUR = 2")));
        const Document doc = listeEtapes(chargeArbreEtapes(qualite()), Edition);
        QVERIFY(doc.pageCount() >= 1);
        QVERIFY(trouve(doc, QStringLiteral("LISTE DES ETAPES - Edition du 14/12/2026 - Page 1/%1")
                                .arg(doc.pageCount())));
        const Item *etape = trouve(doc, QStringLiteral("Prescription"));
        const Item *point = trouve(doc, QStringLiteral("Protocole"));
        const Item *description = trouve(doc, QStringLiteral("Protocole erroné"));
        const Item *cachee = trouve(doc, QStringLiteral("Cycle ou jour de cure erroné"));
        QVERIFY(etape && point && description && cachee);
        // Each level is indented by 10 mm more than its parent: stage at 10, point at 20,
        // description at 30.
        QCOMPARE(etape->rect.left(), 10.0);
        QCOMPARE(point->rect.left(), 20.0);
        QCOMPARE(description->rect.left(), 30.0);
        QVERIFY(etape->rect.top() < point->rect.top());
        QVERIFY(point->rect.top() < description->rect.top());
        // the decision column, 3 cm wide, 16 cm from the left margin
        auto decisionOf = [&](const Item *d) -> QString {
            for (const report::Page &p : doc.pages)
                for (const Item &it : p.items)
                    if (it.rect.left() == 170.0 && it.rect.top() == d->rect.top()
                        && &it != d)
                        return it.text;
            // Returned when there is no decision cell on the row. It keeps a missing cell apart
            // from one that is present but empty, which is what the hidden description must have.
            return QStringLiteral("?");
        };
        QCOMPARE(decisionOf(description), QStringLiteral("Préparation détruite"));
        QCOMPARE(decisionOf(cachee), QString());
        QCOMPARE(texteDecisionStandard(2), QStringLiteral("Préparation administrée"));
        QCOMPARE(texteDecisionStandard(3), QStringLiteral("Préparation recyclée"));
    }

    void cliWritesEveryReport()
    {
        const qint64 nc = ajouteNc(qualite(), 3, QDate(2026, 2, 2));
        ajouteEtape(qualite(), nc, 1, 1, 1);
        const qint64 periode = ajoutePeriode(qualite(), QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("resultats.pdf"));
        Sortie s = olmuCli(m_dir.path(), {QStringLiteral("report"), QStringLiteral("results"),
                                          QStringLiteral("2"), QStringLiteral("--out"), pdf});
        QVERIFY2(s.code == 0, qPrintable(s.err));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A PDF file begins with these five bytes, so this checks the content and not only that a
        // file exists.
        QCOMPARE(f.read(5), QByteArray("%PDF-"));

        s = olmuCli(m_dir.path(), {QStringLiteral("report"), QStringLiteral("sheet"),
                                   QString::number(nc), QStringLiteral("--out"),
                                   out.filePath(QStringLiteral("fiche.png"))});
        QVERIFY2(s.code == 0, qPrintable(s.err));
        // One page: the name asked for.
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("fiche.png"))));
        // A document of one page keeps the requested name, without a page number added. The
        // program also prints the path it wrote, with the platform's separators.
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("fiche-1.png"))));
        QCOMPARE(s.out.trimmed(), QDir::toNativeSeparators(out.filePath(QStringLiteral("fiche.png"))));

        // By the number the register shows.
        s = olmuCli(m_dir.path(), {QStringLiteral("report"), QStringLiteral("sheet"),
                                   QStringLiteral("--number"), QStringLiteral("3"),
                                   QStringLiteral("--out"), out.filePath(QStringLiteral("n3.pdf"))});
        QVERIFY2(s.code == 0, qPrintable(s.err));
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("n3.pdf"))));
        s = olmuCli(m_dir.path(), {QStringLiteral("report"), QStringLiteral("sheet"),
                                   QStringLiteral("--number"), QStringLiteral("4"),
                                   QStringLiteral("--out"), out.filePath(QStringLiteral("n4.pdf"))});
        QCOMPARE(s.code, 1);
        QVERIFY2(s.err.trimmed().endsWith(QStringLiteral("Aucune non-conformité ne porte le numéro 4.")),
                 qPrintable(s.err));
        // Numbers need not be unique in the register. With a second number 3, asking by number is
        // ambiguous, and the command refuses instead of picking one of the two.
        ajouteNc(qualite(), 3, QDate(2026, 2, 3));
        s = olmuCli(m_dir.path(), {QStringLiteral("report"), QStringLiteral("sheet"),
                                   QStringLiteral("--number"), QStringLiteral("3"),
                                   QStringLiteral("--out"), out.filePath(QStringLiteral("n3b.pdf"))});
        QCOMPARE(s.code, 1);
        QVERIFY2(s.err.contains(QStringLiteral("Plusieurs non-conformités portent le numéro 3")),
                 qPrintable(s.err));

        s = olmuCli(m_dir.path(), {QStringLiteral("report"), QStringLiteral("period"),
                                   QString::number(periode), QStringLiteral("--out"),
                                   out.filePath(QStringLiteral("liste.xlsx"))});
        QVERIFY2(s.code == 0, qPrintable(s.err));
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("liste.xlsx"))));

        s = olmuCli(m_dir.path(), {QStringLiteral("report"), QStringLiteral("stages"),
                                   QStringLiteral("--out"), out.filePath(QStringLiteral("etapes.tif"))});
        QVERIFY2(s.code == 0, qPrintable(s.err));
        // A page number is added before the extension here: etapes.tif was asked for and the first
        // page is etapes-1.tif.
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("etapes-1.tif"))));
    }

    void cliDoesNotPrintInconsistentResults()
    {
        // 5000 no longer agrees with the rest of the calculation, so the command must refuse it
        // and leave no file.
        QVERIFY(exec(m_dm->dbMain(), QStringLiteral("Update Calcul set CA_PREP_ETA = 5000 where CA_COMPTEUR = 2")));
        QTemporaryDir out;
        const Sortie s = olmuCli(m_dir.path(), {QStringLiteral("report"), QStringLiteral("results"),
                                                QStringLiteral("2"), QStringLiteral("--out"),
                                                out.filePath(QStringLiteral("r.pdf"))});
        // Put back before the checks, because a failing check leaves the function at once, and
        // init() does not restore Calcul.
        QVERIFY(exec(m_dm->dbMain(), QStringLiteral("Update Calcul set CA_PREP_ETA = 12000 where CA_COMPTEUR = 2")));
        QCOMPARE(s.code, 1);
        QVERIFY2(s.err.contains(QStringLiteral("Le nombre de préparations de l'établissement (5 000)")),
                 qPrintable(s.err));
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("r.pdf"))));
    }

    void cliRefusesWithAFrenchMessage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Each row ends with the output name, because the test function replaces the last argument
        // with a path in its own temporary folder.
        const QString pdf = QStringLiteral("sortie.pdf");
        QTest::newRow("unknown calculation")
            << QStringList {QStringLiteral("results"), QStringLiteral("999"), QStringLiteral("--out"), pdf}
            << QStringLiteral("999");
        QTest::newRow("unknown non-conformity")
            << QStringList {QStringLiteral("sheet"), QStringLiteral("999"), QStringLiteral("--out"), pdf}
            << QStringLiteral("La non-conformité 999 n'existe pas.");
        QTest::newRow("unknown period")
            << QStringList {QStringLiteral("period"), QStringLiteral("999"), QStringLiteral("--out"), pdf}
            << QStringLiteral("La période 999 n'existe pas.");
        QTest::newRow("key not a number")
            << QStringList {QStringLiteral("sheet"), QStringLiteral("abc"), QStringLiteral("--out"), pdf}
            << QStringLiteral("Clé invalide");
        QTest::newRow("unknown report")
            << QStringList {QStringLiteral("bilan"), QStringLiteral("--out"), pdf}
            << QStringLiteral("Rapport inconnu : « bilan »");
        QTest::newRow("unknown extension")
            << QStringList {QStringLiteral("stages"), QStringLiteral("--out"), QStringLiteral("etapes.doc")}
            << QStringLiteral("Extension de fichier inconnue : « doc »");
        // The folder "absent" is not created in the temporary folder, so the path is well formed
        // but the file cannot be opened for writing.
        QTest::newRow("file that cannot be written")
            << QStringList {QStringLiteral("stages"), QStringLiteral("--out"),
                            QStringLiteral("absent/etapes.pdf")}
            << QStringLiteral("Impossible d'écrire le fichier");
    }
    void cliRefusesWithAFrenchMessage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir out;
        args.last() = out.filePath(args.last());
        const Sortie s = olmuCli(m_dir.path(), QStringList {QStringLiteral("report")} + args);
        // 1 is a refusal by the program itself; a crash or a timeout would give -1. The folder
        // must also stay empty, so a refused report leaves no partial file there.
        QCOMPARE(s.code, 1);
        QVERIFY2(s.err.contains(message), qPrintable(s.err));
        QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TstReports)
#include "tst_reports.moc"
