// A grid cell whose typed entry is refused, as the boxes refuse theirs:
// nothing is written, and the cell's editor opens again at once on the text
// typed, framed in red with the reason, so that the move to another cell or
// field does not happen until the entry is corrected or Escape gives the
// stored value back. To call from a delegate's setModelData.
#pragma once

#include <QString>

class QModelIndex;
class QWidget;

namespace olmu {

void refuseCellEntry(QWidget *editor, const QModelIndex &index, const QString &text,
                     const QString &reason);

} // namespace olmu
