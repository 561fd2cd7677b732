// The settings file: exact text written, values read back, other sections kept.
#include "storage/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;

namespace {

// Reads raw bytes, without converting line ends. A file that cannot be opened gives an empty
// array, just like an empty file, so callers compare with text they expect to find.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Bytes go out unchanged, which the rows with Windows line ends and 8-bit letters depend on. A
// missing folder or a short write returns false.
bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(data) == data.size();
}

} // namespace

// The setting under test is the global RechercheMajAuDemarrage: EcritConfiguration() writes it to
// the given file and LitConfiguration() sets it from there. As the tests share this variable, each
// one gives it a known value before it writes or reads, and each has its own folder so that no
// file is shared.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so a value left by one cannot reach the
    // next.
    void init() { RechercheMajAuDemarrage = false; }

    void fileName_data();
    void fileName();
    void writesExactText_data();
    void writesExactText();
    void reads_data();
    void reads();
    void writeKeepsOtherSections();
    void genericValues();
    void unwritableFileIsReported();
};

void TestSettings::fileName_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("ini");
    QTest::newRow("program without extension") << "/opt/olmu/olmu"
                                               << "/opt/olmu/olmu.ini";
    QTest::newRow("program with .exe") << "C:/Olmu/olmu.exe"
                                       << "C:/Olmu/olmu.ini";
    // Only what follows the last dot of the file name is replaced; the dot in the folder a.b does
    // not count either.
    QTest::newRow("only the last extension goes") << "/opt/a.b/olmu.v3.exe"
                                                  << "/opt/a.b/olmu.v3.ini";
}

void TestSettings::fileName()
{
    QFETCH(QString, program);
    QFETCH(QString, ini);
    QCOMPARE(settingsFilePathFor(program), ini);
}

void TestSettings::writesExactText_data()
{
    QTest::addColumn<bool>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("on") << true << QStringLiteral("[Mise à jour]\nRecherche au démarrage=1\n");
    QTest::newRow("off") << false << QStringLiteral("[Mise à jour]\nRecherche au démarrage=0\n");
}

void TestSettings::writesExactText()
{
    QFETCH(bool, value);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("olmu.ini"));

    RechercheMajAuDemarrage = value;
    QVERIFY(EcritConfiguration(path));
    QByteArray text = readAll(path);
    // Line ends may follow the platform, so they are brought to one form before the exact
    // comparison.
    text.replace("\r\n", "\n");
    QCOMPARE(text, expected.toUtf8()); // readable UTF-8, no escapes

    // The opposite value is set first, so a reading that changed nothing would be noticed.
    RechercheMajAuDemarrage = !value;
    LitConfiguration(path);
    QCOMPARE(RechercheMajAuDemarrage, value);
}

void TestSettings::reads_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<bool>("expected");
    QTest::newRow("missing file") << QByteArray() << false;
    // A lone line end stands for the empty file, because reads() creates no file when the content
    // is empty.
    QTest::newRow("empty file") << QByteArray("\n") << false;
    QTest::newRow("other section only")
        << QByteArray("[Autre]\nRecherche au démarrage=1\n") << false;
    QTest::newRow("section without key") << QByteArray("[Mise à jour]\nAutre=1\n") << false;
    QTest::newRow("0") << QByteArray("[Mise à jour]\nRecherche au démarrage=0\n") << false;
    QTest::newRow("1") << QByteArray("[Mise à jour]\nRecherche au démarrage=1\n") << true;
    QTest::newRow("2 is true") << QByteArray("[Mise à jour]\nRecherche au démarrage=2\n") << true;
    QTest::newRow("-1 is true") << QByteArray("[Mise à jour]\nRecherche au démarrage=-1\n") << true;
    // Text that is not a number counts as 0, hence false, whereas any number other than 0, such as
    // 2 or -1, is true.
    QTest::newRow("not a number") << QByteArray("[Mise à jour]\nRecherche au démarrage=oui\n")
                                  << false;
    QTest::newRow("spaces around =")
        << QByteArray("[Mise à jour]\nRecherche au démarrage = 1\n") << true;
    // The é stays small while the other letters of the key are capitals: the row covers case for
    // plain letters only.
    QTest::newRow("names in another case")
        << QByteArray("[mise à jour]\nRECHERCHE AU DéMARRAGE=1\n") << true;
    QTest::newRow("windows line ends")
        << QByteArray("[Mise à jour]\r\nRecherche au démarrage=1\r\n") << true;
    // The bytes E0 and E9 are à and é in Latin-1 and are not valid UTF-8 here, so the reader has
    // to recognise the 8-bit form to find the section and the key.
    QTest::newRow("8-bit file of an older version")
        << QByteArray("[Mise \xe0 jour]\nRecherche au d\xe9marrage=1\n") << true;
}

