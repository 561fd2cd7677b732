// The readers of the files a register is imported from: CSV files of every
// usual shape, workbooks with every kind of cell, and the files that are
// neither.
#include "register/LecteurTableur.h"
#include "report/ClasseurXlsx.h"
#include "TableurTest.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;
using namespace olmu::test;

// Most tests write a small file, open it with ouvreTableur() and compare the rows as text through
// lignesLues(), in the form "row number: cell|cell". Where the kind of a cell or its flags matter,
// they call suivante() row by row instead. A null reader means the file was refused, with the
// reason in the error string.
class TestLecteursTableur : public QObject
{
    Q_OBJECT

private slots:
    void csv_data();
    void csv();
    void csvCelluleEnorme();
    void xlsxCellules();
    void xlsxFeuilleNommee();
    void xlsxDuTableurDuProgramme();
    void fichiersRefuses_data();
    void fichiersRefuses();
    void xlsxEndommageEnCours();

private:
    // Shared by all the tests of the class and not emptied between them, so each test uses file
    // names of its own.
    QTemporaryDir m_dir;
    QString chemin(const QString &nom) const { return m_dir.filePath(nom); }
};

void TestLecteursTableur::csv_data()
{
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<QStringList>("lignes");
    QTest::newRow("point-virgule") << QByteArray("a;b;c\n1;2;3\n")
                                   << QStringList {"1: a|b|c", "2: 1|2|3"};
    // The quoted comma in "2,5" belongs to the cell and does not split it, so the row still has
    // three cells. Lines end in CR LF here.
    QTest::newRow("virgule") << QByteArray("a,b,c\r\n1,\"2,5\",3\r\n")
                             << QStringList {"1: a|b|c", "2: 1|2,5|3"};
    // The title line holds two tabs and one semicolon. The tab must be taken as separator and the
    // semicolon kept as text: "b;x". The last line has no line end and is read all the same.
    QTest::newRow("tabulation") << QByteArray("a\tb;x\tc\n1\t2\t3")
                                << QStringList {"1: a|b;x|c", "2: 1|2|3"};
    // A line break inside quotes stays in the cell, and a doubled quote gives a single one.
    QTest::newRow("guillemets et saut de ligne")
        << QByteArray("a;b\n\"ligne 1\nligne 2\";\"dit \"\"non\"\"\"\n")
        << QStringList {"1: a|b", "2: ligne 1\nligne 2|dit \"non\""};
    QTest::newRow("fin de ligne Mac") << QByteArray("a;b\r1;2\r")
                                      << QStringList {"1: a|b", "2: 1|2"};
    QTest::newRow("lignes vides sautées, numéros gardés")
        << QByteArray("a;b\n\n;\n1;2\n") << QStringList {"1: a|b", "4: 1|2"};
    // The literal is cut after the BOM because "D" is a hexadecimal digit and would be read as
    // part of the \xBF escape. The BOM must not end up in the first title, or "Date" would no
    // longer match.
    QTest::newRow("UTF-8 avec BOM") << QByteArray("\xEF\xBB\xBF" "Date;Hématologie\n")
                                    << QStringList {"1: Date|Hématologie"};
    QTest::newRow("UTF-8 sans BOM") << QByteArray("Décision;Molécule\n")
                                    << QStringList {"1: Décision|Molécule"};
    // These bytes are not valid UTF-8, so the reader has to fall back on Windows-1252, where 0x80
    // is the euro sign and 0x9C is "œ".
    QTest::newRow("Windows-1252") << QByteArray("D\xE9" "cision;\x80;\x9C" "uvre\n")
                                  << QStringList {"1: Décision|€|œuvre"};
    // The end of the input closes the cell, so everything after the open quote, line break
    // included, becomes its text and no error is raised.
    QTest::newRow("guillemet non fermé") << QByteArray("a;\"b\nc")
                                         << QStringList {"1: a|b\nc"};
}

void TestLecteursTableur::csv()
{
    QFETCH(QByteArray, octets);
    QFETCH(QStringList, lignes);
    // The buffer reads octets in place, and the reader reads from the buffer. Both are declared
    // before the reader and so outlive it.
    QBuffer b(&octets);
    b.open(QIODevice::ReadOnly);
    QString erreur;
    auto lecteur = ouvreTableur(&b, QStringLiteral("x.csv"), QString(), &erreur);
    QVERIFY2(lecteur, qPrintable(erreur));
    QCOMPARE(lignesLues(*lecteur), lignes);
    // suivante() returns false at the end of the data and also on a failure; only an empty
    // erreur() shows that the end was reached.
    QCOMPARE(lecteur->erreur(), QString());
    QCOMPARE(lecteur->avancement(), 1.0);
}

