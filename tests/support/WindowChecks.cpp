/*
 * Inspects a shown window and returns what hinders keyboard, screen reader or low-vision users as
 * readable lines, an empty list meaning that nothing was found. Names and contrast are read from
 * the widgets' properties; Tab order, and mnemonics on request, are tried with real key presses,
 * so the window must be able to take the focus. eachTab() brings the pages forward one after the
 * other for a caller to check, since the checks pass over hidden widgets, and the two palettes
 * give contrast checks other colours to work on. Messages name a widget by widgetPath().
 */
#include "support/WindowChecks.h"

#include "common/Accessibility.h"
#include "common/Contrast.h"
#include "common/FocusLeave.h"

#include <QAbstractAxis>
#include <QAbstractButton>
#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>
#include <QAbstractSpinBox>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QTabBar>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace olmu::test {

QString widgetPath(const QWidget *w)
{
    // The path stops below the window, so the window itself gives an empty one. A widget without
    // an object name appears by its class, as in "pages/QGroupBox/edNom".
    QStringList path;
    for (const QWidget *p = w; p && !p->isWindow(); p = p->parentWidget())
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                               : p->objectName());
    return path.join(QLatin1Char('/'));
}

// Calls itself on each enabled page of the outermost tab controls and runs `check` where no
// further tab control is shown. With tabs A and B, A holding tabs C and D, and "win" as the path,
// the calls are "win > A > C", "win > A > D" and "win > B". The last enabled tab visited stays
// current afterwards.
void eachTab(QWidget *window, QWidget *within, const QString &path,
             const std::function<void(const QString &)> &check)
{
    bool nested = false;
    for (QTabWidget *tabs : within->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        // Only the outermost shown tab controls of `within`.
        bool outer = true;
        // A tab control inside another one is left to the recursive call on its page; taking it
        // here as well would check its pages twice and with a shorter path.
        for (QWidget *p = tabs->parentWidget(); p && p != within; p = p->parentWidget())
            if (qobject_cast<QTabWidget *>(p))
                outer = false;
        if (!outer)
            continue;
        nested = true;
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            // Lets the events of the page change run, so that `check` sees the page laid out and
            // visible.
            QTest::qWait(10);
            eachTab(window, tabs->widget(i), path + QStringLiteral(" > ") + tabs->tabText(i),
                    check);
        }
    }
    if (!nested)
        check(path);
}

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a), text(0xf0, 0xf0, 0xf0);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Mid, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::Shadow, Qt::black);
    // setColor() without a group writes the active, inactive and disabled colours alike, so the
    // greyed texts have to be set after the general ones or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}

QPalette highContrastPalette()
{
    QPalette p;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase,
                                     QPalette::Button, QPalette::ToolTipBase, QPalette::Dark,
                                     QPalette::Shadow, QPalette::Mid})
        p.setColor(role, Qt::black);
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
          QPalette::Light, QPalette::Midlight, QPalette::BrightText})
        p.setColor(role, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0xc0, 0xc0, 0xc0));
    p.setColor(QPalette::Link, Qt::yellow);
    p.setColor(QPalette::Highlight, QColor(0x1a, 0xeb, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::black);
    // After the white texts for the same reason as in darkPalette(): the general calls would
    // replace these colours.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x3f, 0xf2, 0x3f));
    return p;
}

QString announcedName(QWidget *w)
{
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    // A drop-down has to carry an explicit name: the accessibility interface is not asked, and the
    // empty result makes unnamedControls() report it.
    if (qobject_cast<QComboBox *>(w))
        return {};
    // Covers the names Qt works out itself, such as the text of a button or the label whose buddy
    // the widget is.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

QStringList unnamedControls(QWidget *window)
{
    QStringList unnamed;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // findChildren() does not return the window itself, which may take the focus too.
    widgets.prepend(window);
    for (QWidget *w : std::as_const(widgets)) {
        // Dialogs parented to the window are among its children but are windows of their own.
        // Their inner widgets are dropped by the visibility test while the dialog is closed.
        if (w->isWindow() && w != window)
            continue;
        // What remains is what Tab can stop on. A widget with a focus proxy hands the focus on, so
        // the proxy is the one that needs a name.
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)
            || w->focusProxy())
            continue;
        // The inner line of an editable drop-down is announced with it.
        if (qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        if (announcedName(w).isEmpty())
            unnamed << widgetPath(w) + QStringLiteral(" (")
                    + QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(')');
    }
    return unnamed;
}

