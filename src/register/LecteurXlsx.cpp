// Workbook reader (.xlsx): the zip container through QuaZip, its XML parts
// through QXmlStreamReader. The shared strings and the cell styles are read
// first; the sheet is then read row by row as it is unzipped. Formulas are
// never evaluated: their cached value is taken, as text.
#include "register/LecteurTableur.h"

#include <QHash>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>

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
    int col = 0, lettres = 0;
    for (const QChar c : ref) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            col = col * 26 + (u - u'A' + 1);
        else if (u >= u'a' && u <= u'z')
            col = col * 26 + (u - u'a' + 1);
        else
            break;
        if (++lettres > 4)
            return ColonnesMaxTableur; // beyond what is read
    }
    return lettres ? col - 1 : -1;
}

bool formatEstDate(int id, const QString &code)
{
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
        if (c == u'"') {
            guillemets = !guillemets;
            continue;
        }
        if (guillemets)
            continue;
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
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
    return d || y || (m && !h && !s);
}

// A serial day of the workbook as a date; invalid when out of any range.
QDate dateDeSerie(double serie, bool base1904)
{
    if (!std::isfinite(serie) || serie < 0 || serie >= 2958466)
        return {};
    const qint64 jour = qint64(std::floor(serie));
    if (base1904)
        return QDate(1904, 1, 1).addDays(jour);
    if (jour == 0)
        return {};
    // The 1900 system counts a 29 February 1900 that never was.
    if (jour < 60)
        return QDate(1899, 12, 31).addDays(jour);
    return QDate(1899, 12, 30).addDays(jour);
}

QString nombreEnTexte(double v)
{
    return QString::number(v, 'g', 15);
}

class LecteurXlsx final : public LecteurTableur
{
public:
    explicit LecteurXlsx(QIODevice *device)
        : m_zip(device)
    {
    }

    bool ouvre(const QString &feuille, QString *erreur, QStringList *feuilles)
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            return echec(erreur, messageEndommage(QStringLiteral("archive illisible")));
        QString cible;
        if (!litClasseur(feuille, &cible, erreur, feuilles))
            return false;
        if (!litStyles(erreur) || !litTextes(erreur))
            return false;
        if (!m_zip.setCurrentFile(cible, QuaZip::csInsensitive))
            return echec(erreur, messageEndommage(QStringLiteral("feuille « %1 » absente").arg(cible)));
        QuaZipFileInfo64 info;
        if (m_zip.getCurrentFileInfo(&info))
            m_tailleFeuille = qint64(info.uncompressedSize);
        m_feuille = std::make_unique<QuaZipFile>(&m_zip);
        if (!m_feuille->open(QIODevice::ReadOnly))
            return echec(erreur, messageOuverturePartie());
        m_xml.setDevice(m_feuille.get());
        return true;
    }

    bool suivante(QVector<CelluleTableur> &cellules, int *ligne) override
    {
        while (!m_fini && !m_xml.atEnd()) {
            const QXmlStreamReader::TokenType t = m_xml.readNext();
            if (t == QXmlStreamReader::EndElement && m_xml.name() == u"sheetData") {
                m_fini = true;
                break;
            }
            if (t != QXmlStreamReader::StartElement || m_xml.name() != u"row")
                continue;
            bool ok = false;
            const int r = m_xml.attributes().value(QLatin1StringView("r")).toInt(&ok);
            m_ligne = ok && r > m_ligne ? r : m_ligne + 1;
            cellules.clear();
            if (!litLigne(cellules))
                break;
            if (ligne)
                *ligne = m_ligne;
            for (const CelluleTableur &c : std::as_const(cellules))
                if (!c.estVide())
                    return true;
        }
        if (m_xml.hasError() && m_erreur.isEmpty())
            m_erreur = messageEndommage(QStringLiteral("feuille illisible : %1").arg(m_xml.errorString()));
        m_fini = true;
        return false;
    }

    double avancement() const override
    {
        if (m_fini)
            return 1.0;
        if (!m_feuille || m_tailleFeuille <= 0)
            return 0.0;
        return qBound(0.0, double(m_feuille->pos()) / double(m_tailleFeuille), 1.0);
    }

