// Workbook reader (.xlsx): the zip container through libzip, its XML parts
// through QXmlStreamReader. The shared strings and the cell styles are read
// first; the sheet is then read row by row as it is unzipped. Formulas are
// never evaluated: their cached value is taken, as text.
#include "register/LecteurTableur.h"

#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>

namespace olmu {

namespace {

// Beyond this many characters of shared strings the workbook is refused.
constexpr qint64 TexteMaxPartage = 64 * 1024 * 1024;

QString messageEndommage(const QString &detail)
{
    return QStringLiteral("Le classeur est endommagé ou n'est pas un classeur .xlsx (%1).")
        .arg(detail);
}

// "ABC12" -> column index (0-based) of its letters; -1 without letters.
int colonneDeReference(QStringView ref)
{
    // Letters count as digits from 1 to 26 in base 26. For "AB12", A gives 1, B gives 1 * 26 + 2 =
    // 28, the digit 1 stops the loop and the index is 27. "XFD" gives 16383, the last column kept.
    int col = 0, lettres = 0;
    for (const QChar c : ref) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            col = col * 26 + (u - u'A' + 1);
        else if (u >= u'a' && u <= u'z')
            col = col * 26 + (u - u'a' + 1);
        else
            break;
        // Stopping at the fifth letter also keeps col from overflowing on a long run of letters.
        // litLigne drops a cell placed at this index.
        if (++lettres > 4)
            return ColonnesMaxTableur; // beyond what is read
    }
    return lettres ? col - 1 : -1;
}

// Tells whether a number shown with this format is a day. The workbook stores dates as plain
// numbers, so the format is the only sign of it.
bool formatEstDate(int id, const QString &code)
{
    // These built-in ids carry their meaning without any format code in the workbook, so they are
    // answered before the code is looked at.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58) || (id >= 71 && id <= 81))
        return code.isEmpty() || id < 164;
    if (code.isEmpty())
        return false;
    bool d = false, y = false, m = false, h = false, s = false;
    bool guillemets = false;
    int crochets = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        // Quoted text is shown as it stands and its letters are not date codes.
        if (c == u'"') {
            guillemets = !guillemets;
            continue;
        }
        if (guillemets)
            continue;
        // The character after a backslash is literal, after an underscore it sets a width and
        // after a star it is a filler; it is skipped in each case.
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        // Brackets hold things such as colours: the d of [Red] must not pass for a day.
        if (c == u'[') {
            ++crochets;
            continue;
        }
        if (c == u']') {
            crochets = qMax(0, crochets - 1);
            continue;
        }
        if (crochets)
            continue;
        switch (c.toLower().unicode()) {
        case u'd': d = true; break;
        case u'y': y = true; break;
        case u'm': m = true; break;
        case u'h': h = true; break;
        case u's': s = true; break;
        default: break;
        }
    }
    // An m means months or minutes. With an h or an s seen and neither d nor y, it is taken for
    // minutes: "mmm" is a date, "hh:mm" and "mm:ss" are not.
    return d || y || (m && !h && !s);
}

// A serial day of the workbook as a date; invalid when out of any range.
QDate dateDeSerie(double serie, bool base1904)
{
    // The bound keeps the 1900 system within four-digit years: 2958465 days after 30/12/1899 is
    // 31/12/9999. The test for finite values comes first because NaN passes both comparisons.
    if (!std::isfinite(serie) || serie < 0 || serie >= 2958466)
        return {};
    // The fraction is the time of day and is dropped: 45000.75 gives day 45000, 15/03/2023.
    const qint64 jour = qint64(std::floor(serie));
    if (base1904)
        return QDate(1904, 1, 1).addDays(jour);
    // Day 0 is what a time alone gives, such as 0.5 for noon. It has no date here, and litCellule
    // then keeps the number.
    if (jour == 0)
        return {};
    // The 1900 system counts a 29 February 1900 that never was.
    if (jour < 60)
        return QDate(1899, 12, 31).addDays(jour);
    // From day 60 on, the origin moves back by one day to absorb the extra one. Day 59 is
    // 28/02/1900 from the other origin, day 60 falls on 28/02/1900 again, and day 61 is
    // 01/03/1900.
    return QDate(1899, 12, 30).addDays(jour);
}

QString nombreEnTexte(double v)
{
    return QString::number(v, 'g', 15);
}

