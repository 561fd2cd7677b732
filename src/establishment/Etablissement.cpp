/*
 * Writes the starting values into the establishment row and posts them together.
 */
#include "establishment/Etablissement.h"

#include "storage/DataTable.h"

namespace olmu {

QString questionReinitialisationEtablissement()
{
    return QStringLiteral("Voulez-vous réellement réinitialiser les données de l'établissement ?");
}

bool ReinitialiseEtablissement(DataTable *t)
{
    if (!t || !t->isOpen())
        return false;
    // No current row means one has to be created; a row already being edited is reused and its
    // typed values are overwritten.
    if (t->currentRow() < 0)
        t->append();
    else if (!t->isEditing())
        t->edit();
    // With 0 the database upload is refused until a new registration stores a number.
    t->setValue(QStringLiteral("ET_ID"), 0);
    t->setValue(QStringLiteral("ET_NOM"), QString());
    t->setValue(QStringLiteral("ET_TYPE"), QStringLiteral("Public"));
    for (const char *field : {"ET_REFERENT", "ET_MAIL", "ET_CP", "ET_VILLE"})
        t->setValue(QString::fromLatin1(field), QString());
    for (const char *field : {"ET_PREP_ETA", "ET_PREP_EXT", "ET_CTRL_ETA", "ET_CTRL_EXT"})
        t->setValue(QString::fromLatin1(field), 1);
    return t->post();
}

} // namespace olmu
