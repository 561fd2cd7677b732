// A window shown inside a tab of another window: it fills the host (a tab
// page or a panel), margins removed, below what the host already shows.
#pragma once

class QScrollArea;
class QSize;
class QWidget;

namespace olmu {

// Makes `window` a child of `host` and adds it to the host's box layout,
// creating a vertical one without margins when the host has none. A null
// host leaves the window on its own.
void embedInHost(QWidget *window, QWidget *host);

// A page without margins, ready to receive an embedded window.
QWidget *makeHostPage(const char *objectName, QWidget *parent = nullptr);

// `page` in a frameless scroll area that gives it all the room there is and
// scrolls it when the window is smaller than the page needs (a small screen).
// The area is named after the page ("scr" + its object name).
QScrollArea *inScrollArea(QWidget *page);

// Gives a window the size it asks for, within the room its screen offers
// with its frame (a small screen keeps every window whole, title bar and
// borders included), and places it there.
void resizeWithinScreen(QWidget *window, const QSize &wanted);

} // namespace olmu
