// olmu-cli [--data DIR] COMMAND ...
#include "cli/Cli.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

int main(int argc, char **argv)
{
    // The report command lays out text: it needs the font system.
    const std::unique_ptr<QCoreApplication> app = olmu::cli::needsGuiApplication(argc, argv)
        ? std::make_unique<QGuiApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    return olmu::cli::dispatch(app->arguments().mid(1), QCoreApplication::applicationDirPath(), out,
                               err);
}
