// Pieces shared by the two reference-list windows.
#pragma once

#include "reference/ReferenceRules.h"
#include "storage/CodedList.h"

#include <QObject>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

class QAbstractButton;
class QPushButton;
class QToolButton;

namespace olmu {

class DataGrid;
class DataTable;
class TdmdDatas;

// "Supprimer" of a list: every check of the list first (a refusal is shown
// and nothing is asked), then the list's question; only Yes deletes.
// `grid` is the list's grid (it keeps its cursor while a new row is dropped).
void SupprimeAvecControle(QWidget *parent, TdmdDatas *dm, ListeReference liste, DataGrid *grid);

// Runs `action` when Ctrl+Alt+Z (exactly Ctrl and Alt) is pressed while the
// focus is inside `window`. The window sees the key before its controls and
// lets it go on.
void installDeveloperKey(QWidget *window, std::function<void()> action);

// The grid's own delete key (Ctrl+Delete) runs `action` (the list's
// "Supprimer", with its checks and question) instead of anything else.
void installGridDeleteKey(DataGrid *grid, std::function<void()> action);

// Ctrl+F in the grid asks for a text and moves to the next row whose cell
// in the current column contains it (case ignored), from the row after the
// current one, wrapping to the top.
void installGridFind(DataGrid *grid);
// The row found by the search above; -1 when none.
int findInGrid(DataGrid *grid, const QString &text);

// Common look of the grids of the lists.
void prepareGrid(DataGrid *grid);

// A "Ajouter" / "Supprimer" style push button with its hint.
QPushButton *makeButton(const QString &text, const QString &hint, const QString &name,
                        QWidget *parent);

// The navigator of a list: first, prior, next, last, and a post button
// ("Valide la saisie") enabled while the table has a pending edit.
QWidget *makeNavigator(DataTable *table, const QString &name, QWidget *parent);

// Starts typing in a row just appended: focus on the grid, cursor on `field`.
void editNewRow(DataGrid *grid, const QString &field);

// A grid column holding a coded key: shows the name of the key, edits it
// with a drop-down of the list. A key the list does not know shows nothing.
class CodedColumnDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CodedColumnDelegate(QObject *parent = nullptr);
    void setList(const CodedList &list) { m_list = list; }
    const CodedList &list() const { return m_list; }

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    CodedList m_list;
};

// The largest amount a box or a grid of amounts takes (the editor's amount
// boxes take 0 to this).
inline constexpr double MontantMaximum = 1e12;

// A grid column of amounts: shown "1 234,50 €", typed the French way; an
// emptied cell becomes 0. An entry the editor's amount boxes would refuse
// (not a number, negative, above MontantMaximum) is refused the same way.
class MoneyDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};

} // namespace olmu
