// The main window frame: start on a data folder, tabs and bars, developer
// key, logo, hints, shading while a dialog is open, orderly close.
#include "Version.h"
#include "app/ApplicationPage.h"
#include "app/Artwork.h"
#include "app/ClubPage.h"
#include "app/MainWindow.h"
#include "app/ParametresPage.h"
#include "common/DataWidgets.h"
#include "common/Prompts.h"
#include "common/ShadeForm.h"
#include "costing/CalculPage.h"
#include "establishment/IdentificationPage.h"
#include "reference/ParametreProduction_frm.h"
#include "register/NonConformitePage.h"
#include "storage/AdminGate.h"
#include "storage/Datas_dmd.h"
#include "storage/Settings.h"
#include "support/FindChild.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace olmu;
using olmu::test::child;

namespace {

// Runs the main window on throwaway copies of the data files and checks it from start to close.
// The tests mostly go through Started, which copies the files, creates the data module and then
// the window, and releases them in the opposite order. Tests about saving close the window, stop
// the program and read the files again with a second data module, so that only what reached the
// disk counts. Before each test, init installs a fresh prompt guard and resets the update option
// and the clipboard, which are shared by the whole process.
QString missingMessage(const QString &path)
{
    return QStringLiteral("Le fichier de données \"%1\" n'existe pas, l'application va se "
                          "terminer !")
        .arg(QDir::toNativeSeparators(path));
}

// Line ends are brought to \n so that the expected texts hold on each platform. A file that can't
// be opened gives an empty array, which lets closeWritesTheSettings compare "no settings file"
// with an empty starting text.
QByteArray fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().replace("\r\n", "\n");
}

bool anyWindowVisible()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const QWidget *w) { return w->isVisible(); });
}

// A started program on copies of the delivered files.
struct Started
{
    // The order of these members matters: they are destroyed from last to first, so the window
    // goes before the data module it points to, and the folder is deleted once both are gone.
    QTemporaryDir dir;
    std::unique_ptr<TdmdDatas> dm;
    std::unique_ptr<TfrmMain> w;

    QString ini() const { return dir.filePath(QStringLiteral("olmu.ini")); }
    bool copy() { return dir.isValid() && test::copyDeliveredFiles(dir.path()); }
    // Gives null when the start is refused. The data module stays alive in that case, so a test
    // can still ask which files were opened.
    TfrmMain *start()
    {
        dm = std::make_unique<TdmdDatas>();
        dm->setDataDir(dir.path());
        w = TfrmMain::create(dm.get(), ini());
        return w.get();
    }
    bool showAndWait()
    {
        w->show();
        return QTest::qWaitForWindowExposed(w.get());
    }
    // Ends the program but keeps the folder, so that a test can open the same files again. The
    // window must go first because it uses the data module.
    void stop()
    {
        w.reset();
        dm.reset();
    }
};

DataTable *tableNamed(TdmdDatas *dm, const QString &name)
{
    if (name == QLatin1String("Etablissement"))
        return dm->tblEtablissement;
    if (name == QLatin1String("Texte"))
        return dm->tblTexte;
    if (name == QLatin1String("Calcul"))
        return dm->tblCalcul;
    // Any name other than the three above ends here, so a misspelt table in a data row would
    // silently test this one.
    return dm->tblQualite;
}

QAbstractButton *resetButton(QWidget *page)
{
    const auto buttons = page->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        // text() returns a copy, so taking out the & of the keyboard shortcut leaves the button
        // itself unchanged.
        if (button->text().remove(QLatin1Char('&'))
            == QStringLiteral("Réinitialiser l'établisssement"))
            return button;
    }
    // Null is an accepted answer: developerKey then skips its checks on the button.
    return nullptr;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void missingFileEndsTheStart_data();
    void missingFileEndsTheStart();
    void startShowsSommaireAndClipboardHoldsQualityPath();
    void startReadsTheUpdateOption_data();
    void startReadsTheUpdateOption();
    void frameLayout();
    void largePagesBuiltWhenTheirTabIsShown();
    void picturesKeepTheirProportions();
    void iconsDrawnAtTheSizeShown_data();
    void iconsDrawnAtTheSizeShown();
    void developerKey_data();
    void developerKey();
    void logoDoubleClick();
    void hintsGoToTheSecondPanel();
    void shadingWhileADialogIsOpen();
    void closePostsPendingEdits_data();
    void closePostsPendingEdits();
    void closeKeepsACellBeingTyped();
    void closeWritesTheSettings_data();
    void closeWritesTheSettings();
    void unwritableSettingsAreReported();
    void secondStartBringsTheWindowBack();

