// The grey shading laid over a window while a modal dialog is open above it.
//
// A window opts in with one line in its constructor:
//     olmu::installShading(this);
// From then on, whenever a modal dialog blocks the window, a grey
// translucent overlay covers it, and it goes when the dialog closes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace olmu {

// Grey translucent overlay (opacity 90/255) painted inside the window it
// covers: a child widget raised above the window's other children, so it
// needs no window manager or compositor, and every dialog or message box,
// being a window of its own, stays visible above it. It takes no input and
// follows the window's size.
class TShadeForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Opacity = 90; // out of 255

    // Creates an overlay over the whole of `aHostform`'s window and shows it
    // without taking the focus. `aHostform` is required.
    static TShadeForm *Execute(QWidget *aHostform);

protected:
    explicit TShadeForm(QWidget *aHostform);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// Shows a TShadeForm over its host while a modal dialog blocks the host and
// removes it when the host is unblocked.
class ShadeOnModal : public QObject
{
    Q_OBJECT
public:
    explicit ShadeOnModal(QWidget *host);
    // The overlay shown now, or null.
    TShadeForm *shaderForm() const { return FShaderForm; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void shade();
    void unshade();

    QWidget *m_host;
    QPointer<TShadeForm> FShaderForm;
};

// Installs the shading on a window (once; later calls return the same).
ShadeOnModal *installShading(QWidget *host);
// The shading of a window, or null when it has none.
ShadeOnModal *shadingOf(const QWidget *host);

} // namespace olmu