namespace {

// The text and background colours `w` is painted with, when it shows text.
bool textColours(QWidget *w, QColor *text, QColor *background)
{
    // The palette roles follow the kind of widget: entries are Text on Base, push and tool buttons
    // ButtonText on Button, check boxes and radio buttons WindowText on Window. False means that
    // there is no text to judge, and lowContrast() then skips the widget without reading the two
    // colours.
    const QPalette p = w->palette();
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->text().trimmed().isEmpty())
            return false;
        *text = p.color(label->foregroundRole());
        *background = p.color(label->backgroundRole());
        return true;
    }
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)
        || qobject_cast<QTextEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)) {
        *text = p.color(QPalette::Text);
        *background = p.color(QPalette::Base);
        return true;
    }
    // An editable drop-down is judged as an entry line, a fixed one as a button.
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        *text = p.color(combo->isEditable() ? QPalette::Text : QPalette::ButtonText);
        *background = p.color(combo->isEditable() ? QPalette::Base : QPalette::Button);
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        if (button->text().trimmed().isEmpty())
            return false;
        const bool plain = qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w);
        *text = p.color(plain ? QPalette::ButtonText : QPalette::WindowText);
        *background = p.color(plain ? QPalette::Button : QPalette::Window);
        return true;
    }
    return false;
}

// A chart's texts (title, legend, axis labels, slice labels) against every
// colour of its background.
void chartContrast(QChartView *view, QStringList &low)
{
    QChart *chart = view->chart();
    if (!chart)
        return;
    // A gradient has no single colour, so each of its stops counts as a background and a text must
    // be readable on all of them. Three texts on a gradient of two stops make six comparisons, and
    // each one that falls short gets its own line.
    QList<QColor> backgrounds;
    const QBrush brush = chart->backgroundBrush();
    if (brush.gradient())
        for (const QGradientStop &stop : brush.gradient()->stops())
            backgrounds << stop.second;
    else
        backgrounds << brush.color();
    QList<std::pair<QString, QColor>> texts;
    if (!chart->title().isEmpty())
        texts << std::pair(QStringLiteral("title"), chart->titleBrush().color());
    if (chart->legend() && chart->legend()->isVisible())
        texts << std::pair(QStringLiteral("legend"), chart->legend()->labelColor());
    for (QAbstractAxis *axis : chart->axes())
        if (axis->isVisible() && axis->labelsVisible())
            texts << std::pair(QStringLiteral("axis"), axis->labelsBrush().color());
    // A label outside the pie lies on the chart's background. One inside lies on the colour of its
    // slice, so comparing it with the chart's background would tell nothing.
    for (QAbstractSeries *series : chart->series())
        if (auto *pie = qobject_cast<QPieSeries *>(series))
            for (QPieSlice *slice : pie->slices())
                if (slice->isLabelVisible() && slice->labelPosition() == QPieSlice::LabelOutside)
                    texts << std::pair(QStringLiteral("slice ") + slice->label(),
                                       slice->labelColor());
    for (const auto &[what, text] : std::as_const(texts))
        for (const QColor &background : std::as_const(backgrounds)) {
            const double ratio = contrastRatio(text, background);
            if (ratio < ContrasteTexte)
                low << QStringLiteral("%1 (chart %2): %3 on %4 (%5:1)")
                           .arg(widgetPath(view), what, text.name(), background.name())
                           .arg(ratio, 0, 'f', 2);
        }
}

} // namespace