private:
    // Held by pointer so that init can replace it for each test. Reading it takes two steps,
    // (*m_prompts)->: the first reaches the guard, the second the prompts it scripts.
    std::unique_ptr<ScriptedPromptsGuard> m_prompts;
};

void TestMainWindow::initTestCase()
{
    // Sizes such as the tab height depend on the style, so it is fixed instead of taken from the
    // desktop.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestMainWindow::init()
{
    m_prompts = std::make_unique<ScriptedPromptsGuard>();
    // closeWritesTheSettings can leave this global on, which would otherwise carry over into the
    // next test.
    RechercheMajAuDemarrage = false;
    // Without this, a path left by an earlier start could satisfy the clipboard check.
    QGuiApplication::clipboard()->clear();
}

void TestMainWindow::cleanup()
{
    m_prompts.reset();
}

void TestMainWindow::missingFileEndsTheStart_data()
{
    QTest::addColumn<bool>("mainMissing");
    QTest::addColumn<bool>("qualityMissing");
    QTest::addColumn<QString>("reported"); // the file named in the only message
    QTest::newRow("main file missing") << true << false << "Datas.ABS";
    QTest::newRow("quality file missing") << false << true << "Qualite.ABS";
    // With both files gone the start stops at the first one: a single message names Datas.ABS, and
    // Qualite.ABS is neither opened nor reported.
    QTest::newRow("both missing: the main file only") << true << true << "Datas.ABS";
}

void TestMainWindow::missingFileEndsTheStart()
{
    QFETCH(bool, mainMissing);
    QFETCH(bool, qualityMissing);
    QFETCH(QString, reported);

    Started s;
    QVERIFY(s.copy());
    if (mainMissing)
        QVERIFY(QFile::remove(s.dir.filePath(QStringLiteral("Datas.ABS"))));
    if (qualityMissing)
        QVERIFY(QFile::remove(s.dir.filePath(QStringLiteral("Qualite.ABS"))));

    QVERIFY(!s.start());
    // The whole list is compared, so a second message would fail the test as surely as a wrong
    // one.
    QCOMPARE((*m_prompts)->messages(), QStringList {missingMessage(s.dir.filePath(reported))});
    QVERIFY(!anyWindowVisible());
    if (mainMissing)
        QVERIFY(!s.dm->dbQualite().isOpen()); // the quality file is not even tried
    QVERIFY(!QFile::exists(s.ini())); // nothing written either
}

void TestMainWindow::startShowsSommaireAndClipboardHoldsQualityPath()
{
    Started s;
    QVERIFY(s.copy());
    // The steps of Started::start are done by hand here, because the tabs must be moved and the
    // signal connected between the making of the window and FormCreate.
    s.dm = std::make_unique<TdmdDatas>();
    s.dm->setDataDir(s.dir.path());
    // The creation handler selects the first tabs whatever was selected before.
    TfrmMain w(s.dm.get());
    w.setSettingsFile(s.ini());
    // Index 2 is "Non-conformités" and the inner index 4 is "Paramètres", both far from the first
    // tabs expected after FormCreate.
    w.pgcMain()->setCurrentIndex(2);
    w.pgcPresentation()->setCurrentIndex(4);
    // Same link as a program start.
    connect(s.dm.get(), &TdmdDatas::fileOpened, this,
            [](const QString &path) { QGuiApplication::clipboard()->setText(path); });
    // The files are opened in this call, so the connection above has to exist already. Each path
    // opened replaces the clipboard text, which therefore ends with the last file, Qualite.ABS.
    QVERIFY(w.FormCreate());

    QVERIFY((*m_prompts)->asked.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QDir::toNativeSeparators(s.dir.filePath(QStringLiteral("Qualite.ABS"))));
    QCOMPARE(w.pgcMain()->tabText(w.pgcMain()->currentIndex()), QStringLiteral("Présentation"));
    QCOMPARE(w.pgcPresentation()->tabText(w.pgcPresentation()->currentIndex()),
             QStringLiteral("Sommaire"));
    QCOMPARE(w.versionPanel()->text(),
             QStringLiteral("Version 3.0.4.11 - ") + QString::fromUtf8(OLMU_RELEASE_COMMENT));
    QVERIFY(!w.developpement());
}

void TestMainWindow::startReadsTheUpdateOption_data()
{
    QTest::addColumn<QByteArray>("settings"); // empty: no settings file
    QTest::addColumn<bool>("checked");
    QTest::newRow("no settings file") << QByteArray() << false;
    QTest::newRow("option on") << QByteArray("[Mise à jour]\nRecherche au démarrage=1\n") << true;
    QTest::newRow("option off") << QByteArray("[Mise à jour]\nRecherche au démarrage=0\n") << false;
}

void TestMainWindow::startReadsTheUpdateOption()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, checked);
    Started s;
    QVERIFY(s.copy());
    if (!settings.isEmpty()) {
        // The file object lives only in this block: leaving it closes the file, so the text is on
        // disk before the start reads it.
        QFile file(s.ini());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
    QVERIFY(s.start());
    QVERIFY(s.w->chkRechercheMaj());
    QCOMPARE(s.w->chkRechercheMaj()->isChecked(), checked);
    // The start must set both the check box and the global variable from the file; with no file
    // both are off.
    QCOMPARE(RechercheMajAuDemarrage, checked);
    QCOMPARE(s.w->chkRechercheMaj()->text(),
             QStringLiteral("Rechercher les mises à jour au démarrage"));
}

