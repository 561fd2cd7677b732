// The two database files delivered with the program: every table and column
// the program uses, the indexes, and the reference rows.
#include "support/StorageTestUtil.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

using namespace olmu::test;

namespace {

// The tests open the delivered files where they lie, in the program's directory. The one test that
// writes works on a copy, so a run leaves the delivered data unchanged.
QString mainPath()
{
    return QDir(programDir()).filePath(QStringLiteral("Datas.ABS"));
}
QString qualityPath()
{
    return QDir(programDir()).filePath(QStringLiteral("Qualite.ABS"));
}

// Splits a list of names on spaces. Empty parts are skipped, so a doubled or trailing space where
// two string literals meet adds no empty name to the list.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Checks the content of the two files and not the code that uses them. The expected values are
// written out in full, so a deliberate change to a delivered table, index or reference row has to
// be made here too.
class TestDeliveredFiles : public QObject
{
    Q_OBJECT

private slots:
    // Columns of every table, in table order.
    void tablesAndColumns_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // Adds one data row for the main file, named after the table, so that a failure names the
        // table at fault.
        auto main = [](const char *table, const char *columns) {
            QTest::newRow(table) << mainPath() << QString::fromLatin1(table) << words(columns);
        };
        // The same for the quality file. The prefix keeps the row names distinct, because a table
        // called Periode exists in both files with different columns.
        auto quality = [](const char *table, const char *columns) {
            QTest::newRow((QByteArray("Qualite ") + table).constData())
                << qualityPath() << QString::fromLatin1(table) << words(columns);
        };
        main("Etablissement",
             "ET_COMPTEUR ET_ID ET_NOM ET_TYPE ET_REFERENT ET_MAIL ET_CP "
             "ET_VILLE ET_PREP_ETA ET_PREP_EXT ET_CTRL_ETA ET_CTRL_EXT");
        main("Texte", "TE_COMPTEUR TE_CLUB");
        main("Calcul",
             "CA_COMPTEUR CA_TYPE CA_TITRE CA_DESCRIPTIF CA_VEROUILLE CA_PASSE "
             "CA_GRILLE CA_PREP_ETA CA_PREP_EXT CA_CTRL_ETA CA_CTRL_EXT CA_FT_SURFACE "
             "CA_FT_DECONTAMINATION CA_FT_COMPTAGE CA_FT_DECHET CA_FT_ISOLATEUR "
             "CA_FT_HOTTE CA_FT_AUTOMATE CA_FT_PREPARATION CA_FT_CONTROLE "
             "CA_FT_HYGIENE CA_FT_TRANSPORT CA_FT_EXTERNALISATION");
        main("Materiel",
             "MA_COMPTEUR MA_CALCUL MA_TYPE MA_NOM MA_NBRE_PREP MA_CT_ACQUISITION "
             "MA_CT_MAINTENANCE MA_CT_AMORTISSEMENT MA_AN_FONCT MA_AN_CHOIX");
        main("Personnel", "PE_COMPTEUR PE_CALCUL PE_TYPE PE_NOM PE_POURCENTAGE");
        main("Controle", "CO_COMPTEUR CO_CALCUL CO_TYPE CO_NOM CO_POURCENTAGE");
        main("Prevention", "PR_COMPTEUR PR_CALCUL PR_TYPE PR_NOM PR_POURCENTAGE");
        // The three Detail tables of these lines are built alike: own key, key of the line they
        // belong to, key of the chosen item, percentage.
        main("PersonnelDetail", "PN_COMPTEUR PN_PERSONNEL PN_QUALITE PN_POURCENTAGE");
        main("ControleDetail", "CD_COMPTEUR CD_CONTROLE CD_QUALITE CD_POURCENTAGE");
        main("PreventionDetail", "PD_COMPTEUR PD_PREVENTION PD_QUALITE PD_POURCENTAGE");
        main("Salaire",
             "SA_COMPTEUR SA_POSTE SA_PUBLIC SA_PRIVE SA_ESPIC SA_SALAIRE_PUBLIC "
             "SA_SALAIRE_PRIVE SA_SALAIRE_ESPIC");
        main("ListeSalaire", "LS_COMPTEUR LS_NOM");
        main("DetailSalaire",
             "DS_COMPTEUR DS_LISTE DS_NUMERO DS_POSTE DS_PUBLIC DS_PRIVE "
             "DS_ESPIC DS_SALAIRE_PUBLIC DS_SALAIRE_PRIVE DS_SALAIRE_ESPIC");
        main("Environnement", "EN_COMPTEUR EN_NOM EN_PRIX");
        main("TypePrevention", "TP_COMPTEUR TP_NOM");
        main("Qualite", "QU_COMPTEUR");
        // Column prefixes are not unique within a file. PE_ is used by Personnel and Periode, PD_
        // by PreventionDetail and PeriodeDetail, CD_ by ControleDetail and CoutDetail. A query
        // joining two such tables has to qualify the columns they share, such as the key.
        main("Periode", "PE_COMPTEUR PE_QUALITE");
        main("PeriodeDetail",
             "PD_COMPTEUR PD_PERIODE PD_CATEGORIE PD_TYPECOUT PD_COUTDETAIL "
             "PD_NOMBRE PD_PE");
        main("TypeCout", "TC_COMPTEUR TC_NOM TC_DEFINITION TC_CATEGORIE");
        main("CoutDetail", "CD_COMPTEUR CD_TYPECOUT CD_NOM CD_DEFINITION");
        main("Definition", "DE_COMPTEUR DE_NOM DE_DEFINITION");
        main("Maj", "MJ_COMPTEUR MJ_DATE MJ_DESCRIPTION");
        main("Version", "VE_COMPTEUR VE_VERSION VE_DATE");