// libzip reading the caller's device.
struct SourceDevice
{
    // Belongs to the caller, who keeps it open as long as the reader lives.
    QIODevice *device;
    zip_error_t erreur;
};

// The callback through which libzip asks for everything it needs from the archive. Failures are
// left in s->erreur, which libzip fetches with ZIP_SOURCE_ERROR.
zip_int64_t lisSource(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto *s = static_cast<SourceDevice *>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        // The archive is taken from the first byte of the device, wherever it stood before.
        return s->device->seek(0) ? 0 : -1;
    case ZIP_SOURCE_READ: {
        const qint64 n = s->device->read(static_cast<char *>(data), qint64(qMin<zip_uint64_t>(len, 1 << 30)));
        if (n < 0)
            zip_error_set(&s->erreur, ZIP_ER_READ, 0);
        return n;
    }
    // Nothing to release: the device is the caller's and the SourceDevice is a member of the
    // reader.
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(s->device->size());
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->erreur, data, len);
    case ZIP_SOURCE_SEEK: {
        // libzip packs the offset and its origin (start, current position or end) into `data`;
        // this helper turns them into an absolute position, or a negative value with the error
        // set.
        const zip_int64_t pos = zip_source_seek_compute_offset(
            zip_uint64_t(s->device->pos()), zip_uint64_t(s->device->size()), data, len, &s->erreur);
        if (pos < 0 || !s->device->seek(pos))
            return -1;
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return s->device->pos();
    // Seek and tell are part of the list because the directory of a zip archive stands at its end
    // and has to be reached before any entry. The list ends at -1.
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
                                              -1);
    default:
        zip_error_set(&s->erreur, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// One entry of the archive, read as it is unzipped.
class EntreeZip final : public QIODevice
{
public:
    // Takes ownership of f, which the destructor closes. The archive must therefore outlive this
    // object.
    explicit EntreeZip(zip_file_t *f)
        : m_f(f)
    {
        open(QIODevice::ReadOnly);
    }
    ~EntreeZip() override
    {
        close();
        zip_fclose(m_f);
    }
    bool isSequential() const override { return true; }
    qint64 lus() const { return m_lus; }

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        // zip_fread returns the number of bytes, 0 at the end and -1 on failure. The count kept is
        // of unzipped bytes, to compare with the unzipped size of the part.
        const zip_int64_t n = zip_fread(m_f, data, zip_uint64_t(maxlen));
        if (n > 0)
            m_lus += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_f;
    qint64 m_lus = 0;
};

// Call ouvre() once, and suivante() only if it succeeded. ouvre() loads what the cells refer to
// (date system, styles, shared strings) and leaves m_xml at the start of the sheet; suivante()
// then moves forward through it and cannot go back.
class LecteurXlsx final : public LecteurTableur
{
public:
    explicit LecteurXlsx(QIODevice *device)
        : m_source {device, {}}
    {
        zip_error_init(&m_source.erreur);
    }
    ~LecteurXlsx() override
    {
        // The order is required: the XML reader lets go of the entry, the entry is closed while
        // its archive still exists, then the archive is discarded. Discarding also frees the
        // source, which calls lisSource again, so m_source must still be usable at that point.
        m_xml.setDevice(nullptr);
        m_feuille.reset();
        if (m_zip)
            zip_discard(m_zip);
        zip_error_fini(&m_source.erreur);
    }

    bool ouvre(const QString &feuille, QString *erreur, QStringList *feuilles)
    {
        zip_error_t e;
        zip_error_init(&e);
        zip_source_t *src = zip_source_function_create(lisSource, &m_source, &e);
        if (src) {
            m_zip = zip_open_from_source(src, ZIP_RDONLY, &e);
            // Once the archive is open it owns the source; until then the source has to be freed
            // here.
            if (!m_zip)
                zip_source_free(src);
        }
        zip_error_fini(&e);
        if (!m_zip)
            return echec(erreur, messageEndommage(QStringLiteral("archive illisible")));
        QString cible;
        // The workbook part comes first, since it gives the sheet's path and the date system.
        if (!litClasseur(feuille, &cible, erreur, feuilles))
            return false;
        if (!litStyles(erreur) || !litTextes(erreur))
            return false;
        bool absent = false;
        // Must stay the last part opened: ouvrePartie stores the size of whatever it opens in
        // m_tailleFeuille, and avancement() needs that of the sheet.
        m_feuille = ouvrePartie(cible, &absent, erreur);
        // ouvrePartie writes no message for a missing part, because some parts are optional. The
        // caller decides, and here an absent sheet is an error.
        if (!m_feuille)
            return absent ? echec(erreur, messageEndommage(QStringLiteral("feuille « %1 » absente").arg(cible)))
                          : false;
        m_xml.setDevice(m_feuille.get());
        return true;
    }

    bool suivante(QVector<CelluleTableur> &cellules, int *ligne) override
    {
        while (!m_fini && !m_xml.atEnd()) {
            const QXmlStreamReader::TokenType t = m_xml.readNext();
            // What follows the rows in the sheet holds no cells, so the parsing stops here.
            if (t == QXmlStreamReader::EndElement && m_xml.name() == u"sheetData") {
                m_fini = true;
                break;
            }
            if (t != QXmlStreamReader::StartElement || m_xml.name() != u"row")
                continue;
            bool ok = false;
            const int r = m_xml.attributes().value(QLatin1StringView("r")).toInt(&ok);
            // The row's own number is used if it moves forward, otherwise the next one. After row
            // 4, r="7" gives 7, while a missing r or r="3" gives 5. Row numbers thus always
            // increase.
            m_ligne = ok && r > m_ligne ? r : m_ligne + 1;
            cellules.clear();
            // The sheet broke off inside the row: its partial cells are not handed out, and the
            // error is set below.
            if (!litLigne(cellules))
                break;
            if (ligne)
                *ligne = m_ligne;
            // A row may hold nothing but formatted, empty cells. It is passed over, yet m_ligne
            // has counted it, so the next row keeps its right number.
            for (const CelluleTableur &c : std::as_const(cellules))
                if (!c.estVide())
                    return true;
        }
        if (m_xml.hasError() && m_erreur.isEmpty())
            m_erreur = messageEndommage(QStringLiteral("feuille illisible : %1").arg(m_xml.errorString()));
        // Any later call returns false at once, after an error as well as at the end.
        m_fini = true;
        return false;
    }

    double avancement() const override
    {
        if (m_fini)
            return 1.0;
        if (!m_feuille || m_tailleFeuille <= 0)
            return 0.0;
        return qBound(0.0, double(m_feuille->lus()) / double(m_tailleFeuille), 1.0);
    }

private:
    // Leaves the reason both with the caller and in erreur(), and returns false so that a failing
    // step can return the call itself.
    bool echec(QString *erreur, const QString &message)
    {
        if (erreur)
            *erreur = message;
        m_erreur = message;
        return false;
    }

    // Opens a part of the archive; null with `absent` set when there is no
    // such part, null with the reason otherwise.
    std::unique_ptr<EntreeZip> ouvrePartie(const QString &nom, bool *absent, QString *erreur)
    {
        // Part names are matched without regard to case.
        const zip_int64_t index = zip_name_locate(m_zip, nom.toUtf8().constData(), ZIP_FL_NOCASE);
        *absent = index < 0;
        if (*absent)
            return nullptr;
        zip_stat_t st;
        zip_stat_init(&st);
        // Failing to get the entry's details is not fatal: only its size, used for the progress,
        // and one of the signs of encryption are lost.
        const bool stat = zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) == 0;
        zip_file_t *f = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!f) {
            const int code = zip_error_code_zip(zip_get_error(m_zip));
            // A password shows either in the encryption method of the entry or in the error code
            // of the failed opening. Both lead to a message the user can act on, instead of that
            // of a damaged file.
            if ((stat && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
                || code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
                echec(erreur, QStringLiteral("Le classeur est protégé par un mot de passe : "
                                             "enregistrez-le sans mot de passe, puis importez-le de "
                                             "nouveau."));
            else
                echec(erreur, messageEndommage(QStringLiteral("partie illisible")));
            return nullptr;
        }
        m_tailleFeuille = stat && (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        return std::make_unique<EntreeZip>(f);
    }

    // Finds the path of the wanted sheet in two steps: xl/workbook.xml links its name to a
    // relation id, then the relations part links that id to a path. It also notes the date system
    // on the way.
    bool litClasseur(const QString &feuille, QString *cible, QString *erreur, QStringList *feuilles)
    {
        QList<std::pair<QString, QString>> noms; // name, relation
        {
            bool absent = false;
            const auto f = ouvrePartie(QStringLiteral("xl/workbook.xml"), &absent, erreur);
            if (!f)
                return absent ? echec(erreur, messageEndommage(QStringLiteral("xl/workbook.xml absent")))
                              : false;
            QXmlStreamReader xml(f.get());
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() == u"workbookPr") {
                    const auto v = xml.attributes().value(QLatin1StringView("date1904"));
                    m_base1904 = v == u"1" || v == u"true";
                } else if (xml.name() == u"sheet") {
                    QString rel;
                    // The attribute is written with a namespace prefix, usually r:id. Comparing
                    // the local name finds it whatever the prefix, and does not confuse it with
                    // sheetId.
                    for (const QXmlStreamAttribute &a : xml.attributes())
                        if (a.name() == u"id")
                            rel = a.value().toString();
                    noms.append({xml.attributes().value(QLatin1StringView("name")).toString(), rel});
                }
            }
            if (xml.hasError())
                return echec(erreur, messageEndommage(xml.errorString()));
        }
        // Done before the wanted sheet is looked for, so the names are handed over even if a later
        // step fails.
        if (feuilles)
            for (const auto &n : std::as_const(noms))
                feuilles->append(n.first);
        if (noms.isEmpty())
            return echec(erreur, QStringLiteral("Le classeur ne contient aucune feuille."));
        QString relation;
        if (feuille.isEmpty()) {
            relation = noms.first().second;
        } else {
            QStringList liste;
            for (const auto &n : std::as_const(noms)) {
                liste.append(n.first);
                // The first sheet of that name with a relation is kept; the names go on being
                // gathered for the error message.
                if (relation.isEmpty() && n.first.compare(feuille, Qt::CaseInsensitive) == 0)
                    relation = n.second;
            }
            if (relation.isEmpty())
                return echec(erreur,
                             QStringLiteral("Le classeur n'a pas de feuille « %1 » (feuilles : %2).")
                                 .arg(feuille, liste.join(QStringLiteral(", "))));
        }
        bool absent = false;
        const auto f = ouvrePartie(QStringLiteral("xl/_rels/workbook.xml.rels"), &absent, erreur);
        if (!f)
            return absent ? echec(erreur, messageEndommage(QStringLiteral("relations absentes"))) : false;
        QXmlStreamReader xml(f.get());
        QString chemin;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
                && xml.attributes().value(QLatin1StringView("Id")) == relation)
                chemin = xml.attributes().value(QLatin1StringView("Target")).toString();
        }
        if (chemin.isEmpty())
            return echec(erreur, messageEndommage(QStringLiteral("feuille sans partie")));
        // A target starting with "/" counts from the root of the archive, any other from xl/.
        // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both give
        // xl/worksheets/sheet1.xml.
        if (chemin.startsWith(u'/'))
            chemin = chemin.mid(1);
        else
            chemin = QStringLiteral("xl/") + chemin;
        // "xl/../x" -> "x"
        QStringList parties;
        for (const QString &p : chemin.split(u'/', Qt::SkipEmptyParts)) {
            if (p == u"..") {
                if (!parties.isEmpty())
                    parties.removeLast();
            } else if (p != u".") {
                parties.append(p);
            }
        }
        *cible = parties.join(u'/');
        return true;
    }

    // Fills m_styleDate with one entry per cell style, in file order, since a cell names its style
    // by position.
    bool litStyles(QString *erreur)
    {
        bool absent = false;
        const auto f = ouvrePartie(QStringLiteral("xl/styles.xml"), &absent, erreur);
        if (!f)
            return absent; // no styles: no dates by style
        QXmlStreamReader xml(f.get());
        // The workbook's own format codes, by id. They stand before cellXfs in the part, so they
        // are known when the styles are met.
        QHash<int, QString> formats;
        bool dansXf = false;
        while (!xml.atEnd()) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (xml.name() == u"numFmt") {
                    formats.insert(xml.attributes().value(QLatin1StringView("numFmtId")).toInt(),
                                   xml.attributes().value(QLatin1StringView("formatCode")).toString());
                } else if (xml.name() == u"cellXfs") {
                    // xf elements also occur in other lists, such as cellStyleXfs; counting those
                    // would shift the positions that cells refer to.
                    dansXf = true;
                } else if (dansXf && xml.name() == u"xf") {
                    if (m_styleDate.size() < 65536) {
                        const int id = xml.attributes().value(QLatin1StringView("numFmtId")).toInt();
                        // A built-in id has no entry in formats and passes an empty code: id 14 is
                        // a date by its number alone.
                        m_styleDate.append(formatEstDate(id, formats.value(id)));
                    }
                }
            } else if (t == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
                dansXf = false;
            }
        }
        if (xml.hasError())
            return echec(erreur, messageEndommage(xml.errorString()));
        return true;
    }

    // The text of an element holding <t> runs (a shared string, an inline
    // string), phonetic runs left out; the reader ends on its end element.
    QString texteRiche(QXmlStreamReader &xml, bool *tropLong)
    {
        QString texte;
        // Kept as a copy, because name() changes with each element read.
        const QString fin = xml.name().toString();
        int phonetique = 0;
        while (!xml.atEnd()) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (xml.name() == u"rPh")
                    ++phonetique;
                else if (xml.name() == u"t" && !phonetique) {
                    // The pieces are joined as they come: runs "Non" and "-conforme" give
                    // "Non-conforme". This call also consumes the end of the <t> element.
                    const QString morceau = xml.readElementText(QXmlStreamReader::SkipChildElements);
                    // With 32760 characters already kept and a piece of 10, place is 7: seven are
                    // added and the text is marked as cut.
                    const qsizetype place = LongueurMaxCellule - texte.size();
                    if (morceau.size() > place) {
                        *tropLong = true;
                        texte.append(QStringView(morceau).left(qMax<qsizetype>(0, place)));
                    } else {
                        texte.append(morceau);
                    }
                }
            } else if (t == QXmlStreamReader::EndElement) {
                if (xml.name() == u"rPh")
                    --phonetique;
                else if (xml.name() == fin)
                    break;
            }
        }
        return texte;
    }

    bool litTextes(QString *erreur)
    {
        bool absent = false;
        const auto f = ouvrePartie(QStringLiteral("xl/sharedStrings.xml"), &absent, erreur);
        // A workbook without shared strings is valid, so a missing part counts as success; any
        // other failure has its message already.
        if (!f)
            return absent;
        QXmlStreamReader xml(f.get());
        qint64 total = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
                bool tropLong = false;
                const QString t = texteRiche(xml, &tropLong);
                // The 16 added for each string makes short and empty ones count too: 4194304 empty
                // strings are enough to reach the limit.
                total += t.size() + 16;
                if (total > TexteMaxPartage)
                    return echec(erreur, QStringLiteral("Le classeur contient trop de texte pour "
                                                        "être importé."));
                // Empty strings are stored as well, since cells refer to these by position. The
                // two lists grow together and share their indexes.
                m_textes.append(t);
                m_textesLongs.append(tropLong);
            }
        }
        if (xml.hasError())
            return echec(erreur, messageEndommage(xml.errorString()));
        return true;
    }

    // The cells of the current <row>, up to its end.
    bool litLigne(QVector<CelluleTableur> &cellules)
    {
        int colonne = -1;
        while (!m_xml.atEnd()) {
            const auto t = m_xml.readNext();
            if (t == QXmlStreamReader::EndElement && m_xml.name() == u"row")
                return true;
            if (t != QXmlStreamReader::StartElement || m_xml.name() != u"c")
                continue;
            const QXmlStreamAttributes a = m_xml.attributes();
            const int ref = colonneDeReference(a.value(QLatin1StringView("r")));
            // Same rule as for rows: the reference is followed if it moves forward. After column
            // 2, "F1" gives 5, while no reference or "B1" gives 3. Two cells never land on the
            // same column.
            colonne = ref >= 0 && ref > colonne ? ref : colonne + 1;
            const QString type = a.value(QLatin1StringView("t")).toString();
            const int style = a.value(QLatin1StringView("s")).toInt();
            // Called even for a column beyond the limit, because it is what moves the reader past
            // the cell.
            CelluleTableur c = litCellule(type, style);
            if (colonne < ColonnesMaxTableur) {
                // The gap is filled with empty cells: with only A and D present, the row has four
                // cells and B and C are empty.
                if (cellules.size() <= colonne)
                    cellules.resize(colonne + 1);
                cellules[colonne] = c;
            }
        }
        return false;
    }

    // Gathers the cell's raw value up to its end element, then interprets it by its type. The
    // result of a formula is turned into text in each branch; elsewhere a boolean, a date or a
    // number keeps its own kind.
    CelluleTableur litCellule(const QString &type, int style)
    {
        QString valeur;
        bool formule = false, tropLong = false, inlineTexte = false;
        while (!m_xml.atEnd()) {
            const auto t = m_xml.readNext();
            if (t == QXmlStreamReader::EndElement && m_xml.name() == u"c")
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (m_xml.name() == u"v") {
                valeur = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
                if (valeur.size() > LongueurMaxCellule) {
                    valeur.truncate(LongueurMaxCellule);
                    tropLong = true;
                }
            } else if (m_xml.name() == u"f") {
                // Only the presence of a formula is noted; its text is skipped.
                formule = true;
                m_xml.skipCurrentElement();
            } else if (m_xml.name() == u"is") {
                inlineTexte = true;
                valeur = texteRiche(m_xml, &tropLong);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        CelluleTableur c;
        c.tropLongue = tropLong;
        auto texte = [&c](const QString &s) {
            if (!s.isEmpty()) {
                c.genre = CelluleTableur::Genre::Texte;
                c.texte = s;
            }
        };
        if (type == u"s") {
            bool ok = false;
            // For this type the value is a position in the shared strings. One that is not a
            // number or is out of range leaves the cell empty.
            const int i = valeur.trimmed().toInt(&ok);
            if (ok && i >= 0 && i < m_textes.size()) {
                texte(m_textes.at(i));
                c.tropLongue = m_textesLongs.at(i);
            }
        } else if (type == u"inlineStr" || inlineTexte || type == u"str" || type == u"e") {
            // Type e is an error value such as #DIV/0!, kept as the text it shows.
            texte(valeur);
        } else if (type == u"b") {
            if (!valeur.isEmpty()) {
                const bool vrai = valeur.trimmed() == u"1" || valeur.trimmed() == u"true";
                if (formule) {
                    texte(vrai ? QStringLiteral("VRAI") : QStringLiteral("FAUX"));
                } else {
                    c.genre = CelluleTableur::Genre::Booleen;
                    c.vrai = vrai;
                }
            }
        } else if (type == u"d") {
            // The first ten characters hold the day: 2024-05-17T08:30:00 gives 17/05/2024. A value
            // that is no such date is kept as text.
            const QDate d = QDate::fromString(valeur.left(10), Qt::ISODate);
            if (d.isValid()) {
                if (formule)
                    texte(d.toString(QStringLiteral("dd/MM/yyyy")));
                else {
                    c.genre = CelluleTableur::Genre::Date;
                    c.date = d;
                }
            } else {
                texte(valeur);
            }
        } else if (!valeur.isEmpty()) {
            bool ok = false;
            const double v = valeur.trimmed().toDouble(&ok);
            if (!ok) {
                texte(valeur);
            } else {
                // The bounds are tested because a cell may name a style that was not loaded.
                const bool estDate = style >= 0 && style < m_styleDate.size() && m_styleDate.at(style);
                // An invalid date falls through to the number, so a value out of range under a
                // date format is not lost.
                const QDate d = estDate ? dateDeSerie(v, m_base1904) : QDate();
                if (formule) {
                    // For a formula giving 45000, the text is 15/03/2023 under a date format and
                    // 45000 otherwise.
                    texte(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : nombreEnTexte(v));
                } else if (d.isValid()) {
                    c.genre = CelluleTableur::Genre::Date;
                    c.date = d;
                } else {
                    c.genre = CelluleTableur::Genre::Nombre;
                    c.nombre = v;
                }
            }
        }
        return c;
    }

    // libzip holds the address of this member as long as the archive is open, so the reader must
    // stay in place; it lives behind a unique_ptr.
    SourceDevice m_source;
    zip_t *m_zip = nullptr;
    std::unique_ptr<EntreeZip> m_feuille;
    QXmlStreamReader m_xml;
    qint64 m_tailleFeuille = 0;
    bool m_base1904 = false;
    bool m_fini = false;
    int m_ligne = 0;
    QVector<bool> m_styleDate;
    QStringList m_textes;
    QVector<bool> m_textesLongs;
};

} // namespace

std::unique_ptr<LecteurTableur> lecteurXlsx(QIODevice *device, const QString &feuille,
                                            QString *erreur, QStringList *feuilles)
{
    auto lecteur = std::make_unique<LecteurXlsx>(device);
    // ouvre() has written the reason, and the destructor releases whatever part of the archive was
    // already open.
    if (!lecteur->ouvre(feuille, erreur, feuilles))
        return nullptr;
    return lecteur;
}

} // namespace olmu