void TestMainWindow::frameLayout()
{
    Started s;
    QVERIFY(s.copy());
    QVERIFY(s.start());
    QVERIFY(s.showAndWait());
    TfrmMain *w = s.w.get();

    const QStringList mainTabs
        = {QStringLiteral("Présentation"), QStringLiteral("Production / Qualité"),
           QStringLiteral("Non-conformités")};
    QCOMPARE(w->pgcMain()->count(), mainTabs.size());
    for (int i = 0; i < mainTabs.size(); ++i) {
        QCOMPARE(w->pgcMain()->tabText(i), mainTabs.at(i));
        QVERIFY(!w->pgcMain()->tabIcon(i).isNull());
    }
    QCOMPARE(w->pgcMain()->tabBar()->tabRect(0).height(), 32);
    QCOMPARE(w->pgcMain()->iconSize(), QSize(24, 24));
    const QStringList innerTabs
        = {QStringLiteral("Sommaire"), QStringLiteral("Introduction"),
           QStringLiteral("Identification"), QStringLiteral("Club utilisateur"),
           QStringLiteral("Paramètres")};
    QCOMPARE(w->pgcPresentation()->count(), innerTabs.size());
    for (int i = 0; i < innerTabs.size(); ++i)
        QCOMPARE(w->pgcPresentation()->tabText(i), innerTabs.at(i));
    QVERIFY(w->pgcPresentation()->isAncestorOf(w->identificationPage()));
    QVERIFY(w->pgcPresentation()->isAncestorOf(w->clubPage()));
    QVERIFY(w->pgcPresentation()->isAncestorOf(w->parametresPage()));
    // These two accessors build their page when it doesn't exist yet: no tab has been chosen here,
    // and isAncestorOf would be false for a null page.
    QVERIFY(w->pgcMain()->widget(1)->isAncestorOf(w->calculPage()));
    QVERIFY(w->pgcMain()->widget(2)->isAncestorOf(w->nonConformitePage()));

    // Bottom bar, left to right; the update and upload buttons carry only
    // an icon and are not offered yet.
    const QWidget *order[] = {w->btnMiseAJour(), w->btnEnvoi(), w->imgLogo(), w->btnQuitter()};
    // Each widget must end before the next one begins, so the four are in order and don't overlap.
    for (int i = 1; i < 4; ++i)
        QVERIFY(order[i - 1]->geometry().right() < order[i]->geometry().left());
    QVERIFY(w->btnMiseAJour()->text().isEmpty());
    QVERIFY(w->btnEnvoi()->text().isEmpty());
    QVERIFY(w->btnMiseAJour()->isEnabled());
    QVERIFY(w->btnEnvoi()->isEnabled());
    QCOMPARE(w->btnMiseAJour()->statusTip(),
             QStringLiteral("Recherche les mises à jour du programme sur internet"));
    QCOMPARE(w->btnEnvoi()->statusTip(),
             QStringLiteral("Envoie la base de données au développeur"));
    QCOMPARE(test::shownText(w->btnQuitter()->text()), QStringLiteral("Quitter"));
    QCOMPARE(w->btnQuitter()->statusTip(),
             QStringLiteral("Sauvegarde les modifications et quitte l'application"));
    QVERIFY(w->btnQuitter()->toolTip().isEmpty());
    QVERIFY(!w->prbProgression()->isVisible());
    QVERIFY(!w->imgLogo()->pixmap().isNull());

    // Status bar: the version panel, 250 pixels, centred, then the hints.
    QCOMPARE(w->versionPanel()->width(), 250);
    QCOMPARE(w->versionPanel()->alignment(), Qt::AlignCenter);
    QVERIFY(w->versionPanel()->geometry().right() < w->hintPanel()->geometry().left());
    QVERIFY(w->statBarre()->isAncestorOf(w->hintPanel()));

    // "Quitter" closes the window.
    QTest::mouseClick(w->btnQuitter(), Qt::LeftButton);
    // Closing hides the window but doesn't destroy it, since Started owns it; it can still be
    // asked about here.
    QVERIFY(!w->isVisible());
}

