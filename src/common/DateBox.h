// A date box: a date typed whole over the box's content ("05/02/2025",
// "5/2/2025", "05022025", "5/2/25"), or picked in a calendar opened by the
// button at its right end (on the box's date, or on today when it is empty).
// An empty box is an empty date. What the box shows is what it holds.
//
//     auto *edt = new DateBox(this);
//     edt->bind(dm->tblNonConformite, "NC_DATE");   // optional
//
// Getting the focus (keyboard or click) selects the whole text. A text that is
// not a date is refused as the number boxes refuse theirs (red frame, reason,
// focus kept; Escape restores the date held at the focus).
#pragma once

#include "common/SelectingLineEdit.h"

#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <functional>

class QCalendarWidget;

namespace olmu {

class DataTable;
class EntryCheck;
class FieldLink;

class DateBox : public SelectingLineEdit
{
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);
    ~DateBox() override;

    // The date held; invalid when the box is empty.
    QDate date() const { return m_date; }
    // Shows a date (an invalid one empties the box). Does not write to a
    // bound table.
    void setDate(const QDate &date);

    void bind(DataTable *table, const QString &field);

    // Reads a typed date; an invalid date when the text is not one. A
    // two-digit year takes the century that puts the date closest to `today`.
    static QDate parse(const QString &text, const QDate &today = QDate::currentDate());

    // Asked before the user's date (typed, picked or cleared) is kept; when
    // it answers false the box gives back the date it held and keeps the
    // focus.
    void setConfirmation(std::function<bool(const QDate &date)> confirm)
    {
        m_confirm = std::move(confirm);
    }

    // Checks the text now as when the box is left; true when acceptable.
    bool validate();
    QString refusal() const;

    // Opens the calendar (as the button does).
    void showCalendar();
    QCalendarWidget *calendar() const { return m_calendar; }

signals:
    // The user set the date (typed and left, Enter, calendar, cleared).
    void dateEdited(const QDate &date);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool commitText();
    // Why what the box holds now would be refused; empty when acceptable.
    QString reasonNow() const;
    // False when the confirmation declined the date.
    bool userSet(const QDate &date, bool confirm = true);
    void restoreDate();

    QDate m_date;
    QDate m_dateAtFocusIn;
    FieldLink *m_link = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    EntryCheck *m_check = nullptr;
    bool m_updating = false;
    std::function<bool(const QDate &)> m_confirm;
};

} // namespace olmu
