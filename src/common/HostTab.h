// A window shown inside a tab of another window: it fills the host (a tab
// page or a panel), margins removed, below what the host already shows.
#pragma once

class QWidget;

namespace olmu {

// Makes `window` a child of `host` and adds it to the host's box layout,
// creating a vertical one without margins when the host has none. A null
// host leaves the window on its own.
void embedInHost(QWidget *window, QWidget *host);

// A page without margins, ready to receive an embedded window.
QWidget *makeHostPage(const char *objectName, QWidget *parent = nullptr);

} // namespace olmu