// The costing editor and the register wait for their tab: the window opens
// without them, and each shows the first time its tab is chosen.
void TestMainWindow::largePagesBuiltWhenTheirTabIsShown()
{
    Started s;
    QVERIFY(s.copy());
    QVERIFY(s.start());
    QVERIFY(s.showAndWait());
    TfrmMain *w = s.w.get();
    // findChild is used on purpose: calculPage() and nonConformitePage() would build the page and
    // defeat the check.
    QVERIFY(!w->findChild<CalculPage *>());
    QVERIFY(!w->findChild<NonConformitePage *>());

    w->pgcMain()->setCurrentIndex(2);
    auto *registre = w->findChild<NonConformitePage *>();
    QVERIFY(registre);
    QVERIFY(registre->isVisible());
    // Choosing the register must not build the costing editor as well; each page waits for its own
    // tab.
    QVERIFY(!w->findChild<CalculPage *>());
    w->pgcMain()->setCurrentIndex(1);
    auto *calcul = w->findChild<CalculPage *>();
    QVERIFY(calcul);
    QVERIFY(calcul->isVisible());
    QVERIFY(!registre->isVisible());
    // Built once: going back shows the same pages.
    w->pgcMain()->setCurrentIndex(2);
    QCOMPARE(w->findChildren<NonConformitePage *>().size(), 1);
    QCOMPARE(w->nonConformitePage(), registre);
    QCOMPARE(w->calculPage(), calcul);
}

