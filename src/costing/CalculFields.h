// Building blocks shared by the pages of the calculation editor.
#pragma once

#include "common/DataWidgets.h"

#include <QString>

class QLabel;
class QPushButton;

namespace olmu {

class DataTable;

// A small grey italic remark under or beside a caption.
QLabel *noteLabel(const QString &text, QWidget *parent = nullptr);
// "Ajouter" / "Supprimer" style button with its icon and hint.
QPushButton *boutonCout(const QString &text, const QString &icone, const QString &hint);
// A number field bound to `field` of `table`, named "edt" + field, empty
// read as 0, held in [0, maximum].
NumberEdit *champNombre(DataTable *table, const QString &field, NumberEdit::Format format,
                        double maximum);
// A read-only result box.
NumberEdit *champResultat(NumberEdit::Format format, const QString &objectName);

QString hintAjouter();
QString hintSupprimer();
// "Voullez-vous réellement effacer l'enregistrement ?"
QString questionSuppression();

} // namespace olmu
