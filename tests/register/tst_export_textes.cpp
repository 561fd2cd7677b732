// Texts of the register as they leave the program: bytes that are not UTF-8
// (a file edited by another tool) never make an output unreadable, and a
// text that a spreadsheet would run as a formula is not pasted as one.
#include "register/EtatsNonConformite.h"
#include "register/ExportNc.h"
#include "register/Pivot.h"
#include "report/ReportRender.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;

namespace {

using Sortie = test::CliOutput;

// The output comes back as raw bytes, so a caller can judge its encoding before turning it into
// text.
Sortie olmuCli(const QString &dataDir, const QStringList &args)
{
    return test::runOlmuCli(dataDir, args);
}

// True when the bytes decode as UTF-8 with no sequence replaced on the way.
bool utf8Valide(const QByteArray &bytes)
{
    QStringDecoder d(QStringConverter::Utf8);
    // decode() returns a lazy object; its conversion to QString is what runs the decoder. Without
    // s, hasError() would be asked before anything had been decoded.
    const QString s = d.decode(bytes);
    return !d.hasError();
}

// The text cells of the first sheet of a workbook, read back by the
// spreadsheet reader of the tests; empty when it cannot be read.
QStringList textesClasseur(const QString &file, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(OLMU_TEST_SOURCE_DIR "/lire_xlsx.py"), file});
    // waitForFinished() is false after 60 seconds and also when the interpreter did not start, so
    // exitCode() is read only for a process that ended.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QStringList texts;
    // The script prints an object whose "rows" is an array of rows, each an array of cells, each
    // cell a pair of type and text. Cells of type "s" are kept, so numbers do not reach the list.
    const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput())
                                .object()
                                .value(QStringLiteral("rows"))
                                .toArray();
    for (const QJsonValue &row : rows)
        for (const QJsonValue &cell : row.toArray())
            if (cell.toArray().at(0).toString() == QLatin1String("s"))
                texts.append(cell.toArray().at(1).toString());
    return texts;
}

const QString Peronne = QStringLiteral("P\uFFFDronne"); // "P\xE9ronne" as read

} // namespace

// The register is filled once, in initTestCase, with two incidents shared by all the tests. These
// write their files beside it and insert no rows, so they can run in any order. Changing an
// incident changes the row count and the exact CSV lines expected further down.
class TstExportTextes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, hence destroyed before it: the databases are let go before the
    // directory that holds them is removed.
    std::unique_ptr<TdmdDatas> m_dm;
    // Key of the incident whose person and comment are not UTF-8; set at the end of initTestCase.
    qint64 m_nc = 0;

    QSqlDatabase db() const { return m_dm->dbQualite(); }