void TestSettings::reads()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("olmu.ini"));
    if (!content.isEmpty())
        QVERIFY(writeAll(path, content));

    // Starting from the opposite value shows that reading always assigns the setting: with a
    // missing file it goes from true to false and does not keep its former value.
    RechercheMajAuDemarrage = !expected;
    LitConfiguration(path);
    QCOMPARE(RechercheMajAuDemarrage, expected);
}

void TestSettings::writeKeepsOtherSections()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("olmu.ini"));
    // The file holds another section and, beside the setting, a second key in its own section;
    // both must survive the write.
    QVERIFY(writeAll(path,
                     "[Administration]\nCode=abc$123\n\n[Mise à jour]\n"
                     "Recherche au démarrage=1\nAutre clé=x\n"));

    RechercheMajAuDemarrage = false;
    QVERIFY(EcritConfiguration(path));

    QCOMPARE(readIniValue(path, QStringLiteral("Administration"), QStringLiteral("Code")),
             QStringLiteral("abc$123"));
    QCOMPARE(readIniValue(path, QStringLiteral("Mise à jour"), QStringLiteral("Autre clé")),
             QStringLiteral("x"));
    QCOMPARE(
        readIniValue(path, QStringLiteral("Mise à jour"), QStringLiteral("Recherche au démarrage")),
        QStringLiteral("0"));
    // The key is replaced, not repeated.
    QCOMPARE(readAll(path).count("Recherche au d\xc3\xa9marrage="), 1);
}

void TestSettings::genericValues()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("olmu.ini"));
    const QString section = QStringLiteral("Sécurité");

    // No file exists yet, so the default passed as last argument comes back.
    QCOMPARE(readIniValue(path, section, QStringLiteral("Empreinte"), QStringLiteral("aucune")),
             QStringLiteral("aucune"));
    // The value itself contains "=", "$" and commas. It must come back whole, so only the first
    // "=" of the line separates key and value.
    QVERIFY(writeIniValue(path, section, QStringLiteral("Empreinte"),
                          QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2Vs$aGFzaA")));
    RechercheMajAuDemarrage = true;
    // Writing the setting adds its section to the same file and must leave the value stored above
    // untouched.
    QVERIFY(EcritConfiguration(path));

    QCOMPARE(readIniValue(path, section, QStringLiteral("Empreinte")),
             QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2Vs$aGFzaA"));
    QVERIFY(
        readIniBool(path, QStringLiteral("Mise à jour"), QStringLiteral("Recherche au démarrage")));
    // Accented names are written as they are, without percent escapes.
    QVERIFY(!readAll(path).contains('%'));
}

void TestSettings::unwritableFileIsReported()
{
    QTemporaryDir dir;
    // The folder "absent" does not exist and is not created by writing, so both functions must
    // return false.
    const QString path = dir.filePath(QStringLiteral("absent/olmu.ini"));
    RechercheMajAuDemarrage = true;
    QVERIFY(!EcritConfiguration(path));
    QVERIFY(!writeIniValue(path, QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