private:
    bool echec(QString *erreur, const QString &message)
    {
        if (erreur)
            *erreur = message;
        m_erreur = message;
        return false;
    }

    QString messageOuverturePartie()
    {
        QuaZipFileInfo64 info;
        if (m_zip.getCurrentFileInfo(&info) && (info.flags & 1))
            return QStringLiteral("Le classeur est protégé par un mot de passe : enregistrez-le "
                                  "sans mot de passe, puis importez-le de nouveau.");
        return messageEndommage(QStringLiteral("partie illisible"));
    }

    // Opens a part of the archive; false (with no error) when it is absent.
    bool ouvrePartie(const QString &nom, QuaZipFile &f, bool *absent, QString *erreur)
    {
        *absent = !m_zip.setCurrentFile(nom, QuaZip::csInsensitive);
        if (*absent)
            return false;
        f.setZip(&m_zip);
        if (!f.open(QIODevice::ReadOnly))
            return echec(erreur, messageOuverturePartie());
        return true;
    }

    bool litClasseur(const QString &feuille, QString *cible, QString *erreur, QStringList *feuilles)
    {
        QList<std::pair<QString, QString>> noms; // name, relation
        {
            QuaZipFile f;
            bool absent = false;
            if (!ouvrePartie(QStringLiteral("xl/workbook.xml"), f, &absent, erreur))
                return absent ? echec(erreur, messageEndommage(QStringLiteral("xl/workbook.xml absent")))
                              : false;
            QXmlStreamReader xml(&f);
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() == u"workbookPr") {
                    const auto v = xml.attributes().value(QLatin1StringView("date1904"));
                    m_base1904 = v == u"1" || v == u"true";
                } else if (xml.name() == u"sheet") {
                    QString rel;
                    for (const QXmlStreamAttribute &a : xml.attributes())
                        if (a.name() == u"id")
                            rel = a.value().toString();
                    noms.append({xml.attributes().value(QLatin1StringView("name")).toString(), rel});
                }
            }
            if (xml.hasError())
                return echec(erreur, messageEndommage(xml.errorString()));
        }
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
                if (relation.isEmpty() && n.first.compare(feuille, Qt::CaseInsensitive) == 0)
                    relation = n.second;
            }
            if (relation.isEmpty())
                return echec(erreur,
                             QStringLiteral("Le classeur n'a pas de feuille « %1 » (feuilles : %2).")
                                 .arg(feuille, liste.join(QStringLiteral(", "))));
        }
        QuaZipFile f;
        bool absent = false;
        if (!ouvrePartie(QStringLiteral("xl/_rels/workbook.xml.rels"), f, &absent, erreur))
            return absent ? echec(erreur, messageEndommage(QStringLiteral("relations absentes"))) : false;
        QXmlStreamReader xml(&f);
        QString chemin;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
                && xml.attributes().value(QLatin1StringView("Id")) == relation)
                chemin = xml.attributes().value(QLatin1StringView("Target")).toString();
        }
        if (chemin.isEmpty())
            return echec(erreur, messageEndommage(QStringLiteral("feuille sans partie")));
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

    bool litStyles(QString *erreur)
    {
        QuaZipFile f;
        bool absent = false;
        if (!ouvrePartie(QStringLiteral("xl/styles.xml"), f, &absent, erreur))
            return absent; // no styles: no dates by style
        QXmlStreamReader xml(&f);
        QHash<int, QString> formats;
        bool dansXf = false;
        while (!xml.atEnd()) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (xml.name() == u"numFmt") {
                    formats.insert(xml.attributes().value(QLatin1StringView("numFmtId")).toInt(),
                                   xml.attributes().value(QLatin1StringView("formatCode")).toString());
                } else if (xml.name() == u"cellXfs") {
                    dansXf = true;
                } else if (dansXf && xml.name() == u"xf") {
                    if (m_styleDate.size() < 65536) {
                        const int id = xml.attributes().value(QLatin1StringView("numFmtId")).toInt();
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
        const QString fin = xml.name().toString();
        int phonetique = 0;
        while (!xml.atEnd()) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (xml.name() == u"rPh")
                    ++phonetique;
                else if (xml.name() == u"t" && !phonetique) {
                    const QString morceau = xml.readElementText(QXmlStreamReader::SkipChildElements);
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
        QuaZipFile f;
        bool absent = false;
        if (!ouvrePartie(QStringLiteral("xl/sharedStrings.xml"), f, &absent, erreur))
            return absent;
        QXmlStreamReader xml(&f);
        qint64 total = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
                bool tropLong = false;
                const QString t = texteRiche(xml, &tropLong);
                total += t.size() + 16;
                if (total > TexteMaxPartage)
                    return echec(erreur, QStringLiteral("Le classeur contient trop de texte pour "
                                                        "être importé."));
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
            colonne = ref >= 0 && ref > colonne ? ref : colonne + 1;
            const QString type = a.value(QLatin1StringView("t")).toString();
            const int style = a.value(QLatin1StringView("s")).toInt();
            CelluleTableur c = litCellule(type, style);
            if (colonne < ColonnesMaxTableur) {
                if (cellules.size() <= colonne)
                    cellules.resize(colonne + 1);
                cellules[colonne] = c;
            }
        }
        return false;
    }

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
            const int i = valeur.trimmed().toInt(&ok);
            if (ok && i >= 0 && i < m_textes.size()) {
                texte(m_textes.at(i));
                c.tropLongue = m_textesLongs.at(i);
            }
        } else if (type == u"inlineStr" || inlineTexte || type == u"str" || type == u"e") {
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
                const bool estDate = style >= 0 && style < m_styleDate.size() && m_styleDate.at(style);
                const QDate d = estDate ? dateDeSerie(v, m_base1904) : QDate();
                if (formule) {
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

    QuaZip m_zip;
    std::unique_ptr<QuaZipFile> m_feuille;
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
    if (!lecteur->ouvre(feuille, erreur, feuilles))
        return nullptr;
    return lecteur;
}

} // namespace olmu