        quality("NonConformite",
                "NC_COMPTEUR NC_NUMERO NC_DATE NC_SAISI_PAR NC_PERSONNE NC_COMMENTAIRE "
                "NC_EQ_ISOLATEUR NC_EQ_STERILITE NC_EQ_STERILITE_AUTRE NC_EQ_ACIDE "
                "NC_EQ_ACIDE_AUTRE NC_EQ_AUTOMATE NC_EQ_AUTOMATE_AUTRE NC_EQ_MAINTENANCE "
                "NC_EQ_MAINTENANCE_AUTRE NC_EQ_REFIGERATEUR NC_EQ_PC NC_EQ_ELECTRICITE "
                "NC_EQ_FUITE NC_EQ_CONGELATEUR NC_EQ_IMPRIMANTE NC_EQ_RESEAU NC_EQ_INCENDIE "
                "NC_EN_ZAC NC_EN_ELIMINATION_AUTRE NC_EN_ELIMINATION NC_EN_ZAC_AUTRE "
                "NC_EN_DATE NC_EN_LECTURE NC_EN_LOCALISATION NC_EN_MAINTENANCE "
                "NC_EN_MAINTENANCE_AUTRE NC_ORDONNANCIER NC_SERVICE NC_HO_HOTTE "
                "NC_HO_REFIGERATEUR NC_HO_PC NC_HO_ELECTRICITE NC_HO_FUITE NC_HO_CONGELATEUR "
                "NC_HO_IMPRIMANTE NC_HO_RESEAU NC_HO_INCENDIE NC_HO_FLUX NC_HO_FLUX_AUTRE "
                "NC_HO_MAINTENANCE NC_HO_MAINTENANCE_AUTRE NC_MOLECULE NC_POSOLOGIE "
                "NC_ANTICIPATION");
        quality("Etape_NonConformite",
                "EN_COMPTEUR EN_NC EN_ETAPE EN_POINT EN_DESCRIPTION EN_DESCRIPTION_AUTRE "
                "EN_DECISION EN_GR_PATIENT EN_GR_PERSONNEL EN_GR_PROCESS");
        quality("Etape", "ET_COMPTEUR ET_NOM ET_MASQUER");
        quality("Point", "PO_COMPTEUR PO_NOM PO_ETAPE PO_MASQUER");
        // Description and Decision share the DE_ prefix, and both have DE_COMPTEUR and DE_NOM.
        // DE_DECISION in Description refers to the key of Decision.
        quality("Description", "DE_COMPTEUR DE_NOM DE_POINT DE_MASQUER DE_DECISION");
        quality("Decision", "DE_COMPTEUR DE_NOM");
        quality("Categorie", "CA_COMPTEUR CA_NOM");
        quality("Parametres", "PA_COMPTEUR PA_NOM PA_CATEGORIE PA_ADMIN");
        quality("Utilisateur", "UT_COMPTEUR UT_NOM");
        quality("Service", "SE_COMPTEUR SE_NOM");
        quality("Molecule", "MO_COMPTEUR MO_NOM");
        quality("Periode", "PE_COMPTEUR PE_DEBUT PE_FIN PE_NB_PREP PE_NB_NC PE_PCT_NC PE_TERMINEE");
    }
    void tablesAndColumns()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        // The second argument is true wherever a delivered file is opened. It is left out only in
        // keysContinueAfterReferenceRows, which writes to its copy.
        Connection c(file, true);
        QStringList names;
        // Each entry starts with the column name, followed by its declared type, as in
        // "CA_COMPTEUR INTEGER pk". Only the first word is kept here; types are checked in
        // everyTableIsKnownAndTyped.
        for (const QString &col : columnsOf(c.db(), table))
            names << col.section(QLatin1Char(' '), 0, 0);
        // Comparing whole lists makes the order count as well: a column that is missing, added or
        // moved fails the test.
        QCOMPARE(names, columns);
    }

    // No table beyond those above; keys and declared types as the data
    // layer reads them.
    void everyTableIsKnownAndTyped_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("tableCount");
        QTest::newRow("Datas.ABS") << mainPath() << 24;
        QTest::newRow("Qualite.ABS") << qualityPath() << 12;
    }
    // Goes through the tables actually found in the file rather than a fixed list, so the rules on
    // keys and types also apply to a table added later.
    void everyTableIsKnownAndTyped()
    {
        QFETCH(QString, file);
        QFETCH(int, tableCount);
        Connection c(file, true);
        const QStringList tables = tableNames(c.db());
        QCOMPARE(tables.size(), tableCount);
        // The declared types allowed. The pattern is anchored at both ends, so VARCHAR needs its
        // length: "VARCHAR(20)" passes while "VARCHAR" alone does not.
        const QRegularExpression type(
            QStringLiteral("^(INTEGER|FLOAT|BOOLEAN|DATE|TEXT|VARCHAR\\(\\d+\\))$"));
        for (const QString &table : tables) {
            const QStringList cols = columnsOf(c.db(), table);
            // value(0) gives an empty string when the list is empty, where indexing would assert.
            // A table whose columns cannot be read then fails the check below with its name in the
            // message.
            const QString first = cols.value(0);
            // The first column must be the integer primary key, named with two capital letters and
            // _COMPTEUR. SQLite makes such a column an alias of the row id, so it fills the key
            // itself when an insertion gives none.
            QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z]{2}_COMPTEUR INTEGER pk$"))
                         .match(first)
                         .hasMatch(),
                     qPrintable(table + QStringLiteral(": ") + first));
            // AUTOINCREMENT is not part of the column list, so it is looked for in the CREATE
            // statement that SQLite keeps in sqlite_master. Without it, SQLite could give the key
            // of a deleted last row to a new one, and references left in other tables would point
            // to the wrong row.
            QVERIFY2(
                c.scalar(QStringLiteral("select sql from sqlite_master where name = ?"), {table})
                    .toString()
                    .contains(QStringLiteral("AUTOINCREMENT")),
                qPrintable(table));
            // The second word is the declared type. For the key column the word "pk" comes third
            // and is not looked at here.
            for (const QString &col : cols)
                QVERIFY2(type.match(col.section(QLatin1Char(' '), 1, 1)).hasMatch(),
                         qPrintable(table + QStringLiteral(".") + col));
        }
    }

    void indexes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("index");
        // Each entry is the full text expected from indexesOf: name, "unique" where it applies,
        // then the columns in order. The order matters: (PR_CALCUL, PR_COMPTEUR) serves to find
        // the lines of one calculation already sorted by key, which the reverse order would not
        // do.
        const QStringList mainIndexes = {
            QStringLiteral("Prevention_IDX_COMPTEUR unique (PR_COMPTEUR)"),
            QStringLiteral("Prevention_IDX_CALCUL (PR_CALCUL, PR_COMPTEUR)"),
            QStringLiteral("Prevention_IDX_TYPE (PR_TYPE)"),
            QStringLiteral("TypePrevention_IDX_COMPTEUR unique (TP_COMPTEUR)"),
            QStringLiteral("TypePrevention_IDX_NOM (TP_NOM)"),
            QStringLiteral("PreventionDetail_IDX_COMPTEUR unique (PD_COMPTEUR)"),
            QStringLiteral("PreventionDetail_IDX_PREVENTION (PD_PREVENTION, PD_COMPTEUR)"),
            QStringLiteral("PreventionDetail_IDX_QUALITE (PD_QUALITE)"),
            QStringLiteral("PersonnelDetail_IDX_COMPTEUR unique (PN_COMPTEUR)"),
            QStringLiteral("PersonnelDetail_IDX_PERSONNEL (PN_PERSONNEL, PN_COMPTEUR)"),
            QStringLiteral("PersonnelDetail_IDX_QUALITE (PN_QUALITE)"),
            QStringLiteral("ControleDetail_IDX_COMPTEUR unique (CD_COMPTEUR)"),
            QStringLiteral("ControleDetail_IDX_CONTROLE (CD_CONTROLE, CD_COMPTEUR)"),
            QStringLiteral("ControleDetail_IDX_QUALITE (CD_QUALITE)"),
            QStringLiteral("DetailSalaire_IDX_LISTE (DS_LISTE)"),
            QStringLiteral("CoutDetail_IDX_TYPECOUT (CD_TYPECOUT)"),
            QStringLiteral("Periode_IDX_QUALITE (PE_QUALITE)"),
            QStringLiteral("PeriodeDetail_IDX_PERIODE (PD_PERIODE)"),
        };
        // Same form for the quality file. Uniqueness is part of the text compared: the key index
        // of Molecule is unique, the one of Service is not.
        const QStringList qualityIndexes = {
            QStringLiteral("NonConformite_IDX_COMPTEUR unique (NC_COMPTEUR)"),
            QStringLiteral("NonConformite_IDX_DATE (NC_DATE)"),
            QStringLiteral("NonConformite_IDX_SAISI_PAR (NC_SAISI_PAR)"),
            QStringLiteral("NonConformite_IDX_NUMERO (NC_NUMERO)"),
            QStringLiteral("NonConformite_IDX_SERVICE (NC_SERVICE)"),
            QStringLiteral("NonConformite_IDX_ORDONNANCIER (NC_ORDONNANCIER)"),
            QStringLiteral("NonConformite_IDX_MOLECULE (NC_MOLECULE)"),
            QStringLiteral("NonConformite_IDX_ANTICIPATION (NC_ANTICIPATION)"),
            QStringLiteral("Etape_NonConformite_IDX_COMPTEUR unique (EN_COMPTEUR)"),
            QStringLiteral("Etape_NonConformite_IDX_NC (EN_NC, EN_COMPTEUR)"),
            QStringLiteral("Etape_NonConformite_IDX_DECISION (EN_DECISION)"),
            QStringLiteral("Point_IDX_ETAPE (PO_ETAPE)"),
            QStringLiteral("Description_IDX_POINT (DE_POINT)"),
            QStringLiteral("Service_IDX_COMPTEUR (SE_COMPTEUR)"),
            QStringLiteral("Molecule_IDX_COMPTEUR unique (MO_COMPTEUR)"),
            QStringLiteral("Molecule_IDX_NOM (MO_NOM)"),
            QStringLiteral("Periode_IDX_TERMINEE (PE_TERMINEE)"),
        };
        // The data row is named after the index alone, the part before the first space, to keep
        // the test names short.
        for (const QString &i : mainIndexes)
            QTest::newRow(qPrintable(QStringLiteral("Datas ") + i.section(' ', 0, 0)))
                << mainPath() << i;
        for (const QString &i : qualityIndexes)
            QTest::newRow(qPrintable(QStringLiteral("Qualite ") + i.section(' ', 0, 0)))
                << qualityPath() << i;
    }
    void indexes()
    {
        QFETCH(QString, file);
        QFETCH(QString, index);
        Connection c(file, true);
        // Only the presence of each listed index is required, so an additional index does not fail
        // the test. On failure the message lists all the indexes found, which shows at once
        // whether one is missing or merely defined differently.
        QVERIFY2(indexesOf(c.db()).contains(index), qPrintable(indexesOf(c.db()).join('\n')));
    }

    void establishmentAsAfterReset()
    {
        Connection c(mainPath(), true);
        // rows gives one string per record, with the fields joined by " | " and a null written as
        // NULL. Comparing with a list of one string also checks that there is exactly one
        // establishment.
        QCOMPARE(c.rows(QStringLiteral(
                     "select ET_ID, ET_NOM, ET_TYPE, ET_REFERENT, ET_MAIL, ET_CP, ET_VILLE, "
                     "ET_PREP_ETA, ET_PREP_EXT, ET_CTRL_ETA, ET_CTRL_EXT from Etablissement")),
                 QStringList {QStringLiteral("0 | NULL | Public | NULL | NULL | NULL | NULL | "
                                             "1 | 1 | 1 | 1")});
        const QString club = c.scalar(QStringLiteral("select TE_CLUB from Texte")).toString();
        // scalar reads a single value, so the count is needed to show that there is no second text
        // beside the one checked here.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Texte")).toInt(), 1);
        // The wording is free to change. Only the presence of the heading and list markup, of the
        // word "club" and of the mention of « Modifier » is required.
        QVERIFY(club.contains(QStringLiteral("<h2>")));
        QVERIFY(club.contains(QStringLiteral("<ul>")));
        QVERIFY(club.contains(QStringLiteral("club")));
        QVERIFY(club.contains(QStringLiteral("« Modifier »")));
    }

    void calculations()
    {
        Connection c(mainPath(), true);
        // Two calculations are delivered, with fixed keys: 1 for the establishment, with its
        // figures at zero, and 2 for the worked example. The checks below use key 2 to recognise
        // the lines of the example.
        QCOMPARE(c.rows(QStringLiteral("select CA_COMPTEUR, CA_TYPE, CA_TITRE, CA_VEROUILLE, "
                                       "CA_GRILLE, CA_PREP_ETA, CA_FT_SURFACE from Calcul "
                                       "order by CA_COMPTEUR")),
                 (QStringList {QStringLiteral("1 | C | Calcul de l'établissement | 0 | 0 | 0 | 0"),
                               QStringLiteral("2 | S | Exemple : unité de 12 000 préparations "
                                              "par an | 0 | 0 | 12000 | 80")}));
        // Lines of the example, none for the establishment's own calculation.
        for (const char *table : {"Materiel", "Personnel", "Controle", "Prevention"}) {
            // The column prefix is derived from the table name: "Materiel" gives "MA" and so
            // MA_CALCUL. This holds for the four tables listed, but not for every table of the
            // file: PersonnelDetail uses PN.
            const QString prefix = QString::fromLatin1(table).left(2).toUpper();
            QCOMPARE(c.scalar(QStringLiteral("select count(*) from %1 where %2_CALCUL <> 2")
                                  .arg(QString::fromLatin1(table), prefix))
                         .toInt(),
                     0);
        }
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Materiel")).toInt(), 6);
        QCOMPARE(c.scalar(QStringLiteral("select sum(PE_POURCENTAGE) from Personnel")).toDouble(),
                 700.0);
        // CO_TYPE holds a key of Salaire. The inner join drops a line whose post does not exist,
        // so the single row expected here also shows that the reference is good.
        QCOMPARE(c.rows(QStringLiteral("select SA_POSTE, CO_NOM, CO_POURCENTAGE from Controle "
                                       "join Salaire on SA_COMPTEUR = CO_TYPE")),
                 QStringList {QStringLiteral("Préparateur PPH | Préparateur contrôle | 50")});
        // Despite its name, PR_TYPE refers to a post in Salaire and not to TypePrevention. The
        // prevention types of a line are reached through PreventionDetail, as the next query does.
        QCOMPARE(c.rows(QStringLiteral("select SA_POSTE, PR_NOM, PR_POURCENTAGE from Prevention "
                                       "join Salaire on SA_COMPTEUR = PR_TYPE "
                                       "order by PR_COMPTEUR")),
                 (QStringList {QStringLiteral("Agent serv. hosp. | Bionettoyage | 50"),
                               QStringLiteral("Cadre de santé | Cadre du secteur | 20")}));
        // The two prevention types selected for the first prevention line.
        QCOMPARE(c.rows(QStringLiteral("select TP_NOM from PreventionDetail "
                                       "join TypePrevention on TP_COMPTEUR = PD_QUALITE "
                                       "join Prevention on PR_COMPTEUR = PD_PREVENTION "
                                       "where PR_NOM = 'Bionettoyage' order by TP_NOM")),
                 (QStringList {QStringLiteral("Gestion des déchets cytotoxiques"),
                               QStringLiteral("Nettoyage et décontamination")}));
    }

    void productionReferenceLists()
    {
        Connection c(mainPath(), true);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Salaire")).toInt(), 13);
        // The names of the posts must fit in 20 characters, which is why some are abbreviated,
        // such as "Agent serv. hosp." with its 17.
        QCOMPARE(
            c.scalar(QStringLiteral("select count(*) from Salaire where length(SA_POSTE) > 20"))
                .toInt(),
            0);
        // Each of the three sectors has a flag and a salary. For this post only the private flag
        // is 1, and only the private salary is filled in; the other two stay at 0.
        QCOMPARE(c.rows(QStringLiteral("select SA_PUBLIC, SA_PRIVE, SA_ESPIC, SA_SALAIRE_PUBLIC, "
                                       "SA_SALAIRE_PRIVE, SA_SALAIRE_ESPIC from Salaire "
                                       "where SA_POSTE = 'Pharmacien gérant'")),
                 QStringList {QStringLiteral("0 | 1 | 0 | 0 | 90000 | 0")});
        // Prices are compared as text, so 3.5 is expected without a trailing zero. The order by
        // key fixes the order of the three lines.
        QCOMPARE(c.rows(QStringLiteral("select EN_NOM, EN_PRIX from Environnement "
                                       "order by EN_COMPTEUR")),
                 (QStringList {QStringLiteral("électricité | 10.75"),
                               QStringLiteral("chauffage | 23.05"), QStringLiteral("eau | 3.5")}));
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from TypePrevention")).toInt(), 8);
        // The four cost types are recognised by their category code, and the codes must come in
        // this order of keys.
        QCOMPARE(c.rows(QStringLiteral("select TC_CATEGORIE from TypeCout order by TC_COMPTEUR")),
                 (QStringList {QStringLiteral("AI"), QStringLiteral("AE"), QStringLiteral("CE"),
                               QStringLiteral("CP")}));
        // These tables are delivered without rows. PreventionDetail is not among them, unlike the
        // two other Detail tables of its kind, because the example has types selected for its
        // first prevention line.
        for (const char *empty :
             {"ListeSalaire", "DetailSalaire", "CoutDetail", "Definition", "Qualite", "Periode",
              "PeriodeDetail", "Maj", "PersonnelDetail", "ControleDetail"})
            QCOMPARE(
                c.scalar(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(empty)))
                    .toInt(),
                0);
    }

    void decisions()
    {
        Connection c(qualityPath(), true);
        // The first three decisions are checked with their keys because other rows refer to them
        // by number: stageTree expects decision 1, "Préparation détruite", on one of the
        // descriptions.
        QCOMPARE(c.rows(QStringLiteral("select DE_NOM from Decision where DE_COMPTEUR <= 3 "
                                       "order by DE_COMPTEUR")),
                 (QStringList {QStringLiteral("Préparation détruite"),
                               QStringLiteral("Préparation administrée"),
                               QStringLiteral("Préparation recyclée")}));
        // The keys run on from this total: keysContinueAfterReferenceRows expects 8 for the next
        // decision, so adding one here changes the number there.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Decision")).toInt(), 7);
    }

    // Categories 1 to 8, each list of items ending with "Autre".
    void categoriesEndWithAutre()
    {
        Connection c(qualityPath(), true);
        // The list is compared whole, so a gap in the keys or a ninth category fails here, before
        // the loop below, which takes 1 to 8 for granted.
        QCOMPARE(c.rows(QStringLiteral("select CA_COMPTEUR from Categorie order by CA_COMPTEUR")),
                 (QStringList {"1", "2", "3", "4", "5", "6", "7", "8"}));
        for (int category = 1; category <= 8; ++category) {
            // Items are read in key order, so "last" means the highest key. An item added to a
            // category after its "Autre" would break the rule even if the screens sorted it
            // elsewhere.
            const QStringList items = c.rows(QStringLiteral("select PA_NOM from Parametres "
                                                            "where PA_CATEGORIE = ? "
                                                            "order by PA_COMPTEUR"),
                                             {category});
            // Checked before last() is called, which must not be used on an empty list. The
            // message gives the number of the category at fault.
            QVERIFY2(items.size() >= 4, qPrintable(QString::number(category)));
            QCOMPARE(items.last(), QStringLiteral("Autre"));
            // Together with the line above, this shows that "Autre" is there once only, at the
            // end.
            QCOMPARE(items.count(QStringLiteral("Autre")), 1);
        }
        // The null test is needed beside the comparison: in SQL, NULL <> 1 is not true, so a row
        // without a value would go unnoticed.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Parametres "
                                         "where PA_ADMIN is null or PA_ADMIN <> 1"))
                     .toInt(),
                 0);
        // Ties one key to its name, so that a renumbering of the categories is noticed even if
        // there are still eight of them.
        QCOMPARE(c.scalar(QStringLiteral("select CA_NOM from Categorie where CA_COMPTEUR = 5"))
                     .toString(),
                 QStringLiteral("Stérilité"));
    }

    // Stages, points and descriptions form one tree; standard decisions are
    // 0 or a decision that exists; names fit what the screens show.
    void stageTree()
    {
        Connection c(qualityPath(), true);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Etape")).toInt(), 11);
        // Looks for orphans: a point whose stage does not exist. The next query does the same for
        // descriptions without a point, so together they show that each description leads up to a
        // stage.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Point where PO_ETAPE not in "
                                         "(select ET_COMPTEUR from Etape)"))
                     .toInt(),
                 0);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Description where DE_POINT not in "
                                         "(select PO_COMPTEUR from Point)"))
                     .toInt(),
                 0);
        // 0 means that no standard decision is proposed. Inside the subquery DE_COMPTEUR is the
        // key of Decision, since the inner table is searched first, although Description has a
        // column of the same name.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Description where DE_DECISION <> 0 "
                                         "and DE_DECISION not in "
                                         "(select DE_COMPTEUR from Decision)"))
                     .toInt(),
                 0);
        // The limit is in characters, not bytes, because length counts characters for a text
        // value. An accented letter counts as one.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Etape where length(ET_NOM) > 40"))
                     .toInt(),
                 0);
        // One hidden level is enough to hide what lies below it, so the three flags are tested
        // along the whole path from stage to description. No delivered description may be hidden.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Etape join Point on PO_ETAPE = "
                                         "ET_COMPTEUR join Description on DE_POINT = PO_COMPTEUR "
                                         "where ET_MASQUER or PO_MASQUER or DE_MASQUER"))
                     .toInt(),
                 0);
        // Follows one description up to its stage and checks its standard decision, 1, which is
        // "Préparation détruite" in the decisions test. The single expected row also shows that
        // this name is used only once.
        QCOMPARE(c.rows(QStringLiteral(
                     "select ET_NOM, PO_NOM, DE_DECISION from Description "
                     "join Point on PO_COMPTEUR = DE_POINT join Etape on ET_COMPTEUR = PO_ETAPE "
                     "where Description.DE_NOM = 'Écart de masse supérieur à 5 %'")),
                 QStringList {QStringLiteral("Contrôle | Contrôle gravimétrique | 1")});
        // A second path through the tree, ending in another stage. Changing the point of this
        // description is allowed as long as it stays under "Élimination".
        QCOMPARE(c.rows(QStringLiteral(
                     "select ET_NOM from Description join Point on PO_COMPTEUR = DE_POINT "
                     "join Etape on ET_COMPTEUR = PO_ETAPE "
                     "where Description.DE_NOM = 'Erreur de tri des déchets'")),
                 QStringList {QStringLiteral("Élimination")});
    }

    void otherQualityLists()
    {
        Connection c(qualityPath(), true);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Service")).toInt(), 19);
        // The longest name allowed for a service is 50 characters, against 40 for a stage.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Service where length(SE_NOM) > 50"))
                     .toInt(),
                 0);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Molecule")).toInt(), 48);
        // Fixes one key of the list besides its length, so a reordering that shifts the first keys
        // is noticed.
        QCOMPARE(c.scalar(QStringLiteral("select MO_NOM from Molecule where MO_COMPTEUR = 2"))
                     .toString(),
                 QStringLiteral("atézolizumab"));
        // The users delivered are functions, not persons. Their order by key is part of what is
        // checked.
        QCOMPARE(c.rows(QStringLiteral("select UT_NOM from Utilisateur order by UT_COMPTEUR")),
                 (QStringList {QStringLiteral("Pharmacien responsable"),
                               QStringLiteral("Pharmacien adjoint"),
                               QStringLiteral("Interne en pharmacie"),
                               QStringLiteral("Préparateur"), QStringLiteral("Cadre de santé")}));
        // Nothing is delivered in the tables that record events and periods, so a new installation
        // starts with no entries.
        for (const char *empty : {"NonConformite", "Etape_NonConformite", "Periode"})
            QCOMPARE(
                c.scalar(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(empty)))
                    .toInt(),
                0);
    }

    // A row added by the program gets the next key after the delivered ones.
    void keysContinueAfterReferenceRows()
    {
        // Declared first and so destroyed last, after the query and the connection that use the
        // file inside it.
        QTemporaryDir dir;
        // The insertion below must not reach the delivered file: it would change the count that
        // the decisions test expects and the next key as well.
        QVERIFY(copyDeliveredFiles(dir.path()));
        Connection c(QDir(dir.path()).filePath(QStringLiteral("Qualite.ABS")));
        QSqlQuery q(c.db());
        QVERIFY(q.exec(QStringLiteral("insert into Decision (DE_NOM) values ('Essai')")));
        // Seven decisions are delivered, so the next key is 8. With AUTOINCREMENT SQLite continues
        // from the highest key ever used in the table, not from the highest one present: a row
        // added and deleted while the file was being prepared would give 9 here.
        QCOMPARE(q.lastInsertId().toLongLong(), 8);
    }
};

// No window is needed to read the files, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TestDeliveredFiles)
#include "tst_deliveredfiles.moc"
