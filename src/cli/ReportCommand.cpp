// olmu-cli [--data DIR] report KIND ARGS... --out FILE
//   report results ID          the printed results of calculation ID
//   report sheet NC_COMPTEUR   the sheet of one non-conformity, by its key
//   report sheet --number N    the same, by its number in the register
//   report period PE_COMPTEUR  the list of a period of the quality file
//   report stages              the list of stages, points and descriptions
// The format is taken from FILE's extension: .pdf, .png/.jpg/.jpeg/.tif/.tiff
// (one file a page, "name-1.png", "name-2.png"...) or .xlsx.
#include "cli/Cli.h"
#include "costing/EtatResultats.h"
#include "reference/EtatEtapes.h"
#include "register/EtatsNonConformite.h"
#include "register/Registre.h"
#include "report/IniSettingsStore.h"
#include "report/ReportRender.h"
#include "report/ReportSettings.h"
#include "storage/Settings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace olmu::cli {

namespace {

int echec(Context &ctx, const QString &message)
{
    ctx.err << message << '\n';
    ctx.err.flush();
    return 1;
}

int usageRapport(Context &ctx)
{
    return echec(ctx, QStringLiteral(
                          "Usage : olmu-cli [--data DOSSIER] report results ID --out FICHIER\n"
                          "        olmu-cli [--data DOSSIER] report sheet NC_COMPTEUR --out FICHIER\n"
                          "        olmu-cli [--data DOSSIER] report sheet --number NUMERO --out FICHIER\n"
                          "        olmu-cli [--data DOSSIER] report period PE_COMPTEUR --out FICHIER\n"
                          "        olmu-cli [--data DOSSIER] report stages --out FICHIER\n"
                          "Formats : .pdf, .png, .jpg, .tif (un fichier par page) ou .xlsx"));
}

bool lireCle(Context &ctx, const QStringList &args, qint64 *cle)
{
    bool ok = false;
    if (args.size() == 1)
        *cle = args.first().toLongLong(&ok);
    if (!ok)
        echec(ctx, QStringLiteral("Clé invalide : « %1 » (un nombre entier est attendu).")
                       .arg(args.join(QLatin1Char(' '))));
    return ok;
}

} // namespace

bool needsGuiApplication(int argc, char **argv)
{
    int i = 1;
    if (argc > 2 && qstrcmp(argv[1], "--data") == 0)
        i = 3;
    if (i >= argc || qstrcmp(argv[i], "report") != 0)
        return false;
#ifndef Q_OS_WIN
    // Without a display the fonts are still there: lay out off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    return true;
}

int runReport(Context &ctx)
{
    QStringList args = ctx.args;
    QString out;
    const qsizetype o = args.indexOf(QStringLiteral("--out"));
    if (o >= 0) {
        if (o + 1 >= args.size())
            return usageRapport(ctx);
        out = args.at(o + 1);
        args.remove(o, 2);
    }
    if (args.isEmpty() || out.isEmpty())
        return usageRapport(ctx);
    const QString kind = args.takeFirst();

    if (report::formatOf(out) == report::Format::Unknown)
        return echec(ctx, QStringLiteral("Extension de fichier inconnue : « %1 » (attendu : %2).")
                              .arg(QFileInfo(out).suffix(), report::knownExtensions()));

    // The texts printed along the page edge come from the program's settings file.
    auto previous = report::installSettingsStore(
        std::make_unique<IniSettingsStore>(settingsFilePath()));
    report::ensureReportFonts();
    const QDate today = QDate::currentDate();

    report::Document doc;
    QString error;
    if (kind == QLatin1String("results")) {
        qint64 id = 0;
        if (!lireCle(ctx, args, &id))
            return 1;
        const auto d = chargeDonneesResultats(ctx.dm->dbMain(), id, &error);
        if (!d)
            return echec(ctx, error);
        if (!d->resultats.coherent)
            return echec(ctx, QStringLiteral("Les résultats ne peuvent être imprimés :\n")
                                  + QString(d->resultats.message).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        doc = etatResultats(*d, today, report::texteMentionResultats());
    } else if (kind == QLatin1String("sheet")) {
        qint64 id = 0;
        if (!args.isEmpty() && args.first() == QLatin1String("--number")) {
            // The number the register shows (NC_NUMERO), not the key.
            qint64 numero = 0;
            if (!lireCle(ctx, args.mid(1), &numero))
                return 1;
            id = CleNonConformite(ctx.dm->dbQualite(), numero, &error);
            if (id <= 0)
                return echec(ctx, error);
        } else if (!lireCle(ctx, args, &id)) {
            return 1;
        }
        const auto f = chargeFicheNc(ctx.dm->dbMain(), ctx.dm->dbQualite(), id, &error);
        if (!f)
            return echec(ctx, error
                                  + QStringLiteral("\n(La clé n'est pas le numéro affiché par le "
                                                   "registre : pour celui-ci, utilisez "
                                                   "« report sheet --number NUMERO ».)"));
        doc = ficheNonConformite(*f, today, report::texteMentionFiche());
    } else if (kind == QLatin1String("period")) {
        qint64 id = 0;
        if (!lireCle(ctx, args, &id))
            return 1;
        const auto l = chargeListePeriode(ctx.dm->dbQualite(), id, &error);
        if (!l)
            return echec(ctx, error);
        doc = listeNonConformites(*l, today);
    } else if (kind == QLatin1String("stages")) {
        if (!args.isEmpty())
            return usageRapport(ctx);
        doc = listeEtapes(chargeArbreEtapes(ctx.dm->dbQualite()), today);
    } else {
        return echec(ctx, QStringLiteral("Rapport inconnu : « %1 » (results, sheet, period ou stages).")
                              .arg(kind));
    }

    QStringList written;
    if (!report::writeDocument(doc, out, &written, &error))
        return echec(ctx, error);
    for (const QString &file : written)
        ctx.out << QDir::toNativeSeparators(file) << '\n';
    report::installSettingsStore(std::move(previous));
    return 0;
}

} // namespace olmu::cli
