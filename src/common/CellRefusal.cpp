/*
 * Brings the user back to a cell whose entry was refused: the reason is shown at once, then a
 * deferred step reopens the editor with the refused text selected, ready to be corrected.
 */
#include "common/CellRefusal.h"

#include "common/EntryCheck.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

namespace olmu {

void refuseCellEntry(QWidget *editor, const QModelIndex &index, const QString &text,
                     const QString &reason)
{
    QAbstractItemView *view = nullptr;
    for (QWidget *w = editor ? editor->parentWidget() : nullptr; w && !view; w = w->parentWidget())
        view = qobject_cast<QAbstractItemView *>(w);
    if (!view)
        return;
    EntryCheck::showOnStatusBar(view, reason);
    // Follows the cell if rows move before the timer fires, and becomes invalid if its row is
    // removed.
    const QPersistentModelIndex cell(index);
    const QPointer<QAbstractItemView> guard(view);
    // Once the view has closed the editor (the commit goes on after this).
    QTimer::singleShot(0, view, [guard, cell, text, reason] {
        if (!guard || !cell.isValid() || !guard->isVisible())
            return;
        guard->setCurrentIndex(cell);
        guard->edit(cell);
        // Any other kind of editor stays open, but without the refused text.
        auto *edit = qobject_cast<QLineEdit *>(guard->indexWidget(cell));
        if (!edit)
            return;
        edit->setText(text);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        (new EntryCheck(edit, {}))->refuse(reason);
    });
}

} // namespace olmu
