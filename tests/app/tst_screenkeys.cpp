// F10 and F12, taken for the whole program before any window.
#include "app/ScreenKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtTest>

using namespace olmu;

namespace {

// Records the keys that reach it.
class KeyRecorder : public QLineEdit
{
public:
    // Filled by keyPressEvent() and emptied by init(), so each row sees only its own key press.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Recorded before the base class handles the key, so the field still behaves as an
        // ordinary line edit.
        keys << event->key();
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

// Receives file URLs in place of the desktop. It has to be a QObject with open() as a slot,
// because QDesktopServices calls the handler by method name.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

class TestScreenKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void keys_data();
    void keys();
    void screenCopyNotice();

private:
    // Has no parent, so cleanupTestCase() deletes it; m_edit and the shortcuts are its children
    // and go with it.
    QWidget *m_window = nullptr;
    KeyRecorder *m_edit = nullptr;
    int m_shortcuts = 0;
    UrlRecorder m_urls;
};

void TestScreenKeys::initTestCase()
{
    ScreenKeys::install();
    QCOMPARE(ScreenKeys::install(), ScreenKeys::instance()); // installed once
    // From here on, opening a folder adds its URL to m_urls and starts no file manager.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");

    m_window = new QWidget;
    m_window->resize(400, 200);
    auto *layout = new QVBoxLayout(m_window);
    m_edit = new KeyRecorder;
    layout->addWidget(m_edit);
    // A window's own shortcuts on the same keys never fire.
    for (const QKeySequence &seq : {QKeySequence(Qt::Key_F10), QKeySequence(Qt::Key_F12)}) {
        auto *shortcut = new QShortcut(seq, m_window);
        connect(shortcut, &QShortcut::activated, this, [this] { ++m_shortcuts; });
    }
    m_window->show();
    // Keyboard focus and window shortcuts depend on an active window, so the focus is set only
    // after this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_edit->setFocus();
}

void TestScreenKeys::cleanupTestCase()
{
    // QDesktopServices keeps a pointer to m_urls, so the handler is withdrawn before the test
    // object is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    delete m_window;
}

void TestScreenKeys::init()
{
    // An empty clipboard lets keys() read a null image as "no copy made"; an image left from the
    // F10 row would fail the F12 row.
    QGuiApplication::clipboard()->clear();
    m_urls.urls.clear();
    m_edit->keys.clear();
    m_shortcuts = 0;
}

void TestScreenKeys::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<bool>("folderOpened");
    QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << true << false;
    QTest::newRow("F12") << int(Qt::Key_F12) << int(Qt::NoModifier) << false << true;
    QTest::newRow("Shift+F10 is left to the window")
        << int(Qt::Key_F10) << int(Qt::ShiftModifier) << false << false;
    QTest::newRow("Ctrl+F12 is left to the window")
        << int(Qt::Key_F12) << int(Qt::ControlModifier) << false << false;
}

void TestScreenKeys::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, copied);
    QFETCH(bool, folderOpened);
    // Shift+F10 expects neither effect, so taken is false and the field must have recorded the
    // key; for plain F10 it must not have.
    const bool taken = copied || folderOpened;

    QTest::keyClick(m_edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(!QGuiApplication::clipboard()->image().isNull(), copied);
    // Comparing the whole list also catches a folder opened twice for one key press.
    QCOMPARE(m_urls.urls,
             folderOpened
                 ? QList<QUrl> {QUrl::fromLocalFile(QCoreApplication::applicationDirPath())}
                 : QList<QUrl> {});
    // Taken keys reach neither the focused field nor the window's shortcuts.
    QCOMPARE(m_edit->keys.contains(key), !taken);
    if (taken)
        QCOMPARE(m_shortcuts, 0);
}

void TestScreenKeys::screenCopyNotice()
{
    QTest::keyClick(m_edit, Qt::Key_F10);

    const QImage shot = QGuiApplication::clipboard()->image();
    QScreen *screen = QGuiApplication::primaryScreen();
    // The geometry is in device-independent pixels and the image in physical ones: an 800×600
    // screen at ratio 2 gives a 1600×1200 copy.
    QCOMPARE(shot.size(), screen->geometry().size() * screen->devicePixelRatio());

    TDesktopAlert *alert = ScreenKeys::instance()->lastAlert();
    QVERIFY(alert);
    QVERIFY(alert->isVisible());
    QCOMPARE(alert->header(), QStringLiteral("Copie écran"));
    QCOMPARE(alert->text(), QStringLiteral("Copie écran copiée dans le presse-papier"));
    QVERIFY(alert->isWindow());
    QVERIFY(alert->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(QApplication::activeWindow() != alert);
    // Bottom right of the screen.
    const QRect area = screen->availableGeometry();
    const QRect shown = alert->frameGeometry();
    QVERIFY(area.contains(shown));
    QVERIFY(shown.left() > area.center().x());
    QVERIFY(shown.top() > area.center().y());

    // A second copy replaces the notice.
    QPointer<TDesktopAlert> first = alert;
    // The QPointer turns null once the first alert is destroyed, and the retry below leaves the
    // event loop time for that.
    QTest::keyClick(m_edit, Qt::Key_F10);
    QVERIFY(ScreenKeys::instance()->lastAlert() != nullptr);
    QTRY_VERIFY(first.isNull());
    // The notice goes by itself.
    QPointer<TDesktopAlert> second = ScreenKeys::instance()->lastAlert();
    // The limit is raised to 10 seconds because the notice stays up for a while before it closes.
    QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), 10000);
}

QTEST_MAIN(TestScreenKeys)
#include "tst_screenkeys.moc"