private slots:
    void initTestCase()
    {
        m_dm = test::openDeliveredCopy(m_dir.path());
        QVERIFY(m_dm);
        const QSqlDatabase q = db();
        // Steps go first because they refer to incidents through EN_NC. Starting from none is what
        // makes the count of two exported rows certain.
        test::execOrDie(q, QStringLiteral("delete from Etape_NonConformite"));
        test::execOrDie(q, QStringLiteral("delete from NonConformite"));
        // Two service names that begin like formulas, one with an equals sign and one with an at
        // sign; csvCellsAreNotFormulas expects both quoted.
        test::execOrDie(q, QStringLiteral("insert into Service (SE_COMPTEUR, SE_NOM) values "
                                          "(901, '=1+1'), (902, '@SOMME(A1)')"));
        test::execOrDie(q, QStringLiteral("insert into Etape (ET_COMPTEUR, ET_NOM) values "
                                          "(901, CAST(X'C3' AS TEXT))")); // a cut character
        test::execOrDie(q, QStringLiteral("insert into Point (PO_COMPTEUR, PO_NOM, PO_ETAPE) values "
                                          "(901, 'Point P', 901)"));
        test::execOrDie(q, QStringLiteral("insert into Description (DE_COMPTEUR, DE_NOM, DE_POINT) "
                                          "values (901, 'Description D', 901)"));
        test::execOrDie(q, QStringLiteral("insert into Decision (DE_COMPTEUR, DE_NOM) values "
                                          "(901, 'Décision Z')"));
        // Incident 1 carries bytes that are not UTF-8, written through blobs because an SQL string
        // in a QString could not hold them. Incident 2 carries valid text that begins like a
        // formula: -5 and +33 1 23. Both dates lie in March 2026, inside the range the export asks
        // for.
        test::execOrDie(q, QStringLiteral(
                               "insert into NonConformite (NC_COMPTEUR, NC_NUMERO, NC_DATE, NC_SERVICE, "
                               "NC_PERSONNE, NC_COMMENTAIRE, NC_SAISI_PAR) values "
                               "(1, 1, '2026-03-02', 901, CAST(X'50E9726F6E6E65' AS TEXT), "
                               "CAST(X'4CE0206FF9' AS TEXT) || ' -2', 0), "
                               "(2, 2, '2026-03-03', 902, '-5', '+33 1 23', 0)"));
        // One step per incident, so a list with one row per step has two rows.
        test::execOrDie(q, QStringLiteral(
                               "insert into Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, "
                               "EN_DESCRIPTION, EN_DECISION, EN_GR_PATIENT) values "
                               "(1, 901, 901, 901, 901, 1), (2, 901, 901, 901, 901, 2)"));
        test::execOrDie(q, QStringLiteral("insert into Periode (PE_COMPTEUR, PE_DEBUT, PE_FIN, "
                                          "PE_TERMINEE) values (81, '2026-03-01', '2026-03-31', 0)"));
        m_nc = 1;
    }

    void workbooksStayReadable_data()
    {
        QTest::addColumn<int>("document");
        QTest::addColumn<QString>("expected");
        QTest::newRow("detailed list, the person") << int(DocumentExport::Detail) << Peronne;
        QTest::newRow("detailed list, the comment")
            << int(DocumentExport::Detail) << QStringLiteral("L\uFFFD o\uFFFD -2");
        // The stage name is a single cut byte, so the whole cell becomes one replacement
        // character.
        QTest::newRow("short list, the stage") << int(DocumentExport::Liste) << QStringLiteral("\uFFFD");
    }
    void workbooksStayReadable()
    {
        // The kind of document travels through the data table as an int and is cast back for the
        // call.
        QFETCH(int, document);
        QFETCH(QString, expected);
        const QString file = m_dir.filePath(QStringLiteral("export.xlsx"));
        const ResultatExport r = ExporteNonConformites(db(), DocumentExport(document),
                                                       QDate(2026, 3, 1), QDate(2026, 3, 31), file);
        QVERIFY2(r.ok, qPrintable(r.erreur));
        QCOMPARE(r.lignes, 2);
        QString error;
        const QStringList texts = textesClasseur(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // contains() on a list compares whole cells: a cell with the expected text plus something
        // else would not match.
        QVERIFY2(texts.contains(expected), qPrintable(texts.join(QLatin1Char('|'))));
    }

    void reportsCarryTheText()
    {
        QString error;
        const auto fiche = chargeFicheNc(m_dm->dbMain(), db(), m_nc, &error);
        QVERIFY2(fiche, qPrintable(error));
        const report::Document doc = ficheNonConformite(*fiche, QDate(2026, 3, 4), QString());
        // The text is looked for in the laid-out document; for the PDF, the test checks that
        // writing succeeds and does not read the text back.
        QVERIFY(!report::pagesContaining(doc, Peronne).isEmpty());
        const QString pdf = m_dir.filePath(QStringLiteral("fiche.pdf"));
        QVERIFY2(report::writePdf(doc, pdf, &error), qPrintable(error));
    }

    void commandLineOutputsAreUtf8_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("json") << QStringList {QStringLiteral("--rows"), QStringLiteral("PERSONNE"),
                                              QStringLiteral("--json")};
        QTest::newRow("csv") << QStringList {QStringLiteral("--rows"), QStringLiteral("PERSONNE"),
                                             QStringLiteral("--csv")};
        QTest::newRow("grid") << QStringList {QStringLiteral("--rows"), QStringLiteral("PERSONNE")};
    }
    void commandLineOutputsAreUtf8()
    {
        QFETCH(QStringList, args);
        const Sortie s = olmuCli(m_dir.path(), QStringList {QStringLiteral("analyse")} + args);
        QVERIFY2(s.code == 0, s.err.constData());
        // The raw bytes must be checked before the next line decodes them. fromUtf8() replaces a
        // bad byte by the same U+FFFD, so an output still holding the lone E9 byte would match
        // Peronne too.
        QVERIFY(utf8Valide(s.out));
        QVERIFY2(QString::fromUtf8(s.out).contains(Peronne), s.out.constData());
        if (args.contains(QStringLiteral("--json"))) {
            QJsonParseError e;
            // The parsed document is dropped; only the error matters, since valid UTF-8 may still
            // be broken JSON.
            QJsonDocument::fromJson(s.out, &e);
            QCOMPARE(e.error, QJsonParseError::NoError);
        }
    }

    void csvCellsAreNotFormulas()
    {
        const Sortie s = olmuCli(m_dir.path(), {QStringLiteral("analyse"), QStringLiteral("--rows"),
                                                QStringLiteral("SERVICE,PERSONNE"), QStringLiteral("--csv")});
        QVERIFY2(s.code == 0, s.err.constData());
        const QStringList lines = QString::fromUtf8(s.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A full line: service, person, measure, count. The service gets a leading quote, the
        // person does not need one, and the count stays a bare 1.
        QVERIFY2(lines.contains(QStringLiteral("'=1+1;") + Peronne + QStringLiteral(";Quantité;1")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        // Here both headings are quoted, the person because -5 is a text in this column even
        // though it looks like a number.
        QVERIFY2(lines.contains(QStringLiteral("'@SOMME(A1);'-5;Quantité;1")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
    }

    void copiedGridTextsAreNotFormulas_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("copie");
        QTest::newRow("equals") << QStringLiteral("=1+1") << QStringLiteral("'=1+1");
        QTest::newRow("plus") << QStringLiteral("+33 1 23") << QStringLiteral("'+33 1 23");
        QTest::newRow("minus") << QStringLiteral("-2") << QStringLiteral("'-2");
        QTest::newRow("at") << QStringLiteral("@SOMME(A1)") << QStringLiteral("'@SOMME(A1)");
        QTest::newRow("carriage return") << QStringLiteral("\r=1") << QStringLiteral("'\r=1");
        QTest::newRow("plain") << QStringLiteral("Service A") << QStringLiteral("Service A");
        // Only the first character decides: an equals sign further in leaves the text as it is.
        QTest::newRow("inside") << QStringLiteral("a=b") << QStringLiteral("a=b");
    }
    void copiedGridTextsAreNotFormulas()
    {
        QFETCH(QString, texte);
        QFETCH(QString, copie);
        QCOMPARE(TexteSansFormule(texte), copie);
        // In the copied grid: headings are texts, values stay numbers.
        GrillePivot g;
        CaseGrille entete;
        entete.texte = texte;
        entete.entete = true;
        CaseGrille valeur;
        // The counterpart of the heading: -5 held as a value must come out unquoted, while a
        // heading such as -2 becomes '-2.
        valeur.valeur = -5;
        valeur.texte = QStringLiteral("-5");
        g.cases = {{entete, valeur}};
        QString attendu = copie;
        // Tab and line feed separate cells and rows in the copied text, so inside a heading they
        // are expected as spaces. A carriage return is kept.
        attendu.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // For the heading =1+1 the whole copy is '=1+1, a tab, -5 and a line feed.
        QCOMPARE(TexteGrille(g), attendu + QStringLiteral("\t-5\n"));
    }
};

QTEST_MAIN(TstExportTextes)
#include "tst_export_textes.moc"