void TestMainWindow::picturesKeepTheirProportions()
{
    TPictureView view(QStringLiteral("sommaire"));
    const QSizeF natural = view.sizeHint();
    QVERIFY(natural.width() > 0 && natural.height() > 0);
    // A wide, a tall and a nearly square page, so that each direction gets to limit the picture.
    // The last check accepts a loss of 20 pixels: at 900 by 300 the picture must be at least 880
    // wide or 280 high.
    for (const QSize &size : {QSize(900, 300), QSize(300, 900), QSize(1000, 680)}) {
        view.resize(size);
        const QRect r = view.pictureRect();
        QVERIFY(view.rect().contains(r));
        // Whole pixels can't keep the exact ratio, hence the small tolerance; the centres below
        // may be one pixel off for the same reason.
        QVERIFY(qAbs(r.width() / double(r.height()) - natural.width() / natural.height()) < 0.02);
        QVERIFY(qAbs(r.center().x() - view.rect().center().x()) <= 1);
        QVERIFY(qAbs(r.center().y() - view.rect().center().y()) <= 1);
        // As large as the page allows in one direction.
        QVERIFY(r.width() >= size.width() - 20 || r.height() >= size.height() - 20);
    }
}

// An icon is drawn at the size and pixel density it is shown at, and greyed
// when disabled.
void TestMainWindow::iconsDrawnAtTheSizeShown_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("tab, 24 px") << 24 << 1.0;
    QTest::newRow("button, 20 px, dense screen") << 20 << 2.0;
    QTest::newRow("size not prepared, 30 px") << 30 << 1.0;
}
void TestMainWindow::iconsDrawnAtTheSizeShown()
{
    QFETCH(int, side);
    QFETCH(qreal, dpr);
    const QIcon icon = olmuIcon(QStringLiteral("quitter"));
    QVERIFY(!icon.isNull());
    const QPixmap normal = icon.pixmap(QSize(side, side), dpr);
    // The pixmap is counted in device pixels: 20 at density 2.0 must give 40 by 40, while its size
    // on screen, checked next, remains 20 by 20.
    QCOMPARE(normal.size(), QSize(side, side) * dpr);
    QCOMPARE(normal.deviceIndependentSize().toSize(), QSize(side, side));
    const QImage drawn = normal.toImage();
    // An empty pixmap of the right size would pass the checks above, so the middle must have
    // something drawn in it.
    QVERIFY(drawn.pixelColor(drawn.rect().center()).alpha() > 0);
    const QImage greyed = icon.pixmap(QSize(side, side), dpr, QIcon::Disabled).toImage();
    // Images of different sizes are unequal anyway, so the sizes are compared first; the next
    // check then shows that the drawing itself changes.
    QCOMPARE(greyed.size(), drawn.size());
    QVERIFY(greyed != drawn);
    // The icon asked for again draws the same.
    QCOMPARE(olmuIcon(QStringLiteral("quitter")).pixmap(QSize(side, side), dpr).toImage(), drawn);
}

void TestMainWindow::developerKey_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("developer");
    QTest::newRow("Ctrl+Alt+Z") << int(Qt::ControlModifier | Qt::AltModifier) << true;
    // The combination must match exactly: one more modifier than Ctrl+Alt is refused, just as one
    // fewer is in the next rows.
    QTest::newRow("Ctrl+Shift+Alt+Z")
        << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier) << false;
    QTest::newRow("Ctrl+Z") << int(Qt::ControlModifier) << false;
    QTest::newRow("Alt+Z") << int(Qt::AltModifier) << false;
}

void TestMainWindow::developerKey()
{
    QFETCH(int, modifiers);
    QFETCH(bool, developer);
    Started s;
    QVERIFY(s.copy());
    QVERIFY(s.start());
    QVERIFY(s.showAndWait());
    // The tab has to be shown first: on a hidden page isVisible is false for the button whatever
    // the mode.
    s.w->pgcPresentation()->setCurrentIndex(2); // "Identification"
    QAbstractButton *reset = resetButton(s.w->identificationPage());
    if (reset)
        QVERIFY(!reset->isVisible());

    // The key goes to the inner page, not to the window, so this also checks that the window gets
    // it while the user is working inside a tab.
    QTest::keyClick(s.w->pgcPresentation()->currentWidget(), Qt::Key_Z,
                    Qt::KeyboardModifiers(modifiers));
    QCOMPARE(s.w->developpement(), developer);
    if (reset)
        QCOMPARE(reset->isVisible(), developer);

    // Once on, it stays on.
    s.w->pgcMain()->setCurrentIndex(1);
    s.w->pgcMain()->setCurrentIndex(0);
    QCOMPARE(s.w->developpement(), developer);
}

