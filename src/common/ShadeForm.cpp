#include "common/ShadeForm.h"

#include <QEvent>
#include <QPalette>

namespace olmu {

TShadeForm::TShadeForm(QWidget *aHostform)
    : QWidget(aHostform,
              Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint
                  | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
{
    setObjectName(QStringLiteral("frmShade"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setEnabled(false);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(Qt::gray));
    setPalette(pal);
    setAutoFillBackground(true);
    setWindowOpacity(Opacity / 255.0);
}

TShadeForm *TShadeForm::Execute(QWidget *aHostform)
{
    Q_ASSERT_X(aHostform, "TShadeForm::Execute", "a host window is required");
    if (!aHostform)
        return nullptr;
    auto *shade = new TShadeForm(aHostform->window());
    shade->setGeometry(aHostform->window()->frameGeometry());
    shade->show();
    return shade;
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
    FShaderForm = nullptr;
    delete shade;
}

ShadeOnModal *shadingOf(const QWidget *host)
{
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
