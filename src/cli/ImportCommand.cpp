// olmu-cli import FILE [--sheet NAME] [--mapping MAP.json] [--dry-run] [--json]:
// imports a register kept in a workbook or a CSV file, as the import window
// does, and prints its report.
#include "cli/Cli.h"
#include "register/ImportNc.h"

namespace olmu::cli {

// Collects the file name and the import options, loads the column mapping if one is named, then
// leaves the import to ImporteNonConformites and prints the report it returns. The mapping has to
// be read first because it travels inside the options. A dry run takes the same path and differs
// only by a flag in those options.
int runImport(Context &ctx)
{
    const QString usage = QStringLiteral(
        "Usage : olmu-cli [--data DOSSIER] import FICHIER [--sheet FEUILLE] [--mapping "
        "CORRESPONDANCE.json] [--dry-run] [--json]\n");
    QString fichier, correspondance;
    OptionsImport options;
    bool json = false;
    for (int i = 0; i < ctx.args.size(); ++i) {
        const QString &a = ctx.args.at(i);
        if (a == QLatin1String("--sheet") && i + 1 < ctx.args.size()) {
            options.feuille = ctx.args.at(++i);
        } else if (a == QLatin1String("--mapping") && i + 1 < ctx.args.size()) {
            correspondance = ctx.args.at(++i);
        } else if (a == QLatin1String("--dry-run")) {
            options.essai = true;
        } else if (a == QLatin1String("--json")) {
            json = true;
        } else if (a.startsWith(QLatin1String("--")) || !fichier.isEmpty()) {
            // Reached by a word starting with two dashes that matched nothing above, and by a
            // second file name, since one file is imported per run.
            ctx.err << "Argument inconnu : " << a << '\n' << usage;
            return 1;
        } else {
            fichier = a;
        }
    }
    if (fichier.isEmpty()) {
        ctx.err << usage;
        return 1;
    }
    QString erreur;
    // Without --mapping the reader is not called and the options keep their default mapping. A
    // mapping that cannot be read stops the command before the register is touched.
    if (!correspondance.isEmpty()
        && !LitCorrespondance(correspondance, &options.correspondance, &erreur)) {
        ctx.err << erreur << '\n';
        return 1;
    }
    const ResultatImport r = ImporteNonConformites(ctx.dm->dbQualite(), ctx.dataDir, fichier, options);
    if (!r.ok) {
        ctx.err << r.erreur << '\n';
        return 1;
    }
    // The report format is chosen after the import, so --json has no effect on what is imported. A
    // failed import prints plain text in both cases.
    if (json)
        ctx.out << QString::fromUtf8(RapportImportJson(r));
    else
        ctx.out << RapportImportTexte(r) << '\n';
    return 0;
}

} // namespace olmu::cli
