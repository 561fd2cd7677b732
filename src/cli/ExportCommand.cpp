// olmu-cli export PE_COMPTEUR liste|detail --out FILE.xlsx: exports the
// non-conformities of an observation period as "Exporter" does.
#include "cli/Cli.h"
#include "register/ExportNc.h"
#include "storage/FichierSortie.h"

#include <QSqlQuery>

namespace olmu::cli {

// Checks the request step by step, from the words of the command to the output path and then the
// period in the quality file, and calls ExporteNonConformites once all of it has passed. Each
// check returns 1 with its message, so a refused request never gets as far as the export. The
// dates that limit the export come from the period's row, not from the user.
int runExport(Context &ctx)
{
    const QString usage = QStringLiteral(
        "Usage : olmu-cli [--data DOSSIER] export PE_COMPTEUR liste|detail --out FICHIER.xlsx\n"
        "PE_COMPTEUR : la clé de la période, donnée par « olmu-cli periods ».\n");
    QStringList positional;
    QString out;
    for (int i = 0; i < ctx.args.size(); ++i) {
        const QString &a = ctx.args.at(i);
        // A final --out with no value fails this test and is caught by the next branch as an
        // unknown argument. If the option is repeated, the last path wins.
        if (a == QLatin1String("--out") && i + 1 < ctx.args.size()) {
            out = ctx.args.at(++i);
        } else if (a.startsWith(QLatin1String("--"))) {
            ctx.err << "Argument inconnu : " << a << '\n' << usage;
            return 1;
        } else {
            positional.append(a);
        }
    }
    bool ok = false;
    // value() gives an empty string when the word is missing, so reading both words before
    // checking the count is harmless: the conversion simply fails and ok stays false.
    const qint64 periode = positional.value(0).toLongLong(&ok);
    const QString genre = positional.value(1);
    if (positional.size() != 2 || !ok || out.isEmpty()
        || (genre != QLatin1String("liste") && genre != QLatin1String("detail"))) {
        ctx.err << usage;
        return 1;
    }
    // One of the program's own files, a folder or a device is refused first:
    // that is the reason that matters.
    if (const QString refus = storage::refusSortie(out); !refus.isEmpty()) {
        ctx.err << refus << "\n";
        return 1;
    }
    // The file is an Excel workbook: another extension would mislead.
    if (!out.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        ctx.err << "Le fichier « " << out
                << " » doit porter l'extension .xlsx (un classeur Excel est écrit).\n";
        return 1;
    }
    QSqlQuery q(ctx.dm->dbQualite());
    q.prepare(QStringLiteral("select PE_DEBUT, PE_FIN from Periode where PE_COMPTEUR = ?"));
    q.addBindValue(periode);
    // The row must be fetched before its columns are read; the tests on existe below keep value()
    // from being called when there is none.
    const bool existe = q.exec() && q.next();
    // A NULL date becomes an invalid QVariant, which ControlePeriodeExport can tell from one that
    // holds a date.
    const QVariant debut = existe && !q.value(0).isNull()
                               ? QVariant(QDate::fromString(q.value(0).toString(), Qt::ISODate))
                               : QVariant();
    const QVariant fin = existe && !q.value(1).isNull()
                             ? QVariant(QDate::fromString(q.value(1).toString(), Qt::ISODate))
                             : QVariant();
    if (!existe) {
        ctx.err << "Aucune période n'a le numéro " << periode << ".\n";
        return 1;
    }
    // An empty text means the period is accepted. This has to come before the toDate() calls
    // below, which would turn an absent date into a null QDate without any error.
    const QString refus = ControlePeriodeExport(existe, debut, fin);
    if (!refus.isEmpty()) {
        ctx.err << refus << '\n';
        return 1;
    }
    const DocumentExport document
        = genre == QLatin1String("liste") ? DocumentExport::Liste : DocumentExport::Detail;
    // The outcome is carried in the result itself: r.ok decides between the error text and the
    // closing message built from the line and sheet counts.
    const ResultatExport r = ExporteNonConformites(ctx.dm->dbQualite(), document, debut.toDate(),
                                                   fin.toDate(), out);
    if (!r.ok) {
        ctx.err << r.erreur << '\n';
        return 1;
    }
    ctx.out << MessageFinExport(r.lignes, out, r.feuilles) << '\n';
    return 0;
}

} // namespace olmu::cli
