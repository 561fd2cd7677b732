/*
 * Turns the words of the command line into one CliArgs value, without opening a file or a
 * connection. lisArguments first lifts --pg out, then lisLigne looks the command word up in a
 * constant table and picks one of two ways to read the rest. readOwnOptions passes the words it
 * does not recognise on to the command, while the loop of lisLigne rejects unknown options and
 * then checks the argument count. Faults are returned as a French message in the result, and a
 * request for help or the version clears them.
 */
#include "cli/CliArgs.h"

namespace olmu::cli {

namespace {

// The row found for the command word decides how the whole line is read, so a command without a
// row is reported as unknown.
struct Command
{
    const char *name;
    int arguments; // exact number of arguments; OwnOptions: the command reads them
    // Looked at by lisLigne alone; an OwnOptions row leaves it false because --json then reaches
    // the command among its arguments.
    bool json; // takes --json
};

// Negative, so it cannot be mistaken for a real count; lisLigne branches on it before it uses the
// count as an index.
constexpr int OwnOptions = -1;

constexpr Command Commands[] = {
    {"open", 0, false},           {"cost", 1, true},           {"periods", 0, true},
    {"backup", 0, false},         {"restore", 1, false},       {"register", OwnOptions, false},
    {"upload", OwnOptions, false}, {"update", OwnOptions, false}, {"report", OwnOptions, false},
    {"export", OwnOptions, false}, {"analyse", OwnOptions, false},
    {"import", OwnOptions, false},
    {"compare", OwnOptions, false}, {"sensitivity", OwnOptions, false},
    {"rates", 0, true}, {"pareto", OwnOptions, false}, {"criticality", OwnOptions, false},
    {"where", 0, true},
    {"check", 0, true},
    {"pg-init", 0, false}, {"pg-upgrade", 0, false}, {"pg-import", 0, false},
};

// Flags a command with a fixed number of arguments takes besides --json.
struct Flag
{
    const char *command;
    const char *flag;
};
// OwnOptions commands need no row here, since their flags are not checked against this table.
constexpr Flag Flags[] = {
    {"cost", "--detail"},
};

// The command and the flag must match together: --detail is accepted with cost, but periods
// --detail ends as an unknown option.
bool isFlagOf(const QString &command, const QString &arg)
{
    for (const Flag &f : Flags) {
        if (command == QLatin1String(f.command) && arg == QLatin1String(f.flag))
            return true;
    }
    return false;
}

// The pointer leads into the constant table, so it stays valid. It is null for an unknown name,
// including the empty word that commandWord returns when the line holds no command.
const Command *findCommand(const QString &name)
{
    for (const Command &c : Commands) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

} // namespace

// Written by hand, not built from Commands and Flags: a command or flag added to those tables has
// to be added here too.
QString usage()
{
    return QStringLiteral("Usage : olmu-cli [--data DOSSIER] open\n"
                          "        olmu-cli [--data DOSSIER] cost ID [--json] [--detail]\n"
                          "        olmu-cli [--data DOSSIER] periods [--json]\n"
                          "        olmu-cli [--data DOSSIER] backup\n"
                          "        olmu-cli [--data DOSSIER] restore FICHIER\n"
                          "        olmu-cli [--data DOSSIER] register\n"
                          "        olmu-cli [--data DOSSIER] upload\n"
                          "        olmu-cli [--data DOSSIER] update --check\n"
                          "        olmu-cli [--data DOSSIER] report results|sheet|period|stages [CLE] --out FICHIER\n"
                          "        olmu-cli [--data DOSSIER] export PE_COMPTEUR liste|detail --out FICHIER.xlsx\n"
                          "        olmu-cli [--data DOSSIER] analyse [--rows ...] [--cols ...] [--values ...]\n"
                          "                 [--filter ...] [--level nc|steps]\n"
                          "                 [--show value|pct-total|pct-row|pct-col] [--detail] [--json|--csv]\n"
                          "        olmu-cli [--data DOSSIER] import FICHIER [--sheet FEUILLE]\n"
                          "                 [--mapping CORRESPONDANCE.json] [--dry-run] [--json]\n"
                          "        olmu-cli [--data DOSSIER] compare ID ID [ID...] [--json]\n"
                          "        olmu-cli [--data DOSSIER] sensitivity ID [--step 10] [--json]\n"
                          "        olmu-cli [--data DOSSIER] rates [--json]\n"
                          "        olmu-cli [--data DOSSIER] pareto --field CHAMP [--period PE_COMPTEUR]\n"
                          "                 [--level nc|steps] [--json]\n"
                          "        olmu-cli [--data DOSSIER] criticality [--gravity patient|staff|process|max]\n"
                          "                 [--period PE_COMPTEUR] [--json]\n"
                          "        olmu-cli [--data DOSSIER] check [--json]\n"
                          "        olmu-cli [--data DOSSIER] where [--json]\n"
                          "        olmu-cli [--pg SERVICE] pg-init\n"
                          "        olmu-cli [--pg SERVICE] pg-upgrade\n"
                          "        olmu-cli --data DOSSIER [--pg SERVICE] pg-import\n"
                          "        (toute commande : --pg SERVICE lit les données sur ce serveur PostgreSQL)\n"
                          "        (toute commande qui ouvre les fichiers : --verify les vérifie d'abord)\n"
                          "        olmu-cli --help\n"
                          "        olmu-cli --version\n");
}

namespace {

// The first word that is neither an option nor the folder given to --data.
QString commandWord(const QStringList &args)
{
    // Runs before the real reading, because the command decides how the other words are read. In
    // --data X cost 12 the word after --data is skipped, so the result is cost and not X; the form
    // --data=X starts with a dash and is passed over like any option.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--data")) {
            ++i;
            continue;
        }
        // After -- the very next word is the command, even if it starts with a dash; value() gives
        // an empty string when nothing follows.
        if (a == QLatin1String("--"))
            return args.value(i + 1);
        // A lone - counts as a word, as it does in lisLigne, so both settle on the same command.
        if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-"))
            return a;
    }
    return QString();
}

// A command that reads its own options (--out, --rows, ...): only --data and
// --help are taken out; every other word is handed to it in its order.
CliArgs readOwnOptions(const QStringList &args, const QString &command)
{
    // An option not recognised here is no error, it goes along with the rest. For analyse --rows X
    // --data D --json, the arguments are --rows, X and --json, and dataDir is D.
    CliArgs r;
    r.command = command;
    bool dataGiven = false;
    bool commandSeen = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            r.help = true;
        } else if (a == QLatin1String("--version")) {
            r.version = true;
        } else if (a == QLatin1String("--verify")) {
            r.verify = true;
        } else if (a == QLatin1String("--data") || a.startsWith(QLatin1String("--data="))) {
            QString value;
            if (a == QLatin1String("--data")) {
                if (i + 1 >= args.size()) {
                    r.error = QStringLiteral("L'option --data demande un nom de dossier.");
                    continue;
                }
                // The index moves past the value, otherwise the next turn would hand the folder to
                // the command as an argument.
                value = args.at(++i);
            } else {
                value = a.mid(7);
            }
            // A second --data is an error even when it names the same folder, and a name made of
            // spaces counts as empty.
            if (dataGiven && r.error.isEmpty())
                r.error = QStringLiteral("L'option --data est donnée deux fois.");
            else if (value.trimmed().isEmpty() && r.error.isEmpty())
                r.error = QStringLiteral("Le nom du dossier de données est vide.");
            dataGiven = true;
            r.dataDir = value;
        } else if (!commandSeen && a == command) {
            // Only the first occurrence is taken out: in import import, the second word is kept as
            // the file name.
            commandSeen = true;
        } else if (!commandSeen && a == QLatin1String("--")) {
            // Ahead of the command -- is a mere separator and is dropped; after the command it is
            // kept as one of its arguments.
            continue;
        } else {
            r.arguments << a;
        }
    }
    if (r.help || r.version)
        r.error.clear();
    return r;
}

} // namespace