// A 50 MB cell is cut to what a cell holds and marked; the rows after it
// are read.
void TestLecteursTableur::csvCelluleEnorme()
{
    const QString f = chemin(QStringLiteral("enorme.csv"));
    {
        QFile out(f);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("DATE;COMMENTAIRE\n01/01/2025;\"");
        // Written as 50 blocks of 1 MiB, so the test itself never holds the whole cell in memory.
        // The inner scope closes the file before it is opened for reading.
        const QByteArray bloc(1024 * 1024, 'x');
        for (int i = 0; i < 50; ++i)
            out.write(bloc);
        out.write("\"\n02/01/2025;court\n");
    }
    QString erreur;
    auto lecteur = ouvreTableur(f, QString(), &erreur);
    QVERIFY2(lecteur, qPrintable(erreur));
    QVector<CelluleTableur> c;
    int n = 0;
    QVERIFY(lecteur->suivante(c, &n));
    QVERIFY(lecteur->suivante(c, &n));
    QCOMPARE(n, 2);
    QVERIFY(c.at(1).tropLongue);
    QCOMPARE(c.at(1).texte.size(), LongueurMaxCellule);
    QVERIFY(lecteur->suivante(c, &n));
    // The same vector is passed to each call, so this also shows that the text and the flag of the
    // huge cell do not linger in the next row.
    QCOMPARE(c.at(1).texte, QStringLiteral("court"));
    QVERIFY(!c.at(1).tropLongue);
    QVERIFY(!lecteur->suivante(c, &n));
}

// Every kind of cell: shared strings (rich runs, phonetic runs left out),
// inline strings, numbers, dates by built-in and custom formats, booleans,
// ISO date cells, errors, formulas (their cached value, as text), columns
// skipped by reference, rows skipped by number.
void TestLecteursTableur::xlsxCellules()
{
    // Cells point to these strings by position: 0 is "Titre" and 1 is "Hématologie", joined from
    // two runs. There are only two, so index 99 used in F4 points to nothing.
    const QByteArray textes = "<si><t>Titre</t></si>"
                              "<si><r><t>Hémato</t></r><r><rPr><b/></rPr><t>logie</t></r>"
                              "<rPh><t>ignoré</t></rPh></si>";
    // The s attribute of a cell is a position in cellXfs: 1 gives built-in date format 14, 2 gives
    // the custom dd/mm/yyyy, 3 gives a number followed by a quoted "j". The xf under cellStyleXfs
    // must not be counted, or every position would shift by one.
    const QByteArray styles = "<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
                              "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot; j&quot;\"/></numFmts>"
                              "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
                              "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
                              "<xf numFmtId=\"165\"/></cellXfs>";
    const QByteArray feuille = xmlFeuille(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>Inline</t></is></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>1</v></c><c r=\"B3\"><v>12.5</v></c>"
        "<c r=\"C3\" s=\"1\"><v>45000</v></c><c r=\"D3\" s=\"2\"><v>45001</v></c>"
        "<c r=\"E3\" s=\"3\"><v>7</v></c><c r=\"F3\" t=\"b\"><v>1</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"d\"><v>2025-03-04T00:00:00</v></c><c r=\"B4\" t=\"e\"><v>#N/A</v></c>"
        "<c r=\"C4\" s=\"1\"><f>TODAY()</f><v>45000</v></c><c r=\"D4\" t=\"str\"><f>A1&amp;\"x\"</f><v>Titrex</v></c>"
        "<c r=\"E4\"><f>1+1</f><v>2</v></c><c r=\"F4\" t=\"s\"><v>99</v></c></row>"
        "<row r=\"5\"><c r=\"A5\" s=\"1\"/></row>");
    const QString f = chemin(QStringLiteral("cellules.xlsx"));
    QVERIFY(ecritZip(f, classeur({{QStringLiteral("Feuil1"), feuille}}, textes, styles)));
    QString erreur;
    auto lecteur = ouvreTableur(f, QString(), &erreur);
    QVERIFY2(lecteur, qPrintable(erreur));
    QVector<CelluleTableur> c;
    int n = 0;
    QVERIFY(lecteur->suivante(c, &n));
    QCOMPARE(n, 1);
    // B1 is absent from the XML, yet the row has three cells: the gap before C1 is filled with an
    // empty one so that columns stay aligned with their titles.
    QCOMPARE(c.size(), 3);
    QCOMPARE(c.at(0).texte, QStringLiteral("Titre"));
    QVERIFY(c.at(1).estVide());
    QCOMPARE(c.at(2).texte, QStringLiteral("Inline"));
    QVERIFY(lecteur->suivante(c, &n));
    // Row 2 is absent from the sheet, so the number jumps from 1 to 3.
    QCOMPARE(n, 3);
    QCOMPARE(c.at(0).texte, QStringLiteral("Hématologie"));
    QCOMPARE(c.at(1).genre, CelluleTableur::Genre::Nombre);
    QCOMPARE(c.at(1).nombre, 12.5);
    QCOMPARE(c.at(2).genre, CelluleTableur::Genre::Date);
    // Serial 45000 counts days from 30/12/1899, which gives 15/03/2023; 45001 is the day after.
    QCOMPARE(c.at(2).date, QDate(2023, 3, 15));
    QCOMPARE(c.at(3).date, QDate(2023, 3, 16));
    QCOMPARE(c.at(4).genre, CelluleTableur::Genre::Nombre); // the quoted "j" is no day
    QCOMPARE(c.at(5).genre, CelluleTableur::Genre::Booleen);
    QVERIFY(c.at(5).vrai);
    QVERIFY(lecteur->suivante(c, &n));
    // The time part of the ISO value is dropped.
    QCOMPARE(c.at(0).date, QDate(2025, 3, 4));
    QCOMPARE(c.at(1).texte, QStringLiteral("#N/A"));
    // formulas: never evaluated, their cached value taken as text
    QCOMPARE(c.at(2).genre, CelluleTableur::Genre::Texte);
    // The date style still applies to the cached 45000, so the text is the formatted date and not
    // the serial number.
    QCOMPARE(c.at(2).texte, QStringLiteral("15/03/2023"));
    QCOMPARE(c.at(3).texte, QStringLiteral("Titrex"));
    QCOMPARE(c.at(4).texte, QStringLiteral("2"));
    QVERIFY(c.at(5).estVide()); // a shared string that does not exist
    QVERIFY(!lecteur->suivante(c, &n)); // row 5 holds nothing
    QCOMPARE(lecteur->erreur(), QString());

    // The 1904 date system.
    const QString g = chemin(QStringLiteral("1904.xlsx"));
    // The last argument switches the workbook to the 1904 system, where serial 0 is 01/01/1904.
    // The row and the cell carry no reference, so their place in the XML gives their position.
    QVERIFY(ecritZip(g, classeur({{QStringLiteral("F"), xmlFeuille("<row><c s=\"1\"><v>0</v></c></row>")}},
                                 {}, styles, true)));
    lecteur = ouvreTableur(g, QString(), &erreur);
    QVERIFY2(lecteur, qPrintable(erreur));
    QCOMPARE(lignesLues(*lecteur), QStringList {"1: 01/01/1904"});
}