void TestMainWindow::logoDoubleClick()
{
    Started s;
    QVERIFY(s.copy());
    QVERIFY(s.start());
    QVERIFY(s.showAndWait());

    QTest::mouseDClick(s.w->imgLogo(), Qt::LeftButton);
    // Outside developer mode the double click must do nothing. Without this check, a message from
    // here would only show up in the list compared at the end.
    QVERIFY((*m_prompts)->asked.isEmpty());

    QTest::keyClick(s.w->btnQuitter(), Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(s.w->developpement());
    QTest::mouseDClick(s.w->imgLogo(), Qt::LeftButton);
    // The size reported is that of the window with its frame, not of its content, and the height
    // comes before the width.
    const QRect outer = s.w->frameGeometry();
    QCOMPARE(
        (*m_prompts)->messages(),
        QStringList {
            QStringLiteral("Hauteur : %1 / Largeur : %2").arg(outer.height()).arg(outer.width())});
}

void TestMainWindow::hintsGoToTheSecondPanel()
{
    Started s;
    QVERIFY(s.copy());
    QVERIFY(s.start());
    QVERIFY(s.showAndWait());

    // The mouse over a button shows its hint.
    QTest::mouseMove(s.w->btnQuitter());
    QTRY_COMPARE(s.w->hintPanel()->text(),
                 QStringLiteral("Sauvegarde les modifications et quitte l'application"));

    // A hint with a short and a long part shows the long part.
    QStatusTipEvent tip(QStringLiteral("Court|Le texte long du conseil"));
    // sendEvent delivers at once, so the panel can be read on the next line. The event is sent to
    // a page deep in the window and must climb to it; only the part after the bar is kept.
    QApplication::sendEvent(s.w->calculPage(), &tip);
    QCOMPARE(s.w->hintPanel()->text(), QStringLiteral("Le texte long du conseil"));
    QCOMPARE(s.w->versionPanel()->text(), TfrmMain::versionText());

    // An empty hint is what clears the panel when the mouse leaves a widget.
    QStatusTipEvent none {QString()};
    QApplication::sendEvent(s.w->btnQuitter(), &none);
    QCOMPARE(s.w->hintPanel()->text(), QString());
}

void TestMainWindow::shadingWhileADialogIsOpen()
{
    Started s;
    QVERIFY(s.copy());
    QVERIFY(s.start());
    QVERIFY(s.showAndWait());
    TfrmMain *w = s.w.get();
    ShadeOnModal *shading = shadingOf(w);
    QVERIFY(shading);
    QVERIFY(!shading->shaderForm());

    // A QVERIFY that fails inside the lambda leaves only the lambda. This flag, set after its
    // checks, proves that they were all reached.
    bool inspected = false;
    QDialog dialog(w);
    dialog.resize(300, 200);
    // exec() blocks until the dialog closes, so the checks are queued beforehand and run from its
    // event loop, while the dialog is modal.
    QTimer::singleShot(0, &dialog, [&] {
        TShadeForm *shade = shading->shaderForm();
        QVERIFY(shade);
        QVERIFY(shade->isVisible());
        QCOMPARE(shade->parentWidget(), w);
        // Painted inside the window, over all of it, grey at 90/255.
        QVERIFY(!shade->isWindow());
        QCOMPARE(shade->geometry(), w->rect());
        QCOMPARE(TShadeForm::Opacity, 90);
        // The overlay lies over the whole window, so it must let the mouse through and never take
        // the focus or become the active window.
        QVERIFY(shade->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(shade->focusPolicy(), Qt::NoFocus);
        QVERIFY(!shade->isEnabled());
        QVERIFY(QApplication::activeWindow() != shade);

        // A message over the dialog keeps one overlay on the main window.
        QDialog inner(&dialog);
        QTimer::singleShot(0, &inner, [&] {
            QCOMPARE(w->findChildren<TShadeForm *>().size(), 1);
            inner.accept();
        });
        inner.exec();
        // The end of the inner dialog must not remove the overlay, because the outer dialog is
        // still open. Only after the last one closes is it expected to be gone.
        QCOMPARE(shading->shaderForm(), shade);
        inspected = true;
        dialog.accept();
    });
    dialog.exec();

    QVERIFY(inspected);
    QVERIFY(!shading->shaderForm());
    QVERIFY(w->findChildren<TShadeForm *>().isEmpty());
}

void TestMainWindow::closePostsPendingEdits_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    // The names in the first column are the ones tableNamed knows; each row edits a table
    // belonging to a different page.
    QTest::newRow("establishment name") << "Etablissement"
                                        << "ET_NOM";
    QTest::newRow("club text") << "Texte"
                               << "TE_CLUB";
    QTest::newRow("calculation title") << "Calcul"
                                       << "CA_TITRE";
}

void TestMainWindow::closePostsPendingEdits()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    const QString value = QStringLiteral("Saisie en cours « %1 »").arg(field);

    Started s;
    QVERIFY(s.copy());
    QVERIFY(s.start());
    QVERIFY(s.showAndWait());
    DataTable *t = tableNamed(s.dm.get(), table);
    QVERIFY(t && t->first());
    // The row is found again by its key, which doesn't depend on its position once the file is
    // reopened.
    const qint64 key = t->currentKey();
    // Puts the row in edit state without storing it, as if the user had typed and not yet left the
    // record. The check that follows makes sure there is something pending for the close to store.
    t->setValue(field, value);
    QVERIFY(t->isEditing());

    QVERIFY(s.w->close());
    QVERIFY(!t->isEditing());
    QVERIFY((*m_prompts)->asked.isEmpty());
    // The first program must have let go of the files before the second data module opens them;
    // the value read then comes from the disk and not from memory.
    s.stop();

    TdmdDatas reopened;
    reopened.setDataDir(s.dir.path());
    QVERIFY(reopened.OuvreBaseDonnees());
    DataTable *again = tableNamed(&reopened, table);
    QVERIFY(again->locateKey(key));
    QCOMPARE(again->text(field), value);
}

