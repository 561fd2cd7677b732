#include "cli/CliArgs.h"

namespace olmu::cli {

namespace {

struct Command
{
    const char *name;
    int arguments; // exact number of arguments
    bool json; // takes --json
};

constexpr Command Commands[] = {
    {"open", 0, false},  {"cost", 1, true},     {"periods", 0, true},
    {"backup", 0, false}, {"restore", 1, false},
};

const Command *findCommand(const QString &name)
{
    for (const Command &c : Commands) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

} // namespace

QString usage()
{
    return QStringLiteral("Usage : olmu-cli [--data DOSSIER] open\n"
                          "        olmu-cli [--data DOSSIER] cost ID [--json]\n"
                          "        olmu-cli [--data DOSSIER] periods [--json]\n"
                          "        olmu-cli [--data DOSSIER] backup\n"
                          "        olmu-cli [--data DOSSIER] restore FICHIER\n"
                          "        olmu-cli --help\n");
}

CliArgs lisArguments(const QStringList &args)
{
    CliArgs r;
    bool dataGiven = false;
    bool optionsEnded = false;
    QStringList words;
    auto fail = [&r](const QString &message) {
        if (r.error.isEmpty())
            r.error = message;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (optionsEnded || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            words << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            r.help = true;
        } else if (a == QLatin1String("--json")) {
            r.json = true;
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
        } else {
            fail(QStringLiteral("Option inconnue : %1").arg(a));
        }
    }
    if (r.help) {
        r.error.clear();
        return r;
    }
    if (words.isEmpty()) {
        fail(QStringLiteral("Aucune commande n'est donnée."));
        return r;
    }
    r.command = words.takeFirst();
    const Command *command = findCommand(r.command);
    if (!command) {
        fail(QStringLiteral("Commande inconnue : %1").arg(r.command));
        return r;
    }
    if (r.json && !command->json)
        fail(QStringLiteral("L'option --json ne s'applique pas à la commande %1.").arg(r.command));
    if (words.size() > command->arguments)
        fail(QStringLiteral("Argument en trop : %1").arg(words.at(command->arguments)));
    else if (words.size() < command->arguments)
        fail(QStringLiteral("La commande %1 demande %2.")
                 .arg(r.command, r.command == QLatin1String("cost")
                                     ? QStringLiteral("le numéro du calcul")
                                     : QStringLiteral("le nom du fichier")));
    r.arguments = words;
    for (const QString &w : std::as_const(r.arguments)) {
        if (w.isEmpty())
            fail(QStringLiteral("Un argument de la commande %1 est vide.").arg(r.command));
    }
    return r;
}

} // namespace olmu::cli