QStringList lowContrast(QWidget *window)
{
    QStringList low;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // Greyed controls are exempt; what is not shown is not read.
        if (w->isWindow() || !w->isVisible() || !w->isEnabled())
            continue;
        // A chart draws its texts as items of a graphics scene with their own brushes, which the
        // palette of the view does not describe.
        if (auto *view = qobject_cast<QChartView *>(w)) {
            chartContrast(view, low);
            continue;
        }
        QColor text, background;
        if (!textColours(w, &text, &background))
            continue;
        const double ratio = contrastRatio(text, background);
        // A ratio equal to ContrasteTexte passes.
        if (ratio < ContrasteTexte)
            low << QStringLiteral("%1: %2 on %3 (%4:1)")
                       .arg(widgetPath(w), text.name(), background.name())
                       .arg(ratio, 0, 'f', 2);
    }
    return low;
}

namespace {

// A control that takes an entry: what Tab must reach.
bool takesEntry(QWidget *w)
{
    // The inner line of a drop-down or spin box is refused because the box itself is counted;
    // otherwise one control would ask for two stops of Tab.
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return !line->isReadOnly() && !qobject_cast<QComboBox *>(w->parentWidget())
            && !qobject_cast<QAbstractSpinBox *>(w->parentWidget());
    if (auto *text = qobject_cast<QPlainTextEdit *>(w))
        return !text->isReadOnly();
    if (auto *text = qobject_cast<QTextEdit *>(w))
        return !text->isReadOnly();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    // Radio buttons: Tab reaches the chosen one of a group, arrows the others.
    return qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w);
}

// What holds the focus, as a control (a drop-down or a spin box for its line).
QWidget *focusControl()
{
    // Folds the inner line into its box as takesEntry() does, so that the result can be compared
    // with the collected fields. Null when no widget has the focus.
    QWidget *w = QApplication::focusWidget();
    if (w && (qobject_cast<QComboBox *>(w->parentWidget())
              || qobject_cast<QAbstractSpinBox *>(w->parentWidget())))
        w = w->parentWidget();
    return w;
}

// `a` comes before `b` in reading order: compared as the blocks holding them
// under their nearest common parent.
bool readBefore(QWidget *a, QWidget *b)
{
    // Both chains run from the outermost parent down to the widget, which makes their common part
    // a shared beginning.
    QList<QWidget *> upA;
    for (QWidget *p = a; p; p = p->parentWidget())
        upA.prepend(p);
    QList<QWidget *> upB;
    for (QWidget *p = b; p; p = p->parentWidget())
        upB.prepend(p);
    // Stops at the first level where the chains part. For window/left/name and window/right/date
    // that is level 1, so `left` is compared with `right` and the places of `name` and `date`
    // inside them do not count.
    int i = 0;
    while (i < upA.size() && i < upB.size() && upA.at(i) == upB.at(i))
        ++i;
    // No common parent, or one widget holding the other, gives no order, and tabOrderProblems()
    // then reports nothing for the pair.
    if (i == 0 || i >= upA.size() || i >= upB.size())
        return false;
    // The two blocks are siblings, so their geometries are in the coordinates of the same parent
    // and can be compared directly.
    const QRect ra = upA.at(i)->geometry();
    const QRect rb = upB.at(i)->geometry();
    // A block starting within the other's height: the same row.
    const bool sameRow = (ra.top() >= rb.top() && ra.top() < rb.top() + rb.height() / 2)
        || (rb.top() >= ra.top() && rb.top() < ra.top() + ra.height() / 2);
    // Two blocks 24 high with tops at 10 and 18 share a row, as 18 is less than 10 + 12; with tops
    // at 10 and 30 they do not. On one row `a` must also end by the middle of `b`: if `b` starts
    // at 50 and is 100 wide, an `a` that starts at 0 and ends at 80 comes before it, one that ends
    // at 120 does not.
    if (sameRow)
        return ra.left() < rb.left() && ra.right() <= rb.left() + rb.width() / 2;
    return ra.top() < rb.top();
}

} // namespace

