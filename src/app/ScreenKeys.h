// The two function keys of the whole program, handled before any window
// sees them:
//   F10  copies the screen to the clipboard and says so in a small notice;
//   F12  opens the program's folder in the file manager.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace olmu {

// Small frameless notice shown at the bottom right of the screen for a moment
// and never activated.
class TDesktopAlert : public QWidget
{
    Q_OBJECT
public:
    TDesktopAlert(const QString &header, const QString &text, const QString &iconName,
                  QWidget *parent = nullptr);
    // Shows a notice that closes itself after `durationMs`.
    static TDesktopAlert *showAlert(const QString &header, const QString &text,
                                    const QString &iconName, int durationMs);
    QString header() const;
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_header = nullptr;
    QLabel *m_text = nullptr;
};

class ScreenKeys : public QObject
{
    Q_OBJECT
public:
    static constexpr int AlertDuration = 1500; // ms

    // Installs the handler on the application (once).
    static ScreenKeys *install();
    static ScreenKeys *instance();

    // F10: the whole primary screen goes to the clipboard as a picture.
    void copieEcran();
    // F12: the file manager on the program's folder.
    void ouvreDossierProgramme();
    // The notice of the last screen copy while it is shown.
    TDesktopAlert *lastAlert() const { return m_alert; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ScreenKeys(QObject *parent);
    QPointer<TDesktopAlert> m_alert;
};

} // namespace olmu
