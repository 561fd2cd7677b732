// CSV reader: separator ";", "," or tab taken from the title row, quoted
// fields (doubled quotes, line breaks inside), line ends of any system, text
// in UTF-8 (with or without its mark) or else in Windows-1252.
#include "register/LecteurTableur.h"

#include <QIODevice>
#include <QStringDecoder>

namespace olmu {

namespace {

constexpr qint64 TailleBloc = 64 * 1024;
constexpr qint64 TailleEchantillon = 1024 * 1024;

// Windows-1252 from 0x80 to 0x9F; the rest is Latin-1.
constexpr char16_t Cp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Appends byte by byte, one character each. Bytes 0x80 to 0x9F go through the table: 0x80 gives
// entry 0, U+20AC. Any other byte is its own code point: 0xE9 gives U+00E9.
void ajouteCp1252(QString &out, const QByteArray &bytes)
{
    out.reserve(out.size() + bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(Cp1252[b - 0x80]) : QChar(char16_t(b)));
    }
}

// The separator of the title row: the most frequent of ";", tab and ","
// outside quotes (";" on a tie, the French spreadsheets' own).
QChar detecteSeparateur(QStringView texte)
{
    // A doubled quote flips the flag twice and so leaves it unchanged, and the first line break
    // outside quotes ends the count.
    int pointVirgule = 0, tab = 0, virgule = 0;
    bool guillemets = false;
    for (const QChar c : texte) {
        if (c == u'"')
            guillemets = !guillemets;
        else if (guillemets)
            continue;
        else if (c == u'\n' || c == u'\r')
            break;
        else if (c == u';')
            ++pointVirgule;
        else if (c == u'\t')
            ++tab;
        else if (c == u',')
            ++virgule;
    }
    // Tab wins a tie with the comma but not with the semicolon: counts of 1 semicolon, 2 tabs and
    // 2 commas give tab, while 2, 2 and 0 give the semicolon.
    if (tab > pointVirgule && tab >= virgule)
        return u'\t';
    if (virgule > pointVirgule && virgule > tab)
        return u',';
    return u';';
}

class LecteurCsv final : public LecteurTableur
{
public:
    // The steps depend on each other: the encoding is settled on a peeked sample, which leaves the
    // device where it was, then the mark is skipped, then a first block is decoded, and only then
    // can the separator be counted in characters.
    explicit LecteurCsv(QIODevice *device)
        : m_device(device)
        , m_taille(device->size())
        , m_debut(device->pos())
    {
        const QByteArray echantillon = device->peek(TailleEchantillon);
        int bom = 0;
        if (echantillon.startsWith("\xEF\xBB\xBF")) {
            bom = 3;
        } else {
            // A sequence cut at the sample's end is kept for later, no error.
            QStringDecoder essai(QStringDecoder::Utf8);
            // decode() does its work only when its result is converted to a string, so t is needed
            // for hasError() to mean something.
            const QString t = essai.decode(echantillon);
            Q_UNUSED(t);
            m_utf8 = !essai.hasError();
        }
        if (bom)
            m_lus += m_device->read(bom).size();
        remplit();
        m_separateur = detecteSeparateur(m_tampon);
    }

    // Rows without content are skipped but still counted, so a title row, a blank line and a data
    // row give the data row number 3. A quoted field with line breaks inside stays within one
    // record and adds nothing to the count.
    bool suivante(QVector<CelluleTableur> &cellules, int *ligne) override
    {
        for (;;) {
            cellules.clear();
            bool vide = true;
            const bool lu = enregistrement(cellules, &vide);
            if (!lu)
                return false;
            ++m_numero;
            if (!vide) {
                if (ligne)
                    *ligne = m_numero;
                return true;
            }
        }
    }

    double avancement() const override
    {
        const qint64 total = m_taille - m_debut;
        if (total <= 0)
            return 1.0;
        // What waits in the buffer has been read from the device but not yet handed out, so it is
        // taken off the share done.
        const qint64 restant = qint64(m_tampon.size() - m_pos); // roughly, in characters
        return qBound(0.0, double(m_lus - restant) / double(total), 1.0);
    }

private:
    // Drops the characters already consumed, then decodes one more block after the rest. Positions
    // in the buffer are no longer valid after a call. A false result can still come with new
    // characters, those added on the last call, which is why prochain tests the buffer again.
    bool remplit()
    {
        if (m_finFichier)
            return false;
        m_tampon.remove(0, m_pos);
        m_pos = 0;
        const QByteArray bloc = m_device->read(TailleBloc);
        if (bloc.isEmpty()) {
            m_finFichier = true;
            m_tampon.append(m_decodeur(QByteArray())); // what a cut sequence leaves
            return false;
        }
        m_lus += bloc.size();
        // The decoder keeps its state between calls, so a character whose bytes straddle two
        // blocks comes out whole with the second one.
        if (m_utf8)
            m_tampon.append(m_decodeur(bloc));
        else
            ajouteCp1252(m_tampon, bloc);
        return true;
    }

