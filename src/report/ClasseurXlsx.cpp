#include "report/ClasseurXlsx.h"

#include "storage/FichierSortie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <xlsxwriter.h>

#include <cmath>

namespace olmu {

namespace {

// Widths in characters of the default font, as the spreadsheet counts them.
constexpr double LargeurMin = 6.0;
constexpr double LargeurMax = 80.0;
// A printed document's tables: a little wider, a little narrower at most.
constexpr double LargeurMinEtat = 8.0;
constexpr double LargeurMaxEtat = 60.0;
// The spreadsheet keeps at most this many characters in a cell.
constexpr int TexteMax = 32767;

int caracteresUtf8(const char *s, int n)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            ++count;
    return count;
}

// True when the bytes are well-formed UTF-8 (no overlong form, surrogate
// or code point beyond U+10FFFF).
bool utf8Valide(const char *s, int n)
{
    const auto *u = reinterpret_cast<const unsigned char *>(s);
    int i = 0;
    while (i < n) {
        const unsigned char c = u[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int suite = 0;
        unsigned min = 0, cp = 0;
        if ((c & 0xE0) == 0xC0) {
            suite = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            suite = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            suite = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= suite; ++k) {
            if (i + k >= n || (u[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (u[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += suite + 1;
    }
    return true;
}

} // namespace

struct ClasseurXlsx::Private
{
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *sheet = nullptr; // the sheet being written
    QList<lxw_worksheet *> sheets; // every sheet, in order
    QString sheetName; // the first sheet's; the next ones add " (2)", ...
    QStringList titles;
    int lignesParFeuille = LignesParFeuilleMax;
    bool sheetFull = false; // the next row starts a further sheet
    lxw_format *cellule = nullptr; // thin border
    lxw_format *titre = nullptr; // bold, thin border
    lxw_format *date = nullptr; // dd/mm/yyyy, thin border
    lxw_format *decimal2 = nullptr;
    lxw_format *entete = nullptr; // bold, grey, thin border
    QString target;
    std::unique_ptr<storage::FichierSortie> sortie; // the temporary file, renamed when complete
    QByteArray tmpDir; // kept alive while the workbook is open
    QVector<int> widths; // characters
    int columns = 0;
    bool grille = true; // a grid: a fixed set of columns, every cell bordered
    lxw_row_t row = 1; // next data row (0 holds a grid's titles)
    int rows = 0;
    bool failed = false;

    void mesure(int column, int chars)
    {
        if (column >= 0 && column < widths.size() && chars > widths[column])
            widths[column] = chars;
    }
    // Adds a sheet named after the first one ("Nom (2)" for the second), with
    // a grid's title row, frozen.
    void ajouteFeuille()
    {
        QString name = sheetName;
        if (!sheets.isEmpty()) {
            const QString suffix = QStringLiteral(" (%1)").arg(sheets.size() + 1);
            name = sheetName.left(31 - int(suffix.size())).trimmed() + suffix;
        }
        sheet = workbook_add_worksheet(workbook, name.toUtf8().constData());
        if (!sheet) {
            failed = true;
            return;
        }
        sheets.append(sheet);
        sheetFull = false;
        row = grille ? 1 : 0;
        if (!grille)
            return;
        for (int c = 0; c < columns; ++c) {
            const QByteArray utf8 = titles.at(c).toUtf8();
            verifie(worksheet_write_string(sheet, 0, lxw_col_t(c), utf8.constData(), titre));
        }
        worksheet_freeze_panes(sheet, 1, 0);
    }
    bool prend(int column)
    {
        if (sheetFull)
            ajouteFeuille();
        if (!sheet || column < 0 || (grille && column >= columns))
            return false;
        if (column >= columns) {
            // A document's tables have their own columns: the sheet widens.
            columns = column + 1;
            widths.resize(columns);
        }
        return true;
    }
    void verifie(lxw_error e)
    {
        if (e != LXW_NO_ERROR)
            failed = true;
    }
};

ClasseurXlsx::ClasseurXlsx() : d(std::make_unique<Private>()) { }

ClasseurXlsx::~ClasseurXlsx()
{
    if (d->workbook) {
        // Abandoned: nothing is compressed or written; the temporary file
        // goes away with the FichierSortie.
        lxw_workbook_free(d->workbook);
    }
}

bool ClasseurXlsx::ouvre(const QString &fileName, const QString &sheetName,
                         const QStringList &titles, QString *error, Presentation presentation)
{
    d->grille = presentation == Presentation::Grille;
    const QFileInfo info(fileName);
    d->target = info.absoluteFilePath();
    // Written under a plain temporary name beside the target (the engine
    // takes 8-bit file names), then renamed: a half-written file never
    // carries the name, and the target is checked like every output's.
    d->sortie = std::make_unique<storage::FichierSortie>(d->target);
    if (!d->sortie->ouvre(error))
        return false;
    d->sortie->fermeTemporaire();
    d->tmpDir = QFile::encodeName(QDir::toNativeSeparators(QDir::tempPath()));
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = d->tmpDir.data();
    const QByteArray path = QFile::encodeName(QDir::toNativeSeparators(d->sortie->temporaire()));
    d->workbook = workbook_new_opt(path.constData(), &options);
    if (!d->workbook) {
        if (error)
            *error = QStringLiteral("Impossible de créer le fichier \"%1\".")
                         .arg(QDir::toNativeSeparators(d->target));
        return false;
    }
    QString name = sheetName.left(31);
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        name.replace(c, QLatin1Char(' '));
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Feuille");
    d->sheetName = name;
    // A document's data cells carry no border: only a grid's do.
    const uint8_t bord = d->grille ? LXW_BORDER_THIN : LXW_BORDER_NONE;
    if (d->grille) {
        d->cellule = workbook_add_format(d->workbook);
        format_set_border(d->cellule, bord);
    }
    d->titre = workbook_add_format(d->workbook);
    format_set_border(d->titre, bord);
    format_set_bold(d->titre);
    d->date = workbook_add_format(d->workbook);
    format_set_border(d->date, bord);
    format_set_num_format(d->date, "dd/mm/yyyy");
    d->decimal2 = workbook_add_format(d->workbook);
    format_set_border(d->decimal2, bord);
    format_set_num_format(d->decimal2, "#,##0.00");
    d->entete = workbook_add_format(d->workbook);
    format_set_bold(d->entete);
    format_set_bg_color(d->entete, 0xF0F0F0);
    format_set_border(d->entete, LXW_BORDER_THIN);
    if (d->grille) {
        d->titles = titles;
        d->columns = int(titles.size());
        d->widths.fill(0, d->columns);
        // Bold letters are a little wider.
        for (int c = 0; c < d->columns; ++c)
            d->mesure(c, int(titles.at(c).size()) + 1);
    }
    d->ajouteFeuille();
    return d->sheet != nullptr;
}

void ClasseurXlsx::setLignesParFeuille(int lignes)
{
    d->lignesParFeuille = qBound(2, lignes, LignesParFeuilleMax);
}

int ClasseurXlsx::feuilles() const
{
    return int(d->sheets.size());
}

void ClasseurXlsx::texte(int column, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    texteUtf8(column, utf8.constData(), int(utf8.size()));
}

void ClasseurXlsx::texteUtf8(int column, const char *utf8, int length)
{
    if (length <= 0 || !d->prend(column))
        return; // an empty cell is not written
    QByteArray copy;
    if (!utf8Valide(utf8, length)) {
        // Bytes that are not UTF-8 (a file edited by another tool) would
        // make the workbook unreadable: each becomes U+FFFD, as on screen.
        copy = QString::fromUtf8(utf8, length).toUtf8();
        utf8 = copy.constData();
        length = int(copy.size());
    }
    if (length > TexteMax) {
        // The spreadsheet keeps at most TexteMax characters.
        QString s = QString::fromUtf8(utf8, length);
        if (s.size() > TexteMax)
            s.truncate(TexteMax);
        copy = s.toUtf8();
        utf8 = copy.constData();
        length = int(copy.size());
    }
    d->verifie(worksheet_write_string(d->sheet, d->row, lxw_col_t(column), utf8, d->cellule));
    // A long text wraps on screen anyway: the widest line decides.
    int widest = 0, start = 0;
    for (int i = 0; i <= length; ++i) {
        if (i == length || utf8[i] == '\n') {
            widest = qMax(widest, caracteresUtf8(utf8 + start, i - start));
            start = i + 1;
        }
    }
    d->mesure(column, widest);
}

void ClasseurXlsx::entier(int column, qint64 value)
{
    if (!d->prend(column))
        return;
    d->verifie(
        worksheet_write_number(d->sheet, d->row, lxw_col_t(column), double(value), d->cellule));
    d->mesure(column, int(QString::number(value).size()));
}

void ClasseurXlsx::nombre(int column, double value, int decimals)
{
    if (!std::isfinite(value) || !d->prend(column))
        return; // no number: the cell is not written
    lxw_format *format = decimals == 2 ? d->decimal2 : d->cellule;
    d->verifie(worksheet_write_number(d->sheet, d->row, lxw_col_t(column), value, format));
    d->mesure(column, int(QString::number(value, 'f', decimals < 0 ? 2 : decimals).size()) + 1);
}

void ClasseurXlsx::date(int column, const QDate &date)
{
    if (!date.isValid() || !d->prend(column))
        return; // no date: the cell is not written
    lxw_datetime dt = {date.year(), date.month(), date.day(), 0, 0, 0.0};
    d->verifie(worksheet_write_datetime(d->sheet, d->row, lxw_col_t(column), &dt, d->date));
    d->mesure(column, 10);
}

void ClasseurXlsx::booleen(int column, bool value)
{
    texte(column, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void ClasseurXlsx::gras(int column, const QString &text)
{
    if (!d->prend(column))
        return;
    const QByteArray utf8 = text.left(TexteMax).toUtf8();
    if (utf8.isEmpty())
        d->verifie(worksheet_write_blank(d->sheet, d->row, lxw_col_t(column), d->titre));
    else
        d->verifie(
            worksheet_write_string(d->sheet, d->row, lxw_col_t(column), utf8.constData(), d->titre));
    d->mesure(column, int(text.size()) + 1);
}

void ClasseurXlsx::finLigne()
{
    if (d->sheetFull)
        d->ajouteFeuille(); // a row left empty still takes its place
    if (!d->sheet)
        return;
    ++d->row;
    ++d->rows;
    // The sheet is full: the next row goes to a further one, started only
    // when there is one to write.
    if (d->grille && int(d->row) >= d->lignesParFeuille)
        d->sheetFull = true;
}

void ClasseurXlsx::entete(int column, const QString &text)
{
    if (!d->prend(column))
        return;
    const QByteArray utf8 = text.left(TexteMax).toUtf8();
    if (utf8.isEmpty())
        d->verifie(worksheet_write_blank(d->sheet, d->row, lxw_col_t(column), d->entete));
    else
        d->verifie(worksheet_write_string(d->sheet, d->row, lxw_col_t(column), utf8.constData(),
                                          d->entete));
    d->mesure(column, int(text.size()) + 1);
}

int ClasseurXlsx::lignes() const
{
    return d->rows;
}

bool ClasseurXlsx::ferme(QString *error, const std::function<bool()> &continuer)
{
    if (!d->workbook)
        return false;
    for (int c = 0; c < d->columns; ++c) {
        const double width = d->grille
            ? qBound(LargeurMin, d->widths[c] + 2.0, LargeurMax)
            : qBound(LargeurMinEtat, d->widths[c] * 1.1 + 2.0, LargeurMaxEtat);
        for (lxw_worksheet *sheet : std::as_const(d->sheets))
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr);
    }
    const lxw_error e = workbook_close(d->workbook);
    d->workbook = nullptr;
    d->sheet = nullptr;
    const QString where = QDir::toNativeSeparators(d->target);
    if (e != LXW_NO_ERROR || d->failed) {
        d->sortie->abandonne();
        if (error)
            *error = QStringLiteral("Le fichier \"%1\" n'a pas pu être écrit (%2).")
                         .arg(where, QString::fromUtf8(lxw_strerror(e)));
        return false;
    }
    if (continuer && !continuer()) {
        d->sortie->abandonne();
        if (error)
            *error = QStringLiteral("Exportation interrompue.");
        return false;
    }
    if (!d->sortie->valide(error))
        return false;
    return true;
}

} // namespace olmu
