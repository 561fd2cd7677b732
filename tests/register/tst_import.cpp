// Import of a register kept in a workbook or a CSV file: a detailed export
// imports back as it was, a second import adds nothing, a trial writes
// nothing, every value is checked, an incident is imported whole or not at
// all, and a failure leaves the register as it was.
#include "support/TestSupport.h"
#include "support/StorageTestUtil.h"
#include "register/ExportNc.h"
#include "register/ImportNc.h"
#include "register/LecteurTableur.h"
#include "storage/Sauvegardes.h"
#include "TableurTest.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;
using namespace olmu::test;

namespace {

QVariant valeur(const QSqlDatabase &db, const QString &sql)
{
    return storedValue(db, sql);
}

// The table name is put into the text of the query because SQL cannot bind an identifier as a
// parameter.
int nombre(const QSqlDatabase &db, const QString &table)
{
    return valeur(db, QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

// The cells of every row of a workbook, as displayed.
QStringList contenuClasseur(const QString &fichier)
{
    QString erreur;
    auto lecteur = ouvreTableur(fichier, QString(), &erreur);
    // The reason takes the place of the rows, so a comparison with expected rows fails and shows
    // why the workbook did not open.
    if (!lecteur)
        return {erreur};
    return lignesLues(*lecteur);
}

using Sortie = test::CliOutput;

Sortie olmuCli(const QString &dataDir, const QStringList &args)
{
    return test::runOlmuCli(dataDir, args);
}

} // namespace

// Each test starts from its own copy of the delivered databases, made by init(), so none depends
// on what another imported. The usual path is to write a small file with csv(), import it with
// importe(), then compare the counts and refusals of the result with what the tables really hold.
// Two tests also go through the command line, which works on the same directory.
class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void titresDeLExport();
    void allerRetour();
    void valeurs_data();
    void valeurs();
    void creationsEtDoublonsDuFichier();
    void incidentEntierOuRien();
    void numerotation();
    void correspondance();
    void fichiersRefuses_data();
    void fichiersRefuses();
    void echecEnCoursRienNEstEcrit();
    void annulationRienNEstEcrit();
    void commandeEssaiNEcritRien();
    void lignesRejetees();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir so that it is destroyed first, while the directory of its files still
    // exists.
    std::unique_ptr<TdmdDatas> m_dm;
    // Needs m_dm: a test that has released it, as commandeEssaiNEcritRien does, can no longer call
    // this.
    QSqlDatabase db() const { return m_dm->dbQualite(); }
    QString chemin(const QString &nom) const { return m_dir->filePath(nom); }
    // Imports with the options the tests share. A trial is asked for with essai; an empty mapping
    // leaves the columns to be matched by their titles.
    ResultatImport importe(const QString &fichier, bool essai = false,
                           const CorrespondanceImport &c = {})
    {
        OptionsImport o;
        o.essai = essai;
        o.correspondance = c;
        // More than the four rows of allerRetour, which therefore expects all of them in the
        // preview.
        o.lignesApercu = 5;
        return ImporteNonConformites(db(), m_dir->path(), fichier, o);
    }
    QString csv(const QString &nom, const QByteArray &contenu)
    {
        const QString f = chemin(nom);
        // A file that could not be written stops the whole run, since an import of it would fail
        // for a reason that has nothing to do with the test.
        if (!ecritFichier(f, contenu))
            qFatal("cannot write %s", qPrintable(f));
        return f;
    }
    // The first stage, point of it, description of that point and decision
    // delivered with the file.
    QString m_etape, m_point, m_description, m_decision;
    // Keys of the same rows, for the tests that insert steps directly in SQL; the names serve
    // those that write them in a file.
    qint64 m_cleEtape = 0, m_clePoint = 0, m_cleDescription = 0;
};

void TestImport::init()
{
    // The databases of the previous test are released before the next line replaces the directory,
    // which deletes the old one from disk.
    m_dm.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_dm = openDeliveredCopy(m_dir->path());
    QVERIFY(m_dm);
    QSqlQuery q(db());
    // The joins make the three rows belong together: the point is one of that stage, the
    // description one of that point. The order makes the choice the same at each run.
    QVERIFY(q.exec(QStringLiteral(
        "select ET_COMPTEUR, ET_NOM, PO_COMPTEUR, PO_NOM, DE_COMPTEUR, DE_NOM from Etape "
        "join Point on PO_ETAPE = ET_COMPTEUR join Description on DE_POINT = PO_COMPTEUR "
        "order by ET_COMPTEUR, PO_COMPTEUR, DE_COMPTEUR limit 1")));
    QVERIFY(q.next());
    m_cleEtape = q.value(0).toLongLong();
    m_etape = q.value(1).toString();
    m_clePoint = q.value(2).toLongLong();
    m_point = q.value(3).toString();
    m_cleDescription = q.value(4).toLongLong();
    m_description = q.value(5).toString();
    m_decision = valeur(db(), QStringLiteral("select DE_NOM from Decision order by DE_COMPTEUR limit 1")).toString();
}

// Every column of the detailed export finds its field by default.
void TestImport::titresDeLExport()
{
    const QStringList titres = TitresExport(DocumentExport::Detail);
    // The result has one entry per title, in the same order, and an entry is empty when no field
    // matches. With an empty mapping, the titles alone decide.
    const QStringList champs = AssocieColonnes(titres, {});
    for (int i = 0; i < titres.size(); ++i)
        QVERIFY2(!champs.at(i).isEmpty(), qPrintable(titres.at(i)));
    QCOMPARE(champs.at(0), QStringLiteral("NUMERO"));
    QCOMPARE(champs.at(1), QStringLiteral("NC_ORDONNANCIER"));
    // The register's labels too, case, accents and punctuation aside.
    QCOMPARE(AssocieColonnes({"n° d'ordonnancier :", "DÉCISION", "Molecule", "Réseau info"}, {}),
             (QStringList {"NC_ORDONNANCIER", "EN_DECISION", "NC_MOLECULE", "NC_EQ_RESEAU"}));
}

// A detailed export of a register imports into an empty register and
// exports again the same; importing it once more adds nothing.
void TestImport::allerRetour()
{
    // The item "Autre" is chosen because the rows below also fill NC_EQ_ACIDE_AUTRE, the free text
    // that goes with it.
    const qint64 acide = valeur(db(), QStringLiteral("select PA_COMPTEUR from Parametres where PA_CATEGORIE = 1 and PA_NOM = 'Autre'")).toLongLong();
    const qint64 zac = valeur(db(), QStringLiteral("select min(PA_COMPTEUR) from Parametres where PA_CATEGORIE = 7")).toLongLong();
    const qint64 service = valeur(db(), QStringLiteral("select min(SE_COMPTEUR) from Service")).toLongLong();
    const qint64 molecule = valeur(db(), QStringLiteral("select max(MO_COMPTEUR) from Molecule")).toLongLong();
    const qint64 decision = valeur(db(), QStringLiteral("select max(DE_COMPTEUR) from Decision")).toLongLong();
    // arg() fills the lowest marker left at each call, so the chains below must follow the order
    // of the markers: number, date and order number, service, comment, acid, ZAC, drug,
    // anticipation.
    const QString nc = QStringLiteral(
        "insert into NonConformite (NC_NUMERO, NC_DATE, NC_ORDONNANCIER, NC_PERSONNE, NC_SERVICE, "
        "NC_COMMENTAIRE, NC_EQ_ISOLATEUR, NC_EQ_ACIDE, NC_EQ_ACIDE_AUTRE, NC_EQ_PC, NC_EN_ZAC, "
        "NC_EN_DATE, NC_EN_LECTURE, NC_EN_LOCALISATION, NC_MOLECULE, NC_POSOLOGIE, NC_ANTICIPATION) "
        "values (%1, '%2', '%3', 'Mme Durand', %4, '%5', 'Iso 1', %6, 'Odeur forte', 'HS', %7, "
        "'2024-12-30', 5, 'Plan de travail', %8, '50 mg/m²', %9)");
    // The comment holds a line break, which must survive inside one cell.
    execOrDie(db(), nc.arg(1).arg(QStringLiteral("2025-01-06"), QStringLiteral("ORD-1")).arg(service)
                        .arg(QStringLiteral("Première\nsur deux lignes")).arg(acide).arg(zac).arg(molecule).arg(1));
    // Semicolon and double quotes are the characters that a CSV file would use as separator and
    // delimiter.
    execOrDie(db(), nc.arg(2).arg(QStringLiteral("2025-02-10"), QStringLiteral("ORD-2")).arg(service)
                        .arg(QStringLiteral("Deuxième ; avec \"guillemets\"")).arg(acide).arg(zac).arg(molecule).arg(0));
    // Order number and comment are empty here, to see that empty cells do not shift or spoil the
    // row.
    execOrDie(db(), nc.arg(3).arg(QStringLiteral("2025-03-15"), QStringLiteral("")).arg(service)
                        .arg(QStringLiteral("")).arg(acide).arg(zac).arg(molecule).arg(0));
    // The incident is found by its number, so the inserts do not have to guess the key the
    // database gave it.
    const QString etape = QStringLiteral(
        "insert into Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, EN_DESCRIPTION, EN_DECISION, "
        "EN_GR_PATIENT, EN_GR_PERSONNEL, EN_GR_PROCESS) select NC_COMPTEUR, %1, %2, %3, %4, %5, 1, 0 "
        "from NonConformite where NC_NUMERO = %6");
    // Incident 1 gets two steps that differ only by the patient grade, 3 and 2; incidents 2 and 3
    // get one each. That makes four steps for three incidents.
    execOrDie(db(), etape.arg(m_cleEtape).arg(m_clePoint).arg(m_cleDescription).arg(decision).arg(3).arg(1));
    execOrDie(db(), etape.arg(m_cleEtape).arg(m_clePoint).arg(m_cleDescription).arg(decision).arg(2).arg(1));
    execOrDie(db(), etape.arg(m_cleEtape).arg(m_clePoint).arg(m_cleDescription).arg(decision).arg(1).arg(2));
    execOrDie(db(), etape.arg(m_cleEtape).arg(m_clePoint).arg(m_cleDescription).arg(decision).arg(4).arg(3));

    // The range is wide enough for every date above, so the export leaves no incident out.
    const QDate debut(1900, 1, 1), fin(2100, 12, 31);
    const QString avant = chemin(QStringLiteral("avant.xlsx"));
    QVERIFY(ExporteNonConformites(db(), DocumentExport::Detail, debut, fin, avant).ok);
    // Only steps and incidents are emptied. Services, drugs and decisions stay, so each name in
    // the workbook finds its existing row and the import has nothing to create.
    execOrDie(db(), QStringLiteral("delete from Etape_NonConformite"));
    execOrDie(db(), QStringLiteral("delete from NonConformite"));
    const int services = nombre(db(), QStringLiteral("Service"));

    const ResultatImport r = importe(avant);
    QVERIFY2(r.ok, qPrintable(r.erreur));
    // Rows and incidents are counted apart: four rows, one per step, make three incidents because
    // the first two share number 1.
    QCOMPARE(r.lues, 4);
    QCOMPARE(r.importees, 4);
    QCOMPARE(r.nonConformites, 3);
    QCOMPARE(r.dejaPresentes, 0);
    QVERIFY2(r.rejets.isEmpty(), qPrintable(r.rejets.value(0).raison));
    QVERIFY(r.services.isEmpty() && r.molecules.isEmpty());
    QCOMPARE(nombre(db(), QStringLiteral("Service")), services);
    // An import that writes leaves a backup and gives its path in the result.
    QVERIFY(QFileInfo::exists(r.sauvegarde));
    QCOMPARE(r.apercu.size(), 4);
    QCOMPARE(r.apercu.at(0).etat, QStringLiteral("À importer"));

    const QString apres = chemin(QStringLiteral("apres.xlsx"));
    QVERIFY(ExporteNonConformites(db(), DocumentExport::Detail, debut, fin, apres).ok);
    const QStringList exporte = contenuClasseur(avant);
    QCOMPARE(exporte.size(), 5); // titles and the four steps
    QVERIFY2(exporte.at(1).contains(QStringLiteral("Première\nsur deux lignes")), qPrintable(exporte.at(1)));
    // The rows are compared as displayed, titles included, so a change of order or format shows as
    // well as a lost value.
    QCOMPARE(contenuClasseur(apres), exporte);

    // The same workbook again, now over the register it filled. The four rows are all found
    // present, counted by row and not by incident, and neither table grows.
    const ResultatImport encore = importe(avant);
    QVERIFY2(encore.ok, qPrintable(encore.erreur));
    QCOMPARE(encore.importees, 0);
    QCOMPARE(encore.dejaPresentes, 4);
    QCOMPARE(nombre(db(), QStringLiteral("NonConformite")), 3);
    QCOMPARE(nombre(db(), QStringLiteral("Etape_NonConformite")), 4);
}

void TestImport::valeurs_data()
{
    QTest::addColumn<QByteArray>("titres");
    QTest::addColumn<QByteArray>("ligne");
    QTest::addColumn<QString>("requete"); // its value when imported
    QTest::addColumn<QString>("attendu"); // the value, or the reason refused ("!...")
    const QByteArray d = "DATE";
    // Day before month: 03/02/2025 is 3 February. The three forms, the short one without leading
    // zeros and with a two-digit year included, must store the same ISO date.
    QTest::newRow("date jj/mm/aaaa") << d << QByteArray("03/02/2025") << "select NC_DATE from NonConformite" << "2025-02-03";
    QTest::newRow("date jj/mm/aa") << d << QByteArray("3/2/25") << "select NC_DATE from NonConformite" << "2025-02-03";
    QTest::newRow("date ISO") << d << QByteArray("2025-02-03") << "select NC_DATE from NonConformite" << "2025-02-03";
    // One day before the lowest accepted date; the next row is one day after the highest. Both are
    // readable dates, so the reason speaks of limits and not of an unreadable date.
    QTest::newRow("date avant 1900") << d << QByteArray("31/12/1899") << "" << "!Date hors des limites (1900 à 2100)";
    QTest::newRow("date après 2100") << d << QByteArray("01/01/2101") << "" << "!Date hors des limites (1900 à 2100)";
    QTest::newRow("date impossible") << d << QByteArray("30/02/2025") << "" << "!Date illisible";
    // The second column holds an x so that the row is not blank: a row with no content would be
    // skipped, not refused.
    QTest::newRow("date absente") << QByteArray("DATE;PERSONNE") << QByteArray(";x") << "" << "!Date manquante";
    const QByteArray g = "DATE;GRAVITE_PATIENT";
    QTest::newRow("gravité") << g << QByteArray("01/01/2025;3") << "select EN_GR_PATIENT from Etape_NonConformite" << "3";
    QTest::newRow("gravité hors limites") << g << QByteArray("01/01/2025;40000") << "" << "!Nombre hors des limites (-32768 à 32767)";
    // The comma is read as a decimal separator, so 2,5 is refused for not being whole and is
    // neither rounded nor cut.
    QTest::newRow("gravité décimale") << g << QByteArray("01/01/2025;2,5") << "" << "!Nombre entier attendu";
    const QByteArray a = "DATE;NC_EQ_ACIDE;NC_EQ_ACIDE_AUTRE";
    QTest::newRow("item sans casse ni accents") << a << QByteArray("01/01/2025;CONCENTRATION INSUFFISANTE;")
                                               << "select PA_NOM from NonConformite join Parametres on PA_COMPTEUR = NC_EQ_ACIDE" << "Concentration insuffisante";
    // An unknown item is not refused when its list has an "Autre": that item is stored and the
    // text of the cell goes to the free text column.
    QTest::newRow("item inconnu vers Autre") << a << QByteArray("01/01/2025;Bidon percé;")
                                            << "select PA_NOM || ' : ' || NC_EQ_ACIDE_AUTRE from NonConformite join Parametres on PA_COMPTEUR = NC_EQ_ACIDE" << "Autre : Bidon percé";
    // When the file gives its own free text, that text is kept and the unknown name does not
    // replace it.
    QTest::newRow("item inconnu, texte autre donné") << a << QByteArray("01/01/2025;Bidon percé;Précision")
                                                    << "select NC_EQ_ACIDE_AUTRE from NonConformite" << "Précision";
    // The fallback to free text has a limit: a name too long for the column refuses the row and is
    // not shortened.
    QTest::newRow("autre trop long") << QByteArray("DATE;NC_EN_ELIMINATION") << QByteArray("01/01/2025;Un nom bien trop long pour vingt")
                                    << "" << "!inconnu et trop long";
    // Decisions and stages are closed lists. An unknown name refuses the row, whereas an unknown
    // service or drug is created.
    QTest::newRow("décision inconnue") << QByteArray("DATE;DECISION") << QByteArray("01/01/2025;Jetée à la mer") << "" << "!n'est pas une décision";
    QTest::newRow("étape inconnue") << QByteArray("DATE;ETAPE") << QByteArray("01/01/2025;Nulle part") << "" << "!n'est pas une étape";
    QTest::newRow("anticipation oui") << QByteArray("DATE;Anticipation") << QByteArray("01/01/2025;oui") << "select NC_ANTICIPATION from NonConformite" << "1";
    QTest::newRow("anticipation peut-être") << QByteArray("DATE;Anticipation") << QByteArray("01/01/2025;peut-être") << "" << "!Oui ou non attendu";
    // One character over the limit of 20, and the reason gives both numbers.
    QTest::newRow("ordonnancier trop long") << QByteArray("DATE;Ordonnancier") << QByteArray("01/01/2025;123456789012345678901") << "" << "!Texte trop long : 21 caractères, 20 au plus";
    // The incident itself is imported; an empty stage with nothing else about a step gives no row
    // in Etape_NonConformite.
    QTest::newRow("sans étape, pas de ligne d'étape") << QByteArray("DATE;ETAPE") << QByteArray("01/01/2025;")
                                                     << "select count(*) from Etape_NonConformite" << "0";
}

void TestImport::valeurs()
{
    QFETCH(QByteArray, titres);
    QFETCH(QByteArray, ligne);
    QFETCH(QString, requete);
    QFETCH(QString, attendu);
    execOrDie(db(), QStringLiteral("delete from NonConformite"));
    // A file of two lines: the titles, then the single row under test.
    const ResultatImport r = importe(csv(QStringLiteral("v.csv"), titres + "\n" + ligne + "\n"));
    // A refused row does not make the import fail: ok stays true and the refusal is listed in
    // rejets.
    QVERIFY2(r.ok, qPrintable(r.erreur));
    QCOMPARE(r.lues, 1);
    if (attendu.startsWith(u'!')) {
        QCOMPARE(r.importees, 0);
        QCOMPARE(r.rejets.size(), 1);
        QCOMPARE(r.rejets.at(0).ligne, 2);
        // mid(1) takes off the mark of a refusal. The rest is looked for inside the reason, which
        // may also quote the value.
        QVERIFY2(r.rejets.at(0).raison.contains(attendu.mid(1)), qPrintable(r.rejets.at(0).raison));
        QVERIFY(!r.rejets.at(0).colonne.isEmpty());
        QCOMPARE(nombre(db(), QStringLiteral("NonConformite")), 0);
    } else {
        QVERIFY2(r.rejets.isEmpty(), qPrintable(r.rejets.value(0).raison));
        QCOMPARE(r.importees, 1);
        QCOMPARE(valeur(db(), requete).toString(), attendu);
    }
}

// Unknown services, drugs and users are created once and reported; an
// incident that appears twice in the file is imported once per number.
void TestImport::creationsEtDoublonsDuFichier()
{
    // Both rows name the same service, drug and user in different case. The first spelling met is
    // the one created and reported.
    const QString f = csv(QStringLiteral("c.csv"),
                          "NUMERO;DATE;SERVICE;NC_MOLECULE;Saisie par;PERSONNE\n"
                          "1;01/01/2025;Service des Essais;Essaimycine;Dr Test;M. A\n"
                          "2;02/01/2025;service des essais;ESSAIMYCINE;dr test;M. B\n");
    const int services = nombre(db(), QStringLiteral("Service"));
    // The trial comes first, on an untouched register: it must announce the service that the real
    // import then creates, yet leave the table as it was.
    const ResultatImport essai = importe(f, true);
    QVERIFY2(essai.ok, qPrintable(essai.erreur));
    QCOMPARE(essai.services, QStringList {"Service des Essais"});
    QCOMPARE(nombre(db(), QStringLiteral("Service")), services);
    const ResultatImport r = importe(f);
    QVERIFY2(r.ok, qPrintable(r.erreur));
    QCOMPARE(r.services, QStringList {"Service des Essais"});
    QCOMPARE(r.molecules, QStringList {"Essaimycine"});
    QCOMPARE(r.personnes, QStringList {"Dr Test"});
    QCOMPARE(nombre(db(), QStringLiteral("Service")), services + 1);
    // One distinct key for two incidents: the second spelling was linked to the service made for
    // the first.
    QCOMPARE(valeur(db(), QStringLiteral("select count(distinct NC_SERVICE) from NonConformite")).toInt(), 1);
    QCOMPARE(valeur(db(), QStringLiteral("select count(*) from NonConformite join Utilisateur on UT_COMPTEUR = NC_SAISI_PAR where UT_NOM = 'Dr Test'")).toInt(), 2);
}

// A row of an incident refused refuses the incident: the rows imported
// before with it are taken back, those after are refused too.
void TestImport::incidentEntierOuRien()
{
    const QByteArray t = "NUMERO;DATE;ETAPE;DECISION\n";
    // The end of a valid row, from the separator after the date to the line break, so that a
    // number and a date in front complete it.
    const QByteArray ok = ";" + m_etape.toUtf8() + ";" + m_decision.toUtf8() + "\n";
    const QString f = csv(QStringLiteral("g.csv"), t + "7;01/01/2025" + ok + "7;01/01/2025;Nulle part;\n"
                                                      + "7;01/01/2025" + ok + "8;02/01/2025" + ok + "8;02/01/2025" + ok);
    const ResultatImport r = importe(f);
    QVERIFY2(r.ok, qPrintable(r.erreur));
    QCOMPARE(r.lues, 5);
    QCOMPARE(r.importees, 2);
    QCOMPARE(r.nonConformites, 1);
    QList<int> refusees;
    for (const RejetImport &x : r.rejets)
        refusees.append(x.ligne);
    std::sort(refusees.begin(), refusees.end());
    QCOMPARE(refusees, (QList<int> {2, 3, 4}));
    QCOMPARE(nombre(db(), QStringLiteral("NonConformite")), 1);
    // The two rows of incident 8 are identical and both are kept: equal rows inside one file are
    // two steps, not a repeat.
    QCOMPARE(nombre(db(), QStringLiteral("Etape_NonConformite")), 2);
    QCOMPARE(valeur(db(), QStringLiteral("select NC_DATE from NonConformite")).toString(), QStringLiteral("2025-01-02"));
}

// New incidents are numbered after the existing ones, in date order.
void TestImport::numerotation()
{
    // The highest existing number is 7, so the new ones must start at 8.
    insertNc(db(), 7, QDate(2020, 1, 1));
    // The rows are out of order on purpose. March comes first in the file and must still get the
    // last number, 10.
    const ResultatImport r = importe(csv(QStringLiteral("n.csv"), "DATE;PERSONNE\n15/03/2025;mars\n15/01/2025;janvier\n15/02/2025;février\n"));
    QVERIFY2(r.ok, qPrintable(r.erreur));
    // The inner query sorts by number before the names are joined, and its condition leaves out
    // the incident inserted above, which has no person.
    QCOMPARE(valeur(db(), QStringLiteral("select group_concat(NC_PERSONNE || '=' || NC_NUMERO, ' ') from "
                                         "(select * from NonConformite where NC_PERSONNE is not null order by NC_NUMERO)")).toString(),
             QStringLiteral("janvier=8 février=9 mars=10"));
}

// A mapping by hand: saved, read back, given to the command line; a
// column left out is not imported.
void TestImport::correspondance()
{
    const QString f = csv(QStringLiteral("m.csv"), "Quand;Qui;SERVICE\n01/01/2025;Mme X;Inconnu du registre\n");
    // "Quand" and "Qui" match no field, so no column gives the date. That fails the whole import,
    // not just its row, although SERVICE is recognised.
    const ResultatImport sans = importe(f);
    QVERIFY(!sans.ok);
    QVERIFY2(sans.erreur.contains(QStringLiteral("date")), qPrintable(sans.erreur));
    CorrespondanceImport c;
    c.parTitre.insert(QStringLiteral("Quand"), QStringLiteral("NC_DATE"));
    c.parTitre.insert(QStringLiteral("Qui"), QStringLiteral("NC_PERSONNE"));
    // SERVICE would be matched by its title; mapping it to no field leaves it out, so its unknown
    // service must not be created.
    c.parTitre.insert(QStringLiteral("SERVICE"), QString());
    const QString json = chemin(QStringLiteral("correspondance.json"));
    QString erreur;
    QVERIFY2(EcritCorrespondance(json, c, &erreur), qPrintable(erreur));
    CorrespondanceImport relue;
    QVERIFY2(LitCorrespondance(json, &relue, &erreur), qPrintable(erreur));
    QCOMPARE(relue.parTitre, c.parTitre);
    // The mapping goes through the file just written, which checks that the command reads what
    // EcritCorrespondance writes.
    const Sortie s = olmuCli(m_dir->path(), {QStringLiteral("import"), f, QStringLiteral("--mapping"), json, QStringLiteral("--json")});
    QVERIFY2(s.code == 0, s.err.constData());
    const QJsonObject o = QJsonDocument::fromJson(s.out).object();
    QCOMPARE(o.value(QStringLiteral("importees")).toInt(), 1);
    QCOMPARE(o.value(QStringLiteral("creations")).toObject().value(QStringLiteral("services")).toArray().size(), 0);
    // coalesce() is needed because joining a null to a text gives null, and the service is
    // expected to be null here.
    QCOMPARE(valeur(db(), QStringLiteral("select NC_PERSONNE || '|' || coalesce(NC_SERVICE, 'aucun') from NonConformite")).toString(),
             QStringLiteral("Mme X|aucun"));

    // A mapping that names a field the register does not have is refused when it is read, and the
    // message quotes that field.
    ecritFichier(json, "{\"colonnes\": {\"Quand\": \"NC_INCONNU\"}}");
    QVERIFY(!LitCorrespondance(json, &relue, &erreur));
    QVERIFY2(erreur.contains(QStringLiteral("champ inconnu : « NC_INCONNU »")), qPrintable(erreur));
}

void TestImport::fichiersRefuses_data()
{
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<QString>("message");
    QTest::newRow("vide") << QByteArray() << "est vide";
    // Lines made only of separators count as blank, so this file has content but no row.
    QTest::newRow("lignes vides seulement") << QByteArray("\n;;\n\n") << "ne contient aucune ligne";
    QTest::newRow("pas de titres") << QByteArray("12;34\n56;78\n") << "aucun titre de colonne reconnu";
    // The length is given because the first byte is zero: built from the literal alone, the array
    // would be empty and repeat the first case.
    QTest::newRow("binaire") << QByteArray("\x00\x01\x02", 3) << "ni un classeur .xlsx ni un fichier CSV";
}

void TestImport::fichiersRefuses()
{
    QFETCH(QByteArray, octets);
    QFETCH(QString, message);
    const QString f = csv(QStringLiteral("refuse.csv"), octets);
    // Taken before the import, to compare the quality database byte for byte afterwards.
    const QByteArray avant = fileBytes(m_dm->qualityFilePath());
    const ResultatImport r = importe(f);
    QVERIFY(!r.ok);
    QVERIFY2(r.erreur.contains(message), qPrintable(r.erreur));
    QCOMPARE(fileBytes(m_dm->qualityFilePath()), avant);
    // These files are refused before a backup is made, so not even its folder appears.
    QVERIFY(!QFileInfo::exists(storage::dossierSauvegardes(m_dir->path())));
}

// A workbook that breaks off after some rows: nothing of it is imported.
void TestImport::echecEnCoursRienNEstEcrit()
{
    QByteArray lignes = "<row><c t=\"inlineStr\"><is><t>DATE</t></is></c></row>";
    // Fifty valid rows come before the break, so the failure happens after rows have been read and
    // not on opening the file.
    for (int i = 0; i < 50; ++i)
        lignes += "<row><c t=\"inlineStr\"><is><t>01/01/2025</t></is></c></row>";
    QByteArray feuille = xmlFeuille(lignes + "<row><c t=\"inlineStr\"><is><t>02/01");
    // xmlFeuille() closes the sheet; taking its closing tags off again leaves the XML ending in
    // the middle of the last date.
    feuille.chop(int(qstrlen("</sheetData></worksheet>")));
    const QString f = chemin(QStringLiteral("coupe.xlsx"));
    QVERIFY(ecritZip(f, classeur({{QStringLiteral("F"), feuille}})));
    const QStringList avant = contentOf(m_dm->qualityFilePath());
    const ResultatImport r = importe(f);
    QVERIFY(!r.ok);
    QVERIFY2(r.erreur.contains(QStringLiteral("Rien n'a été importé")), qPrintable(r.erreur));
    QCOMPARE(nombre(db(), QStringLiteral("NonConformite")), 0);
    // Compares the content of the database and not only the count of incidents, so a leftover in
    // another table would show.
    QCOMPARE(contentOf(m_dm->qualityFilePath()), avant);
}

void TestImport::annulationRienNEstEcrit()
{
    QByteArray t = "DATE;SERVICE\n";
    // Three new services share the 1200 rows, so the import has creations to undo as well as
    // incidents.
    for (int i = 0; i < 1200; ++i)
        t += "01/01/2025;Nouveau service " + QByteArray::number(i % 3) + "\n";
    const QString f = csv(QStringLiteral("long.csv"), t);
    int appels = 0;
    OptionsImport o;
    // Called directly because importe() takes no progress function. Returning false asks the
    // import to stop: here it goes on while the part done is below 0.5 and is cancelled from
    // there.
    const ResultatImport r = ImporteNonConformites(db(), m_dir->path(), f, o, [&appels](double part) {
        ++appels;
        return part < 0.5;
    });
    QVERIFY(!r.ok);
    // annule tells a cancelled import from one that failed; ok is false in both cases.
    QVERIFY(r.annule);
    QVERIFY(appels >= 1);
    QCOMPARE(nombre(db(), QStringLiteral("NonConformite")), 0);
    // The services created along the way must go too, not just the incidents that used them.
    QCOMPARE(valeur(db(), QStringLiteral("select count(*) from Service where SE_NOM like 'Nouveau service%'")).toInt(), 0);
}

// The trial run of the command line reports what would be done and leaves
// both files as they were, byte for byte.
void TestImport::commandeEssaiNEcritRien()
{
    const QString f = csv(QStringLiteral("essai.csv"),
                          "NUMERO;DATE;SERVICE;GRAVITE_PATIENT\n1;01/01/2025;Service nouveau;1\n"
                          "2;01/13/2025;;1\n");
    // The test lets go of the databases so that the command alone works on the files and the bytes
    // compared are its doing. From here on, db() cannot be used.
    m_dm.reset();
    const QString qualite = QDir(m_dir->path()).filePath(QStringLiteral("Qualite.ABS"));
    const QString main = QDir(m_dir->path()).filePath(QStringLiteral("Datas.ABS"));
    const QByteArray q = fileBytes(qualite), d = fileBytes(main);
    const Sortie s = olmuCli(m_dir->path(), {QStringLiteral("import"), f, QStringLiteral("--dry-run"), QStringLiteral("--json")});
    QVERIFY2(s.code == 0, s.err.constData());
    const QJsonObject o = QJsonDocument::fromJson(s.out).object();
    QCOMPARE(o.value(QStringLiteral("lues")).toInt(), 2);
    // In a trial this counts what would be imported; the bytes compared below show that nothing
    // was.
    QCOMPARE(o.value(QStringLiteral("importees")).toInt(), 1);
    QCOMPARE(o.value(QStringLiteral("deja_presentes")).toInt(), 0);
    QCOMPARE(o.value(QStringLiteral("creations")).toObject().value(QStringLiteral("services")).toArray(),
             QJsonArray {QStringLiteral("Service nouveau")});
    const QJsonArray rejets = o.value(QStringLiteral("rejets")).toArray();
    QCOMPARE(rejets.size(), 1);
    QCOMPARE(rejets.at(0).toObject().value(QStringLiteral("ligne")).toInt(), 3);
    QCOMPARE(rejets.at(0).toObject().value(QStringLiteral("colonne")).toString(), QStringLiteral("DATE"));
    QVERIFY(fileBytes(qualite) == q);
    QVERIFY(fileBytes(main) == d);
    QVERIFY(!QFileInfo::exists(storage::dossierSauvegardes(m_dir->path())));

    // The same command without the trial option, as a control: this time the file must change and
    // exactly one backup must exist.
    const Sortie vrai = olmuCli(m_dir->path(), {QStringLiteral("import"), f, QStringLiteral("--json")});
    QVERIFY2(vrai.code == 0, vrai.err.constData());
    QVERIFY(fileBytes(qualite) != q);
    QCOMPARE(storage::sauvegardes(m_dir->path(), QStringLiteral("Qualite.ABS")).size(), 1);
    // A file that cannot be opened ends with code 1, unlike a refused row, which leaves the code
    // at 0.
    const Sortie mauvais = olmuCli(m_dir->path(), {QStringLiteral("import"), chemin(QStringLiteral("absent.csv"))});
    QCOMPARE(mauvais.code, 1);
    QVERIFY2(QString::fromUtf8(mauvais.err).contains(QStringLiteral("ne peut pas être ouvert")), mauvais.err.constData());
}

// The refused rows, as they were with their reason, in a workbook that
// imports again once fixed.
void TestImport::lignesRejetees()
{
    const QString f = csv(QStringLiteral("r.csv"), "DATE;PERSONNE;GRAVITE_PATIENT\n01/01/2025;A;1\n31/31/2025;B;2\n02/01/2025;C;99999\n");
    const ResultatImport r = importe(f);
    QVERIFY2(r.ok, qPrintable(r.erreur));
    const QString rejets = chemin(QStringLiteral("rejets.xlsx"));
    QString erreur;
    // Given both the source file and the result of its import: the first holds the cells, the
    // second tells which lines were refused and why.
    QVERIFY2(EcritLignesRejetees(f, QString(), r, rejets, &erreur), qPrintable(erreur));
    QCOMPARE(contenuClasseur(rejets),
             (QStringList {"1: DATE|PERSONNE|GRAVITE_PATIENT|Motif du refus",
                           "2: 31/31/2025|B|2|DATE : Date illisible : « 31/31/2025 » (jj/mm/aaaa attendu).",
                           "3: 02/01/2025|C|99999|GRAVITE_PATIENT : Nombre hors des limites (-32768 à 32767) : 99999."}));
    // The added column of reasons must not stop the workbook from being imported as it stands.
    const ResultatImport encore = importe(rejets);
    QVERIFY2(encore.ok, qPrintable(encore.erreur));
    QCOMPARE(encore.lues, 2);
    QCOMPARE(encore.rejets.size(), 2); // not fixed yet: refused again, for the same reasons
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
