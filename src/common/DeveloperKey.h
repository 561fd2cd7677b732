// The developer key, Ctrl+Alt+Z: exactly Ctrl and Alt held with Z, no Shift
// and no Meta (a key of the numeric keypad counts the same).
#pragma once

class QKeyEvent;

namespace olmu {

bool isDeveloperKey(const QKeyEvent *key);

} // namespace olmu
