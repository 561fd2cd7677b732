// The analysis table reads only the columns a layout uses, grouped when a
// pivot needs no more: the figures are those of the table read whole, row
// by row, for every layout, and for a field placed after the first reading.
#include "support/TestSupport.h"
#include "register/AnalyseNc.h"
#include "register/Pivot.h"
#include "storage/Datas_dmd.h"

#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;

// Compares two ways of filling an analysis table from the same register: one reads everything at
// once, the other reads columns when a pivot asks for them. A single random but repeatable data
// set is built once and shared by the tests. Layouts are written as short texts, turned into pivot
// layouts, computed on both tables and compared as grid text, then cell by cell through the keys
// behind the figures. Two further tests look at the table itself: which columns were read and how
// many rows it holds, and what happens when the register changes between two readings.
Q_DECLARE_METATYPE(olmu::NiveauAnalyse)

namespace {

void exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    test::execBound(db, sql, values);
}

// A layout written as text: "ROWS;COLS;MEASURES;SELECTION", fields by name
// and "," between them; a measure "NAME:aggregate"; the selection
// "FIELD=value|value".
DispositionPivot disposition(const TableAnalyse &t, const QString &texte)
{
    // "SERVICE;#;QTE" gives the row field SERVICE, the measures as the column field, the measure
    // QTE and no selection. Trailing parts may be left out, since value() returns an empty text
    // past the end of the list.
    const QStringList parts = texte.split(QLatin1Char(';'));
    DispositionPivot d;
    auto champs = [&t](const QString &liste) {
        QVector<ChampPivot> v;
        // "#" stands for the place of the measures on an axis. Any other name must exist in the
        // table, because the result of the lookup is dereferenced without a test.
        for (const QString &n : liste.split(QLatin1Char(','), Qt::SkipEmptyParts))
            v.append(n == QLatin1String("#") ? ChampPivot::mesures() : *ChampParNom(t, n));
        return v;
    };
    d.lignes = champs(parts.value(0));
    d.colonnes = champs(parts.value(1));
    for (const QString &m : parts.value(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // "GRAVITE_PATIENT:moyenne" gives "moyenne", hence the average. "QTE" has no colon, gives
        // an empty text and falls through to the sum, as would a misspelt aggregate.
        const QString agregat = m.section(QLatin1Char(':'), 1);
        const Agregat a = agregat == QLatin1String("compte")    ? Agregat::Compte
                          : agregat == QLatin1String("min")     ? Agregat::Minimum
                          : agregat == QLatin1String("max")     ? Agregat::Maximum
                          : agregat == QLatin1String("moyenne") ? Agregat::Moyenne
                                                                : Agregat::Somme;
        d.mesures.append(MesurePivot {t.indexColonne(m.section(QLatin1Char(':'), 0, 0)), a, {}});
    }
    const QString selection = parts.value(3);
    // "SERVICE=Onco|(vide)" keeps two values of SERVICE: Onco and the rows without a service. Only
    // one field can be filtered by this notation.
    if (!selection.isEmpty())
        d.selections.append(FiltrePivot {*ChampParNom(t, selection.section(QLatin1Char('='), 0, 0)),
                                         selection.section(QLatin1Char('='), 1)
                                             .split(QLatin1Char('|'))});
    return d;
}

QString grille(const TableAnalyse &t, const DispositionPivot &d)
{
    // Comparing the final text covers the computation, the layout of the grid and the formatting
    // of its figures in one go.
    return TexteGrille(GrilleDuPivot(CalculePivot(t, d), t));
}

} // namespace

class TestAnalyseLecture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void memesChiffres_data();
    void memesChiffres();
    void lectureGroupeeParDefaut();
    void registreChangeEntreDeuxLectures();

private:
    // The folder is declared before the data module, so it is destroyed after it: the database is
    // released before its files are removed.
    QTemporaryDir m_dir;
    std::unique_ptr<TdmdDatas> m_dm;
};

