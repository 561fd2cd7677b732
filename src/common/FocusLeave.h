// The focus-leaving hook: runs an action when the keyboard focus goes from
// an area (a field, a page, a tab) to somewhere outside it, whether by Tab, a
// click elsewhere or another window becoming active. Windows use it to post
// what was typed when the user leaves a field or a page:
//
//     onFocusLeaving(edtNom, [this] { ValideSaisie(m_table); });
//
// The hook lives as long as the area.
#pragma once

#include <functional>

class QWidget;

namespace olmu {

// Runs `action` when the focus leaves `area` (the widget itself or any
// widget inside it) for a widget outside it, or for none.
void onFocusLeaving(QWidget *area, std::function<void()> action);

// True when `widget` is `area` or lies inside it.
bool isInsideArea(const QWidget *area, const QWidget *widget);

} // namespace olmu