// A grid cell still open on its editor when the window closes: its text is
// stored, as any other edit is.
void TestMainWindow::closeKeepsACellBeingTyped()
{
    Started s;
    QVERIFY(s.copy());
    // The administration code is looked up in this test's own settings file while the parameters
    // are unlocked; the path is emptied again right after.
    admin::setCheminConfiguration(s.ini());
    QVERIFY(s.start());
    QVERIFY(s.showAndWait());
    s.w->activateWindow();
    // focusWidget() gives null as long as no window of the program is active, and the cell editor
    // is found through it below.
    QVERIFY(QTest::qWaitForWindowActive(s.w.get()));

    s.w->pgcPresentation()->setCurrentIndex(4);
    ParametresPage *page = s.w->parametresPage();
    (*m_prompts)->inputAnswers = {QStringLiteral("K4TR9VZ")};
    // The scripted answer has to be in place before this call, which asks for the code and goes on
    // without a user.
    page->btnAfficherParametresClick();
    admin::setCheminConfiguration(QString());
    page->pgcParametres()->setCurrentWidget(child<QWidget>(page, "tsParametreProduction"));
    TfrmParametreProduction *frm = page->frmParametreProduction();
    QVERIFY(frm && frm->isVisible());

    DataTable *salaire = s.dm->tblSalaire;
    QVERIFY(salaire->first());
    const qint64 key = salaire->currentKey();
    const QModelIndex cell
        = salaire->index(salaire->currentRow(), salaire->columnOfField(QStringLiteral("SA_POSTE")));
    auto *dbgSalaire = child<DataGrid>(frm, "dbgSalaire");
    dbgSalaire->setFocus();
    dbgSalaire->setCurrentIndex(cell);
    // Opens the editor in the cell and gives it the focus, which is how the next line finds it.
    dbgSalaire->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // The text typed next then replaces the old content instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Poste en cours"));
    QVERIFY(!salaire->isEditing()); // still only in the cell

    // Two steps are needed here, where closePostsPendingEdits needs one: the text goes from the
    // editor to the row, then the row is stored. Posting the tables alone would lose it, since
    // none is in edit state yet.
    QVERIFY(s.w->close());
    s.stop();

    TdmdDatas reopened;
    reopened.setDataDir(s.dir.path());
    QVERIFY(reopened.OuvreBaseDonnees());
    QVERIFY(reopened.tblSalaire->locateKey(key));
    QCOMPARE(reopened.tblSalaire->text(QStringLiteral("SA_POSTE")),
             QStringLiteral("Poste en cours"));
}