// 2 600 non-conformities (more than the sample that finds the columns whose
// values all differ), numbered out of the order of their keys, with 0 to 3
// steps, services (some none), dates, gravities (some empty), comments all
// different, an environment date on some.
void TestAnalyseLecture::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_dm = test::openDeliveredCopy(m_dir.path());
    QVERIFY(m_dm);
    const QSqlDatabase q = m_dm->dbQualite();
    exec(q, QStringLiteral("delete from Etape_NonConformite"));
    exec(q, QStringLiteral("delete from NonConformite"));
    // Services 901 and 904 differ only by the case of their first letter. They must stay two
    // groups, which the count of five rows in the default layout test relies on.
    exec(q, QStringLiteral("insert into Service (SE_COMPTEUR, SE_NOM) values (901, 'Onco'), "
                           "(902, 'Hémato'), (903, 'Pédiatrie'), (904, 'onco')"));
    exec(q, QStringLiteral("insert into Etape (ET_COMPTEUR, ET_NOM) values (901, 'Préparation'), "
                           "(902, 'Contrôle'), (903, 'Libération')"));
    exec(q, QStringLiteral("insert into Decision (DE_COMPTEUR, DE_NOM) values (901, 'Refaite'), "
                           "(902, 'Libérée')"));
    // The fixed seed gives the same register at every run, so a failing layout can be reproduced.
    // Adding or moving a draw changes all the data that follow it.
    QRandomGenerator g(20261215);
    // All the inserts share one transaction, which spares a commit for each of several thousand
    // rows.
    QVERIFY(q.driver()->beginTransaction());
    const int n = 2600;
    qint64 etape = 0;
    for (int i = 1; i <= n; ++i) {
        const QVariant null;
        // Values 1 to 4 become services 901 to 904. Zero is stored as it is and matches no
        // service, which makes the "(vide)" group.
        const int service = int(g.bounded(5)); // 0: none
        const QDate date = QDate(2024, 1, 1).addDays(g.bounded(900));
        const QVariant envir = g.bounded(4) == 0 ? QVariant(date.addDays(-3).toString(Qt::ISODate))
                                                 : null;
        // 7919 and 2600 have no common factor, so the numbers are a permutation of 1 to 2600
        // without duplicates: key 1 gets 120, key 2 gets 239 and key 2600 gets 1. The braced list
        // is evaluated from left to right, which keeps the random draws in a fixed order.
        exec(q,
             QStringLiteral("insert into NonConformite (NC_COMPTEUR, NC_NUMERO, NC_DATE, NC_SERVICE, "
                            "NC_COMMENTAIRE, NC_EN_DATE, NC_EN_LECTURE) values (?, ?, ?, ?, ?, ?, ?)"),
             {i, (i * 7919) % n + 1, date.toString(Qt::ISODate), service ? 900 + service : 0,
              QStringLiteral("Commentaire %1").arg(i), envir,
              g.bounded(3) == 0 ? QVariant(int(g.bounded(10))) : null});
        // Non-conformities with no step matter as much as those with several: the first must not
        // vanish when a step field is used, and the second must not be counted wrongly.
        const int etapes = int(g.bounded(4));
        for (int k = 0; k < etapes; ++k)
            exec(q,
                 QStringLiteral("insert into Etape_NonConformite (EN_COMPTEUR, EN_NC, EN_ETAPE, "
                                "EN_DECISION, EN_GR_PATIENT, EN_GR_PROCESS) values (?, ?, ?, ?, ?, ?)"),
                 {++etape, i, 901 + int(g.bounded(3)), 901 + int(g.bounded(2)),
                  g.bounded(5) == 0 ? null : QVariant(int(g.bounded(5))), int(g.bounded(4))});
    }
    QVERIFY(q.driver()->commitTransaction());
}

void TestAnalyseLecture::memesChiffres_data()
{
    QTest::addColumn<NiveauAnalyse>("niveau");
    // Computing this layout first leaves the partial table with some columns already read, so the
    // tested layout has to add to them rather than start from nothing.
    QTest::addColumn<QString>("avant"); // a layout computed first (empty: none)
    QTest::addColumn<QString>("disposition");
    const auto nc = NiveauAnalyse::NonConformite;
    const auto etapes = NiveauAnalyse::Etapes;
    const QString defaut = QStringLiteral("SERVICE;#;QTE");
    QTest::newRow("par défaut") << nc << QString() << defaut;
    QTest::newRow("année glissée ensuite")
        << nc << defaut << QStringLiteral("SERVICE;DATE:annee,#;QTE");
    QTest::newRow("étape glissée ensuite")
        << nc << defaut << QStringLiteral("SERVICE,ETAPE;#;QTE");
    QTest::newRow("filtre sur le service")
        << nc << defaut << QStringLiteral("ETAPE;DATE:trimestre,#;QTE;SERVICE=Onco|(vide)");
    QTest::newRow("mesures")
        << nc << QString()
        << QStringLiteral("DECISION;#;QTE,GRAVITE_PATIENT:moyenne,GRAVITE_PATIENT:min,"
                          "GRAVITE_PATIENT:max,GRAVITE_PROCESS:compte,NC_EN_LECTURE");
    QTest::newRow("date du prélèvement")
        << nc << defaut << QStringLiteral("NC_EN_DATE:mois;SERVICE,#;QTE");
    QTest::newRow("valeurs toutes différentes")
        << nc << defaut << QStringLiteral("COMMENTAIRE;#;QTE;SERVICE=Hémato");
    QTest::newRow("étapes par défaut") << etapes << QString() << defaut;
    QTest::newRow("étapes, décision ensuite")
        << etapes << defaut << QStringLiteral("DECISION;ETAPE,#;QTE,GRAVITE_PATIENT:moyenne");
}

