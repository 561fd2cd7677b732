// What a box does with an entry it refuses: a red frame, the reason in its
// tooltip and on the window's status bar, and the focus kept in the box until
// the entry is corrected or Escape gives back the stored value. Used by the
// number and date boxes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QFocusEvent;
class QLineEdit;

namespace olmu {

class EntryCheck : public QObject
{
    Q_OBJECT
public:
    // `restore` puts the stored value back into the box (Escape, or when the
    // box is hidden or disabled while its entry is refused).
    EntryCheck(QLineEdit *edit, std::function<void()> restore);

    // Marks the box and tells why (status bar and tooltip).
    void refuse(const QString &reason);
    // Clears the mark.
    void clear();
    bool refused() const { return !m_reason.isEmpty(); }
    QString reason() const { return m_reason; }

    // To call from the box's focusOutEvent once it has refused its entry:
    // the focus comes back to the box (after a tab, a click elsewhere), but
    // not when the window itself loses it (a dialog, another program).
    void keepFocus(QFocusEvent *event);
    // Restores the stored value and clears the mark.
    void restore();

    // Shows a text on the status bar of the box's window (a hint event that
    // climbs to the window, as the hints of the controls do).
    static void showOnStatusBar(QWidget *widget, const QString &text);

private:
    QPointer<QLineEdit> m_edit;
    std::function<void()> m_restore;
    QString m_reason;
    QString m_savedToolTip;
    QString m_savedStyleSheet;
};

} // namespace olmu