void TestLecteursTableur::xlsxFeuilleNommee()
{
    const QString f = chemin(QStringLiteral("feuilles.xlsx"));
    QVERIFY(ecritZip(f, classeur({{QStringLiteral("Résumé"), xmlFeuille("<row><c t=\"inlineStr\"><is><t>un</t></is></c></row>")},
                                  {QStringLiteral("Registre"), xmlFeuille("<row><c t=\"inlineStr\"><is><t>deux</t></is></c></row>")}})));
    QCOMPARE(feuillesClasseur(f), (QStringList {"Résumé", "Registre"}));
    QString erreur;
    // An empty sheet name means the first sheet of the workbook.
    auto premiere = ouvreTableur(f, QString(), &erreur);
    QVERIFY2(premiere, qPrintable(erreur));
    QCOMPARE(lignesLues(*premiere), QStringList {"1: un"});
    // The name is matched without regard to case: "registre" finds "Registre".
    auto nommee = ouvreTableur(f, QStringLiteral("registre"), &erreur);
    QVERIFY2(nommee, qPrintable(erreur));
    QCOMPARE(lignesLues(*nommee), QStringList {"1: deux"});
    QVERIFY(!ouvreTableur(f, QStringLiteral("Absente"), &erreur));
    QVERIFY2(erreur.contains(QStringLiteral("pas de feuille « Absente » (feuilles : Résumé, Registre)")),
             qPrintable(erreur));
}

