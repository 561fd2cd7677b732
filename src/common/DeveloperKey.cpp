/*
 * Masks the modifiers down to Ctrl, Alt, Shift and Meta, so that other flags cannot spoil the
 * exact comparison.
 */
#include "common/DeveloperKey.h"

#include <QKeyEvent>

namespace olmu {

bool isDeveloperKey(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers mods = key->modifiers()
        & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    return key->key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::AltModifier);
}

} // namespace olmu
