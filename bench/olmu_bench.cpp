// olmu-bench [--sizes 1000,10000,100000] [--million] [--keep] [--help]
//
// Generates registers of non-conformities (1 to 3 steps each, the delivered
// services, stages, points, descriptions, decisions, items and drugs, dates
// over five years, monthly observation periods) in a temporary folder, then
// times each operation of the program against the single equivalent query
// run through the SQLite C API, in the same run, and prints a table:
// operation, rows, program time, raw time, ratio, peak memory.
#include "cli/Cli.h"
#include "app/MainWindow.h"
#include "costing/CalculStore.h"
#include "costing/Comparaison.h"
#include "costing/Sensibilite.h"
#include "register/AnalyseNc.h"
#include "register/CausesNc.h"
#include "register/SuiviTaux.h"
#include "register/EtatsNonConformite.h"
#include "register/ExportNc.h"
#include "register/ImportNc.h"
#include "register/NonConformitePage.h"
#include "register/Pivot.h"
#include "register/Registre.h"
#include "report/ReportRender.h"
#include "storage/DataTable.h"
#include "storage/Datas_dmd.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#ifdef Q_OS_WIN
#include <windows.h>
#include <psapi.h>
#endif

using namespace olmu;

namespace {

// ---- peak memory ---------------------------------------------------------------

void resetPeak()
{
#ifdef Q_OS_LINUX
    // Writing "5" to clear_refs makes Linux lower VmHWM to the memory resident now, so the next
    // peakMb() covers just what ran since. On other systems this function is empty and the peak
    // keeps the highest value since the process started.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
#endif
}

// Returns the peak resident memory of the whole process in MB, or 0 where it cannot be read. The
// libraries and data already loaded count in it, so it is not the memory of one operation alone.
double peakMb()
{
#if defined(Q_OS_LINUX)
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        // The line gives kB: "VmHWM:   51200 kB" loses its 6-character label, is trimmed, split at
        // the space, and 51200 / 1024 gives 50.
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
#elif defined(Q_OS_WIN)
    // The working set is given in bytes, hence the double division. Since resetPeak() does nothing
    // here, the value cannot go down from one measure to the next.
    PROCESS_MEMORY_COUNTERS pmc;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc)))
        return double(pmc.PeakWorkingSetSize) / (1024.0 * 1024.0);
    return 0;
#else
    return 0;
#endif
}

// ---- raw SQLite ----------------------------------------------------------------

struct Raw
{
    // Owned by this object and closed by its destructor, which is why the helpers below take a Raw
    // by reference and never by value.
    sqlite3 *db = nullptr;
    explicit Raw(const QString &file)
    {
        // Without SQLITE_OPEN_CREATE, a wrong path is an error instead of a new empty database
        // that would be timed as if it were the register.
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    }
    // sqlite3_close refuses to close while a prepared statement is alive, so code that prepares on
    // db directly must finalize its statements before the Raw goes out of scope.
    ~Raw() { sqlite3_close(db); }
    // Runs one or several statements separated by semicolons. An error is printed with its SQL and
    // the bench goes on; the message is allocated by SQLite, so SQLite must free it.
    void exec(const char *sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, err);
            sqlite3_free(err);
        }
    }
    // Steps every row, reading every column as text; returns the rows.
    qint64 step(const QByteArray &sql, const QList<QByteArray> &binds = {},
                const std::function<void(sqlite3_stmt *)> &row = {})
    {
        // With a row callback the default reading of the columns is skipped and the callback
        // decides what to read. If the SQL does not compile, the callback is never called and -1
        // is returned, which callers can tell from 0 rows.
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            return -1;
        }
        // Parameters are numbered from 1 in SQLite, while the list starts at 0. Everything is
        // bound as text, which suits the ISO dates passed here: they sort as text in date order.
        for (int i = 0; i < binds.size(); ++i)
            sqlite3_bind_text(st, i + 1, binds.at(i).constData(), int(binds.at(i).size()),
                              SQLITE_TRANSIENT);
        qint64 n = 0;
        const int cols = sqlite3_column_count(st);
        // The volatile sum gives the column reads a visible use, so that fetching and converting
        // the values stays part of the measured time.
        volatile size_t sink = 0;
        // The loop stops at the end of the rows or at the first error, so the count is that of the
        // rows really reached.
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (row)
                row(st);
            else
                for (int c = 0; c < cols; ++c)
                    sink = sink + size_t(sqlite3_column_bytes(st, c))
                            + size_t(sqlite3_column_text(st, c) != nullptr);
            ++n;
        }
        sqlite3_finalize(st);
        return n;
    }
    QList<qint64> keys(const char *sql)
    {
        // Takes the first column of each row as an integer, a NULL becoming 0. The list stays
        // empty if the query fails, since step() then never calls the lambda.
        QList<qint64> k;
        step(sql, {}, [&k](sqlite3_stmt *st) { k.append(sqlite3_column_int64(st, 0)); });
        return k;
    }
};

// ---- generation ------------------------------------------------------------------