    // The next character; false at the end of the file.
    bool prochain(QChar *c)
    {
        while (m_pos >= m_tampon.size()) {
            if (!remplit() && m_pos >= m_tampon.size())
                return false;
        }
        *c = m_tampon.at(m_pos++);
        return true;
    }
    // Looks at the next character without consuming it. Stepping back is possible even after a
    // refill, because prochain has just moved m_pos past at least one character of the current
    // buffer.
    bool regarde(QChar *c)
    {
        if (!prochain(c))
            return false;
        --m_pos;
        return true;
    }

    // Closes the field and resets its state for the next one. An empty field still adds an empty
    // cell, so later cells keep their column, but it does not clear *vide: a row made only of
    // separators counts as empty.
    void termineChamp(QVector<CelluleTableur> &cellules, QString &champ, bool &tropLong,
                      bool *vide)
    {
        if (cellules.size() < ColonnesMaxTableur) {
            CelluleTableur c;
            if (!champ.isEmpty()) {
                c.genre = CelluleTableur::Genre::Texte;
                c.texte = champ;
                c.tropLongue = tropLong;
                *vide = false;
            }
            cellules.append(c);
        }
        champ.clear();
        tropLong = false;
    }

    // One record; false when the file ends before any character of it.
    bool enregistrement(QVector<CelluleTableur> &cellules, bool *vide)
    {
        enum { Debut, Simple, Guillemets, ApresGuillemets } etat = Debut;
        QString champ;
        bool tropLong = false;
        bool quelqueChose = false;
        auto ajoute = [&](QChar c) {
            if (champ.size() < LongueurMaxCellule)
                champ.append(c);
            else
                tropLong = true;
        };
        QChar c;
        for (;;) {
            // The last record needs no line end: "a;b" at the end of the file gives two cells.
            // After a final line break nothing has been read yet, so the call returns false
            // instead of adding an empty record.
            if (!prochain(&c)) {
                if (!quelqueChose)
                    return false;
                termineChamp(cellules, champ, tropLong, vide);
                return true;
            }
            quelqueChose = true;
            if (etat == Guillemets) {
                // Inside quotes, a quote followed by another is one literal quote, and a single
                // one closes the field: "a""b" gives a"b. Separators and line breaks met in this
                // state are plain text.
                if (c == u'"') {
                    QChar d;
                    if (regarde(&d) && d == u'"') {
                        ++m_pos;
                        ajoute(u'"');
                    } else {
                        etat = ApresGuillemets;
                    }
                } else {
                    ajoute(c);
                }
                continue;
            }
            if (c == m_separateur) {
                termineChamp(cellules, champ, tropLong, vide);
                etat = Debut;
            } else if (c == u'\n' || c == u'\r') {
                // A carriage return ends the record alone or together with the line feed after it,
                // which is consumed here so that it does not start an empty record.
                if (c == u'\r') {
                    QChar d;
                    if (regarde(&d) && d == u'\n')
                        ++m_pos;
                }
                termineChamp(cellules, champ, tropLong, vide);
                return true;
            } else if (etat == Debut && c == u'"') {
                // A quote opens a quoted field only as its first character; in 12"5 it is kept as
                // text.
                etat = Guillemets;
            } else {
                ajoute(c);
                if (etat == Debut)
                    etat = Simple;
            }
        }
    }

    QIODevice *m_device;
    qint64 m_taille;
    qint64 m_debut;
    qint64 m_lus = 0;
    bool m_utf8 = true;
    bool m_finFichier = false;
    QStringDecoder m_decodeur {QStringDecoder::Utf8};
    QString m_tampon;
    qsizetype m_pos = 0;
    QChar m_separateur = u';';
    int m_numero = 0;
};

} // namespace

std::unique_ptr<LecteurTableur> lecteurCsv(QIODevice *device)
{
    return std::make_unique<LecteurCsv>(device);
}

} // namespace olmu
