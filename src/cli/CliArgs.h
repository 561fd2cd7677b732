// The command line of olmu-cli, read whole before anything is opened:
//
//   olmu-cli [--data DOSSIER] COMMANDE [ARGUMENTS] [--json]
//
// Options may stand anywhere ("open --data X" as well as "--data X open");
// "--data=X" is accepted too, and "--" ends the options. An unknown option,
// a missing or extra argument, or an empty folder name is an error.
#pragma once

#include <QString>
#include <QStringList>

namespace olmu::cli {

struct CliArgs
{
    bool help = false; // --help or -h: print the usage and succeed
    bool version = false; // --version: print the version and succeed
    QString dataDir; // empty when --data was not given
    QString pgService; // --pg SERVICE: the data on that PostgreSQL server
    QString command; // "open", "cost", "periods", "backup", "restore"
    QStringList arguments; // the command's own arguments (ID, FILE)
    bool json = false;
    bool verify = false; // --verify: the quick check of each file at its opening
    QStringList options; // flags of the command's own ("--detail"), handed to it
    QString error; // French; empty when the line is valid

    bool ok() const { return error.isEmpty(); }
};

// Reads the arguments (without the program name).
CliArgs lisArguments(const QStringList &args);

// The usage text, one line per command.
QString usage();

} // namespace olmu::cli