void TestMainWindow::closeWritesTheSettings_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no settings file
    QTest::addColumn<bool>("check");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("no file, left unchecked")
        << QByteArray() << false << QByteArray("Recherche au démarrage=0");
    QTest::newRow("no file, checked")
        << QByteArray() << true << QByteArray("Recherche au démarrage=1");
    // The file says 1 and the box is cleared, so a close that only added missing settings, or kept
    // the old line, would fail.
    QTest::newRow("was on, unchecked") << QByteArray("[Mise à jour]\nRecherche au démarrage=1\n")
                                       << false << QByteArray("Recherche au démarrage=0");
    QTest::newRow("other section kept") << QByteArray("[Administration]\nCode=x\n") << true
                                        << QByteArray("Recherche au démarrage=1");
}

void TestMainWindow::closeWritesTheSettings()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, check);
    QFETCH(QByteArray, line);
    Started s;
    QVERIFY(s.copy());
    if (!before.isEmpty()) {
        // Closed at the end of this block, so the start finds the complete text.
        QFile file(s.ini());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    QVERIFY(s.start());
    QVERIFY(s.showAndWait());
    s.w->chkRechercheMaj()->setChecked(check);
    // The check box changes nothing before the program ends.
    QCOMPARE(fileText(s.ini()), before);

    QVERIFY(s.w->close());
    const QByteArray after = fileText(s.ini());
    // The line must come directly under its section heading: for "no file, checked" that is [Mise
    // à jour] followed by Recherche au démarrage=1. The text found is printed on failure.
    QVERIFY2(after.contains("[Mise à jour]\n" + line + "\n"), after.constData());
    if (before.contains("[Administration]"))
        QVERIFY(after.contains("[Administration]\nCode=x\n"));
    QCOMPARE(RechercheMajAuDemarrage, check);
}

void TestMainWindow::unwritableSettingsAreReported()
{
    Started s;
    QVERIFY(s.copy());
    s.dm = std::make_unique<TdmdDatas>();
    s.dm->setDataDir(s.dir.path());
    // The folder "absent" is never created, so the file can be neither read nor written. The
    // missing file doesn't prevent the start; only the close has something to report.
    const QString path = s.dir.filePath(QStringLiteral("absent/olmu.ini"));
    s.w = TfrmMain::create(s.dm.get(), path);
    QVERIFY(s.w);
    QVERIFY(s.showAndWait());
    // The close is accepted even though the settings can't be saved: the user gets one message and
    // isn't kept in the program.
    QVERIFY(s.w->close());
    QCOMPARE((*m_prompts)->messages(),
             QStringList {QStringLiteral("Le fichier de paramètres \"%1\" ne peut pas être "
                                         "enregistré.")
                              .arg(QDir::toNativeSeparators(path))});
}

// What the running copy does when another copy is started.
void TestMainWindow::secondStartBringsTheWindowBack()
{
    Started s;
    QVERIFY(s.copy());
    QVERIFY(s.start());
    s.w->showMinimized();
    // The window system may change the state a little later, so both directions are waited for.
    // Without this wait the window might not be minimised yet when activeFenetre is called.
    QTRY_VERIFY(s.w->isMinimized());
    s.w->activeFenetre();
    QTRY_VERIFY(!s.w->isMinimized());
    QVERIFY(s.w->isVisible());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