// What the program's own workbook writer produces reads back, dates as
// dates.
void TestLecteursTableur::xlsxDuTableurDuProgramme()
{
    const QString f = chemin(QStringLiteral("programme.xlsx"));
    {
        ClasseurXlsx c;
        QVERIFY(c.ouvre(f, QStringLiteral("Feuille"),
                        {"NUMERO", "DATE", "SERVICE", "NC_ANTICIPATION"}));
        c.entier(0, 3);
        c.date(1, QDate(2026, 12, 14));
        c.texte(2, QStringLiteral("Hématologie"));
        // A boolean has no text of its own in the sheet, and lignesLues() shows it as "True".
        c.booleen(3, true);
        c.finLigne();
        // The workbook has to be closed successfully before it is read back below.
        QVERIFY(c.ferme());
    }
    QString erreur;
    auto lecteur = ouvreTableur(f, QString(), &erreur);
    QVERIFY2(lecteur, qPrintable(erreur));
    QCOMPARE(lignesLues(*lecteur),
             (QStringList {"1: NUMERO|DATE|SERVICE|NC_ANTICIPATION", "2: 3|14/12/2026|Hématologie|True"}));
}

void TestLecteursTableur::fichiersRefuses_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<QString>("message");
    QTest::newRow("vide") << "vide.csv" << QByteArray() << "est vide";
    // The length is given because the data contains zero bytes, and QByteArray would otherwise
    // stop at the first of them.
    QTest::newRow("binaire") << "image.png" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                             << "n'est ni un classeur .xlsx ni un fichier CSV";
    QByteArray cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    cfb += QByteArray(600, '\0');
    QTest::newRow("xls ancien") << "ancien.xls" << cfb << "ancien format (.xls)";
    QByteArray chiffre = cfb;
    // Starts with the same bytes as the old .xls case, then adds the name EncryptedPackage in
    // two-byte characters: 16 characters, 32 bytes. This is what must turn the message from "old
    // format" into "password protected".
    chiffre += QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    QTest::newRow("protégé par mot de passe") << "protege.xlsx" << chiffre << "protégé par un mot de passe";
    // Four bytes are enough to look like a zip, so the file is tried as a workbook and fails
    // there, with another message than a file of unknown kind.
    QTest::newRow("zip qui n'est pas un classeur") << "archive.xlsx" << QByteArray("PK\x03\x04", 4)
                                                   << "ne peut pas être lu";
}

void TestLecteursTableur::fichiersRefuses()
{
    QFETCH(QString, nom);
    QFETCH(QByteArray, octets);
    QFETCH(QString, message);
    const QString f = chemin(nom);
    QVERIFY(ecritFichier(f, octets));
    QString erreur;
    QVERIFY(!ouvreTableur(f, QString(), &erreur));
    QVERIFY2(erreur.contains(message), qPrintable(erreur));
    // The message must also name the file, written with the separators of the platform.
    QVERIFY2(erreur.contains(QDir::toNativeSeparators(f)), qPrintable(erreur));

    // zip entries encrypted with a password
    const QString z = chemin(QStringLiteral("entrees-chiffrees.xlsx"));
    // Here the zip container is readable and only its entries are encrypted, a different case from
    // the protected file above, but the user gets the same message. It does not depend on the data
    // row and is repeated for each.
    QVERIFY(ecritZip(z, classeur({{QStringLiteral("F"), xmlFeuille("")}}), "secret"));
    QVERIFY(!ouvreTableur(z, QString(), &erreur));
    QVERIFY2(erreur.contains(QStringLiteral("protégé par un mot de passe")), qPrintable(erreur));
}

// A sheet that breaks off after some rows: the rows before are read, then
// the reader stops with its reason.
void TestLecteursTableur::xlsxEndommageEnCours()
{
    const QString f = chemin(QStringLiteral("coupe.xlsx"));
    QByteArray feuille = xmlFeuille("<row><c t=\"inlineStr\"><is><t>DATE</t></is></c></row>"
                                    "<row><c t=\"inlineStr\"><is><t>01/01/2025</t></is></c></row>"
                                    "<row><c t=\"inlineStr\"><is><t>02/01/2025");
    // Removes the closing tags that xmlFeuille() adds, so the XML stops inside the text of the
    // third row. The zip around it is intact, which is why opening succeeds and the damage shows
    // only while reading.
    feuille.chop(int(qstrlen("</sheetData></worksheet>")));
    QVERIFY(ecritZip(f, classeur({{QStringLiteral("F"), feuille}})));
    QString erreur;
    auto lecteur = ouvreTableur(f, QString(), &erreur);
    QVERIFY2(lecteur, qPrintable(erreur));
    // The third row is not returned although its text was already there: a row counts only once it
    // is complete.
    QCOMPARE(lignesLues(*lecteur), (QStringList {"1: DATE", "2: 01/01/2025"}));
    QVERIFY2(lecteur->erreur().contains(QStringLiteral("endommagé")), qPrintable(lecteur->erreur()));
}

// Runs without a GUI application, since the readers need no widgets or display.
QTEST_GUILESS_MAIN(TestLecteursTableur)
#include "tst_lecteurs_tableur.moc"
