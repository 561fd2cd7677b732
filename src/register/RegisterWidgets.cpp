/*
 * Small widgets shared by register screens: coloured labels, a column fitter, a dialog that shows
 * status tips, an entry grid driven by Enter, cell delegates and a gradient heading. In an
 * editable grid, a delegate creates the editor, fills it and checks the entry before writing it to
 * the model, while GrillePeriodes moves the current cell and signals the one being left.
 * ColonnesAjustees works alongside a view, reacting to resizes of its viewport and resets of its
 * model.
 */
#include "register/RegisterWidgets.h"

#include "common/CellRefusal.h"
#include "common/Contrast.h"
#include "common/DateBox.h"
#include "register/Registre.h"
#include "storage/DataTable.h"
#include "storage/GCode.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <cmath>

namespace olmu {

QLabel *etiquette(const QString &text, Teinte teinte, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QColor color;
    // There is no default case, so a new Teinte value needs its own colour here or the label
    // receives an invalid one.
    switch (teinte) {
    case Teinte::Bleu:
        color = QColor(0x00, 0x00, 0xc8);
        break;
    case Teinte::Vert:
        color = QColor(0x00, 0x80, 0x00);
        break;
    case Teinte::Bordeaux:
        color = QColor(0x80, 0x00, 0x00);
        break;
    }
    setReadableTextColor(label, color);
    return label;
}

// ---- ColonnesAjustees ---------------------------------------------------------

ColonnesAjustees::ColonnesAjustees(QTableView *view, const QHash<int, int> &widths,
                                   const QHash<int, int> &minimums, const QList<int> &order)
    : QObject(view)
    , m_view(view)
    , m_widths(widths)
    , m_minimums(minimums)
    , m_order(order)
{
    view->viewport()->installEventFilter(this);
    // With the bar permanently shown, the viewport width does not change as rows come and go, so
    // the columns do not shift with the number of rows.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Connected after the view and the grid: runs once they have reset
    // their columns.
    if (view->model())
        connect(view->model(), &QAbstractItemModel::modelReset, this, &ColonnesAjustees::ajuste);
    ajuste();
}

void ColonnesAjustees::ajuste()
{
    // Moving or resizing sections can resize the viewport, which comes back here through
    // eventFilter. The flag stops that recursion.
    if (m_busy)
        return;
    m_busy = true;
    QHeaderView *h = m_view->horizontalHeader();
    // Places are filled from left to right, so a column already placed is not displaced by the
    // next one, which comes from its right. This relies on the order naming each column once.
    for (int pos = 0; pos < m_order.size(); ++pos) {
        const int c = m_order.at(pos);
        if (c >= 0 && c < h->count() && h->visualIndex(c) != pos)
            h->moveSection(h->visualIndex(c), pos);
    }
    h->setStretchLastSection(false);
    const int available = m_view->viewport()->width();
    int others = 0;
    int design = 0;
    QList<int> columns;
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (h->isSectionHidden(c))
            continue;
        // Columns with a design width share the free space in proportion; other visible columns
        // keep their present size, which is deducted first.
        if (m_widths.contains(c)) {
            design += m_widths.value(c);
            columns.append(c);
        } else {
            others += h->sectionSize(c);
        }
    }
    if (design > 0 && available > 0) {
        // With 500 pixels available and three columns designed at 100, the scale is 1.67: the
        // first two get 166 and the last takes the remaining 168. The floor of 0.1 keeps the scale
        // positive when the other columns already exceed the viewport.
        const double scale = qMax(0.1, double(available - others) / design);
        int used = 0;
        for (int i = 0; i < columns.size(); ++i) {
            const int c = columns.at(i);
            int w = int(std::floor(m_widths.value(c) * scale));
            if (i == columns.size() - 1)
                w = qMax(w, available - others - used);
            // The minimum is applied last and counted in used, so on a narrow view the columns may
            // together be wider than the viewport. A column without a minimum of its own gets 20
            // pixels.
            w = qMax(w, m_minimums.value(c, 20));
            // A section in a stretch or fit-to-contents mode would not keep the width set on the
            // next line. The user can still drag it, until the next adjustment.
            h->setSectionResizeMode(c, QHeaderView::Interactive);
            h->resizeSection(c, w);
            used += w;
        }
    }
    m_busy = false;
}

bool ColonnesAjustees::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        ajuste();
    return QObject::eventFilter(watched, event);
}

// ---- FenetreAvecAide -------------------------------------------------------------