namespace {
// Declared ahead because lisArguments calls it and its definition stands further down; both blocks
// belong to the same unnamed namespace.
CliArgs lisLigne(const QStringList &args);
} // namespace

// --pg SERVICE, which every command takes, is read first.
CliArgs lisArguments(const QStringList &args)
{
    // Receives the other words in their order. For --pg S cost 12 it holds cost 12; if S stayed
    // in, commandWord would take it for the command.
    QStringList rest;
    QString service;
    QString error;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--")) {
            // The -- goes along with what follows it, since the next reader needs it too; a --pg
            // beyond it is no longer read as the option.
            rest << args.mid(i);
            break;
        }
        if (a != QLatin1String("--pg") && !a.startsWith(QLatin1String("--pg="))) {
            rest << a;
            continue;
        }
        QString value;
        if (a == QLatin1String("--pg")) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("L'option --pg demande un nom de service.");
                continue;
            }
            value = args.at(++i);
        } else {
            value = a.mid(5);
        }
        if (!service.isEmpty() && error.isEmpty())
            error = QStringLiteral("L'option --pg est donnée deux fois.");
        else if (value.trimmed().isEmpty() && error.isEmpty())
            error = QStringLiteral("Le nom du service PostgreSQL est vide.");
        service = value;
    }
    CliArgs r = lisLigne(rest);
    r.pgService = service;
    // A fault in the rest of the line takes precedence, so a --pg fault is reported only when
    // there is no other, and not beside --help or --version.
    if (!error.isEmpty() && r.error.isEmpty() && !r.help && !r.version)
        r.error = error;
    return r;
}

