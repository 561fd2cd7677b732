/*
 * Lays out checkable buttons as tabs, left to right, starting a new row when the next one would
 * pass the right edge. One routine, place, both measures and positions, so the height given to the
 * layout agrees with what is drawn. An exclusive button group keeps one tab checked, and clicks
 * and calls from code both go through setCurrentIndex.
 */
#include "costing/BandeOnglets.h"

#include <QButtonGroup>
#include <QResizeEvent>
#include <QToolButton>

namespace olmu {

namespace {
constexpr int Ecart = 2; // between two tabs of a row
constexpr int Interligne = 2; // between two rows
} // namespace

BandeOnglets::BandeOnglets(QWidget *parent)
    : QWidget(parent)
    , m_groupe(new QButtonGroup(this))
{
    m_groupe->setExclusive(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid #b4b4b4; border-top-left-radius: 4px;"
        " border-top-right-radius: 4px; background: #e6e6e6; color: #1a1a1a; padding: 3px 8px; }"
        "QToolButton:hover { background: #f2f2f2; }"
        "QToolButton:checked { background: #ffffff; border-bottom: 2px solid #5b3f8c; }"));
    // idClicked comes from user clicks, not from setChecked, so selecting a tab in code does not
    // loop back here.
    connect(m_groupe, &QButtonGroup::idClicked, this, [this](int id) { setCurrentIndex(id); });
}

int BandeOnglets::addTab(const QString &text)
{
    auto *b = new QToolButton(this);
    b->setText(text);
    b->setCheckable(true);
    b->setFocusPolicy(Qt::TabFocus);
    // The group id equals the position in m_onglets. This holds because tabs are added at the end
    // and removed only all together.
    const int index = int(m_onglets.size());
    m_groupe->addButton(b, index);
    m_onglets.append(b);
    // A child added to a window already on screen stays hidden until it is shown.
    b->show();
    // The first tab selects itself, so currentChanged(0) is emitted before addTab returns.
    if (m_courant < 0)
        setCurrentIndex(index);
    updateGeometry();
    place(width(), true);
    return index;
}

void BandeOnglets::clear()
{
    for (QToolButton *b : std::as_const(m_onglets)) {
        m_groupe->removeButton(b);
        delete b;
    }
    m_onglets.clear();
    // No signal is sent here; -1 lets the next addTab select its tab again.
    m_courant = -1;
    updateGeometry();
}

void BandeOnglets::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_onglets.size())
        return;
    m_onglets.at(index)->setChecked(true);
    // The button is checked even for the current tab, but the signal goes out only on a real
    // change.
    if (index == m_courant)
        return;
    m_courant = index;
    emit currentChanged(index);
}

QString BandeOnglets::tabText(int index) const
{
    return index >= 0 && index < m_onglets.size() ? m_onglets.at(index)->text() : QString();
}

void BandeOnglets::setTabText(int index, const QString &text)
{
    if (index < 0 || index >= m_onglets.size() || m_onglets.at(index)->text() == text)
        return;
    m_onglets.at(index)->setText(text);
    updateGeometry();
    place(width(), true);
}

int BandeOnglets::place(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int hauteurLigne = 0;
    for (QToolButton *b : m_onglets) {
        const QSize s = b->sizeHint();
        // At width 100, three tabs 40 wide and 20 high start at 0, 42 and 84; 84 + 40 passes 100,
        // so the third goes to x 0, y 22 and the height is 42. The x > 0 test keeps a tab wider
        // than the strip from leaving an empty row before it.
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += hauteurLigne + Interligne;
            hauteurLigne = 0;
        }
        if (apply)
            b->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + Ecart;
        hauteurLigne = qMax(hauteurLigne, s.height());
    }
    return y + hauteurLigne;
}

int BandeOnglets::heightForWidth(int width) const
{
    return place(width, false);
}

QSize BandeOnglets::sizeHint() const
{
    int largeur = 0;
    for (QToolButton *b : m_onglets)
        largeur += b->sizeHint().width() + Ecart;
    // The width counts a gap after the last tab too, so at this width everything fits on one row.
    return QSize(largeur, place(largeur, false));
}

QSize BandeOnglets::minimumSizeHint() const
{
    int largeur = 0;
    for (QToolButton *b : m_onglets)
        largeur = qMax(largeur, b->sizeHint().width());
    // The strip can narrow to its widest tab; the height follows the present width once there is
    // one.
    return QSize(largeur, heightForWidth(width() > 0 ? width() : largeur));
}

void BandeOnglets::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(event->size().width(), true);
}

} // namespace olmu
