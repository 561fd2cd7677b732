/*
 * Turns typed text or a calendar pick into one held date and keeps the bound field in step with
 * it. Typed text goes through commitText() and parse() to userSet(), where calendar picks arrive
 * directly; userSet() asks the confirmation, shows the date, writes it to the field and emits
 * dateEdited(). Values coming from the table take a shorter way through setDate(), which neither
 * writes nor signals. Text that is not a date stops in commitText(): the check marks the box and
 * the date held stays as it was.
 */
#include "common/DateBox.h"

#include "common/EntryCheck.h"
#include "common/FieldLink.h"
#include "storage/GCode.h"

#include <QAction>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace olmu {

DateBox::DateBox(QWidget *parent)
    : SelectingLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
    setMaxLength(10);
    m_check = new EntryCheck(
        this, [this] { restoreDate(); }, [this] { return reasonNow(); });
    m_link = new FieldLink(this, [this](const QVariant &value) {
        // A value from the table replaces a refused text, so the mark on that text goes with it.
        m_check->clear();
        setDate(value.toDate());
    });

    QAction *open = addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                              QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("actCalendrier"));
    open->setToolTip(QStringLiteral("Calendrier"));
    connect(open, &QAction::triggered, this, &DateBox::showCalendar);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("calendrier"));
    m_calendar->setWindowFlags(Qt::Popup);
    m_calendar->setGridVisible(true);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setLocale(frenchLocale());
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->hide();
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        // The popup closes first, so that a confirmation asked by userSet() does not come up while
        // it is open.
        m_calendar->hide();
        userSet(d);
    });
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &d) {
        m_calendar->hide();
        userSet(d);
    });
}

DateBox::~DateBox() = default;

QDate DateBox::parse(const QString &text, const QDate &today)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{1,2})\\s*[/.\\- ]\\s*(\\d{1,2})\\s*[/.\\- ]\\s*(\\d{2}|\\d{4})$"));
    // "05022025" gives 05, 02 and 2025; "050225" gives 05, 02 and 25. Without separators, day and
    // month need both digits.
    static const QRegularExpression packed(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    QRegularExpressionMatch m = separated.match(t);
    if (!m.hasMatch())
        m = packed.match(t);
    if (!m.hasMatch())
        return {};
    const int jour = m.captured(1).toInt(), mois = m.captured(2).toInt();
    // "5/2/25" passes the year 25 to dateSiecleProche(); "5/2/2025" builds QDate(2025, 2, 5)
    // directly.
    const QDate d = m.captured(3).size() <= 2
        ? dateSiecleProche(jour, mois, m.captured(3).toInt(), today)
        : QDate(m.captured(3).toInt(), mois, jour);
    // "31/02/2025" fits the pattern but is no real day, and a year before 1900 is turned down too:
    // both give an empty date.
    return d.isValid() && d.year() >= 1900 ? d : QDate();
}

void DateBox::setDate(const QDate &date)
{
    m_date = date.isValid() ? date : QDate();
    m_updating = true;
    setText(m_date.isValid() ? formatDate(m_date) : QString());
    m_updating = false;
}

void DateBox::bind(DataTable *table, const QString &field)
{
    m_link->bind(table, field);
}

bool DateBox::userSet(const QDate &date, bool confirm)
{
    m_check->clear();
    // Compared before setDate() overwrites m_date. An unchanged date only has its text rewritten,
    // with no confirmation, write or signal.
    const bool changed = date != m_date;
    if (changed && confirm && m_confirm && !m_confirm(date)) {
        setDate(m_date); // the date held stays
        // Deferred because the box may be in the middle of losing the focus.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && isEnabled()) {
                setFocus(Qt::OtherFocusReason);
                selectAll();
            }
        });
        return false;
    }
    setDate(date);
    if (hasFocus())
        selectAll();
    if (!changed)
        return true;
    // Written before the signal, so that receivers run after the table; an empty date goes as a
    // null value.
    m_link->write(date.isValid() ? QVariant(date) : QVariant());
    emit dateEdited(m_date);
    return true;
}

bool DateBox::commitText()
{
    if (isReadOnly())
        return true;
    const QString t = text().trimmed();
    if (t.isEmpty())
        return userSet(QDate());
    const QDate d = parse(t);
    if (!d.isValid()) {
        m_check->refuse(reasonNow());
        return false;
    }
    return userSet(d);
}

QString DateBox::reasonNow() const
{
    // Applies the tests of commitText() without changing anything, so that the check can judge a
    // text still being typed.
    const QString t = text().trimmed();
    if (isReadOnly() || t.isEmpty() || parse(t).isValid())
        return QString();
    return QStringLiteral("Date invalide (jj/mm/aaaa)");
}

bool DateBox::validate()
{
    return commitText();
}

QString DateBox::refusal() const
{
    return m_check->reason();
}

void DateBox::restoreDate()
{
    // Going back asks no confirmation. With 05/02/2025 at the focus, 06/02/2025 kept by Enter and
    // then "99" refused, Escape writes 05/02/2025 to the bound field again.
    userSet(m_dateAtFocusIn, false);
}

void DateBox::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    // A date typed and not yet left opens the calendar on itself.
    const QDate typed = parse(text());
    const QDate shown = typed.isValid() ? typed : (m_date.isValid() ? m_date : QDate::currentDate());
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    m_calendar->adjustSize();
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // With the area's bottom at 1079, a box at 1000 of height 24 and a calendar 200 high, 1024
        // + 200 passes the bottom, so the calendar goes above, at 800.
        if (pos.y() + m_calendar->height() > area.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - m_calendar->height());
        pos.setX(qBound(area.left(), pos.x(), area.right() - m_calendar->width()));
    }
    m_calendar->move(pos);
    m_calendar->show();
    m_calendar->setFocus();
}

void DateBox::focusInEvent(QFocusEvent *event)
{
    SelectingLineEdit::focusInEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return; // back from the calendar
    // While an entry is refused, the date noted earlier stays the one Escape restores.
    if (!m_check->refused())
        m_dateAtFocusIn = m_date;
    selectOnFocus(event);
}

void DateBox::focusOutEvent(QFocusEvent *event)
{
    if (event->reason() == Qt::PopupFocusReason) {
        SelectingLineEdit::focusOutEvent(event);
        return; // the calendar opened
    }
    // Done before the base class handles the event, so that the entry is already settled when it
    // reacts.
    const bool accepted = commitText();
    SelectingLineEdit::focusOutEvent(event);
    // After a declined confirmation the box has no mark and keepFocus() does nothing; the timer in
    // userSet() brings the focus back.
    if (!accepted)
        m_check->keepFocus(event);
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool plain = event->modifiers() == Qt::NoModifier
        || event->modifiers() == Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && plain) {
        if (m_check->refused()) {
            m_check->restore();
            event->accept();
            return;
        }
    }
    if ((event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))
        || (event->key() == Qt::Key_F4 && plain)) {
        showCalendar();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A refused entry stops Enter here, so QLineEdit does not emit returnPressed() for it.
        if (!commitText()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace olmu
