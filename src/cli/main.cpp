// olmu-cli [--data DIR] COMMAND ...
#include "cli/Cli.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    return olmu::cli::dispatch(app.arguments().mid(1), QCoreApplication::applicationDirPath(), out,
                               err);
}