// Puts the focus on the first entry control, presses Tab until it comes back there, then compares
// the stops with the entry controls found: each must be reached once, and no step between two of
// them may go back in reading order. When the focus cannot be set or Tab does not move it, the
// walk has no meaning and the method returns early.
QStringList tabOrderProblems(QWidget *window)
{
    QStringList problems;
    QList<QWidget *> fields;
    int focusable = 0;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled())
            continue;
        // Counts buttons, lists and the like too, since Tab stops on them; the total sets the
        // limit of the walk below.
        if (w->focusPolicy() & Qt::TabFocus)
            ++focusable;
        // An editor inside an item view belongs to the view and is not expected as a stop of its
        // own.
        bool inView = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            inView = inView || qobject_cast<QAbstractItemView *>(p);
        if (!inView && takesEntry(w))
            fields << w;
    }
    if (fields.isEmpty())
        return problems;
    // From the first field on the screen, once round.
    QWidget *start = *std::min_element(fields.begin(), fields.end(), [window](QWidget *a, QWidget *b) {
        // The fields have different parents, so their corners are brought to window coordinates
        // first. The highest wins, and the leftmost among those starting at the same height.
        const QPoint pa = a->mapTo(window, QPoint());
        const QPoint pb = b->mapTo(window, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    start->setFocus(Qt::TabFocusReason);
    // The walk ends when the focus is back on `start`, so it cannot begin without it.
    if (focusControl() != start)
        return {widgetPath(start) + QStringLiteral(": takes no focus")};
    QList<QWidget *> walked;
    bool round = false;
    // The limit ends a walk caught in a loop that does not contain `start`: five focusable widgets
    // allow 2 * 5 + 4 = 14 presses.
    for (int i = 0; i < 2 * focusable + 4 && !round; ++i) {
        QWidget *from = focusControl();
        // The key goes to the widget that really has the focus, for instance the line inside a
        // spin box, while the comparison uses the whole control.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = focusControl();
        // Focus lost or unmoved: further presses would tell nothing more.
        if (!now || now == from) {
            problems << widgetPath(from) + QStringLiteral(": Tab leaves it not");
            return problems;
        }
        round = now == start;
        if (!round)
            walked << now;
    }
    // The loop leaves `start` out when it comes back to it, so it is added once here, at its
    // place.
    walked.prepend(start);
    if (!round)
        problems << QStringLiteral("Tab from %1 never comes back").arg(widgetPath(start));
    // Buttons and other stops that take no entry drop out, so a button placed between two fields
    // does not count as a step back.
    QList<QWidget *> order;
    for (QWidget *w : std::as_const(walked))
        if (fields.contains(w))
            order << w;
    for (QWidget *f : std::as_const(fields)) {
        const auto n = order.count(f);
        // 0 means that Tab misses the field, 2 or more that it met it again before the end of the
        // walk.
        if (n != 1)
            problems << widgetPath(f) + QStringLiteral(": reached %1 times by Tab").arg(n);
    }
    // Compares neighbours only. The step from the last field back to `start` is not in `order`, so
    // closing the round is not reported as going back.
    for (int i = 1; i < order.size(); ++i)
        if (readBefore(order.at(i), order.at(i - 1)))
            problems << QStringLiteral("Tab goes from %1 back to %2")
                            .arg(widgetPath(order.at(i - 1)), widgetPath(order.at(i)));
    return problems;
}

QString shownText(const QString &text)
{
    return withoutMnemonic(text);
}

// Works in three passes. The first collects the mnemonics with their owners, the second looks at
// captions without one, and the third, when `press` is set, types Alt with the letters of the
// labels. The second has to wait for the end of the first, as a letter is known to be free once
// all owners are in.
QStringList mnemonicProblems(QWidget *window, bool press)
{
    QStringList problems;
    QHash<QChar, QString> owners;
    // The first owner of a letter keeps it and later ones are reported against that one, so three
    // widgets on one letter give two problems. A null letter stands for a text without a mnemonic.
    const auto take = [&](QChar letter, const QString &who) {
        if (letter.isNull())
            return;
        if (owners.contains(letter))
            problems << QStringLiteral("Alt+%1 on %2 and %3")
                            .arg(QString(letter).toUpper(), owners.value(letter), who);
        else
            owners.insert(letter, who);
    };
    QList<QLabel *> pressed;
    // Captions and buttons without a mnemonic: wrong while one of their
    // letters is free.
    QList<std::pair<QString, QString>> without;
    // Follows the proxies to the widget that would receive the focus in the end, whose policy
    // decides.
    const auto takesFocus = [](const QWidget *field) {
        while (field->focusProxy())
            field = field->focusProxy();
        return field->focusPolicy() != Qt::NoFocus;
    };
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->window() != window || !w->isVisible())
            continue;
        // Looks at the parents only: the inner widgets of a view, a drop-down or a tab bar are
        // skipped, while a tab bar itself goes on to be examined tab by tab.
        bool composite = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            composite = composite || qobject_cast<QAbstractItemView *>(p)
                || qobject_cast<QComboBox *>(p) || qobject_cast<QTabBar *>(p);
        if (composite)
            continue;
        const QString path = widgetPath(w);
        if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                take(mnemonicOf(tabs->tabText(i)), path + QLatin1Char(':') + tabs->tabText(i));
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            const QChar letter = mnemonicOf(label->text());
            // A label in automatic format counts as rich when its text looks like markup. A rich
            // caption without a mnemonic is not reported.
            const bool rich = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            // The order of these cases matters. A letter that leads to no field, or to one that
            // takes no focus, is reported and not entered in `owners`, so it remains free for
            // other captions. The last case keeps captions of visible, focusable fields for the
            // second pass.
            if (!letter.isNull() && !label->buddy())
                problems << path + QStringLiteral(": a mnemonic but no field");
            else if (!letter.isNull() && !takesFocus(label->buddy()))
                problems << path + QStringLiteral(": a mnemonic to a field that takes no focus");
            else if (!letter.isNull())
                take(letter, path);
            else if (label->buddy() && label->buddy()->isVisible() && !rich
                     && takesFocus(label->buddy())
                     && !accessibleLabelText(label->text()).isEmpty())
                without << std::pair(path, label->text());
            // A hidden or disabled field cannot take the focus, so pressing its letter would
            // report a problem that is none.
            if (press && !letter.isNull() && label->buddy() && label->buddy()->isVisible()
                && label->buddy()->isEnabled())
                pressed << label;
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            // Tool buttons may go without a mnemonic; other buttons with a text are kept for the
            // second pass.
            const QChar letter = mnemonicOf(button->text());
            if (!letter.isNull())
                take(letter, path);
            else if (!qobject_cast<QToolButton *>(w)
                     && !accessibleLabelText(button->text()).isEmpty())
                without << std::pair(path, button->text());
        } else if (auto *group = qobject_cast<QGroupBox *>(w); group && group->isCheckable()) {
            take(mnemonicOf(group->title()), path);
        }
    }
    for (const auto &[path, text] : std::as_const(without)) {
        for (const QChar c : text) {
            // Looked up in lower case, the form in which the keys of `owners` are expected. For a
            // caption "Nom" with N taken and O free, the message proposes Alt+O and the search
            // stops there, giving one problem per caption. Accented letters are not proposed.
            const QChar l = c.toLower();
            if (((l >= QLatin1Char('a') && l <= QLatin1Char('z'))
                 || (l >= QLatin1Char('0') && l <= QLatin1Char('9')))
                && !owners.contains(l)) {
                problems << path + QStringLiteral(" \"") + text
                        + QStringLiteral("\": no mnemonic, though Alt+") + QString(l).toUpper()
                        + QStringLiteral(" is free");
                break;
            }
        }
    }
    for (QLabel *label : std::as_const(pressed)) {
        const QChar letter = mnemonicOf(label->text());
        // Each press starts from where the previous one left the focus, or from the window when
        // nothing has it.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(focus, letter.toLatin1(), Qt::AltModifier);
        QWidget *now = QApplication::focusWidget();
        // The focus may land on a widget inside the field, such as the line of a spin box, so an
        // exact match with the buddy is not asked for.
        if (!now || !isInsideArea(label->buddy(), now))
            problems << QStringLiteral("Alt+%1 from %2 goes to %3, not %4")
                            .arg(QString(letter).toUpper(), widgetPath(focus),
                                 now ? widgetPath(now) : QStringLiteral("(none)"),
                                 widgetPath(label->buddy()));
    }
    return problems;
}

} // namespace olmu::test
