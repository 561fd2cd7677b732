/*
 * Covers a window with a translucent grey sheet for as long as a modal dialog blocks it.
 * ShadeOnModal filters the host's events: a block creates a TShadeForm through Execute, an unblock
 * deletes it. The sheet in turn filters its parent's events to keep the same size and stay on top.
 * Both are children of the window, so they go when it goes.
 */
#include "common/ShadeForm.h"

#include <QEvent>
#include <QPainter>

namespace olmu {

// Mouse events pass through, and being disabled with no focus policy keeps the keyboard away.
// Without a system background, only the translucent fill is painted over the window's contents.
TShadeForm::TShadeForm(QWidget *aHostform)
    : QWidget(aHostform)
{
    setObjectName(QStringLiteral("frmShade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setEnabled(false);
    aHostform->installEventFilter(this);
}

TShadeForm *TShadeForm::Execute(QWidget *aHostform)
{
    Q_ASSERT_X(aHostform, "TShadeForm::Execute", "a host window is required");
    if (!aHostform)
        return nullptr;
    // The sheet covers the whole top-level window even when a nested widget is passed.
    QWidget *host = aHostform->window();
    auto *shade = new TShadeForm(host);
    shade->setGeometry(host->rect());
    shade->raise();
    shade->show();
    return shade;
}

bool TShadeForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise(); // stays above what the window adds meanwhile
    }
    // Events are watched, not consumed, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void TShadeForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor grey(Qt::gray);
    grey.setAlpha(Opacity);
    painter.fillRect(rect(), grey);
}

ShadeOnModal::ShadeOnModal(QWidget *host)
    : QObject(host)
    , m_host(host)
{
    setObjectName(QStringLiteral("ShadeOnModal"));
    host->installEventFilter(this);
}

bool ShadeOnModal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host) {
        if (event->type() == QEvent::WindowBlocked)
            shade();
        else if (event->type() == QEvent::WindowUnblocked)
            unshade();
    }
    return QObject::eventFilter(watched, event);
}

void ShadeOnModal::shade()
{
    // Already shaded (a second dialog over the first), or nothing to cover.
    if (FShaderForm || !m_host->isVisible() || m_host->isMinimized())
        return;
    FShaderForm = TShadeForm::Execute(m_host);
}

void ShadeOnModal::unshade()
{
    TShadeForm *shade = FShaderForm;
    // The pointer is cleared before the delete, so shaderForm() never returns a sheet that is
    // being destroyed.
    FShaderForm = nullptr;
    delete shade;
}

ShadeOnModal *shadingOf(const QWidget *host)
{
    // Only direct children are searched, so shading installed on a nested widget is not mistaken
    // for the window's own.
    return host ? host->findChild<ShadeOnModal *>(QStringLiteral("ShadeOnModal"),
                                                  Qt::FindDirectChildrenOnly)
                : nullptr;
}

ShadeOnModal *installShading(QWidget *host)
{
    Q_ASSERT(host);
    if (!host)
        return nullptr;
    if (ShadeOnModal *existing = shadingOf(host))
        return existing;
    return new ShadeOnModal(host);
}

} // namespace olmu
