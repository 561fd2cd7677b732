// The shading overlay on any window that opts in, as the entry windows do.
#include "common/ShadeForm.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

using namespace olmu;

class TestShadeForm : public QObject
{
    Q_OBJECT

private slots:
    void modalWindowShadedByItsOwnDialog();
    void hiddenWindowIsNotShaded();
    void executeCoversTheOuterRectangle();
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
            QCOMPARE(entryShading->shaderForm()->geometry(), entry.frameGeometry());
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

void TestShadeForm::executeCoversTheOuterRectangle()
{
    QWidget host;
    host.setGeometry(120, 80, 500, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    std::unique_ptr<TShadeForm> shade(TShadeForm::Execute(&host));
    QVERIFY(shade);
    QVERIFY(shade->isVisible());
    QCOMPARE(shade->geometry(), host.frameGeometry());
    QCOMPARE(shade->parentWidget(), &host);
    QVERIFY(shade->isWindow());
    QVERIFY(QApplication::activeWindow() != shade.get());
}

QTEST_MAIN(TestShadeForm)
#include "tst_shadeform.moc"
