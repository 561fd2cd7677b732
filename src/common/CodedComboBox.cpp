/*
 * Shows names while holding a key, in step with a table field. Values from the bound row reach
 * showKey() through m_link and are only displayed; a user's choice goes through userChose(), which
 * displays it, writes it to the link and then emits keyEdited. When the key is not among the
 * items, the current index is -1 and m_outsideName holds the text, which displayText() and
 * paintEvent() use instead of an item.
 */
#include "common/CodedComboBox.h"

#include "common/FieldLink.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace olmu {

const QString CodedComboBox::UnknownName = QStringLiteral("(inconnu)");

CodedComboBox::CodedComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    setMaxVisibleItems(20);
    // A post leaves the name shown as it is (see setList()).
    m_link = new FieldLink(
        this, [this](const QVariant &value) { showKey(cleCodee(value), false); }, false);
    // activated is sent for the user's choices and not for setCurrentIndex(), so showing a key is
    // not taken for a choice and written back.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_updating)
            return;
        userChose(cleCodee(itemData(index)));
    });
}

void CodedComboBox::setList(const CodedList &list)
{
    // Read before clear(), which removes the items and with them the current name.
    const QString shown = displayText();
    m_updating = true;
    m_list = list;
    clear();
    for (const CodedList::Entry &e : m_list.entries())
        addItem(e.name, QVariant::fromValue<qint64>(e.key));
    // The open list is as wide as its longest name (within reason), even
    // when the box itself is narrow.
    const int wanted = view()->sizeHintForColumn(0) + 2 * view()->frameWidth()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    view()->setMinimumWidth(qMin(wanted, 700));
    m_updating = false;
    showKey(m_key, true, shown);
}

void CodedComboBox::setKey(const QVariant &key)
{
    showKey(cleCodee(key), false);
}

// Looks for the name in this order: an offered item, a name the list knows without offering it,
// the name shown before (asked for by setList() only), then UnknownName. A key of 0 or less leaves
// the box blank.
void CodedComboBox::showKey(qint64 key, bool keepShownName, const QString &shownName)
{
    m_updating = true;
    m_key = key;
    const int idx = m_list.indexOf(key);
    if (idx >= 0) {
        setCurrentIndex(idx);
        m_outsideName.clear();
    } else {
        setCurrentIndex(-1);
        if (key <= 0)
            m_outsideName.clear();
        else if (m_list.knows(key))
            m_outsideName = m_list.nameOf(key);
        else if (keepShownName)
            m_outsideName = shownName;
        else
            m_outsideName = UnknownName; // a key that no row has
    }
    m_updating = false;
    // Needed when the index was already -1 and only m_outsideName changed: QComboBox knows nothing
    // of that text and would not repaint.
    update();
    applyAutreRule();
}

QString CodedComboBox::displayText() const
{
    return currentIndex() >= 0 ? currentText() : m_outsideName;
}

void CodedComboBox::userChose(qint64 key)
{
    // Shown first, so the box already holds the new key when the table is written and when
    // listeners of keyEdited read it.
    showKey(key, false);
    m_link->write(key > 0 ? QVariant(key) : QVariant());
    emit keyEdited(m_key);
}

void CodedComboBox::bind(DataTable *table, const QString &field)
{
    m_link->bind(table, field);
}

DataTable *CodedComboBox::table() const
{
    return m_link->table();
}

QString CodedComboBox::field() const
{
    return m_link->field();
}

void CodedComboBox::setCompanion(QWidget *label, QWidget *box)
{
    m_companionLabel = label;
    m_companionBox = box;
    applyAutreRule();
}

void CodedComboBox::applyAutreRule()
{
    // Decided by the name and not by the key, so it also works for a name outside the list. The
    // companions are QPointers and read as null once destroyed.
    const bool show = estAutre(displayText());
    if (m_companionLabel)
        m_companionLabel->setVisible(show);
    if (m_companionBox)
        m_companionBox->setVisible(show);
}

bool CodedComboBox::companionShown() const
{
    // isHidden() and not isVisible(), which is also false while the parent window is not yet
    // shown.
    if (m_companionBox)
        return !m_companionBox->isHidden();
    return m_companionLabel && !m_companionLabel->isHidden();
}

void CodedComboBox::hidePopup()
{
    QComboBox::hidePopup();
    applyAutreRule();
    emit closedUp();
}

void CodedComboBox::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        && event->modifiers() == Qt::NoModifier) {
        // With nothing to clear, the key is still consumed but nothing is written, so the row is
        // not put into Edit for no change.
        if (m_key != 0 || !m_outsideName.isEmpty() || currentIndex() >= 0)
            userChose(0);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CodedComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    applyAutreRule();
}

void CodedComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Without a current item the style option has no text of its own. The outside name is put in
    // with the ordinary button text colour, so it looks like a chosen entry.
    if (currentIndex() < 0) {
        opt.currentText = m_outsideName;
        opt.palette.setColor(QPalette::ButtonText, palette().color(QPalette::ButtonText));
    }
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

} // namespace olmu