FenetreAvecAide::FenetreAvecAide(QWidget *parent)
    : QDialog(parent)
    , m_statusBar(new QStatusBar(this))
{
    // The bar is only created here and joins no layout, so placing it is left to whoever builds
    // the dialog.
    m_statusBar->setSizeGripEnabled(false);
}

bool FenetreAvecAide::event(QEvent *event)
{
    // Status tips climb from the widget under the pointer to its window, so handling them here
    // covers every child that lets them through. An empty tip clears the message.
    if (event->type() == QEvent::StatusTip) {
        m_statusBar->showMessage(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

// ---- GrillePeriodes -------------------------------------------------------------

GrillePeriodes::GrillePeriodes(QWidget *parent)
    : DataGrid(parent)
{ }

void GrillePeriodes::keyPressEvent(QKeyEvent *event)
{
    // While a cell is being edited, Enter is left to the base class; the move then comes from
    // closeEditor.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && state() != QAbstractItemView::EditingState) {
        celluleSuivante();
        event->accept();
        return;
    }
    DataGrid::keyPressEvent(event);
}

void GrillePeriodes::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The standard delegate closes with this hint when Enter validates an entry. The editor is
    // closed first, without a hint, so that only celluleSuivante decides where to go.
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        DataGrid::closeEditor(editor, QAbstractItemDelegate::NoHint);
        celluleSuivante();
        return;
    }
    DataGrid::closeEditor(editor, hint);
}

void GrillePeriodes::celluleSuivante()
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || !model())
        return;
    QHeaderView *h = horizontalHeader();
    // The search follows the displayed order, not the model's. With columns shown as 2, 0, 1 and
    // column 0 hidden, Enter goes from 2 to 1, then to column 2 of the next row. On the last
    // visible cell of the last row nothing moves.
    for (int v = h->visualIndex(cur.column()) + 1; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!isColumnHidden(c)) {
            setCurrentIndex(model()->index(cur.row(), c));
            return;
        }
    }
    if (cur.row() + 1 >= model()->rowCount())
        return;
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!isColumnHidden(c)) {
            setCurrentIndex(model()->index(cur.row() + 1, c));
            return;
        }
    }
}

void GrillePeriodes::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Emitted before the base class handles the change, and only for a move between two real
    // cells: the first selection and a cleared current cell send nothing.
    if (previous.isValid() && current.isValid() && previous != current)
        emit celluleQuittee(previous);
    DataGrid::currentChanged(current, previous);
}

// ---- DelegueCellule -------------------------------------------------------------

DelegueCellule::DelegueCellule(Genre genre, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_genre(genre)
{ }

QString DelegueCellule::displayText(const QVariant &value, const QLocale &locale) const
{
    return QStyledItemDelegate::displayText(value, locale);
}

void DelegueCellule::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The text is built from the raw edit value, not the display text. A null value shows as
    // blank, which keeps it distinct from a real 0.
    const QVariant v = index.data(Qt::EditRole);
    switch (m_genre) {
    case Date:
        option->text = v.isNull() ? QString() : formatDate(v.toDate());
        break;
    case Entier:
    case Calcule:
        option->text = v.isNull() ? QString() : formatEntier(v.toDouble());
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case Taux:
        option->text = v.isNull() ? QString() : formatDecimal3(v.toDouble());
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case Case:
        // Text and built-in check mark are removed because paint draws its own box in the centre
        // of the cell.
        option->text.clear();
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
        break;
    }
}

void DelegueCellule::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    if (m_genre != Case) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *w = option.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    // Drawn in two passes: first the empty item with its background, selection and focus, then the
    // indicator over it. The focus flag is dropped for the second pass since the first has already
    // handled it.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    QStyleOptionViewItem check = option;
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, w),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &option, w));
    check.rect = QRect(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
    check.state = option.state & ~QStyle::State_HasFocus;
    check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                         : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, w);
}

