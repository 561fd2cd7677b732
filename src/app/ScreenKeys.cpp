/*
 * Handles two function keys through an event filter on the application object, and draws the
 * notice that one of them shows. install() creates the single filter, owned by the application;
 * eventFilter() swallows the matching events and acts on the first press only. Each screen copy
 * replaces the notice of the one before, and a notice closes and deletes itself after its delay or
 * at a click.
 */
#include "app/ScreenKeys.h"

#include "app/Artwork.h"
#include "common/Prompts.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace olmu {

// ---- TDesktopAlert ---------------------------------------------------------

TDesktopAlert::TDesktopAlert(const QString &header, const QString &text, const QString &iconName,
                             QWidget *parent)
    : QWidget(parent,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmAlerte"));
    // With the window flags above, this leaves the keyboard focus where the user is typing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // showAlert() gives the notice no parent, so closing it is what frees it; a pointer kept
    // longer must be a QPointer, as m_alert is.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);

    auto *icon = new QLabel(this);
    icon->setPixmap(olmuPixmap(iconName, QSize(40, 40), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_header = new QLabel(header, this);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    m_text = new QLabel(text, this);
    m_text->setWordWrap(false);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_header);
    texts->addWidget(m_text);
    texts->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 18, 12);
    layout->setSpacing(12);
    layout->addWidget(icon);
    layout->addLayout(texts, 1);
    setMinimumWidth(300);
    // Gives the notice its final size before it is shown: showAlert() computes the position from
    // width() and height().
    adjustSize();
}

QString TDesktopAlert::header() const
{
    return m_header->text();
}

QString TDesktopAlert::text() const
{
    return m_text->text();
}

TDesktopAlert *TDesktopAlert::showAlert(const QString &header, const QString &text,
                                        const QString &iconName, int durationMs)
{
    auto *alert = new TDesktopAlert(header, text, iconName);
    // The available area leaves out the task bar. With an area of 1920 x 1040 at the origin,
    // right() is 1919 and bottom() 1039, so a notice of 300 x 64 goes to x = 1919 - 300 - 16 =
    // 1603 and y = 1039 - 64 - 16 = 959.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int margin = 16;
        alert->move(area.right() - alert->width() - margin,
                    area.bottom() - alert->height() - margin);
    }
    alert->show();
    // The notice is the timer's context: if a click has already closed and deleted it, the call is
    // dropped.
    QTimer::singleShot(durationMs, alert, &QWidget::close);
    return alert;
}

void TDesktopAlert::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // One pixel less each way, because drawRect() with a thin pen draws one pixel beyond the
    // rectangle's width and height; the right and bottom edges would otherwise be cut off.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    QLinearGradient background(r.topLeft(), r.bottomLeft());
    background.setColorAt(0, QColor(0xfd, 0xfe, 0xff));
    background.setColorAt(1, QColor(0xe6, 0xee, 0xf6));
    painter.fillRect(r, background);
    painter.fillRect(QRect(r.left(), r.top(), 4, r.height()), QColor(0x2e, 0x7d, 0x9a));
    painter.setPen(QColor(0x8a, 0x9b, 0xad));
    painter.drawRect(r);
}

void TDesktopAlert::mousePressEvent(QMouseEvent *)
{
    close(); // a click dismisses the notice
}

// ---- ScreenKeys ------------------------------------------------------------

namespace {

// Turns null when the application deletes the filter; also null until install() is called.
QPointer<ScreenKeys> g_screenKeys;

bool isScreenKey(const QKeyEvent *key)
{
    // The keypad flag is ignored, but Shift, Ctrl, Alt or Meta leaves the key to the window, so
    // Shift+F10 still works there.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier && (key->key() == Qt::Key_F10 || key->key() == Qt::Key_F12);
}

} // namespace

ScreenKeys::ScreenKeys(QObject *parent)
    : QObject(parent)
{ }

ScreenKeys *ScreenKeys::install()
{
    if (!g_screenKeys) {
        g_screenKeys = new ScreenKeys(qApp);
        qApp->installEventFilter(g_screenKeys);
    }
    return g_screenKeys;
}

ScreenKeys *ScreenKeys::instance()
{
    return g_screenKeys;
}

bool ScreenKeys::eventFilter(QObject *watched, QEvent *event)
{
    // Qt can send a ShortcutOverride before the KeyPress of the same stroke. Both are taken, but
    // only the KeyPress acts, so one stroke gives one action.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (!isScreenKey(key))
        return QObject::eventFilter(watched, event);

    // Taken here, so no window, shortcut or menu handles these keys.
    event->accept();
    // A key held down repeats its KeyPress: the repeats are swallowed without making another copy
    // or opening another folder.
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
        if (key->key() == Qt::Key_F10)
            copieEcran();
        else
            ouvreDossierProgramme();
    }
    return true;
}

void ScreenKeys::copieEcran()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Window id 0 stands for the whole screen.
    const QPixmap shot = screen->grabWindow(0);
    QGuiApplication::clipboard()->setPixmap(shot);

    // Notices share the same corner, so the older one is closed first; m_alert is already null if
    // it has gone by itself.
    if (m_alert)
        m_alert->close();
    m_alert = TDesktopAlert::showAlert(QStringLiteral("Copie écran"),
                                       QStringLiteral("Copie écran copiée dans le presse-papier"),
                                       QStringLiteral("camera"), AlertDuration);
}

void ScreenKeys::ouvreDossierProgramme()
{
    const QString dir = QCoreApplication::applicationDirPath();
    // openUrl() returns false when the request fails, and the user is then given the path with the
    // system's own separators.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(dir)))
        prompts().information(QApplication::activeWindow(),
                              QStringLiteral("Le dossier du programme \"%1\" ne peut pas être "
                                             "ouvert.")
                                  .arg(QDir::toNativeSeparators(dir)));
}

} // namespace olmu
