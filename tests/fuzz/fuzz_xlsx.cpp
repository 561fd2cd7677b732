// Fuzz target: the workbook reader of the register's import (zip container,
// workbook, relations, styles, shared strings, sheet), whatever the file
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
    QString erreur;
    QStringList feuilles;
    auto lecteur = olmu::lecteurXlsx(&buffer, QString(), &erreur, &feuilles);
    if (!lecteur) {
        if (erreur.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    QVector<olmu::CelluleTableur> cellules;
    int ligne = 0, precedente = 0;
    while (lecteur->suivante(cellules, &ligne)) {
        if (ligne <= precedente || cellules.size() > olmu::ColonnesMaxTableur)
            std::abort();
        for (const olmu::CelluleTableur &c : std::as_const(cellules))
            if (c.texte.size() > olmu::LongueurMaxCellule)
                std::abort();
        precedente = ligne;
    }
    return 0;
}
