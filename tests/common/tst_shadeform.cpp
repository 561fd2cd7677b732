// The shading overlay on any window that opts in, as the entry windows do.
#include "common/ShadeForm.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace olmu;

class TestShadeForm : public QObject
{
    Q_OBJECT

private slots:
    void modalWindowShadedByItsOwnDialog();
    void hiddenWindowIsNotShaded();
    void executeCoversTheWindowFromInside();
    void boxesStayAboveTheShade();
};

// A modal window (like an entry window) is itself shaded while a dialog is
// open over it, and its overlay goes when that dialog closes.
void TestShadeForm::modalWindowShadedByItsOwnDialog()
{
    QWidget main;
    main.resize(600, 400);
    ShadeOnModal *mainShading = installShading(&main);
    QCOMPARE(installShading(&main), mainShading); // once per window
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QDialog entry(&main);
    entry.resize(400, 300);
    ShadeOnModal *entryShading = installShading(&entry);
    bool checked = false;
    QTimer::singleShot(0, &entry, [&] {
        QVERIFY(mainShading->shaderForm());
        QVERIFY(!entryShading->shaderForm());

        QDialog step(&entry);
        QTimer::singleShot(0, &step, [&] {
            QVERIFY(entryShading->shaderForm());
            QCOMPARE(entryShading->shaderForm()->parentWidget(), &entry);
            QCOMPARE(entryShading->shaderForm()->geometry(), entry.rect());
            step.accept();
        });
        step.exec();
        QVERIFY(!entryShading->shaderForm());
        QVERIFY(mainShading->shaderForm());
        checked = true;
        entry.accept();
    });
    entry.exec();
    QVERIFY(checked);
    QVERIFY(!mainShading->shaderForm());
}

void TestShadeForm::hiddenWindowIsNotShaded()
{
    QWidget hidden;
    ShadeOnModal *shading = installShading(&hidden);
    QDialog dialog;
    bool checked = false;
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(!shading->shaderForm());
        QVERIFY(hidden.findChildren<TShadeForm *>().isEmpty());
        checked = true;
        dialog.accept();
    });
    dialog.exec();
    QVERIFY(checked);
}

// The overlay is painted inside its host (no window of its own that a
// missing window manager could stack above the dialogs), over every child,
// grey and translucent, and it follows the host's size.
void TestShadeForm::executeCoversTheWindowFromInside()
{
    QWidget host;
    host.setGeometry(120, 80, 500, 300);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, Qt::white);
    host.setPalette(pal);
    host.setAutoFillBackground(true);
    auto *child = new QWidget(&host);
    child->setGeometry(10, 10, 100, 100);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    std::unique_ptr<TShadeForm> shade(TShadeForm::Execute(child));
    QVERIFY(shade);
    QVERIFY(shade->isVisible());
    QVERIFY(!shade->isWindow());
    QCOMPARE(shade->parentWidget(), &host);
    QCOMPARE(shade->geometry(), host.rect());
    QCOMPARE(host.children().last(), shade.get());
    QVERIFY(QApplication::activeWindow() != shade.get());

    // White under 90/255 of grey.
    const QColor seen = host.grab().toImage().pixelColor(250, 150);
    const int grey = QColor(Qt::gray).red();
    const int expected = qRound(255 + (grey - 255) * TShadeForm::Opacity / 255.0);
    QVERIFY2(qAbs(seen.red() - expected) <= 2, qPrintable(seen.name()));

    host.resize(640, 420);
    QCOMPARE(shade->geometry(), host.rect());
    // A widget added while shaded stays under the shade.
    auto *late = new QWidget(&host);
    late->setGeometry(0, 0, 50, 50);
    late->show();
    QCOMPARE(host.children().last(), shade.get());
}

// A message box opened over a shaded window: no shade is a window, so none
// can be stacked over the box.
void TestShadeForm::boxesStayAboveTheShade()
{
    QWidget main;
    main.resize(600, 400);
    ShadeOnModal *shading = installShading(&main);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Olmu"), QStringLiteral("Question ?"),
                    QMessageBox::Yes | QMessageBox::No, &main);
    bool checked = false;
    QTimer::singleShot(0, &box, [&] {
        QVERIFY(shading->shaderForm());
        QVERIFY(shading->shaderForm()->isVisible());
        QVERIFY(box.isVisible());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TShadeForm *>(w));
        QCOMPARE(QApplication::activeModalWidget(), &box);
        checked = true;
        box.done(QMessageBox::No);
    });
    box.exec();
    QVERIFY(checked);
    QVERIFY(!shading->shaderForm());
}

QTEST_MAIN(TestShadeForm)
#include "tst_shadeform.moc"
