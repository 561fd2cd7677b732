// What the print buttons of the register open: the sheet of the current
// non-conformity and the list of the current period.
#pragma once

class QWidget;

namespace olmu {

class TdmdDatas;

// Stores the current non-conformity if it is being edited, then previews its sheet.
void imprimeFicheNc(QWidget *parent, TdmdDatas *dm);
// Stores the current period if it is being edited, then previews its list;
// a period lacking a date is not printed: a message says which one.
void imprimeListePeriode(QWidget *parent, TdmdDatas *dm);

} // namespace olmu