void TestAnalyseLecture::memesChiffres()
{
    QFETCH(NiveauAnalyse, niveau);
    QFETCH(QString, avant);
    QFETCH(QString, disposition);
    // The reference table is filled at once by remplit. The other only receives the database and
    // reads when a pivot is computed on it.
    TableAnalyse entiere;
    entiere.setNiveau(niveau);
    QString erreur;
    QVERIFY2(entiere.remplit(m_dm->dbQualite(), &erreur), qPrintable(erreur));
    TableAnalyse partielle;
    partielle.setNiveau(niveau);
    partielle.setFichier(m_dm->dbQualite());
    if (!avant.isEmpty())
        QCOMPARE(grille(partielle, ::disposition(partielle, avant)),
                 grille(entiere, ::disposition(entiere, avant)));
    // This layout is built from the partial table but used on both, which requires the columns to
    // have the same indexes in the two tables.
    const DispositionPivot d = ::disposition(partielle, disposition);
    QCOMPARE(grille(partielle, d), grille(entiere, d));
    // The non-conformities behind a few cells, read row by row then.
    const ResultatPivot rp = CalculePivot(partielle, d);
    // Each result is paired with its own table below, because the keys of a cell are looked up
    // from both.
    const ResultatPivot re = CalculePivot(entiere, d);
    // Six rows at most are checked to limit the work, across all the columns of the grid.
    for (int l = 0; l < qMin(6, int(rp.lignes().size())); ++l)
        for (int c = 0; c < rp.colonnes().size(); ++c)
            QCOMPARE(ClesCellule(partielle, rp, l, c), ClesCellule(entiere, re, l, c));
}

// The default layout reads the service alone, grouped: one row per service.
void TestAnalyseLecture::lectureGroupeeParDefaut()
{
    TableAnalyse t;
    t.setFichier(m_dm->dbQualite());
    const ResultatPivot r = CalculePivot(t, DispositionParDefaut(t));
    // Being grouped, the table holds 5 rows for 2600 non-conformities. The total checked at the
    // end must therefore come from the quantities, not from the number of rows.
    QVERIFY(t.groupee());
    QCOMPARE(t.lignes(), 5); // four services and none
    // Each column is checked both ways: SERVICE and QTE must have been read, and the others must
    // not.
    for (int c = 0; c < t.colonnes(); ++c)
        QCOMPARE(t.lue(c), t.colonne(c).nom == QLatin1String("SERVICE")
                               || t.colonne(c).nom == QLatin1String("QTE"));
    QCOMPARE(r.texte(int(r.lignes().size()) - 1, 0), QStringLiteral("2 600"));
}

// A column asked after the register changed is read again with every column
// read so far: the rows stay in step.
void TestAnalyseLecture::registreChangeEntreDeuxLectures()
{
    TableAnalyse t;
    t.setFichier(m_dm->dbQualite());
    const int service = t.indexColonne(QStringLiteral("SERVICE"));
    const int date = t.indexColonne(QStringLiteral("DATE"));
    // With true the table holds one row per non-conformity, 2600 here, instead of the five groups
    // of the default layout.
    QVERIFY(t.assure({service}, true));
    QCOMPARE(t.lignes(), 2600);
    // Number 0 sorts before the existing 1 to 2600, so it shifts the other rows by one. If only
    // the date were read again, the services of the first reading would all sit beside the wrong
    // dates.
    exec(m_dm->dbQualite(),
         QStringLiteral("insert into NonConformite (NC_COMPTEUR, NC_NUMERO, NC_DATE, NC_SERVICE) "
                        "values (9999, 0, '2026-12-01', 902)"));
    QVERIFY(t.assure({date}, true));
    QCOMPARE(t.lignes(), 2601);
    QCOMPARE(t.cleNc(0), qint64(9999)); // number 0 comes first
    // Both columns are checked on the new row: the service, asked for before the insertion, and
    // the date, asked for after it.
    QCOMPARE(t.valeur(0, service), QVariant(QStringLiteral("Hémato")));
    QCOMPARE(t.valeur(0, date), QVariant(QDate(2026, 12, 1)));
    // The database is shared by all the tests of the class, so the added row is taken out to keep
    // the count at 2600.
    exec(m_dm->dbQualite(), QStringLiteral("delete from NonConformite where NC_COMPTEUR = 9999"));
}

QTEST_GUILESS_MAIN(TestAnalyseLecture)
#include "tst_analyse_lecture.moc"
