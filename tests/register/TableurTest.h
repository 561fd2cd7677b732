// Files for the import tests: workbooks written part by part (zip through
// libzip), so that every shape of cell a spreadsheet program writes can be
// built, and the rows of a sheet as read back.
#pragma once

#include "register/LecteurTableur.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <zip.h>

namespace olmu::test {

using Parties = QList<QPair<QString, QByteArray>>;

// A zip of `parties`; `motDePasse`: each entry encrypted with it.
inline bool ecritZip(const QString &chemin, const Parties &parties, const char *motDePasse = nullptr)
{
    int e = 0;
    // ZIP_TRUNCATE drops whatever an earlier run left at this path, so the archive holds only
    // `parties`.
    zip_t *zip = zip_open(QFile::encodeName(chemin).constData(), ZIP_CREATE | ZIP_TRUNCATE, &e);
    if (!zip)
        return false;
    for (const auto &[nom, contenu] : parties) {
        // The last argument, 0, leaves the bytes owned by `parties`: libzip neither copies nor
        // frees them and reads them in zip_close, so `parties` must stay unchanged until then.
        zip_source_t *src = zip_source_buffer(zip, contenu.constData(), zip_uint64_t(contenu.size()), 0);
        const zip_int64_t i = src ? zip_file_add(zip, nom.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (i < 0) {
            // A source belongs to the archive only once zip_file_add has succeeded. Here it is
            // still ours to free, whereas after a failed encryption call below zip_discard
            // releases it too.
            zip_source_free(src);
            zip_discard(zip);
            return false;
        }
        if (motDePasse && zip_file_set_encryption(zip, zip_uint64_t(i), ZIP_EM_AES_256, motDePasse) != 0) {
            zip_discard(zip);
            return false;
        }
    }
    // The entries are compressed, encrypted and written to disk only here, so a full disk or bad
    // path may show up only in this result.
    return zip_close(zip) == 0;
}

// `lignes` goes in as it stands: the caller supplies whole row elements, with special characters
// already escaped.
inline QByteArray xmlFeuille(const QByteArray &lignes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>"
           + lignes + "</sheetData></worksheet>";
}

// The parts of a workbook whose sheets are `feuilles` (name, sheet XML).
inline Parties classeur(const QList<QPair<QString, QByteArray>> &feuilles,
                        const QByteArray &textes = {}, const QByteArray &styles = {},
                        bool base1904 = false)
{
    QByteArray sheets, rels;
    Parties p;
    for (int i = 0; i < feuilles.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        // The name is not escaped, so a caller wanting & or a quote in it must pass the XML
        // entity. The rId ties this entry to its relationship below.
        sheets += "<sheet name=\"" + feuilles.at(i).first.toUtf8() + "\" sheetId=\"" + n
                  + "\" r:id=\"rId" + n + "\"/>";
        // Targets alternate between the two legal forms: i = 0 gives the relative
        // "worksheets/sheet1.xml", i = 1 the absolute "/xl/worksheets/sheet2.xml". Both lead to
        // parts under xl/worksheets, so two sheets exercise both.
        rels += "<Relationship Id=\"rId" + n
                + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                  "Target=\""
                + (i % 2 ? "/xl/worksheets/sheet" : "worksheets/sheet") + n + ".xml\"/>";
        p.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), feuilles.at(i).second});
    }
    p.append({QStringLiteral("xl/workbook.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              + QByteArray(base1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") + "<sheets>"
              + sheets + "</sheets></workbook>"});
    p.append({QStringLiteral("xl/_rels/workbook.xml.rels"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              + rels + "</Relationships>"});
    // Empty `textes` or `styles` leaves the part out altogether rather than writing an empty one.
    if (!textes.isEmpty())
        p.append({QStringLiteral("xl/sharedStrings.xml"),
                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + textes
                      + "</sst>"});
    if (!styles.isEmpty())
        p.append({QStringLiteral("xl/styles.xml"),
                  "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      + styles + "</styleSheet>"});
    return p;
}

inline bool ecritFichier(const QString &chemin, const QByteArray &octets)
{
    QFile f(chemin);
    // A short write, or -1 on error, differs from the size and gives false.
    return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
}

// Each row read: "n: a|b|c" (its number, then each cell as displayed).
inline QStringList lignesLues(LecteurTableur &lecteur)
{
    QStringList out;
    QVector<CelluleTableur> cellules;
    int n = 0;
    while (lecteur.suivante(cellules, &n)) {
        QStringList c;
        for (const CelluleTableur &x : std::as_const(cellules))
            c.append(x.affichage());
        // The cell text is inserted last, so a "%1" inside a cell is kept as it is. Row 3 with
        // cells a, empty, c gives "3: a||c".
        out.append(QStringLiteral("%1: %2").arg(n).arg(c.join(u'|')));
    }
    return out;
}

} // namespace olmu::test
