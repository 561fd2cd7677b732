/*
 * Handles the command line in two passes. repondSansFenetre scans the raw arguments first and
 * creates a QCoreApplication only when a help or version switch is present; lisOptionDonnees
 * parses an argument list for --data. Both set their parser up through prepare, so they accept and
 * describe --data alike. installeTraductionsQt gives Qt's own messages in French, those of the
 * parser included.
 */
#include "app/Demarrage.h"
#include "Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <memory>

namespace olmu {

namespace {

// Kept as an object because each parse needs the option twice: prepare adds it, then the caller
// queries its value.
struct Options
{
    QCommandLineOption data {QStringLiteral("data"),
                             QStringLiteral("Dossier de données à utiliser (fichiers « Datas.ABS » "
                                            "et « Qualite.ABS », réglages, sauvegardes)."),
                             QStringLiteral("DOSSIER")};
};

void prepare(QCommandLineParser &parser, const Options &o)
{
    parser.setApplicationDescription(
        QStringLiteral("Olmu : coût des préparations injectables de cytotoxiques et registre des "
                       "non-conformités de l'UCPC.\n\nSans --data, les données sont dans "
                       "OLMU_DATA, sinon dans le dossier du programme s'il les contient et peut "
                       "être écrit, sinon dans le dossier de données de l'utilisateur."));
    // With this mode -data X means --data X, not the letters d, a, t, a.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(o.data);
}

void ecrit(const QString &text, FILE *stream)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

int repondSansFenetre(int argc, char **argv)
{
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        // What follows "--" is a plain argument: olmu -- --help asks for nothing and returns -1.
        if (a == "--")
            break;
        if (a == "--version" || a == "-v" || a == "--help" || a == "-h" || a == "-?")
            asked = true;
    }
    if (!asked)
        return -1;

    // A core application only: no display is opened.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Olmu"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OLMU_FILE_VERSION));
    // Before parsing, so that errorText and the headings of helpText can come out in French.
    installeTraductionsQt(app);
    QCommandLineParser parser;
    const Options o;
    prepare(parser, o);
    // Qt's own help and version options have English descriptions.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                  QStringLiteral("Affiche cette aide et se termine."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Affiche la version et se termine."));
    parser.addOption(help);
    parser.addOption(version);
    const bool parsed = parser.parse(QCoreApplication::arguments());
    // Tested before the parse result: --version with an unknown option still prints the version
    // and returns 0.
    if (parser.isSet(version)) {
        ecrit(QStringLiteral("Olmu %1\n").arg(QStringLiteral(OLMU_FILE_VERSION)), stdout);
        return SortieNormale;
    }
    if (parser.isSet(help)) {
        ecrit(parser.helpText(), stdout);
        return SortieNormale;
    }
    if (!parsed) {
        ecrit(parser.errorText() + QLatin1Char('\n'), stderr);
        return SortieLigneCommande;
    }
    // Reached when the scan matched a value: in --data --help the parser takes --help as the
    // folder, so the program starts.
    return -1;
}

bool lisOptionDonnees(const QStringList &arguments, QString *dataDir, QString *error)
{
    QCommandLineParser parser;
    const Options o;
    prepare(parser, o);
    if (!parser.parse(arguments)) {
        if (error)
            *error = parser.errorText();
        return false;
    }
    const QString value = parser.value(o.data);
    // The value is also empty when --data is absent; isSet tells the two apart. Only the test
    // trims, the folder is handed over as typed.
    if (parser.isSet(o.data) && value.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("Le nom du dossier de données est vide.");
        return false;
    }
    if (dataDir)
        *dataDir = value;
    return true;
}

bool installeTraductionsQt(QCoreApplication &app)
{
    // Qt's own folder first, then beside the program (a Windows install
    // carries its translations).
    const QString programDir = QCoreApplication::applicationDirPath();
    const QStringList folders = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(programDir).filePath(QStringLiteral("translations")),
        QDir(programDir).filePath(QStringLiteral("../share/qt6/translations")),
    };
    const QLocale french(QLocale::French, QLocale::France);
    for (const QString &folder : folders) {
        // A translator that fails to load is deleted at the end of its turn. The installed one is
        // released to its parent app, as installTranslator takes no ownership.
        auto translator = std::make_unique<QTranslator>(&app);
        if (translator->load(french, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator.release());
            return true;
        }
    }
    return false;
}

} // namespace olmu
