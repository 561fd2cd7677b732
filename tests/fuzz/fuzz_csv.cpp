// Fuzz target: the CSV reader of the register's import, whatever the file
// holds.
#include "register/LecteurTableur.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto lecteur = olmu::lecteurCsv(&buffer);
    QVector<olmu::CelluleTableur> cellules;
    int ligne = 0, precedente = 0;
    while (lecteur->suivante(cellules, &ligne)) {
        // Rows come in order, never more cells than read, never a cell
        // longer than a cell holds.
        if (ligne <= precedente || cellules.size() > olmu::ColonnesMaxTableur)
            std::abort();
        for (const olmu::CelluleTableur &c : std::as_const(cellules))
            if (c.texte.size() > olmu::LongueurMaxCellule)
                std::abort();
        precedente = ligne;
    }
    const double a = lecteur->avancement();
    if (a < 0 || a > 1)
        std::abort();
    return 0;
}