void genere(const QString &qualite, int n)
{
    Raw raw(qualite);
    // The seed depends on n alone, so the same size over the same delivered tables gives the same
    // register at each launch and the times can be compared. Adding, removing or reordering a draw
    // below changes all the data after it.
    QRandomGenerator rnd(20261214u + quint32(n));
    // The keys are read from the delivered tables instead of being invented, so that the joins of
    // the later measures find real rows.
    const QList<qint64> services = raw.keys("select SE_COMPTEUR from Service");
    const QList<qint64> decisions = raw.keys("select DE_COMPTEUR from Decision");
    const QList<qint64> molecules = raw.keys("select MO_COMPTEUR from Molecule");
    const QList<qint64> users = raw.keys("select UT_COMPTEUR from Utilisateur");
    // stage -> point -> description, as the step window offers them
    QList<std::array<qint64, 3>> chemins;
    // Starting from Description and joining its Point keeps each triple consistent: the point
    // belongs to the stage and the description to the point. The step loop draws from this list
    // without an empty test, so the delivered tables must hold at least one description.
    raw.step("select PO_ETAPE, PO_COMPTEUR, DE_COMPTEUR from Description join Point on PO_COMPTEUR "
             "= DE_POINT",
             {}, [&chemins](sqlite3_stmt *st) {
                 chemins.append({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1),
                                 sqlite3_column_int64(st, 2)});
             });
    QHash<int, QList<qint64>> items; // category -> items
    raw.step("select PA_CATEGORIE, PA_COMPTEUR from Parametres", {}, [&items](sqlite3_stmt *st) {
        items[int(sqlite3_column_int64(st, 0))].append(sqlite3_column_int64(st, 1));
    });
    // Draws one key at random, or gives 0, meaning no reference, when the list is empty.
    auto pick = [&rnd](const QList<qint64> &l) -> qint64 {
        return l.isEmpty() ? 0 : l.at(int(rnd.bounded(int(l.size()))));
    };
    // About 30 records in 100 get an item of the category, the others 0. A category with no item
    // also ends at 0, through the empty list that value() returns.
    auto item = [&](int categorie) -> qint64 {
        return rnd.bounded(100) < 30 ? pick(items.value(categorie)) : 0;
    };
    // The steps go before the records they refer to. Emptying the tables also frees the keys from
    // 1 upwards, which the inserts below set themselves.
    raw.exec("delete from Etape_NonConformite; delete from NonConformite; delete from Periode");
    // One transaction for all the inserts: without it, each row would be committed to disk by
    // itself and a large register would take far longer to generate.
    raw.exec("begin");
    sqlite3_stmt *nc = nullptr, *step = nullptr;
    // 21 columns for 21 placeholders. The bindings in the loop advance with b++, so they must
    // follow the order of this list exactly; a column added here needs its binding at the same
    // place.
    sqlite3_prepare_v2(raw.db,
                       "insert into NonConformite (NC_COMPTEUR, NC_NUMERO, NC_DATE, NC_SAISI_PAR, "
                       "NC_PERSONNE, NC_COMMENTAIRE, NC_ORDONNANCIER, NC_SERVICE, NC_EQ_ISOLATEUR, "
                       "NC_EQ_ACIDE, NC_EQ_AUTOMATE, NC_EQ_MAINTENANCE, NC_EQ_STERILITE, "
                       "NC_EN_ZAC, NC_EN_MAINTENANCE, NC_EN_ELIMINATION, NC_EN_DATE, NC_EN_LECTURE, "
                       "NC_MOLECULE, NC_POSOLOGIE, NC_ANTICIPATION) values "
                       "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &nc, nullptr);
    sqlite3_prepare_v2(raw.db,
                       "insert into Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, EN_DESCRIPTION, "
                       "EN_DECISION, EN_GR_PATIENT, EN_GR_PERSONNEL, EN_GR_PROCESS) values "
                       "(?,?,?,?,?,?,?,?)",
                       -1, &step, nullptr);
    const QDate debut(2021, 1, 1);
    // 1825 days separate the two dates. The draw uses jours + 1 because bounded() excludes its
    // upper limit: offsets go from 0 to 1825 and both end dates can come out.
    const int jours = int(debut.daysTo(QDate(2025, 12, 31)));
    const char *personnes[] = {"Dr Martin", "Mme Bernard", "M. Petit", "Dr Durand", "Mme Leroy"};
    QList<QDate> dates;
    for (int i = 0; i < n; ++i)
        dates.append(debut.addDays(rnd.bounded(jours + 1)));
    // Sorted so that numbers and dates rise together, as in a register filled day by day. The
    // search for the end of the listed period below relies on it when it compares a date with the
    // next one.
    std::sort(dates.begin(), dates.end());
    int etapesListe = 0;
    bool listeFaite = false;
    // Kept as it is when the register never reaches 10 000 steps: the finished period then runs to
    // the last date and takes everything.
    QDate finListe = dates.isEmpty() ? debut : dates.last();
    for (int i = 0; i < n; ++i) {
        int b = 1;
        const QByteArray date = dates.at(i).toString(Qt::ISODate).toLatin1();
        const QByteArray commentaire
            = QByteArray("Constat n° ") + QByteArray::number(i + 1) + " : préparation vérifiée";
        const QByteArray ordonnancier = QByteArray::number(100000 + i);
        // Key and number both take i + 1. The steps refer to their record by this value, and the
        // grid measure finds its block by numbers running from 1 to n.
        sqlite3_bind_int64(nc, b++, i + 1);
        sqlite3_bind_int64(nc, b++, i + 1);
        sqlite3_bind_text(nc, b++, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(nc, b++, pick(users));
        sqlite3_bind_text(nc, b++, personnes[rnd.bounded(5)], -1, SQLITE_STATIC);
        sqlite3_bind_text(nc, b++, commentaire.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(nc, b++, ordonnancier.constData(), -1, SQLITE_TRANSIENT);
        // 3 records in 100 have no service (0). The queries reach Service with a left join, so
        // these records still count, under an empty name.
        sqlite3_bind_int64(nc, b++, rnd.bounded(100) < 97 ? pick(services) : 0);
        sqlite3_bind_text(nc, b++, rnd.bounded(2) ? "Isolateur 1" : "Isolateur 2", -1,
                          SQLITE_STATIC);
        // Seven item categories for the seven columns from NC_EQ_ACIDE to NC_EN_ELIMINATION, in
        // that order. Category 6 serves twice, for NC_EQ_MAINTENANCE and NC_EN_MAINTENANCE.
        for (int categorie : {1, 2, 6, 5, 7, 6, 4})
            sqlite3_bind_int64(nc, b++, item(categorie));
        // One record in five has this date; the others get a real NULL, so that empty cells are
        // met in the exports too.
        if (rnd.bounded(100) < 20)
            sqlite3_bind_text(nc, b++, date.constData(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(nc, b++);
        sqlite3_bind_int64(nc, b++, rnd.bounded(10));
        sqlite3_bind_int64(nc, b++, pick(molecules));
        sqlite3_bind_text(nc, b++, "75 mg/m²", -1, SQLITE_STATIC);
        sqlite3_bind_int64(nc, b++, rnd.bounded(2));
        sqlite3_step(nc);
        // The reset is needed before the next turn binds again: SQLite rejects a binding on a
        // statement that has been stepped and not reset.
        sqlite3_reset(nc);
        // 1 to 3 steps, so 2 on average: a register of 100 000 records holds about 200 000 steps,
        // and the 10 000 of the list are reached near record 5000.
        const int etapes = 1 + int(rnd.bounded(3));
        etapesListe += etapes;
        // A period is chosen by dates, so the cut can only fall at the end of a day. If step 10
        // 000 is on a record of 4 March and the next record has the same date, the search goes on
        // until the last record of that day. The list may thus hold a few more than 10 000 steps.
        // Testing i + 1 == n first avoids reading past the last date.
        if (!listeFaite && etapesListe >= 10000 && (i + 1 == n || dates.at(i + 1) > dates.at(i))) {
            finListe = dates.at(i);
            listeFaite = true;
        }
        for (int e = 0; e < etapes; ++e) {
            // One triple gives stage, point and description together; drawing them separately
            // would produce combinations that the tables do not contain.
            const auto &c = chemins.at(int(rnd.bounded(int(chemins.size()))));
            sqlite3_bind_int64(step, 1, i + 1);
            sqlite3_bind_int64(step, 2, c[0]);
            sqlite3_bind_int64(step, 3, c[1]);
            sqlite3_bind_int64(step, 4, c[2]);
            sqlite3_bind_int64(step, 5, pick(decisions));
            // The three severities, parameters 6 to 8, each from 0 to 4.
            for (int g = 6; g <= 8; ++g)
                sqlite3_bind_int64(step, g, rnd.bounded(5));
            sqlite3_step(step);
            sqlite3_reset(step);
        }
    }
    sqlite3_finalize(nc);
    sqlite3_finalize(step);
    // Monthly periods over the five years, open, never computed.
    sqlite3_stmt *pe = nullptr;
    sqlite3_prepare_v2(raw.db,
                       "insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_TERMINEE) "
                       "values (?, ?, ?, 0)",
                       -1, &pe, nullptr);
    // 60 periods, each from the first to the last day of a month. The end is the first of the next
    // month minus one day, so February 2024 ends on the 29th without a table of month lengths.
    for (QDate m = debut; m.year() <= 2025; m = m.addMonths(1)) {
        const QByteArray a = m.toString(Qt::ISODate).toLatin1();
        const QByteArray z = m.addMonths(1).addDays(-1).toString(Qt::ISODate).toLatin1();
        sqlite3_bind_text(pe, 1, a.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(pe, 2, z.constData(), -1, SQLITE_TRANSIENT);
        // 500 to 1999 preparations, never 0, since the recalculation divides by this number.
        sqlite3_bind_int64(pe, 3, 500 + rnd.bounded(1500));
        sqlite3_step(pe);
        sqlite3_reset(pe);
    }
    // A finished period holding the first 10 000 steps (all of them in a
    // smaller register), for the period list.
    sqlite3_bind_text(pe, 1, "2021-01-01", -1, SQLITE_STATIC);
    const QByteArray fin = finListe.toString(Qt::ISODate).toLatin1();
    sqlite3_bind_text(pe, 2, fin.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(pe, 3, 1000);
    sqlite3_step(pe);
    sqlite3_reset(pe);
    sqlite3_finalize(pe);
    // Closing it keeps it out of the recalculations, which take only PE_TERMINEE = 0, and lets the
    // list measure find it again as the last finished period.
    raw.exec("update Periode set PE_TERMINEE = 1 where PE_COMPTEUR = (select max(PE_COMPTEUR) "
             "from Periode)");
    raw.exec("commit");
}

// ---- timing ----------------------------------------------------------------------

struct Ligne
{
    QString operation;
    // The number shown in the second column: n for most measures, but the number of steps for the
    // list of a period.
    int lignes;
    // Both times are in milliseconds, each the best of its runs.
    double programme;
    double brut;
    // In MB, the highest peak seen over the runs of the program's side.
    double memoire;
};
// Filled by mesure() in the order of the measures, across all sizes, and read once by imprime() at
// the end.
QList<Ligne> g_lignes;

// Wall time in milliseconds with fractions: 2 500 000 ns gives 2.5. Waiting for the disk or for a
// child process is therefore included.
double chrono(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Best of `fois` runs of each side; the peak memory of the program's side.
void mesure(const QString &operation, int lignes, const std::function<void()> &programme,
            const std::function<void()> &brut, int fois = 1,
            const std::function<void()> &avant = {})
{
    // The starting times are larger than any real one, so the first run replaces them. The minimum
    // is kept because other activity on the machine can only lengthen a run.
    double p = 1e300, b = 1e300, mem = 0;
    for (int i = 0; i < fois; ++i) {
        // The preparation runs before each side, so twice per turn, and outside both timings. Each
        // side then starts from the same state even when the other has just changed the data.
        if (avant)
            avant();
        b = std::min(b, chrono(brut));
        if (avant)
            avant();
        // Placed after the raw run and the preparation, so that their own peaks do not count for
        // the program.
        resetPeak();
        p = std::min(p, chrono(programme));
        mem = std::max(mem, peakMb());
    }
    g_lignes.append({operation, lignes, p, b, mem});
    // Progress goes to the error stream, leaving only the table on the standard output, which can
    // then be redirected to a file.
    std::fprintf(stderr, "  %-45s %8d  %10.1f ms  %10.1f ms\n", qPrintable(operation), lignes, p,
                 b);
}

void imprime()
{
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    const QString tete = QStringLiteral("| Opération | Non-conformités | Programme (ms) | "
                                        "Requête brute (ms) | Rapport | Mémoire max (Mo) |");
    out << tete << '\n' << "|---|---:|---:|---:|---:|---:|\n";
    for (const Ligne &l : std::as_const(g_lignes)) {
        // The ratio is program time over raw time: 30 ms against 10 ms gives 3.00. A raw time of 0
        // gives a ratio of 0 instead of a division by zero.
        out << "| " << l.operation << " | " << l.lignes << " | "
            << QString::number(l.programme, 'f', 1) << " | " << QString::number(l.brut, 'f', 1)
            << " | " << QString::number(l.brut > 0 ? l.programme / l.brut : 0, 'f', 2) << " | "
            << QString::number(l.memoire, 'f', 0) << " |\n";
    }
}

// The raw CSV dump of a query to a file.
void dumpCsv(Raw &raw, const QByteArray &sql, const QList<QByteArray> &binds, const QString &file)
{
    // Binary mode keeps the line ends as a single "\n" on Windows too, so the same bytes are
    // written on each system.
    FILE *f = std::fopen(QFile::encodeName(file).constData(), "wb");
    raw.step(sql, binds, [f](sqlite3_stmt *st) {
        const int cols = sqlite3_column_count(st);
        for (int c = 0; c < cols; ++c) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            // The separator comes before every column but the first, and a NULL writes nothing:
            // 12, NULL, abc becomes "12";;"abc".
            if (c)
                std::fputc(';', f);
            if (t) {
                std::fputc('"', f);
                std::fputs(t, f);
                std::fputc('"', f);
            }
        }
        std::fputc('\n', f);
    });
    std::fclose(f);
}

// The floor of the exports: a bare libxlsxwriter loop writing the rows of
// the query as the program formats them (thin borders, dates as dates,
// numbers as numbers, empty cells left out), streamed to disk.
void xlsxNu(Raw &raw, const QByteArray &sql, const QList<QByteArray> &binds, const QString &file)
{
    lxw_workbook_options options = {};
    // In this mode libxlsxwriter keeps one row in memory and writes it out when the next one
    // starts. Rows must therefore be written from top to bottom, with no return to an earlier one.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Non-conformités");
    lxw_format *cellule = workbook_add_format(wb);
    format_set_border(cellule, LXW_BORDER_THIN);
    lxw_format *date = workbook_add_format(wb);
    format_set_border(date, LXW_BORDER_THIN);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format *titre = workbook_add_format(wb);
    format_set_border(titre, LXW_BORDER_THIN);
    format_set_bold(titre);
    // Row 0 is kept for the titles.
    lxw_row_t row = 1;
    int cols = 0;
    raw.step(sql, binds, [&](sqlite3_stmt *st) {
        cols = sqlite3_column_count(st);
        // The titles are written when the first data row arrives, before any of its cells, because
        // the streamed mode cannot come back to row 0 afterwards. A query without rows gives a
        // sheet without titles.
        if (row == 1) {
            for (int c = 0; c < cols; ++c)
                worksheet_write_string(ws, 0, lxw_col_t(c), sqlite3_column_name(st, c), titre);
            worksheet_freeze_panes(ws, 1, 0);
        }
        for (int c = 0; c < cols; ++c) {
            // The choice follows the type of the stored value, not the declared type of the
            // column. It is read before any conversion, since asking for the text first may change
            // what sqlite3_column_type answers.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                worksheet_write_number(ws, row, lxw_col_t(c), sqlite3_column_double(st, c), cellule);
                break;
            default: {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                const int n = sqlite3_column_bytes(st, c);
                // An empty text is left out like a NULL; this break leaves the switch, not the
                // loop over the columns.
                if (n == 0)
                    break;
                // A text of 10 bytes with dashes at positions 4 and 7 is taken as an ISO date. For
                // 2021-03-04, atoi stops at each dash and reads 2021 from the start, 3 from
                // position 5 and 4 from position 8.
                if (n == 10 && t[4] == '-' && t[7] == '-') {
                    lxw_datetime dt = {std::atoi(t), std::atoi(t + 5), std::atoi(t + 8), 0, 0, 0.0};
                    worksheet_write_datetime(ws, row, lxw_col_t(c), &dt, date);
                } else {
                    worksheet_write_string(ws, row, lxw_col_t(c), t, cellule);
                }
            }
            }
        }
        ++row;
    });
    // The widths come last because the number of columns is known only once a row has been read.
    for (int c = 0; c < cols; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), 20, nullptr);
    // Writes the end of the file and frees the workbook with its sheet and formats, so none of
    // these pointers may be used after it. It is part of the time, as the file is not complete
    // before.
    workbook_close(wb);
}

// The floor of the printed lists: a bare QPdfWriter loop painting the rows
// of the query, four columns, one line each, a new page when one is full.
void pdfNu(Raw &raw, const QByteArray &sql, const QList<QByteArray> &binds, const QString &file)
{
    QPdfWriter pdf(file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Set before the painter starts, as the resolution fixes the units in which the font height
    // and the page size are read below.
    pdf.setResolution(300);
    QPainter p(&pdf);
    p.setFont(QFont(QStringLiteral("Tahoma"), 9));
    const int hauteur = p.fontMetrics().height();
    const int largeur = p.viewport().width();
    // The last height at which a line may start. With lines of 40 units on a page of 3000, it is
    // 2920: that line ends at 2960 and one line stays free at the bottom.
    const int bas = p.viewport().height() - 2 * hauteur;
    int y = hauteur;
    raw.step(sql, binds, [&](sqlite3_stmt *st) {
        // The test comes before drawing, so a page is added only when a row needs it and the
        // document never ends on an empty one.
        if (y > bas) {
            pdf.newPage();
            y = hauteur;
        }
        const int cols = sqlite3_column_count(st);
        // Columns of equal width. Multiplying before dividing spreads the rounding: a width of
        // 1002 with four columns starts them at 0, 250, 501 and 751.
        for (int c = 0; c < cols; ++c)
            p.drawText(QRect(c * largeur / cols, y, largeur / cols, hauteur), Qt::AlignLeft,
                       QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c))));
        y += hauteur;
    });
    p.end();
}

// olmu-cli run in this process, through its own dispatcher.
int commande(const QStringList &args)
{
    // Both streams write to one string that is then dropped: the command does all its formatting,
    // but nothing mixes with the table on the standard output. The arguments are given without a
    // program name.
    QString sortie;
    QTextStream out(&sortie), err(&sortie);
    return cli::dispatch(args, QString(), out, err);
}

void banc(int n, const QString &programDir, const QString &livres, const QString &tmp)
{
    // Each size has two folders, one for the program and one for the raw side. The order of the
    // measures counts: the commands run before dm opens the same files, the table filled for the
    // analysis serves the pivots after it, and the deletion, which changes the register, comes
    // after the measures that read it.
    const QString dir = QDir(tmp).filePath(QStringLiteral("r%1").arg(n));
    const QString rawDir = QDir(tmp).filePath(QStringLiteral("raw%1").arg(n));
    QDir().mkpath(dir);
    QDir().mkpath(rawDir);
    for (const char *f : {TdmdDatas::MainFileName, TdmdDatas::QualityFileName}) {
        const QString name = QString::fromLatin1(f);
        QFile::copy(QDir(programDir).filePath(name), QDir(dir).filePath(name));
        // A copy keeps the permissions of its source. Delivered files may be read-only, and both
        // sides need to write.
        QFile::setPermissions(QDir(dir).filePath(name), QFile::ReadOwner | QFile::WriteOwner);
    }
    const QString qualite = QDir(dir).filePath(QString::fromLatin1(TdmdDatas::QualityFileName));
    const QString main = QDir(dir).filePath(QString::fromLatin1(TdmdDatas::MainFileName));
    std::fprintf(stderr, "Registre de %d non-conformités...\n", n);
    genere(qualite, n);
    // The raw side writes on its own copy.
    const QString qualiteBrut = QDir(rawDir).filePath(QString::fromLatin1(TdmdDatas::QualityFileName));
    QFile::copy(qualite, qualiteBrut);
    QFile::copy(main, QDir(rawDir).filePath(QString::fromLatin1(TdmdDatas::MainFileName)));
    Raw raw(qualiteBrut);
    raw.step("select * from NonConformite"); // both sides start with a warm cache
    raw.step("select * from Etape_NonConformite");

    // The raw side of olmu-cli open: every table of both files counted,
    // after the quick check that every opening runs when asked.
    const auto compteTables = [&](bool verification) {
        // The files are opened anew at each call, as the command does, so the cost of opening is
        // on both sides. The main file is shared; only the register has a raw copy.
        for (const QString &file : {main, qualiteBrut}) {
            Raw r(file);
            if (verification)
                r.step("pragma quick_check(10)");
            // The names are collected first and counted afterwards, once the query on
            // sqlite_master is finished. The filter leaves out SQLite's internal tables, and the
            // quotes below accept any table name.
            QList<QByteArray> tables;
            r.step("select name from sqlite_master where type='table' and name not like "
                   "'sqlite%'",
                   {}, [&tables](sqlite3_stmt *st) {
                       tables.append(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
                   });
            for (const QByteArray &t : tables)
                r.step("select count(*) from \"" + t + "\"");
        }
    };

    // olmu-cli open: both files opened (locked, checked), every table counted.
    mesure(
        QStringLiteral("olmu-cli open"), n,
        [&] { commande({QStringLiteral("--data"), dir, QStringLiteral("open")}); },
        [&] { compteTables(false); }, 3);

    // With --verify, against the counting plus the quick check: the part of
    // the time that the checks take (the opening itself no longer runs them).
    mesure(
        QStringLiteral("olmu-cli open --verify (contre comptage + vérification rapide)"), n,
        [&] {
            commande({QStringLiteral("--data"), dir, QStringLiteral("open"),
                      QStringLiteral("--verify")});
        },
        [&] { compteTables(true); }, 3);
    // olmu-cli check: integrity_check of both files, against the same pragma.
    mesure(
        QStringLiteral("olmu-cli check (contre integrity_check)"), n,
        [&] { commande({QStringLiteral("--data"), dir, QStringLiteral("check")}); },
        [&] {
            for (const QString &file : {main, qualiteBrut}) {
                Raw r(file);
                r.step("pragma integrity_check(10)");
            }
        },
        3);

    // olmu-cli cost reads the main file only: the register's size must not
    // show. Its other side is the same command on the delivered files.
    const QString calcul = [&] {
        // The smallest key of Calcul. It is valid on both sides because both main files are copies
        // of the same delivered one.
        Raw r(main);
        return QString::number(r.keys("select min(CA_COMPTEUR) from Calcul").value(0));
    }();
    // Neither side is raw SQL here: a ratio near 1 shows that the size of the register has no
    // effect. Five runs, as such short times vary more.
    mesure(
        QStringLiteral("olmu-cli cost (contre fichiers livrés)"), n,
        [&] { commande({QStringLiteral("--data"), dir, QStringLiteral("cost"), calcul}); },
        [&] { commande({QStringLiteral("--data"), livres, QStringLiteral("cost"), calcul}); }, 5);

    // olmu-cli periods: every open period recomputed, then listed.
    const char *razCli = "update Periode set PE_NB_NC = null, PE_PCT_NC = null";
    // 100.0 forces a division of real numbers: 12 non-conformities for 800 preparations give 1.5,
    // where integers would give 1. Finished periods are left as they are.
    const char *recalculCli
        = "update Periode set PE_NB_NC = (select count(NC_COMPTEUR) from NonConformite where "
          "NC_DATE between PE_DEBUT and PE_FIN), PE_PCT_NC = round(100.0 * (select "
          "count(NC_COMPTEUR) from NonConformite where NC_DATE between PE_DEBUT and PE_FIN) / "
          "PE_NB_PREP, 3) where PE_TERMINEE = 0";
    {
        // A second connection, on the program's file, to erase its counts before each side. The
        // block closes it before dm opens that file below.
        Raw rawCli(qualite);
        mesure(
            QStringLiteral("olmu-cli periods (premier calcul)"), n,
            [&] { commande({QStringLiteral("--data"), dir, QStringLiteral("periods")}); },
            [&] {
                raw.exec(recalculCli);
                raw.step("select * from Periode order by PE_COMPTEUR");
            },
            1,
            [&] {
                // Both files are put back to the state without counts, so that each side really
                // makes a first computation. A single run is timed.
                raw.exec(razCli);
                rawCli.exec(razCli);
            });
        // The same work with the counts already in place and nothing erased. The raw side writes
        // every open period again all the same.
        mesure(
            QStringLiteral("olmu-cli periods (suivant)"), n,
            [&] { commande({QStringLiteral("--data"), dir, QStringLiteral("periods")}); },
            [&] {
                raw.exec(recalculCli);
                raw.step("select * from Periode order by PE_COMPTEUR");
            },
            3);
    }

    // Opened only now, after the commands, which open and close this folder by themselves. The
    // folder must be set before the two openings.
    TdmdDatas dm;
    dm.setDataDir(dir);
    dm.OuvreBaseDonnees();
    dm.OuvreBaseQualite();

    // Calculations side by side and what moves the cost, each against the
    // single cost computations it stands for: six costs for a comparison of
    // six, one cost per input moved for the sensitivity.
    {
        const QSqlDatabase db = dm.dbMain();
        const qint64 exemple = 2;
        QList<qint64> six {exemple};
        // Filled with copies of the example up to ComparaisonMax, so both sides handle that many
        // calculations of the same content. The copies are made before the timing.
        while (six.size() < ComparaisonMax)
            six.append(DupliqueCalcul(db, exemple));
        mesure(
            QStringLiteral("Comparaison de six calculs (contre six coûts)"), n,
            [&] { CompareCalculs(db, six); },
            [&] {
                for (qint64 id : six)
                    CalculeResultats(db, id);
            },
            5);
        // A first run outside the timing, only to learn how many inputs are moved: the other side
        // then computes that many costs. Without a result the count is 0 and that side does
        // nothing.
        const auto s = CalculeSensibilite(db, exemple);
        const qsizetype entrees = s ? s->entrees.size() : 0;
        mesure(
            QStringLiteral("Sensibilité de l'exemple (contre un coût par donnée)"), n,
            [&] { CalculeSensibilite(db, exemple); },
            [&] {
                for (qsizetype i = 0; i < entrees; ++i)
                    CalculeResultats(db, exemple);
            },
            5);
    }

    // The register tab up to its first screen.
    mesure(
        QStringLiteral("Onglet registre (premier écran)"), n,
        [&] {
            // The page is built and destroyed within the timed part, so nothing of one run helps
            // the next. processEvents() is what delivers the pending paint events; without it the
            // time would stop before anything is drawn.
            NonConformitePage page(&dm);
            page.resize(1000, 700);
            page.show();
            page.tsNonConformiteShow();
            QApplication::processEvents();
        },
        [&] {
            // A count and the first 40 rows, about what a first screen needs.
            raw.step("select count(*) from NonConformite");
            raw.step("select NC_NUMERO, NC_DATE, NC_ORDONNANCIER, NC_PERSONNE, NC_SAISI_PAR from "
                     "NonConformite order by NC_NUMERO limit 40");
        },
        3);

    // The register's keys read again (as on the first showing of its tab, or
    // after a change elsewhere), against the query of the keys alone.
    mesure(
        QStringLiteral("Registre : lecture des clés"), n,
        [&] { dm.tblNonConformite->refresh(); },
        [&] {
            QVector<qint64> keys;
            raw.step("select NC_COMPTEUR from NonConformite order by NC_NUMERO, NC_COMPTEUR", {},
                     [&keys](sqlite3_stmt *st) { keys.append(sqlite3_column_int64(st, 0)); });
        },
        3);

    // The register grid jumping to the middle: one screen of the five
    // columns it shows, read from a block not read yet.
    {
        DataTable grille(QString::fromLatin1(TdmdDatas::QualityConnection),
                         QStringLiteral("NonConformite"));
        grille.setOrderBy(QStringLiteral("NC_NUMERO"));
        grille.addLookup(QStringLiteral("NC_SAISI_PAR_LK"), QStringLiteral("NC_SAISI_PAR"),
                         QString::fromLatin1(TdmdDatas::QualityConnection),
                         QStringLiteral("Utilisateur"), QStringLiteral("UT_COMPTEUR"),
                         QStringLiteral("UT_NOM"));
        QList<int> colonnes;
        // For n = 1000 the middle is 500. The program asks for 40 rows from row 500, counted from
        // 0, and the raw query reads numbers 469 to 725, the block around them. The qMax keeps the
        // lower limit at 1 in a very small register.
        const int milieu = n / 2;
        mesure(
            QStringLiteral("Registre : un écran au milieu (5 colonnes)"), n,
            [&] {
                for (int r = milieu; r < milieu + 40; ++r)
                    for (int c : std::as_const(colonnes))
                        grille.data(grille.index(r, c));
            },
            [&] {
                // the generated numbers run 1..n: the block by its numbers
                raw.step("select NC_NUMERO, NC_DATE, NC_ORDONNANCIER, NC_PERSONNE, UT_NOM from "
                         "NonConformite left join Utilisateur on UT_COMPTEUR = NC_SAISI_PAR "
                         "where NC_NUMERO between "
                         + QByteArray::number(qMax(1, milieu - 31)) + " and "
                         + QByteArray::number(milieu + 225) + " order by NC_NUMERO");
            },
            3,
            [&] {
                // Opening and counting stay outside the time, which then covers only the reading
                // of the cells.
                grille.open();
                grille.recordCount();
                // This preparation runs six times (three runs, two sides). Without the clear, the
                // list would grow to 30 columns and the later runs would read each cell several
                // times.
                colonnes.clear();
                for (const char *f : {"NC_NUMERO", "NC_DATE", "NC_ORDONNANCIER", "NC_PERSONNE",
                                      "NC_SAISI_PAR_LK"})
                    colonnes.append(grille.columnOfField(QString::fromLatin1(f)));
                // the view has asked for these columns on an earlier screen
                for (int c : std::as_const(colonnes))
                    grille.data(grille.index(0, c));
            });
    }

    // The list of a period of about 10 000 steps, laid out and written as PDF.
    {
        // Called before the measures so that preparing the fonts does not weigh on the first
        // document.
        report::ensureReportFonts();
        // The finished period that the generation added last.
        const qint64 periode
            = raw.keys("select max(PE_COMPTEUR) from Periode where PE_TERMINEE = 1").value(0);
        QList<QByteArray> bornesListe;
        raw.step("select PE_DEBUT, PE_FIN from Periode where PE_COMPTEUR = "
                     + QByteArray::number(periode),
                 {}, [&bornesListe](sqlite3_stmt *st) {
                     bornesListe << reinterpret_cast<const char *>(sqlite3_column_text(st, 0))
                                 << reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
                 });
        const QByteArray requeteListe
            = "Select NC_NUMERO, ET_NOM, PO_NOM, DE_NOM From Etape, Point, Description, "
              "Etape_NonConformite, NonConformite Where (ET_COMPTEUR=EN_ETAPE) and "
              "(PO_COMPTEUR=EN_POINT) and (DE_COMPTEUR=EN_DESCRIPTION) and (NC_COMPTEUR=EN_NC) "
              "and (NC_DATE between ? and ?) order by NC_NUMERO, EN_COMPTEUR";
        // This first run gives the number of rows, so the table shows steps for these two measures
        // instead of non-conformities. It also reads the data once before any timing.
        const qint64 lignes = raw.step(requeteListe, bornesListe);
        mesure(
            QStringLiteral("Liste d'une période (PDF, lignes = étapes)"), int(lignes),
            [&] {
                const auto liste = chargeListePeriode(dm.dbQualite(), periode);
                if (liste)
                    report::writeDocument(listeNonConformites(*liste, QDate(2026, 12, 14)),
                                          QDir(dir).filePath(QStringLiteral("liste.pdf")));
            },
            [&] { raw.step(requeteListe, bornesListe); });
        // The same document as above, now against a loop that draws the same rows. The first ratio
        // includes the whole cost of making a PDF; this one leaves what the layout of the program
        // adds to plain drawing.
        mesure(
            QStringLiteral("Liste d'une période (PDF / boucle QPdfWriter nue)"), int(lignes),
            [&] {
                const auto liste = chargeListePeriode(dm.dbQualite(), periode);
                if (liste)
                    report::writeDocument(listeNonConformites(*liste, QDate(2026, 12, 14)),
                                          QDir(dir).filePath(QStringLiteral("liste.pdf")));
            },
            [&] {
                pdfNu(raw, requeteListe, bornesListe,
                      QDir(rawDir).filePath(QStringLiteral("liste.pdf")));
            });
    }

    // Shared by the measures below: it is filled here, and the pivots marked "table remplie" then
    // time the grouping alone. Moving them above this point would change what they measure.
    TableAnalyse table;
    mesure(
        QStringLiteral("Table d'analyse"), n, [&] { table.remplit(qualite); },
        [&] { raw.step(RequeteAnalyse()); }, 3);
    mesure(
        QStringLiteral("Table d'analyse + pivot par défaut"), n,
        [&] {
            table.remplit(qualite);
            CalculePivot(table, DispositionParDefaut(table));
        },
        [&] { raw.step(RequeteAnalyse()); }, 3);
    // The default pivot (count per service) against the single GROUP BY that
    // answers it.
    // As the window does: only the columns of the layout, grouped.
    mesure(
        QStringLiteral("Table d'analyse + pivot par défaut (contre GROUP BY)"), n,
        [&] {
            // A new table at each run, so no column loaded by the run before can shorten the next
            // one.
            TableAnalyse t;
            t.setFichier(qualite);
            CalculePivot(t, DispositionParDefaut(t));
        },
        [&] {
            raw.step("select SE_NOM, count(*) from NonConformite left join Service on "
                     "SE_COMPTEUR = NC_SERVICE group by 1");
        },
        3);
    // The default layout with only its columns replaced, by the year and then the measures. The
    // percentage views further down start from the same layout.
    DispositionPivot deuxAxes = DispositionParDefaut(table);
    deuxAxes.colonnes = {*ChampParNom(table, QStringLiteral("DATE:annee")), ChampPivot::mesures()};
    mesure(
        QStringLiteral("Pivot service × année (table remplie)"), n,
        [&] { CalculePivot(table, deuxAxes); },
        [&] {
            raw.step("select SE_NOM, substr(NC_DATE, 1, 4), count(*) from NonConformite left join "
                     "Service on SE_COMPTEUR = NC_SERVICE group by 1, 2");
        },
        3);

    // The step level, the percentage views, the Pareto, the criticality
    // ranking and the rate control chart, each against the one query that
    // computes the same figures.
    TableAnalyse etapes;
    // Set before the table is filled, because the level decides what one row stands for, here a
    // step.
    etapes.setNiveau(NiveauAnalyse::Etapes);
    mesure(
        QStringLiteral("Table d'analyse par étape + pivot par défaut"), n,
        [&] {
            etapes.remplit(qualite);
            CalculePivot(etapes, DispositionParDefaut(etapes));
        },
        [&] { raw.step(RequeteAnalyse(NiveauAnalyse::Etapes)); }, 3);
    // The window sums run after the GROUP BY, over the counts of the groups. Take service A with
    // 30 in 2021 and 10 in 2022, and service B with 60 in 2021. The cell A, 2021 is 30 / 100 = 30
    // % of the total, 30 / 40 = 75 % of its row and 30 / 90 = 33.3 % of its column.
    const struct
    {
        const char *nom;
        AffichageValeur affichage;
        const char *base; // the total a cell divides by
    } pourcentages[] = {
        {"Pivot service × année en % du total (table remplie)", AffichageValeur::PctTotal,
         "sum(count(*)) over ()"},
        {"Pivot service × année en % de la ligne (table remplie)", AffichageValeur::PctLigne,
         "sum(count(*)) over (partition by SE_NOM)"},
        {"Pivot service × année en % de la colonne (table remplie)", AffichageValeur::PctColonne,
         "sum(count(*)) over (partition by substr(NC_DATE, 1, 4))"},
    };
    for (const auto &pct : pourcentages) {
        // A copy for each view, so that deuxAxes keeps its own display and each turn changes only
        // this setting.
        DispositionPivot d = deuxAxes;
        d.affichage = pct.affichage;
        mesure(
            QString::fromUtf8(pct.nom), n, [&] { GrilleDuPivot(CalculePivot(table, d), table); },
            [&] {
                raw.step(QByteArray("select SE_NOM, substr(NC_DATE, 1, 4), count(*) * 100.0 / ")
                         + pct.base
                         + " from NonConformite left join Service on SE_COMPTEUR = NC_SERVICE "
                           "group by 1, 2");
            },
            3);
    }
    mesure(
        QStringLiteral("Pareto des descriptions, toutes les étapes"), n,
        [&] {
            CalculePareto(dm.dbQualite(), QStringLiteral("DESCRIPTION"), NiveauAnalyse::Etapes,
                          std::nullopt, nullptr);
        },
        [&] {
            // Grouped as the Pareto shows them: "Autre : " and its text
            // apart from the other descriptions.
            raw.step("select " + TexteDescriptionSql("ds")
                     + ", count(*) from NonConformite left join Etape_NonConformite "
                       "on EN_NC = NC_COMPTEUR left join Description ds on ds.DE_COMPTEUR = "
                       "EN_DESCRIPTION and EN_DESCRIPTION > 0 group by 1 order by 2 desc");
        },
        3);
    mesure(
        QStringLiteral("Criticité des descriptions (gravité la plus haute)"), n,
        [&] { CalculeCriticite(dm.dbQualite(), AxeGravite::Max, std::nullopt, nullptr); },
        [&] {
            // With several arguments, max() in SQLite compares the values of one row and gives
            // NULL if one of them is NULL, hence the coalesce. The outer max(g) takes the highest
            // of the group. The last column is the ranking: 12 steps with a highest severity of 4
            // give 48.
            raw.step("select " + TexteDescriptionSql("ds")
                     + ", count(*), max(g), avg(g), count(*) * max(g) from (select "
                       "EN_DESCRIPTION, EN_DESCRIPTION_AUTRE, max(coalesce(EN_GR_PATIENT, 0), "
                       "coalesce(EN_GR_PERSONNEL, 0), coalesce(EN_GR_PROCESS, 0)) g from "
                       "Etape_NonConformite join NonConformite on NC_COMPTEUR = EN_NC) left join "
                       "Description ds on ds.DE_COMPTEUR = EN_DESCRIPTION and EN_DESCRIPTION > 0 "
                       "group by 1 order by 5 desc");
        },
        3);
    // 130 periods: those of the register, repeated.
    mesure(
        QStringLiteral("Suivi du taux (130 périodes)"), n,
        [&] {
            QVector<PeriodeTaux> lues = PeriodesTaux(dm.dbQualite(), nullptr).value_or(QVector<PeriodeTaux> {});
            QVector<PeriodeTaux> periodes;
            // With 60 periods read, the list gets 60, then 60 again, then the first 10. The test
            // on an empty list is needed because adding nothing would never reach 130.
            while (!lues.isEmpty() && periodes.size() < 130)
                periodes += lues.mid(0, 130 - periodes.size());
            CalculeSuiviTaux(periodes);
        },
        [&] {
            raw.step("select PE_COMPTEUR, PE_DEBUT, PE_FIN, PE_NB_PREP, PE_NB_NC from Periode where "
                     "PE_NB_PREP > 0 and PE_DEBUT is not null and PE_NB_NC is not null order by "
                     "PE_DEBUT, PE_COMPTEUR");
        },
        3);

    // The whole range of generated dates, the same as the two dates given to the program, so both
    // sides export every record. The texts fill the two date parameters of the export query.
    const QList<QByteArray> bornes = {"2021-01-01", "2025-12-31"};
    mesure(
        QStringLiteral("Export détaillé (.xlsx / CSV brut)"), n,
        [&] {
            ExporteNonConformites(dm.dbQualite(), DocumentExport::Detail, QDate(2021, 1, 1),
                                  QDate(2025, 12, 31),
                                  QDir(dir).filePath(QStringLiteral("detail.xlsx")));
        },
        [&] {
            dumpCsv(raw, RequeteExport(DocumentExport::Detail), bornes,
                    QDir(rawDir).filePath(QStringLiteral("detail.csv")));
        });
    // The same export timed against a bare writer of the same format. Against the CSV, the ratio
    // mostly shows what an .xlsx file costs; here, what the program adds to the library.
    mesure(
        QStringLiteral("Export détaillé (.xlsx / boucle libxlsxwriter nue)"), n,
        [&] {
            ExporteNonConformites(dm.dbQualite(), DocumentExport::Detail, QDate(2021, 1, 1),
                                  QDate(2025, 12, 31),
                                  QDir(dir).filePath(QStringLiteral("detail.xlsx")));
        },
        [&] {
            xlsxNu(raw, RequeteExport(DocumentExport::Detail), bornes,
                   QDir(rawDir).filePath(QStringLiteral("detail.xlsx")));
        });

    // Every open period, first compute (no count yet), then again.
    const char *raz = "update Periode set PE_NB_NC = null, PE_PCT_NC = null";
    const char *recalcul
        = "update Periode set PE_NB_NC = (select count(NC_COMPTEUR) from NonConformite where "
          "NC_DATE between PE_DEBUT and PE_FIN), PE_PCT_NC = round(100.0 * (select "
          "count(NC_COMPTEUR) from NonConformite where NC_DATE between PE_DEBUT and PE_FIN) / "
          "PE_NB_PREP, 3) where PE_TERMINEE = 0";
    // A second connection to the program's own file, needed because the counts must be erased
    // there as well as in the raw copy.
    Raw rawProgramme(qualite);
    mesure(
        QStringLiteral("Recalcul des périodes (premier)"), n,
        [&] { CalculePeriodes(dm.tblPeriodeQualite); }, [&] { raw.exec(recalcul); }, 1,
        [&] {
            raw.exec(raz);
            rawProgramme.exec(raz);
            // The erasing went through another connection, so the table must read its rows again
            // before the program recomputes them.
            dm.tblPeriodeQualite->refresh();
        });
    mesure(
        QStringLiteral("Recalcul des périodes (suivant)"), n,
        [&] { CalculePeriodes(dm.tblPeriodeQualite); }, [&] { raw.exec(recalcul); }, 3);

    mesure(
        QStringLiteral("Suppression avec renumérotation"), n,
        [&] {
            // Row recordCount() / 2, counted from 0, is the row that the raw query reaches with
            // its offset: 500, so number 501, for 1000 records. Both sides then renumber the same
            // half. It runs once, since each run removes a record.
            dm.tblNonConformite->setCurrentRow(dm.tblNonConformite->recordCount() / 2);
            SupprimeNonConformite(dm.tblNonConformite);
            RenumeroteNonConformites(dm.tblNonConformite);
        },
        [&] {
            raw.exec("begin");
            raw.exec("delete from Etape_NonConformite where EN_NC = (select NC_COMPTEUR from "
                     "NonConformite order by NC_NUMERO limit 1 offset (select count(*) / 2 from "
                     "NonConformite))");
            // The record is found as the one left without steps. This holds because the generation
            // gives every record at least one, so the first delete leaves exactly one record
            // without any.
            raw.exec("delete from NonConformite where NC_COMPTEUR not in (select EN_NC from "
                     "Etape_NonConformite)");
            // The ranks follow the keys, so the numbers close up over the gap: after 501 is
            // removed, 502 becomes 501 and the numbers run to n - 1.
            raw.exec("update NonConformite set NC_NUMERO = r.n from (select NC_COMPTEUR k, "
                     "row_number() over (order by NC_COMPTEUR) n from NonConformite) r "
                     "where r.k = NonConformite.NC_COMPTEUR");
            raw.exec("commit");
        });

    // A register kept in a CSV file of n rows (one step each) imported into
    // an empty register, against the same rows written with one prepared
    // INSERT per row in one transaction (values ready, no file read).
    {
        const QString csv = QDir(tmp).filePath(QStringLiteral("import%1.csv").arg(n));
        const QString cible = QDir(tmp).filePath(QStringLiteral("import%1").arg(n));
        const QString cibleBrut = QDir(tmp).filePath(QStringLiteral("importbrut%1").arg(n));
        const char *services[] = {"Hématologie clinique", "Oncologie médicale", "Oncologie thoracique"};
        // The rows of the CSV file kept in memory, so that the raw side has its values without
        // reading or splitting the file.
        QList<QList<QByteArray>> valeurs;
        {
            Raw ref(qualite);
            const QList<qint64> clesEtapes = ref.keys("select ET_COMPTEUR from Etape order by 1");
            // Real names from the reference tables, the same for every row: the file gives stages,
            // points, descriptions and decisions by name, as a hand-kept register would.
            QByteArray etape, point, description, decision;
            ref.step("select ET_NOM, PO_NOM, DE_NOM from Etape join Point on PO_ETAPE = ET_COMPTEUR "
                     "join Description on DE_POINT = PO_COMPTEUR order by DE_COMPTEUR limit 1",
                     {}, [&](sqlite3_stmt *st) {
                         etape = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
                         point = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
                         description = reinterpret_cast<const char *>(sqlite3_column_text(st, 2));
                     });
            ref.step("select DE_NOM from Decision order by DE_COMPTEUR limit 1", {},
                     [&](sqlite3_stmt *st) {
                         decision = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
                     });
            Q_UNUSED(clesEtapes);
            QFile f(csv);
            f.open(QIODevice::WriteOnly);
            // 13 titles, in the same order as the 13 values of each row below.
            f.write("NUMERO;DATE;Ordonnancier;PERSONNE;SERVICE;COMMENTAIRE;ETAPE;POINT;DESCRIPTION;"
                    "DECISION;GRAVITE_PATIENT;GRAVITE_PERSONNEL;GRAVITE_PROCESS\n");
            const QDate debut(2021, 1, 1);
            for (int i = 0; i < n; ++i) {
                // Dates repeat after 1800 days: row 1800 falls again on 01/01/2021. They are
                // written day first, so they have to be converted to the ISO form on both sides.
                const QByteArray date = debut.addDays(i % 1800).toString(QStringLiteral("dd/MM/yyyy")).toUtf8();
                const QList<QByteArray> l = {QByteArray::number(i + 1), date, "ORD-" + QByteArray::number(i),
                                             "Déclarant " + QByteArray::number(i % 40), services[i % 3],
                                             "Constat n° " + QByteArray::number(i), etape, point, description,
                                             decision, QByteArray::number(i % 4), "1", "0"};
                valeurs.append(l);
                f.write(l.join(';') + '\n');
            }
        }
        // A pointer, because the files must be closed, replaced and opened again between the two
        // sides.
        std::unique_ptr<TdmdDatas> di;
        auto copies = [&] {
            // The databases are closed before their folder is removed; Windows would refuse to
            // delete files still open. Both folders are then made again from the delivered files,
            // so each side writes into a register without the rows of the other.
            di.reset();
            for (const QString &d : {cible, cibleBrut}) {
                QDir(d).removeRecursively();
                QDir().mkpath(d);
                for (const char *fn : {TdmdDatas::MainFileName, TdmdDatas::QualityFileName}) {
                    const QString name = QString::fromLatin1(fn);
                    QFile::copy(QDir(programDir).filePath(name), QDir(d).filePath(name));
                    QFile::setPermissions(QDir(d).filePath(name), QFile::ReadOwner | QFile::WriteOwner);
                }
            }
            di = std::make_unique<TdmdDatas>();
            di->setDataDir(cible);
            // Opened during the preparation, so the time of the program covers the import and not
            // the opening.
            di->OuvreBaseQualite();
        };
        mesure(
            QStringLiteral("Import CSV (contre un INSERT préparé par ligne)"), n,
            [&] { ImporteNonConformites(di->dbQualite(), cible, csv, OptionsImport()); },
            [&] {
                Raw r(QDir(cibleBrut).filePath(QString::fromLatin1(TdmdDatas::QualityFileName)));
                r.exec("begin");
                sqlite3_stmt *st = nullptr;
                const char *sql = "insert into NonConformite (NC_NUMERO, NC_DATE, NC_ORDONNANCIER, "
                                  "NC_PERSONNE, NC_SERVICE, NC_COMMENTAIRE) values (?, ?, ?, ?, ?, ?)";
                sqlite3_prepare_v2(r.db, sql, -1, &st, nullptr);
                for (const QList<QByteArray> &l : std::as_const(valeurs)) {
                    sqlite3_bind_int64(st, 1, l.at(0).toLongLong());
                    // From 05/01/2021 to 2021-01-05, the form that the generated register uses and
                    // that sorts correctly as text.
                    const QByteArray iso = QDate::fromString(QString::fromLatin1(l.at(1)), QStringLiteral("dd/MM/yyyy"))
                                               .toString(Qt::ISODate).toLatin1();
                    sqlite3_bind_text(st, 2, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
                    // Values 2 to 5 go to parameters 3 to 6. They need no copy, as valeurs
                    // outlives the statement.
                    for (int c = 2; c < 6; ++c)
                        sqlite3_bind_text(st, c + 1, l.at(c).constData(), int(l.at(c).size()), SQLITE_STATIC);
                    sqlite3_step(st);
                    sqlite3_reset(st);
                }
                sqlite3_finalize(st);
                r.exec("commit");
            },
            1, copies);
        di.reset();
    }

    // The main window: a process started until the first screen is shown,
    // against a process that shows a bare Qt window.
    auto lance = [&](const QString &mode) {
        // Starts this same executable with the mode and the folder; main() recognises the two
        // arguments and goes to enfant(). The wait is limited to two minutes, and the time
        // includes the start and the end of the process.
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {mode, dir});
        p.waitForFinished(120000);
    };
    mesure(
        QStringLiteral("Démarrage de la fenêtre (processus, contre fenêtre Qt nue)"), n,
        [&] { lance(QStringLiteral("--fenetre")); }, [&] { lance(QStringLiteral("--nue")); }, 3);
}

// Child processes of the window start measure.
int enfant(const QString &mode, const QString &dir)
{
    // The floor of the comparison: a process that loads Qt, paints one empty window of the size
    // used for the register page, and leaves without entering an event loop.
    if (mode == QLatin1String("--nue")) {
        QMainWindow w;
        w.resize(1000, 700);
        w.show();
        QApplication::processEvents();
        return 0;
    }
    // Declared before the window, so it is destroyed after it: the window holds a pointer to it.
    TdmdDatas dm;
    dm.setDataDir(dir);
    auto w = TfrmMain::create(&dm, QDir(dir).filePath(QStringLiteral("bench.ini")));
    if (!w)
        return 1;
    w->show();
    // Handles the events already waiting, the first painting among them, then the process ends.
    // The parent takes that end as the moment when the first screen is shown.
    QApplication::processEvents();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Set before any window or document is made, so that they all format dates and numbers in the
    // French way, whatever the machine.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Tested before the options are read: the loop below does not know these two modes and would
    // stop on an unknown option.
    if (argc == 3 && (qstrcmp(argv[1], "--nue") == 0 || qstrcmp(argv[1], "--fenetre") == 0))
        return enfant(QString::fromLatin1(argv[1]), QString::fromLocal8Bit(argv[2]));
    QList<int> sizes = {1000, 10000, 100000};
    bool keep = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--help") || args.at(i) == QLatin1String("-h")) {
            std::fputs("Usage : olmu-bench [--sizes 1000,10000,100000] [--million] [--keep]\n"
                       "  --sizes N,N,...  tailles des registres générés (non-conformités)\n"
                       "  --million        ajoute un registre de 1 000 000 non-conformités\n"
                       "  --keep           garde le dossier temporaire (son nom est écrit)\n"
                       "  --help           cette aide\n"
                       "Le tableau (Markdown) va sur la sortie standard, l'avancement sur la\n"
                       "sortie d'erreur. À lancer avec QT_QPA_PLATFORM=offscreen.\n",
                       stdout);
            return 0;
        }
        // Without a value after it, --sizes is not taken here and ends in the message on unknown
        // options. The ++i below skips the value so that it is not read as an option.
        if (args.at(i) == QLatin1String("--sizes") && i + 1 < args.size()) {
            // Replaces the default sizes, and also the size added by a --million placed earlier on
            // the line; placed after, --million adds to the list.
            sizes.clear();
            for (const QString &s : args.at(++i).split(QLatin1Char(',')))
                sizes.append(s.toInt());
        } else if (args.at(i) == QLatin1String("--million")) {
            // Avoids measuring the same size twice when --sizes already contains it.
            if (!sizes.contains(1000000))
                sizes.append(1000000);
        } else if (args.at(i) == QLatin1String("--keep")) {
            keep = true;
        } else {
            std::fprintf(stderr, "Option inconnue : %s (olmu-bench --help)\n", qPrintable(args.at(i)));
            return 1;
        }
    }
    // Created after the options are read, so --help or an unknown option leaves nothing on disk.
    // The folder and all the registers are removed at the end of main(), unless --keep is given.
    QTemporaryDir tmp;
    tmp.setAutoRemove(!keep);
    if (keep)
        std::fprintf(stderr, "Dossier : %s\n", qPrintable(tmp.path()));
    // The delivered files, for the commands whose time must not depend on
    // the register.
    const QString livres = QDir(tmp.path()).filePath(QStringLiteral("livres"));
    QDir().mkpath(livres);
    for (const char *f : {TdmdDatas::MainFileName, TdmdDatas::QualityFileName}) {
        const QString name = QString::fromLatin1(f);
        // The delivered files are looked for beside the executable. They are copied too, so that
        // no command ever opens the originals.
        QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath(name),
                    QDir(livres).filePath(name));
        QFile::setPermissions(QDir(livres).filePath(name), QFile::ReadOwner | QFile::WriteOwner);
    }
    // The sizes run one after another and share only the folder and the list of results, so the
    // table keeps their order.
    for (int n : sizes)
        banc(n, QCoreApplication::applicationDirPath(), livres, tmp.path());
    // Printed once everything is measured, so the table comes out in one piece.
    imprime();
    return 0;
}
