// Reading of olmu-cli's command line: options wherever they stand, nothing
// ignored, nothing empty.
#include "cli/CliArgs.h"

#include <QtTest>

using namespace olmu::cli;

// Each test passes a list of words, without the program name, straight to lisArguments and
// compares the fields of the CliArgs it returns; no process is started and no folder is opened.
// Accepted lines are checked for ok() first, refused ones by their exact message, so changing a
// message in the parser means changing its row here.
class TestCliArgs : public QObject
{
    Q_OBJECT

private slots:
    void valid_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("json");
        QTest::newRow("option first") << QStringList {"--data", "X", "open"} << "X" << "open"
                                      << QStringList {} << false;
        QTest::newRow("option after the command")
            << QStringList {"open", "--data", "X"} << "X" << "open" << QStringList {} << false;
        // The words arrive already split, so the space belongs to the value: everything after the
        // equals sign, "/a b", is the folder.
        QTest::newRow("option with =") << QStringList {"periods", "--data=/a b", "--json"}
                                       << "/a b" << "periods" << QStringList {} << true;
        // The options stand around the id: "D" is taken by --data and --json takes no value, which
        // leaves "2" as the only argument.
        QTest::newRow("json before the id") << QStringList {"cost", "--json", "2", "--data", "D"}
                                            << "D" << "cost" << QStringList {"2"} << true;
        // Leaving --data out is accepted and gives an empty dataDir, whereas an empty name given
        // explicitly is refused (see refused_data).
        QTest::newRow("no folder") << QStringList {"backup"} << "" << "backup" << QStringList {}
                                   << false;
        // After "--" a word with a leading dash is an ordinary argument, and the "--" itself is
        // not kept. Without it, a file of that name would look like an option.
        QTest::newRow("file after --") << QStringList {"restore", "--", "-x.ABS"} << ""
                                       << "restore" << QStringList {"-x.ABS"} << false;
    }
    void valid()
    {
        QFETCH(QStringList, args);
        const CliArgs r = lisArguments(args);
        // Checked before the fields so that a failing row prints the parser's own message.
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY(!r.help);
        // QTEST compares with the current row's column of that name, which is why only args is
        // fetched.
        QTEST(r.dataDir, "dataDir");
        QTEST(r.command, "command");
        QTEST(r.arguments, "arguments");
        QTEST(r.json, "json");
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty folder") << QStringList {"--data", "", "open"}
                                      << "Le nom du dossier de données est vide.";
        QTest::newRow("empty folder with =")
            << QStringList {"open", "--data="} << "Le nom du dossier de données est vide.";
        // Here --data is the last word and has no value at all, which gives a different message
        // from a value that is present but empty.
        QTest::newRow("folder missing")
            << QStringList {"open", "--data"} << "L'option --data demande un nom de dossier.";
        // The two occurrences stand on either side of the command, so the repeat must be noticed
        // over the whole line; neither "A" nor "B" wins silently.
        QTest::newRow("folder twice") << QStringList {"--data", "A", "open", "--data", "B"}
                                      << "L'option --data est donnée deux fois.";
        QTest::newRow("unknown option") << QStringList {"open", "--vite"}
                                        << "Option inconnue : --vite";
        QTest::newRow("extra argument") << QStringList {"open", "Datas.ABS"}
                                        << "Argument en trop : Datas.ABS";
        QTest::newRow("second id") << QStringList {"cost", "1", "2"} << "Argument en trop : 2";
        QTest::newRow("id missing") << QStringList {"cost", "--json"}
                                    << "La commande cost demande le numéro du calcul.";
        QTest::newRow("file missing") << QStringList {"restore"}
                                      << "La commande restore demande le nom du fichier.";
        // An empty word counts as given: the message differs from that of the row above, where the
        // file is absent.
        QTest::newRow("empty file") << QStringList {"restore", ""}
                                    << "Un argument de la commande restore est vide.";
        // A known option on a command that has no use for it gets its own message, not the one for
        // unknown options.
        QTest::newRow("json where it has no sense")
            << QStringList {"open", "--json"}
            << "L'option --json ne s'applique pas à la commande open.";
        QTest::newRow("unknown command") << QStringList {"ouvrir"} << "Commande inconnue : ouvrir";
        // The same word is accepted after cost (see ownFlag_data), so whether it is known depends
        // on the command.
        QTest::newRow("--detail of another command")
            << QStringList {"periods", "--detail"} << "Option inconnue : --detail";
        QTest::newRow("nothing") << QStringList {} << "Aucune commande n'est donnée.";
    }
    void refused()
    {
        QFETCH(QStringList, args);
        const CliArgs r = lisArguments(args);
        QTEST(r.error, "error");
    }

    // A command's own flag reaches it, once, beside its arguments.
    void ownFlag_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("cost --detail") << QStringList {"cost", "2", "--json", "--detail"}
                                       << QStringList {"2"} << QStringList {"--detail"};
        // The flag comes before the command that decides whether it is allowed. Repeating it is no
        // error, unlike --data: two occurrences give a single entry in options, and "3" remains
        // the argument.
        QTest::newRow("--detail first, twice") << QStringList {"--detail", "cost", "--detail", "3"}
                                               << QStringList {"3"} << QStringList {"--detail"};
        QTest::newRow("cost without it") << QStringList {"cost", "2"} << QStringList {"2"}
                                         << QStringList {};
    }
    void ownFlag()
    {
        QFETCH(QStringList, args);
        const CliArgs r = lisArguments(args);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QTEST(r.arguments, "arguments");
        QTEST(r.options, "options");
    }

    // --verify asks for the quick check at opening, whatever the command,
    // and is never handed to the command itself.
    void verify_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("verify");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("fixed arguments") << QStringList {"--verify", "cost", "2"} << true
                                         << QStringList {"2"};
        // Taking --verify out of the middle leaves "3" and "detail" in their order; "detail" has
        // no dashes here and stays among the arguments.
        QTest::newRow("own options") << QStringList {"export", "3", "--verify", "detail"} << true
                                     << QStringList {"3", "detail"};
        QTest::newRow("not given") << QStringList {"periods"} << false << QStringList {};
        // The command check does not set verify by itself; the field stays false unless the option
        // is written.
        QTest::newRow("check --json") << QStringList {"check", "--json"} << false
                                      << QStringList {};
    }
    void verify()
    {
        QFETCH(QStringList, args);
        const CliArgs r = lisArguments(args);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QTEST(r.verify, "verify");
        QTEST(r.arguments, "arguments");
    }

    // --pg SERVICE names the server of any command and is never handed to
    // the command itself.
    void pgService_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("before a command") << QStringList {"--pg", "olmu", "cost", "2"} << "olmu"
                                          << "cost" << QStringList {"2"};
        // The form with an equals sign works at the end of the line too: "prod" goes to pgService
        // and the arguments stay "3" and "detail".
        QTest::newRow("after own options")
            << QStringList {"export", "3", "detail", "--pg=prod"} << "prod" << "export"
            << QStringList {"3", "detail"};
        // Both options may be given together, and neither of their values ends up among the
        // arguments.
        QTest::newRow("pg-import with --data")
            << QStringList {"--data", "D", "pg-import", "--pg", "olmu"} << "olmu" << "pg-import"
            << QStringList {};
        // No service gives an empty pgService and no error, even for pg-init.
        QTest::newRow("not given") << QStringList {"pg-init"} << "" << "pg-init" << QStringList {};
    }
    void pgService()
    {
        QFETCH(QStringList, args);
        const CliArgs r = lisArguments(args);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QTEST(r.pgService, "service");
        QTEST(r.command, "command");
        QTEST(r.arguments, "arguments");
    }
    void pgServiceRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("service missing")
            << QStringList {"open", "--pg"} << "L'option --pg demande un nom de service.";
        QTest::newRow("twice") << QStringList {"--pg", "a", "open", "--pg=b"}
                               << "L'option --pg est donnée deux fois.";
        QTest::newRow("empty") << QStringList {"--pg=", "open"}
                               << "Le nom du service PostgreSQL est vide.";
        // A bare word is not taken as the service name: without --pg in front, "olmu" is one
        // argument too many.
        QTest::newRow("pg-init takes no argument")
            << QStringList {"pg-init", "olmu"} << "Argument en trop : olmu";
    }
    void pgServiceRefused()
    {
        QFETCH(QStringList, args);
        QTEST(lisArguments(args).error, "error");
    }

    void help_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("--help") << QStringList {"--help"};
        QTest::newRow("-h after a command") << QStringList {"open", "-h"};
        // Asking for help wins over the mistake: --vite is refused in refused_data, yet here ok()
        // must hold.
        QTest::newRow("with a bad option") << QStringList {"--help", "--vite"};
    }
    void help()
    {
        QFETCH(QStringList, args);
        const CliArgs r = lisArguments(args);
        QVERIFY(r.help);
        QVERIFY(r.ok());
    }
};

QTEST_GUILESS_MAIN(TestCliArgs)
#include "tst_cliargs.moc"
