#include "support/WindowChecks.h"

#include "common/Contrast.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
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

namespace olmu::test {

QString widgetPath(const QWidget *w)
{
    QStringList path;
    for (const QWidget *p = w; p && !p->isWindow(); p = p->parentWidget())
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                               : p->objectName());
    return path.join(QLatin1Char('/'));
}

void eachTab(QWidget *window, QWidget *within, const QString &path,
             const std::function<void(const QString &)> &check)
{
    bool nested = false;
    for (QTabWidget *tabs : within->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        // Only the outermost shown tab controls of `within`.
        bool outer = true;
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
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x3f, 0xf2, 0x3f));
    return p;
}

QString announcedName(QWidget *w)
{
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    if (qobject_cast<QComboBox *>(w))
        return {};
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

QStringList unnamedControls(QWidget *window)
{
    QStringList unnamed;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : std::as_const(widgets)) {
        if (w->isWindow() && w != window)
            continue;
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

} // namespace

QStringList lowContrast(QWidget *window)
{
    QStringList low;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // Greyed controls are exempt; what is not shown is not read.
        if (w->isWindow() || !w->isVisible() || !w->isEnabled())
            continue;
        QColor text, background;
        if (!textColours(w, &text, &background))
            continue;
        const double ratio = contrastRatio(text, background);
        if (ratio < ContrasteTexte)
            low << QStringLiteral("%1: %2 on %3 (%4:1)")
                       .arg(widgetPath(w), text.name(), background.name())
                       .arg(ratio, 0, 'f', 2);
    }
    return low;
}

} // namespace olmu::test
