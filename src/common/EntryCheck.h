// What a box does with an entry it refuses: a red frame, the reason in its
// tooltip, on the window's status bar and in a bubble just under the box, and
// the focus kept in the box until the entry is corrected or Escape gives back
// the stored value. Used by the number and date boxes.
//
// While the box that has the focus holds an entry it would refuse, nothing
// else of its window can be reached: a click elsewhere (another field, a tab
// of the page, another page, a button), Tab, Ctrl+Tab, a shortcut or closing
// the window is held back, and the box says why.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QFocusEvent;
class QLabel;
class QLineEdit;

namespace olmu {

// A short note shown just under a box (above it near the bottom of the
// window), over whatever lies there, until hidden. It takes no click.
class Bulle
{
public:
    Bulle() = default;
    ~Bulle();
    Bulle(const Bulle &) = delete;
    Bulle &operator=(const Bulle &) = delete;
    // `name` is the note's object name; `colour` that of its text and frame.
    void montre(QWidget *box, const QString &text, const QString &name, const QString &colour);
    void cache();

private:
    QPointer<QLabel> m_label;
};

class EntryCheck : public QObject
{
    Q_OBJECT
public:
    // `restore` puts the stored value back into the box (Escape, or when the
    // box's window goes away while its entry is refused). `reasonNow` says
    // why what the box holds now would be refused (empty when acceptable).
    EntryCheck(QLineEdit *edit, std::function<void()> restore,
               std::function<QString()> reasonNow = {});
    ~EntryCheck() override;

    // Marks the box and tells why (frame, tooltip, bubble, status bar).
    void refuse(const QString &reason);
    // Clears the mark.
    void clear();
    bool refused() const { return !m_reason.isEmpty(); }
    QString reason() const { return m_reason; }

    // To call from the box's focusOutEvent once it has refused its entry:
    // the focus comes back to the box (after a tab, a click elsewhere), but
    // not when the window itself loses it (a dialog, another program). A box
    // hidden with its page meanwhile brings its page back.
    void keepFocus(QFocusEvent *event);
    // Restores the stored value and clears the mark.
    void restore();

    // True when the box may be left: what it holds now is acceptable.
    // Otherwise refuses it (as when the box is left) and returns false.
    bool allowsLeaving();

    // The check of the box that has the focus, if that box has one.
    static EntryCheck *ofFocusWidget();
    // The check of a box that a click has just left with a refused entry.
    static EntryCheck *justLeft();

    // Shows a text on the status bar of the box's window (a hint event that
    // climbs to the window, as the hints of the controls do).
    static void showOnStatusBar(QWidget *widget, const QString &text);

private:
    void showBubble();
    void bringBack();

    QPointer<QLineEdit> m_edit;
    std::function<void()> m_restore;
    std::function<QString()> m_reasonNow;
    QString m_reason;
    QString m_savedToolTip;
    QString m_savedStyleSheet;
    Bulle m_bubble;
};

} // namespace olmu