bool DelegueCellule::editorEvent(QEvent *event, QAbstractItemModel *model,
                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (m_genre != Case)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        // The box toggles on release, and anywhere in the cell, not just on the indicator.
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true; // a double click is two toggles, not an editor
    } else if (event->type() == QEvent::KeyPress) {
        toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    }
    if (!toggle)
        return false;
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The callback receives the state about to be set. If it declines, the event still counts as
    // handled and the model is left untouched.
    if (m_confirm && !m_confirm(index, !on))
        return true;
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QWidget *DelegueCellule::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                      const QModelIndex &) const
{
    switch (m_genre) {
    case Date: {
        auto *edit = new DateBox(parent);
        edit->setFrame(false);
        return edit;
    }
    case Entier: {
        auto *edit = new QLineEdit(parent);
        // The validator accepts no negative number and stops at the largest 32-bit signed integer.
        edit->setValidator(new QIntValidator(0, 2147483647, edit));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setFrame(false);
        return edit;
    }
    // Computed values, rates and check boxes get no editor; the box is toggled through editorEvent
    // instead.
    default:
        return nullptr;
    }
}

void DelegueCellule::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto *date = qobject_cast<DateBox *>(editor)) {
        date->setDate(v.toDate());
        date->selectAll();
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // A null value opens as an empty field rather than 0, and selecting the text lets the
        // first key typed replace it.
        edit->setText(v.isNull() ? QString() : QString::number(v.toLongLong()));
        edit->selectAll();
    }
}

void DelegueCellule::setModelData(QWidget *editor, QAbstractItemModel *model,
                                  const QModelIndex &index) const
{
    if (auto *date = qobject_cast<DateBox *>(editor)) {
        // The typed text is read as the box reads it; a text that is not a
        // date, or a date the rule refuses, is not written and stays there.
        const QString typed = date->text().trimmed();
        const QDate d = DateBox::parse(typed);
        if (!typed.isEmpty() && !d.isValid()) {
            refuseCellEntry(editor, index, typed, QStringLiteral("Date invalide (jj/mm/aaaa)"));
            return;
        }
        // The rule is also asked about an emptied date, passed as a null value, so it can refuse a
        // missing date. An empty answer means accepted. Only dates go through this check, not
        // whole numbers.
        if (m_controle) {
            const QString refus = m_controle(index, d.isValid() ? QVariant(d) : QVariant());
            if (!refus.isEmpty()) {
                refuseCellEntry(editor, index, typed, refus);
                return;
            }
        }
        const QDate old = index.data(Qt::EditRole).toDate();
        // Two invalid dates compare equal, so leaving an empty cell empty writes nothing.
        if (d != old)
            model->setData(index, d.isValid() ? QVariant(d) : QVariant());
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        const QString t = edit->text().trimmed();
        const QVariant v = t.isEmpty() ? QVariant() : QVariant(t.toLongLong());
        const QVariant old = index.data(Qt::EditRole);
        // Null reads as 0 through toLongLong, so the null states are compared too: typing 0 in an
        // empty cell is written, while confirming an unchanged number is not.
        if (v.isNull() != old.isNull() || v.toLongLong() != old.toLongLong())
            model->setData(index, v);
    }
}

// ---- DelegueDescription ------------------------------------------------------------

DelegueDescription::DelegueDescription(DataTable *etapes, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_etapes(etapes)
{ }

void DelegueDescription::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The view's row number is used directly as the row in m_etapes, so both must be in the same
    // order; a sorted or filtered view would pair a description with another step's text. Without
    // a table, the standard text is kept.
    if (m_etapes)
        option->text = TexteDescription(
            option->text,
            m_etapes->valueAt(index.row(), QStringLiteral("EN_DESCRIPTION_AUTRE")).toString());
}

// ---- EnteteGradient ---------------------------------------------------------------

EnteteGradient::EnteteGradient(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    // The bold font is set on the widget itself so that sizeHint and paintEvent measure the same
    // text. The height is fixed, so it follows sizeHint.
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize EnteteGradient::sizeHint() const
{
    const QFontMetrics fm(font());
    // The 8 extra pixels leave room for the rule: with a font 16 high the widget is 24 high, the
    // text spans 1 to 17 and the rule starts at 21.
    return QSize(fm.horizontalAdvance(m_text) + 20, fm.height() + 8);
}

void EnteteGradient::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor green(0x00, 0x80, 0x00);
    p.setPen(green);
    p.setFont(font());
    const QFontMetrics fm(font());
    p.drawText(QPoint(0, fm.ascent() + 1), m_text);
    // The gradient spans the current width and ends in the window colour, so the rule fades out at
    // the right edge whatever the size.
    QLinearGradient g(QPointF(0, 0), QPointF(width(), 0));
    g.setColorAt(0.0, green);
    g.setColorAt(1.0, palette().color(QPalette::Window));
    p.fillRect(QRect(0, height() - 3, width(), 2), g);
}

} // namespace olmu
