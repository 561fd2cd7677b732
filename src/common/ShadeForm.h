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

// Borderless grey overlay, translucent (opacity 90/255), that takes no input
// and is never activated. It belongs to the window it covers, so it stays
// above that window and goes with it.
class TShadeForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Opacity = 90; // out of 255

    // Creates an overlay owned by `aHostform` over its outer rectangle (frame
    // included) and shows it without activating it. `aHostform` is required.
    static TShadeForm *Execute(QWidget *aHostform);

protected:
    explicit TShadeForm(QWidget *aHostform);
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