namespace {

CliArgs lisLigne(const QStringList &args)
{
    {
        const QString word = commandWord(args);
        const Command *command = findCommand(word);
        // Past this test a known command has a count of zero or more, because the first entry of
        // words below is the same word as commandWord found. The indexing by command->arguments
        // relies on it.
        if (command && command->arguments == OwnOptions)
            return readOwnOptions(args, word);
    }
    CliArgs r;
    const QString word = commandWord(args);
    bool dataGiven = false;
    bool optionsEnded = false;
    QStringList words;
    // Keeps the first message, so a faulty option is reported before a missing or extra argument,
    // which is checked after the loop.
    auto fail = [&r](const QString &message) {
        if (r.error.isEmpty())
            r.error = message;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Beyond -- a leading dash has no meaning, so restore -- -x names the file -x.
        if (optionsEnded || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            words << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            r.help = true;
        } else if (a == QLatin1String("--version")) {
            r.version = true;
        } else if (a == QLatin1String("--json")) {
            r.json = true;
        } else if (a == QLatin1String("--verify")) {
            r.verify = true;
        } else if (a == QLatin1String("--data") || a.startsWith(QLatin1String("--data="))) {
            QString value;
            if (a == QLatin1String("--data")) {
                if (i + 1 >= args.size()) {
                    fail(QStringLiteral("L'option --data demande un nom de dossier."));
                    continue;
                }
                value = args.at(++i);
            } else {
                value = a.mid(7);
            }
            if (dataGiven)
                fail(QStringLiteral("L'option --data est donnée deux fois."));
            else if (value.trimmed().isEmpty())
                fail(QStringLiteral("Le nom du dossier de données est vide."));
            dataGiven = true;
            r.dataDir = value;
        } else if (isFlagOf(word, a)) {
            // Recorded once however often it is given: cost 12 --detail --detail leaves a single
            // entry.
            if (!r.options.contains(a))
                r.options << a;
        } else {
            fail(QStringLiteral("Option inconnue : %1").arg(a));
        }
    }
    if (r.help || r.version) {
        // Leaving here keeps command and arguments empty, so help and version have to be looked at
        // before command.
        r.error.clear();
        return r;
    }
    if (words.isEmpty()) {
        fail(QStringLiteral("Aucune commande n'est donnée."));
        return r;
    }
    // From here words holds the arguments alone, which the count checks below assume.
    r.command = words.takeFirst();
    const Command *command = findCommand(r.command);
    if (!command) {
        fail(QStringLiteral("Commande inconnue : %1").arg(r.command));
        return r;
    }
    if (r.json && !command->json)
        fail(QStringLiteral("L'option --json ne s'applique pas à la commande %1.").arg(r.command));
    // For cost 12 13 there are two words where one is expected, so words.at(1), 13, is named as
    // the extra one. Too few words can only concern cost or restore, the two fixed rows that take
    // an argument, hence the two wordings.
    if (words.size() > command->arguments)
        fail(QStringLiteral("Argument en trop : %1").arg(words.at(command->arguments)));
    else if (words.size() < command->arguments)
        fail(QStringLiteral("La commande %1 demande %2.")
                 .arg(r.command, r.command == QLatin1String("cost")
                                     ? QStringLiteral("le numéro du calcul")
                                     : QStringLiteral("le nom du fichier")));
    r.arguments = words;
    // An empty word satisfies the count above, so it needs a check of its own.
    for (const QString &w : std::as_const(r.arguments)) {
        if (w.isEmpty())
            fail(QStringLiteral("Un argument de la commande %1 est vide.").arg(r.command));
    }
    return r;
}

} // namespace

} // namespace olmu::cli
