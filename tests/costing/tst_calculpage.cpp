// The "Production / Qualité" tab driven as the user does: the list, the lock,
// the editor's pages, its posting rules and the results.
#include "common/Prompts.h"
#include "costing/BandeOnglets.h"
#include "costing/CalculScreen.h"
#include "costing/CalculStore.h"
#include "costing/CostComputation.h"
#include "storage/GCode.h"

#include <QAbstractItemModelTester>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>

using namespace olmu;
using olmu::test::CalculScreen;
using olmu::test::child;

namespace {

// How postingRules leaves the page once the focus has moved to a neighbouring field: MemePage does
// nothing more, the others go to the list, another page, another tab or FormClose(). The values
// travel through the test table as int and are cast back in the switch.
enum Depart { MemePage, FocusHorsPage, AutrePage, OngletChange, Fermeture };

// Clicks a tab inside a page. A negative onglet means the page needs no such choice and returns at
// once; that is required for the description and environment pages, since a page other than
// equipment, preparation or control falls through to the prevention strip.
void choisitOnglet(CalculScreen &s, int page, int onglet)
{
    if (onglet < 0)
        return;
    // The tabs of a QTabBar are not widgets, so the click is sent to the bar at the centre of the
    // tab's rectangle. A BandeOnglets gives a widget for each tab, which is clicked directly.
    if (page == TfrmCalculSimul::PageMateriel) {
        QTabBar *bar = child<QTabBar>(s.editor, "tbcMatProduction");
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(onglet).center());
        return;
    }
    BandeOnglets *bande = page == TfrmCalculSimul::PagePreparation
        ? child<BandeOnglets>(s.editor, "tbcPersonnel")
        : page == TfrmCalculSimul::PageControle ? child<BandeOnglets>(s.editor, "tbcControle")
                                                : child<BandeOnglets>(s.editor, "tbcPrevention");
    QTest::mouseClick(bande->tab(onglet), Qt::LeftButton);
}

// The post named by a tab, without the number of its lines ("PH (2)").
QString posteDeLOnglet(BandeOnglets *bande, int i)
{
    // Anchored at the end, so only a final count is cut: "PH (2)" becomes "PH", while a
    // parenthesis inside a post's name stays. The leading space belongs to the match and goes with
    // it.
    static const QRegularExpression lignes(QStringLiteral(" \\(\\d+\\)$"));
    return bande->tabText(i).remove(lignes);
}

// Compares whole names without the line count, so a tab is found whether or not its post has
// lines. Returns -1 when no tab carries the post; a caller must not pass that on to tab().
int ongletDuPoste(BandeOnglets *bande, const QString &poste)
{
    for (int i = 0; i < bande->count(); ++i) {
        if (posteDeLOnglet(bande, i) == poste)
            return i;
    }
    return -1;
}

// Clicks the check box of a row of the prevention-type list.
void coche(QTableView *view, int row)
{
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // view, whose origin is shifted by its headers.
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + cell.width() / 2, cell.center().y()));
}

// The position in liste() is also the row in the view, so the result can be given to coche().
// Returns -1 for an unknown name.
int ligneType(TfrmCalculSimul *editor, const QString &nom)
{
    const auto &liste = child<ListeTypesModel>(editor, "tblmPreventionDetail")->liste();
    for (int i = 0; i < liste.size(); ++i) {
        if (liste.at(i).nom == nom)
            return i;
    }
    return -1;
}

// The names come in the order of the list and not in the order they were ticked, so expected
// values must be written in list order to compare equal.
QStringList cochees(TfrmCalculSimul *editor)
{
    QStringList noms;
    for (const ChoixTypePrevention &c :
         child<ListeTypesModel>(editor, "tblmPreventionDetail")->liste()) {
        if (c.selection)
            noms.append(c.nom);
    }
    return noms;
}

} // namespace

// Each test opens its own CalculScreen on a temporary copy of the delivered files, so keys and
// amounts can be written as constants. There, calculation 1 is the establishment's real one,
// empty, and calculation 2 is the simulation that holds equipment, staff and prevention lines.
// Most checks compare what the widgets show with what stored() reads from the main file, because
// an edit can wait in a table's buffer before it is written.
class TestCalculPage : public QObject
{
    Q_OBJECT
private slots:
    void postingRules_data();
    void postingRules();
    void computationPostsPendingEdits();
    void refusedEntryHoldsEveryWayOut_data();
    void refusedEntryHoldsEveryWayOut();
    void materialPage();
    void surfaceCaption();
    void staffTabsFollowTheKind_data();
    void staffTabsFollowTheKind();
    void postNumberIsTheTabsPost();
    void addingOnEmptyPreventionPage();
    void preventionSelectionFollowsTheLine();
    void deletingStaffLines_data();
    void deletingStaffLines();
    void lockWithPassword();
    void emptyPasswordMatchesEmptyEntry();
    void lockedRowReachedByKeyboardAsksPassword();
    void duplicateOfLockedCalculation();
    void addCalculation();
    void deleteCalculation_data();
    void deleteCalculation();
    void duplicateFromTheList();
    void resultsFollowTheList();
    void inconsistentCounts();
    void printingRefusalShowsBesideTheButton();
    void outsourcedAboveAllIsWarned_data();
    void outsourcedAboveAllIsWarned();
    void realCalculationGridReset();
    void selectionModel();
    void listMarksTheRealCalculation_data();
    void listMarksTheRealCalculation();
    void quotedTexts_data();
    void quotedTexts();
};

// A data row names the page, the inner tab (-1 for none), the field and the text typed, then the
// way out. The sql is read twice: after the focus moved to another field of the page (avant) and
// after the way out (attendu). Together they tell a field stored as soon as it is left from one
// that waits for the page to be left.
void TestCalculPage::postingRules_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("onglet");
    QTest::addColumn<QString>("champ");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<int>("depart");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("avant"); // stored before leaving (invalid: not checked)
    QTest::addColumn<QVariant>("attendu"); // stored after leaving

    const int desc = TfrmCalculSimul::PageDescription;
    const int mat = TfrmCalculSimul::PageMateriel;
    const int env = TfrmCalculSimul::PageEnvironnement;
    const int prep = TfrmCalculSimul::PagePreparation;
    const int ctrl = TfrmCalculSimul::PageControle;
    const int prev = TfrmCalculSimul::PagePrevention;
    const QString titre = QStringLiteral("SELECT CA_TITRE FROM Calcul WHERE CA_COMPTEUR=2");
    const QString descriptif
        = QStringLiteral("SELECT CA_DESCRIPTIF FROM Calcul WHERE CA_COMPTEUR=2");
    // Must match the delivered description letter for letter: it is the value expected in the file
    // while the new text is still pending.
    const QString ancienDescriptif = QStringLiteral(
        "Exemple chiffré d'une unité de préparation d'un établissement public équipée de deux "
        "isolateurs, qui réalise 12 000 préparations par an. Étudiez-le, comparez-le à votre "
        "propre calcul puis supprimez-le lorsqu'il ne vous est plus utile.");

    // A title is stored when its field is left: the focus goes to the neighbouring field and no
    // further, and the new text must already be in the file.
    QTest::newRow("titre quitté") << desc << -1 << "edtCA_TITRE"
                                  << "Nouveau titre" << int(MemePage) << titre << QVariant()
                                  << QVariant("Nouveau titre");
    // Contrast with the title: after the move to another field the file must still hold the old
    // description, and only leaving the editor writes "Texte".
    QTest::newRow("description: rien avant la sortie de la page")
        << desc << -1 << "edtCA_DESCRIPTIF"
        << "Texte" << int(FocusHorsPage) << descriptif << QVariant(ancienDescriptif)
        << QVariant("Texte");
    QTest::newRow("description: page changée")
        << desc << -1 << "edtCA_DESCRIPTIF"
        << "Texte" << int(AutrePage) << descriptif << QVariant() << QVariant("Texte");
    // FormClose() has to write what is pending, since no page change or focus change out of the
    // editor comes before it.
    QTest::newRow("description: fenêtre fermée") << desc << -1 << "edtCA_DESCRIPTIF"
                                                 << "Texte" << int(Fermeture) << descriptif
                                                 << QVariant(ancienDescriptif) << QVariant("Texte");
    // An emptied count is stored as the number 0, not as null.
    QTest::newRow("préparations vidées: 0")
        << desc << -1 << "edtCA_PREP_ETA"
        << "" << int(FocusHorsPage)
        << QStringLiteral("SELECT CA_PREP_ETA FROM Calcul WHERE CA_COMPTEUR=2") << QVariant()
        << QVariant(0);
    // The file must show 0 here because -50 never reached it, not because it was brought up to the
    // minimum.
    QTest::newRow("préparations négatives refusées")
        << desc << -1 << "edtCA_CTRL_EXT"
        << "-50" << int(FocusHorsPage)
        << QStringLiteral("SELECT CA_CTRL_EXT FROM Calcul WHERE CA_COMPTEUR=2") << QVariant()
        << QVariant(0);
    QTest::newRow("surface vidée: 0")
        << env << -1 << "edtCA_FT_SURFACE"
        << "" << int(AutrePage)
        << QStringLiteral("SELECT CA_FT_SURFACE FROM Calcul WHERE CA_COMPTEUR=2") << QVariant()
        << QVariant(0.0);
    // Counts the isolators of the calculation whose cost is 0 instead of reading one line by key.
    // It gives 0 while the emptied field is pending and 1 once the page is left.
    QTest::newRow("coût d'acquisition vidé: 0")
        << mat << 1 << "edtMA_CT_ACQUISITION"
        << "" << int(FocusHorsPage)
        << QStringLiteral("SELECT count(*) FROM Materiel WHERE MA_CALCUL=2 AND MA_TYPE='I'"
                          " AND MA_CT_ACQUISITION=0")
        << QVariant(0) << QVariant(1);
    QTest::newRow("nom de matériel quitté")
        << mat << 1 << "edtMA_NOM"
        << "Isolateur neuf" << int(MemePage)
        << QStringLiteral("SELECT count(*) FROM Materiel WHERE MA_NOM='Isolateur neuf'")
        << QVariant() << QVariant(1);
    // Here the page stays and only its tab changes; that must be enough to write the line, as the
    // tab decides which lines the table shows.
    QTest::newRow("matériel: onglet changé")
        << mat << 1 << "edtMA_NBRE_PREP"
        << "7000" << int(OngletChange)
        << QStringLiteral("SELECT count(*) FROM Materiel WHERE MA_NBRE_PREP=7000") << QVariant(0)
        << QVariant(1);
    QTest::newRow("nom de personnel quitté")
        << prep << 0 << "edtPE_NOM"
        << "Chef de service" << int(MemePage)
        << QStringLiteral("SELECT count(*) FROM Personnel WHERE PE_NOM='Chef de service'")
        << QVariant() << QVariant(1);
    // Refused entries are never stored nor brought inside the range.
    QTest::newRow("pourcentage négatif refusé")
        << prep << 0 << "edtPE_POURCENTAGE"
        << "-5" << int(AutrePage)
        << QStringLiteral("SELECT count(*) FROM Personnel WHERE PE_CALCUL=2 AND PE_POURCENTAGE<0")
        << QVariant() << QVariant(0);
    // The stored 50 must survive: 150 is neither written nor cut down to 100.
    QTest::newRow("pourcentage au-delà de 100 refusé")
        << ctrl << 4 << "edtCO_POURCENTAGE"
        << "150" << int(AutrePage)
        << QStringLiteral("SELECT CO_POURCENTAGE FROM Controle WHERE CO_CALCUL=2") << QVariant()
        << QVariant(50.0);
    // 50 is still in the file after the field is left and 40 only after the tab is changed, so a
    // percentage waits longer than a name does.
    QTest::newRow("contrôle: onglet changé")
        << ctrl << 4 << "edtCO_POURCENTAGE"
        << "40" << int(OngletChange)
        << QStringLiteral("SELECT CO_POURCENTAGE FROM Controle WHERE CO_CALCUL=2") << QVariant(50.0)
        << QVariant(40.0);
    QTest::newRow("nom de prévention quitté")
        << prev << 3 << "edtPR_NOM"
        << "Cadre principal" << int(MemePage)
        << QStringLiteral("SELECT count(*) FROM Prevention WHERE PR_NOM='Cadre principal'")
        << QVariant() << QVariant(1);
    // The line is found by its name, which this test leaves alone; its percentage goes from 20 to
    // 0 once the editor is left.
    QTest::newRow("pourcentage de prévention vidé: 0")
        << prev << 3 << "edtPR_POURCENTAGE"
        << "" << int(FocusHorsPage)
        << QStringLiteral("SELECT PR_POURCENTAGE FROM Prevention WHERE PR_NOM='Cadre du secteur'")
        << QVariant(20.0) << QVariant(0.0);
}

// Selects calculation 2, brings up the page and tab, types, moves to a neighbouring field, checks
// avant, takes the way out and checks attendu. The order matters: a check of avant after the way
// out could no longer show that the edit had been waiting.
void TestCalculPage::postingRules()
{
    QFETCH(int, page);
    QFETCH(int, onglet);
    QFETCH(QString, champ);
    QFETCH(QString, texte);
    QFETCH(int, depart);
    QFETCH(QString, sql);
    QFETCH(QVariant, avant);
    QFETCH(QVariant, attendu);

    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    child<QTabWidget>(s.editor, "pgcMain")->setCurrentIndex(page);
    choisitOnglet(s, page, onglet);
    // findChild() is used with a message naming the field, so a renamed field or one hidden by a
    // wrong tab index is told apart from a posting failure.
    QWidget *w = s.editor->findChild<QWidget *>(champ);
    QVERIFY2(w && w->isVisible(), qPrintable(champ));
    CalculScreen::type(w, texte);

    // Another field of the same page.
    QWidget *voisin = page == TfrmCalculSimul::PageDescription
        ? child<NumberEdit>(s.editor, "edtCA_PREP_EXT")
        : page == TfrmCalculSimul::PageMateriel ? child<NumberEdit>(s.editor, "edtMA_AN_CHOIX")
        : page == TfrmCalculSimul::PageEnvironnement
        ? child<NumberEdit>(s.editor, "edtCA_FT_DECHET")
        : page == TfrmCalculSimul::PagePreparation
        ? child<NumberEdit>(s.editor, "edtPE_POURCENTAGE")
        : page == TfrmCalculSimul::PageControle ? child<QLineEdit>(s.editor, "edtCO_NOM")
                                                : child<NumberEdit>(s.editor, "edtPR_POURCENTAGE");
    // When the field under test is itself the usual neighbour, focusing it would leave nothing.
    // The name field of the page is taken instead, as for edtPE_POURCENTAGE, which goes to
    // edtPE_NOM.
    if (voisin == w)
        voisin = page == TfrmCalculSimul::PagePreparation ? child<QLineEdit>(s.editor, "edtPE_NOM")
                                                          : child<QLineEdit>(s.editor, "edtPR_NOM");
    // Fields stored on exit are written here; the others must still be pending when avant is read.
    CalculScreen::focus(voisin);
    if (avant.isValid())
        QCOMPARE(s.stored(sql), avant);

    switch (Depart(depart)) {
    case MemePage:
        break;
    case FocusHorsPage:
        CalculScreen::focus(child<DataGrid>(s.page, "dbgCalcul"));
        break;
    case AutrePage:
        // Goes to the next page, but from the page just before the results it returns to the
        // description. Computing the results posts the pending row by itself, so going there would
        // not show that leaving a page does.
        child<QTabWidget>(s.editor, "pgcMain")
            ->setCurrentIndex(page == TfrmCalculSimul::PageResultats - 1
                                  ? TfrmCalculSimul::PageDescription
                                  : page + 1);
        break;
    case OngletChange:
        // The target must differ from the tab the data row works on: equipment rows use tab 1 and
        // go to 2, the control row uses tab 4 and goes to 0.
        if (page == TfrmCalculSimul::PageMateriel)
            choisitOnglet(s, page, 2);
        else
            choisitOnglet(s, page, 0);
        break;
    case Fermeture:
        // Called directly, so the window stays open and the main file can still be read
        // afterwards.
        s.page->FormClose();
        break;
    }
    QCOMPARE(s.stored(sql), attendu);
    // None of these ways out may open a message box, not even after a refused value.
    QVERIFY(s.prompts->asked.isEmpty());
}

// The ways a user may try to leave a refused field. Unlike Depart, these are real key presses and
// clicks or a window close, as each of them has to be held back and not merely followed by a
// store.
enum Sortie { ToucheTab, ClicChamp, ClicOngletDeLaPage, ClicAutrePage, ClicListe, FermeFenetre };

// The same refused decontamination cost is tried with each way out, and raison is the exact text
// the box must give. The last row repeats one way out on the equipment page, where the field
// belongs to another table and has an upper limit as well.
void TestCalculPage::refusedEntryHoldsEveryWayOut_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("champ");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("raison");
    QTest::addColumn<int>("sortie");
    const int env = TfrmCalculSimul::PageEnvironnement;
    const QString deco = QStringLiteral("edtCA_FT_DECONTAMINATION");
    const QString positif = QStringLiteral("Valeur positive ou nulle attendue");
    QTest::newRow("Tab") << env << deco << "-2000" << positif << int(ToucheTab);
    QTest::newRow("click on another field") << env << deco << "-2000" << positif << int(ClicChamp);
    QTest::newRow("click on a tab of the page")
        << env << deco << "-2000" << positif << int(ClicOngletDeLaPage);
    QTest::newRow("click on another page")
        << env << deco << "-2000" << positif << int(ClicAutrePage);
    QTest::newRow("click on another calculation")
        << env << deco << "-2000" << positif << int(ClicListe);
    QTest::newRow("closing the window") << env << deco << "-2000" << positif << int(FermeFenetre);
    // -1 lies outside 0 to 1 000; a field with two limits states both in its reason.
    QTest::newRow("years of use, click on an equipment tab")
        << int(TfrmCalculSimul::PageMateriel) << "edtMA_AN_FONCT"
        << "-1" << QStringLiteral("Valeur entre 0 et 1 000") << int(ClicOngletDeLaPage);
}

// An entry the box refuses stays as typed, framed and explained under the
// box, whatever way the user tries to leave, until corrected or Escape.
void TestCalculPage::refusedEntryHoldsEveryWayOut()
{
    QFETCH(int, page);
    QFETCH(QString, champ);
    QFETCH(QString, texte);
    QFETCH(QString, raison);
    QFETCH(int, sortie);

    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    auto *pages = child<QTabWidget>(s.editor, "pgcMain");
    // The page is reached with a click on its tab and not with setCurrentIndex(), the same path
    // the way out takes later.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(page).center());
    QCOMPARE(pages->currentIndex(), page);
    if (page == TfrmCalculSimul::PageMateriel) {
        // The equipment tab of a line of the calculation.
        const QString type
            = s.stored(QStringLiteral("SELECT MA_TYPE FROM Materiel WHERE MA_CALCUL=2 LIMIT 1"))
                  .toString();
        // The letters stand in the order of the tabs, so the position of a line's type is its tab:
        // "I" is at 1, "H" at 2, "L" at 3. The chosen tab therefore holds at least the line whose
        // type was read.
        QTabBar *types = child<QTabBar>(s.editor, "tbcMatProduction");
        QTest::mouseClick(types, Qt::LeftButton, {},
                          types->tabRect(int(QStringLiteral("AIHLMPT").indexOf(type))).center());
    }
    auto *box = child<NumberEdit>(s.editor, champ);
    QVERIFY(box->isVisible());
    // The prefix of the object name tells which table the field edits: edtMA_ fields belong to the
    // equipment, the others used here to the calculation.
    DataTable *table = box->objectName().startsWith(QStringLiteral("edtMA_")) ? s.dm->tblMateriel
                                                                              : s.dm->tblCalcul;
    const qint64 ligne = table->currentKey();
    // Dropping "edt" from the object name leaves the column: "edtCA_FT_DECONTAMINATION" gives
    // "CA_FT_DECONTAMINATION".
    const QString field = champ.mid(3);
    // Taken before typing, to prove afterwards that neither the table's buffer nor the file took
    // the refused value.
    const QVariant avant = table->value(field);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    // Typed without clearing the box first. Its text is later expected to be exactly texte, so the
    // click before must have selected the old content.
    QTest::keyClicks(box, texte);

    QTabBar *onglets = page == TfrmCalculSimul::PageMateriel
        ? child<QTabBar>(s.editor, "tbcMatProduction")
        : child<QTabWidget>(s.editor, "pgcEnvironnement")->tabBar();
    const int onglet = onglets->currentIndex();
    // The same attempt runs twice, once while the entry is refused and once after Escape. Without
    // the second run, a way out that never works at all would pass the first checks.
    auto tente = [&] {
        switch (Sortie(sortie)) {
        case ToucheTab:
            QTest::keyClick(box, Qt::Key_Tab);
            break;
        case ClicChamp: {
            auto *autre = child<NumberEdit>(
                s.editor,
                page == TfrmCalculSimul::PageMateriel ? "edtMA_AN_CHOIX" : "edtCA_FT_DECHET");
            QTest::mouseClick(autre, Qt::LeftButton, {}, autre->rect().center());
            break;
        }
        // Takes the next tab and wraps after the last one, so the click always aims at a tab other
        // than the current one: with two tabs, 0 leads to 1 and 1 to 0.
        case ClicOngletDeLaPage:
            QTest::mouseClick(onglets, Qt::LeftButton, {},
                              onglets->tabRect((onglet + 1) % onglets->count()).center());
            break;
        case ClicAutrePage:
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {},
                              pages->tabBar()->tabRect(TfrmCalculSimul::PageDescription).center());
            break;
        case ClicListe:
            // Calculation 2 is selected, so a click on 1 would change the current row and drop the
            // editor's line.
            s.clickCalcul(1);
            break;
        case FermeFenetre:
            // close() sends a close event that a handler can ignore, in which case the window
            // stays visible; that is expected on the first attempt.
            s.window->close();
            break;
        }
    };
    tente();
    // Lets queued events run, so that a page or row change that came late would be seen by the
    // checks below.
    QTest::qWait(20);
    // Nothing may have moved: window, page, inner tab, calculation and edited line are all
    // compared with their state before the attempt.
    QVERIFY(s.window->isVisible());
    QCOMPARE(pages->currentIndex(), page);
    QCOMPARE(onglets->currentIndex(), onglet);
    QCOMPARE(s.dm->tblCalcul->currentKey(), qint64(2));
    QCOMPARE(table->currentKey(), ligne);
    // Retried, as the focus may return to the box through the event loop after the click has
    // already moved it.
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(box->text(), texte);
    QCOMPARE(box->refusal(), raison);
    // The refusal must also keep the value out of the table's buffer, otherwise the next post
    // would write it.
    QCOMPARE(table->value(field), avant);
    // The reason is said under the box, not only on a status bar.
    auto *bulle = s.window->findChild<QLabel *>(QStringLiteral("bulleRefus"));
    QVERIFY(bulle && bulle->isVisible());
    QCOMPARE(bulle->text(), raison);
    // The frame of the box in window coordinates, so the place of the message can be compared with
    // it whatever containers lie between the box and the window.
    const QRect cadre(box->mapTo(s.window.get(), QPoint(0, 0)), box->size());
    // The message must start between the lower edge of the box and 4 pixels below: with an edge at
    // 200, a top from 200 to 204 passes.
    QVERIFY(bulle->geometry().top() >= cadre.bottom());
    QVERIFY(bulle->geometry().top() <= cadre.bottom() + 4);
    // A message that runs past the window would be cut, for instance under a box near the lower
    // edge.
    QVERIFY(s.window->rect().contains(bulle->geometry()));

    // Escape gives back the stored value; then the way out is open.
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(box->refusal().isEmpty());
    QVERIFY(!bulle->isVisible());
    // Only a difference from the typed text is checked, because the box shows its value formatted.
    QVERIFY(box->text() != texte);
    tente();
    // Each way out now has to succeed, and success is not the same for each: a new tab, page or
    // calculation, or a closed window. For Tab and the click on another field, it is enough that
    // the box loses the focus.
    switch (Sortie(sortie)) {
    case ClicOngletDeLaPage:
        QTRY_COMPARE(onglets->currentIndex(), (onglet + 1) % onglets->count());
        break;
    case ClicAutrePage:
        QTRY_COMPARE(pages->currentIndex(), int(TfrmCalculSimul::PageDescription));
        break;
    case ClicListe:
        QTRY_COMPARE(s.dm->tblCalcul->currentKey(), qint64(1));
        break;
    case FermeFenetre:
        QVERIFY(!s.window->isVisible());
        break;
    default:
        QTRY_VERIFY(!box->hasFocus());
    }
    const bool materiel = table == s.dm->tblMateriel;
    // Reads the edited line by the key kept from the start, as the current row may have changed
    // since. Both sides are compared as numbers, so a null and a 0 count as equal.
    QCOMPARE(
        s.stored(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                     .arg(field, materiel ? QStringLiteral("Materiel") : QStringLiteral("Calcul"),
                          materiel ? QStringLiteral("MA_COMPTEUR") : QStringLiteral("CA_COMPTEUR")),
                 {ligne})
            .toDouble(),
        avant.toDouble());
    QVERIFY(s.prompts->asked.isEmpty());
}

// The results are worked out from the main file, so an edit still in the buffer would be missing
// from them. Resultats() must therefore post first, even when no focus or page change has done it.
void TestCalculPage::computationPostsPendingEdits()
{
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    child<QTabWidget>(s.editor, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PageEnvironnement);
    CalculScreen::type(child<NumberEdit>(s.editor, "edtCA_FT_SURFACE"), QStringLiteral("100"));
    // The focus stays in the field: the computation itself posts the row.
    s.editor->Resultats();
    // Shows that the post did not come from the field losing the focus.
    QVERIFY(child<NumberEdit>(s.editor, "edtCA_FT_SURFACE")->hasFocus());
    QCOMPARE(s.stored(QStringLiteral("SELECT CA_FT_SURFACE FROM Calcul WHERE CA_COMPTEUR=2")),
             QVariant(100.0));
    QCOMPARE(child<NumberEdit>(s.editor, "edtCtEnvi")->text(), QStringLiteral("115 730,00 €"));
    // Computes again straight from the file. The total shown can only agree if the surface of 100
    // had been written before the editor did its own computation.
    const auto r = CalculeResultats(s.dm->dbMain(), 2);
    QVERIFY(r);
    QCOMPARE(child<NumberEdit>(s.editor, "edtCtTotal")->text(), formatMonnaie(r->total));
}

// Follows the equipment page through its tabs: the caption and type change with the tab, lines are
// added to and counted in the current tab only, and the entry fields exist on screen only while
// there is a line to edit.
void TestCalculPage::materialPage()
{
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    TfrmCalculSimul *e = s.editor;
    child<QTabWidget>(e, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PageMateriel);
    // Tab 3 is the software tab: both the caption of the name and the type letter given to new
    // lines must follow it.
    choisitOnglet(s, TfrmCalculSimul::PageMateriel, 3);
    QCOMPARE(child<QLabel>(e, "labMA_NOM")->text(), QStringLiteral("Nom du logiciel :"));
    QCOMPARE(e->typeMateriel(), QChar('L'));
    // Leaves the page and returns, which must put the tab strip back to its first tab instead of
    // keeping the software tab.
    child<QTabWidget>(e, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PageDescription);
    child<QTabWidget>(e, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PageMateriel);
    // Always back on "Automates".
    QCOMPARE(child<QTabBar>(e, "tbcMatProduction")->currentIndex(), 0);
    QCOMPARE(child<QLabel>(e, "labMA_NOM")->text(), QStringLiteral("Nom de l'automate :"));
    // Calculation 2 has no automaton: the footer counts 0, and the fields and the delete button
    // are hidden since they would act on no line. The add button stays, or the tab could never get
    // its first line.
    QCOMPARE(child<QLabel>(e, "labMatProductionPied")->text(), QStringLiteral("0"));
    QVERIFY(!child<QLineEdit>(e, "edtMA_NOM")->isVisible());
    QVERIFY(!child<NumberEdit>(e, "edtMA_CT_ACQUISITION")->isVisible());
    QVERIFY(!child<QPushButton>(e, "btnSupprimerMateriel")->isVisible());
    QVERIFY(child<QPushButton>(e, "btnAjouterMateriel")->isVisible());

    // A line added on "Hottes" is an "H" line of this calculation.
    choisitOnglet(s, TfrmCalculSimul::PageMateriel, 2);
    QTest::mouseClick(child<QPushButton>(e, "btnAjouterMateriel"), Qt::LeftButton);
    // The focus goes to the name at once, so the user can type without another click.
    QVERIFY(child<QLineEdit>(e, "edtMA_NOM")->hasFocus());
    QVERIFY(child<QPushButton>(e, "btnSupprimerMateriel")->isVisible());
    QTest::keyClicks(child<QLineEdit>(e, "edtMA_NOM"), QStringLiteral("Hotte 1"));
    // The line is in the file already, although its name has not been left yet.
    QCOMPARE(s.stored(QStringLiteral("SELECT count(*) FROM Materiel WHERE MA_CALCUL=2 AND "
                                     "MA_TYPE='H'")),
             QVariant(1));
    QCOMPARE(child<QLabel>(e, "labMatProductionPied")->text(), QStringLiteral("1"));
    // Only the isolators of this calculation under "Isolateurs".
    choisitOnglet(s, TfrmCalculSimul::PageMateriel, 1);
    // Changing tab wrote the name that was still being typed on the previous one.
    QCOMPARE(s.stored(QStringLiteral("SELECT MA_NOM FROM Materiel WHERE MA_TYPE='H'")),
             QVariant("Hotte 1"));
    // The new "H" line must not show here: the tab filters on the type as well as on the
    // calculation.
    QCOMPARE(s.dm->tblMateriel->recordCount(), 2);
    for (int r = 0; r < 2; ++r)
        QCOMPARE(s.dm->tblMateriel->valueAt(r, QStringLiteral("MA_TYPE")).toString(),
                 QStringLiteral("I"));
    QCOMPARE(child<QLabel>(e, "labMatProductionPied")->text(), QStringLiteral("2"));

    // Deleting asks first.
    choisitOnglet(s, TfrmCalculSimul::PageMateriel, 2);
    // Refuses first, then accepts, so that the deletion is shown to depend on the answer and not
    // only on the question being asked.
    s.prompts->questionAnswers = {false};
    QTest::mouseClick(child<QPushButton>(e, "btnSupprimerMateriel"), Qt::LeftButton);
    QCOMPARE(s.prompts->asked.last().text,
             QStringLiteral("Voullez-vous réellement effacer l'enregistrement ?"));
    QCOMPARE(s.stored(QStringLiteral("SELECT count(*) FROM Materiel WHERE MA_TYPE='H'")),
             QVariant(1));
    s.prompts->questionAnswers = {true};
    QTest::mouseClick(child<QPushButton>(e, "btnSupprimerMateriel"), Qt::LeftButton);
    QCOMPARE(s.stored(QStringLiteral("SELECT count(*) FROM Materiel WHERE MA_TYPE='H'")),
             QVariant(0));
    // With its only line gone, the tab returns to its empty state: no fields and no delete button.
    QVERIFY(!child<QLineEdit>(e, "edtMA_NOM")->isVisible());
    QVERIFY(!child<QPushButton>(e, "btnSupprimerMateriel")->isVisible());
}

// Read right after opening, without selecting a calculation: the caption depends on the rates and
// not on the row. The rates are written with a decimal comma and without padding, as in 3,5.
void TestCalculPage::surfaceCaption()
{
    CalculScreen s;
    QVERIFY(s.open());
    QCOMPARE(child<QLabel>(s.editor, "labSurface")->text(),
             QStringLiteral("Base (chauffage 23,05 €/m², eau 3,5 €/m², électricité 10,75 €/m²)"));
}

// Gives for a kind of establishment the posts expected on the staff strips, in order. The order
// counts, because the lists are compared whole.
void TestCalculPage::staffTabsFollowTheKind_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("postes");
    QTest::newRow("Privé") << QStringLiteral("Privé")
                           << QStringList {"Pharmacien gérant",   "Pharmacien adjoint",
                                           "Cadre de santé",      "Préparateur PPH",
                                           "Technicien labo",     "Aide-soignant",
                                           "Agent stérilisation", "Agent serv. hosp.",
                                           "Secrétaire",          "Coursier"};
    // A kind without a list of its own gets the full set: 13 posts here, against 10 for "Privé",
    // which lacks "Pharmacien PH", "Pharmacien assistant" and "Interne pharmacie".
    QTest::newRow("autre: tous les postes")
        << QStringLiteral("Mutualiste") << QStringList {"Pharmacien PH",     "Pharmacien assistant",
                                                        "Pharmacien gérant", "Pharmacien adjoint",
                                                        "Interne pharmacie", "Cadre de santé",
                                                        "Préparateur PPH",   "Technicien labo",
                                                        "Aide-soignant",     "Agent stérilisation",
                                                        "Agent serv. hosp.", "Secrétaire",
                                                        "Coursier"};
}

// Changes the kind of establishment while the tab is open. The three strips must be rebuilt from
// it, and the staff cost must change too, since the kind decides which salary is used.
void TestCalculPage::staffTabsFollowTheKind()
{
    QFETCH(QString, type);
    QFETCH(QStringList, postes);
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    child<QTabWidget>(s.editor, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PageResultats);
    // Kept as text from before the change, to be compared with the amount shown under the new
    // kind.
    const QString totalPublic = child<NumberEdit>(s.editor, "edtCtUnPrep")->text();

    DataTable *et = s.dm->tblEtablissement;
    et->setValue(QStringLiteral("ET_TYPE"), type);
    // The strips react to the posted row; a value only set in the buffer is not yet the
    // establishment's kind.
    et->post();
    for (BandeOnglets *bande : {child<BandeOnglets>(s.editor, "tbcPersonnel"),
                                child<BandeOnglets>(s.editor, "tbcControle"),
                                child<BandeOnglets>(s.editor, "tbcPrevention")}) {
        QStringList onglets;
        // The line counts are taken off first, as they depend on the calculation and would make
        // the names differ from the expected list.
        for (int i = 0; i < bande->count(); ++i)
            onglets.append(posteDeLOnglet(bande, i));
        QCOMPARE(onglets, postes);
    }
    // The salary column follows too.
    s.clickCalcul(2);
    QVERIFY(child<NumberEdit>(s.editor, "edtCtUnPrep")->text() != totalPublic);
    // A changed amount could still be a wrong one, so it is also compared with a computation made
    // from the file.
    const auto r = CalculeResultats(s.dm->dbMain(), 2);
    QVERIFY(r);
    QCOMPARE(child<NumberEdit>(s.editor, "edtCtUnPrep")->text(),
             formatMonnaie(r->composante(Composante::PersonnelPreparation)));
}

// Two posts whose names differ only in their last word must keep their own numbers. Lines added on
// each tab have to carry the key of that very post, not that of a post with a similar name.
void TestCalculPage::postNumberIsTheTabsPost()
{
    CalculScreen s;
    QVERIFY(s.open());
    QSqlQuery q(s.dm->dbMain());
    // Inserted before the calculation is selected and the page shown, so that the strip already
    // lists the two new posts when it is searched.
    QVERIFY(
        q.exec(QStringLiteral("INSERT INTO Salaire (SA_POSTE, SA_PUBLIC, SA_SALAIRE_PUBLIC) VALUES "
                              "('Préparateur hospitalier de jour', 1, 50000), "
                              "('Préparateur hospitalier de nuit', 1, 60000)")));
    s.clickCalcul(2);
    child<QTabWidget>(s.editor, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PagePreparation);
    BandeOnglets *bande = child<BandeOnglets>(s.editor, "tbcPersonnel");
    const int jour = ongletDuPoste(bande, QStringLiteral("Préparateur hospitalier de jour"));
    const int nuit = ongletDuPoste(bande, QStringLiteral("Préparateur hospitalier de nuit"));
    // ongletDuPoste() gives -1 for a missing tab, which must not reach tab() in the loop below.
    QVERIFY(jour >= 0 && nuit >= 0);
    const qint64 posteJour = s.stored(QStringLiteral("SELECT SA_COMPTEUR FROM Salaire WHERE "
                                                     "SA_POSTE='Préparateur hospitalier de jour'"))
                                 .toLongLong();
    const qint64 posteNuit = s.stored(QStringLiteral("SELECT SA_COMPTEUR FROM Salaire WHERE "
                                                     "SA_POSTE='Préparateur hospitalier de nuit'"))
                                 .toLongLong();
    // For each post: open its tab, add a line, name it, then go to the percentage. Leaving the
    // name field is what stores it, and the queries below find the lines by that name.
    for (auto [onglet, nom] :
         {std::pair {jour, QStringLiteral("Jour")}, std::pair {nuit, QStringLiteral("Nuit")}}) {
        QTest::mouseClick(bande->tab(onglet), Qt::LeftButton);
        QTest::mouseClick(s.editor->findChild<QPushButton *>(QStringLiteral("btnAjouterPersonnel")),
                          Qt::LeftButton);
        QTest::keyClicks(child<QLineEdit>(s.editor, "edtPE_NOM"), nom);
        CalculScreen::focus(child<NumberEdit>(s.editor, "edtPE_POURCENTAGE"));
    }
    QCOMPARE(
        s.stored(QStringLiteral("SELECT PE_TYPE FROM Personnel WHERE PE_NOM='Jour'")).toLongLong(),
        posteJour);
    QCOMPARE(
        s.stored(QStringLiteral("SELECT PE_TYPE FROM Personnel WHERE PE_NOM='Nuit'")).toLongLong(),
        posteNuit);
    // Two failed reads would both give 0 and make the comparisons above pass; distinct keys rule
    // that out.
    QVERIFY(posteJour != posteNuit);
    // The night tab was clicked last, so it is the current one.
    QCOMPARE(s.editor->posteCourant(Equipe::Preparation), posteNuit);
}

// Adds the first line to a post that has none and follows what appears: the fields, the delete
// button, the count on the tab and the list of types.
void TestCalculPage::addingOnEmptyPreventionPage()
{
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    TfrmCalculSimul *e = s.editor;
    child<QTabWidget>(e, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PagePrevention);
    auto *bande = child<BandeOnglets>(e, "tbcPrevention");
    // The page opens on the first post holding a line; its tab says how many.
    const int ouvert = bande->currentIndex();
    // An opening tab beyond the first means that post 0 has no line, which the rest of the test
    // relies on.
    QVERIFY(ouvert > 0);
    QVERIFY(bande->tabText(ouvert).endsWith(QStringLiteral(")")));
    QCOMPARE(bande->tabText(0), QStringLiteral("Pharmacien PH")); // no line, no number
    QTest::mouseClick(bande->tab(0), Qt::LeftButton);
    QCOMPARE(bande->currentIndex(), 0);
    // Without a line there is nothing to name or to tick, so both the field and the list of types
    // are hidden.
    QVERIFY(!child<QLineEdit>(e, "edtPR_NOM")->isVisible());
    QVERIFY(!child<QTableView>(e, "dbgPreventionDetail")->isVisible());
    auto *ajouter = e->findChild<QPushButton *>(QStringLiteral("btnAjouterPrevention"));
    auto *supprimer = e->findChild<QPushButton *>(QStringLiteral("btnSupprimerPrevention"));
    QVERIFY(!supprimer->isVisible());
    // Measured in the editor's coordinates before the click, while the delete button is still
    // hidden, to detect a shift of the layout once it shows.
    const QPoint placeAjouter = ajouter->mapTo(e, QPoint(0, 0));
    QTest::mouseClick(ajouter, Qt::LeftButton);
    QCOMPARE(bande->tabText(0), QStringLiteral("Pharmacien PH (1)"));
    // "Ajouter" stays under the pointer when "Supprimer" appears.
    QCOMPARE(ajouter->mapTo(e, QPoint(0, 0)), placeAjouter);
    QVERIFY(child<QLineEdit>(e, "edtPR_NOM")->isVisible());
    QVERIFY(child<QLineEdit>(e, "edtPR_NOM")->hasFocus());
    QVERIFY(child<NumberEdit>(e, "edtPR_POURCENTAGE")->isVisible());
    QVERIFY(supprimer->isVisible());
    QVERIFY(child<QTableView>(e, "dbgPreventionDetail")->isVisible());
    // A new line starts with nothing ticked, yet the list offers the eight types.
    QVERIFY(cochees(e).isEmpty());
    QCOMPARE(child<ListeTypesModel>(e, "tblmPreventionDetail")->rowCount(), 8);
    // The line is in the file as soon as it is added, before a name is typed, and its PR_TYPE is
    // the number of the post on tab 0.
    QCOMPARE(s.stored(QStringLiteral("SELECT count(*) FROM Prevention WHERE PR_CALCUL=2 AND "
                                     "PR_TYPE=1")),
             QVariant(1));
}

// The ticks belong to the prevention line and not to the post. With two lines under one post, each
// must find its own ticks again when the selection moves back and forth.
void TestCalculPage::preventionSelectionFollowsTheLine()
{
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    TfrmCalculSimul *e = s.editor;
    child<QTabWidget>(e, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PagePrevention);
    QTest::mouseClick(child<BandeOnglets>(e, "tbcPrevention")
                          ->tab(ongletDuPoste(child<BandeOnglets>(e, "tbcPrevention"),
                                              QStringLiteral("Agent serv. hosp."))),
                      Qt::LeftButton);
    // The two types ticked on the delivered line; the same list is used again when the test comes
    // back to it.
    const QStringList livrees = {QStringLiteral("Gestion des déchets cytotoxiques"),
                                 QStringLiteral("Nettoyage et décontamination")};
    QCOMPARE(cochees(e), livrees);

    QTest::mouseClick(e->findChild<QPushButton *>(QStringLiteral("btnAjouterPrevention")),
                      Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>(e, "edtPR_NOM"), QStringLiteral("Renfort"));
    // The new line must not take over the ticks of the line that was selected before it.
    QVERIFY(cochees(e).isEmpty());
    coche(child<QTableView>(e, "dbgPreventionDetail"),
          ligneType(e, QStringLiteral("Conduite à tenir en cas d'exposition accidentelle")));
    coche(child<QTableView>(e, "dbgPreventionDetail"),
          ligneType(e, QStringLiteral("Médecine du travail")));
    // Written in list order, as cochees() returns it.
    const QStringList choisies
        = {QStringLiteral("Conduite à tenir en cas d'exposition accidentelle"),
           QStringLiteral("Médecine du travail")};
    QCOMPARE(cochees(e), choisies);

    // Another line, then back.
    const QRect premiere
        = child<DataGrid>(e, "dbgPrevention")
              ->visualRect(s.dm->tblPrevention->index(
                  0, s.dm->tblPrevention->columnOfField(QStringLiteral("PR_NOM"))));
    QTest::mouseClick(child<DataGrid>(e, "dbgPrevention")->viewport(), Qt::LeftButton, {},
                      premiere.center());
    // Makes sure the click reached the first line, otherwise the ticks compared next could be
    // those of the wrong one.
    QCOMPARE(s.dm->tblPrevention->text(QStringLiteral("PR_NOM")), QStringLiteral("Bionettoyage"));
    QCOMPARE(cochees(e), livrees);
    const QRect seconde = child<DataGrid>(e, "dbgPrevention")
                              ->visualRect(s.dm->tblPrevention->index(
                                  1, s.dm->tblPrevention->columnOfField(QStringLiteral("PR_NOM"))));
    QTest::mouseClick(child<DataGrid>(e, "dbgPrevention")->viewport(), Qt::LeftButton, {},
                      seconde.center());
    QCOMPARE(s.dm->tblPrevention->text(QStringLiteral("PR_NOM")), QStringLiteral("Renfort"));
    // The ticks were read back after a change of line, so they do not merely remain in the view.
    QCOMPARE(cochees(e), choisies);
    // One detail row for each ticked type: two ticks on "Renfort" give two rows attached to its
    // key.
    QCOMPARE(
        s.stored(QStringLiteral("SELECT count(*) FROM PreventionDetail WHERE PD_PREVENTION="
                                "(SELECT PR_COMPTEUR FROM Prevention WHERE PR_NOM='Renfort')")),
        QVariant(2));
}

// One data row for each staff page, with a post that holds exactly one line. The lien column is
// the one in the detail table that points to the staff line; its first two letters also give the
// prefix of the detail table's other columns.
void TestCalculPage::deletingStaffLines_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("poste");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("lien");
    QTest::newRow("préparation") << int(TfrmCalculSimul::PagePreparation)
                                 << QStringLiteral("Interne pharmacie")
                                 << QStringLiteral("Personnel") << QStringLiteral("PersonnelDetail")
                                 << QStringLiteral("PN_PERSONNEL");
    QTest::newRow("contrôle") << int(TfrmCalculSimul::PageControle)
                              << QStringLiteral("Préparateur PPH") << QStringLiteral("Controle")
                              << QStringLiteral("ControleDetail") << QStringLiteral("CD_CONTROLE");
    QTest::newRow("prévention") << int(TfrmCalculSimul::PagePrevention)
                                << QStringLiteral("Agent serv. hosp.")
                                << QStringLiteral("Prevention")
                                << QStringLiteral("PreventionDetail")
                                << QStringLiteral("PD_PREVENTION");
}

// Deleting a staff line must take its detail rows along, or they would stay in the file attached
// to a key that no longer exists. The refused attempt comes first and must leave both tables as
// they were.
void TestCalculPage::deletingStaffLines()
{
    QFETCH(int, page);
    QFETCH(QString, poste);
    QFETCH(QString, table);
    QFETCH(QString, detail);
    QFETCH(QString, lien);
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    TfrmCalculSimul *e = s.editor;
    child<QTabWidget>(e, "pgcMain")->setCurrentIndex(page);
    BandeOnglets *bande = page == TfrmCalculSimul::PagePreparation
        ? child<BandeOnglets>(e, "tbcPersonnel")
        : page == TfrmCalculSimul::PageControle ? child<BandeOnglets>(e, "tbcControle")
                                                : child<BandeOnglets>(e, "tbcPrevention");
    QTest::mouseClick(bande->tab(ongletDuPoste(bande, poste)), Qt::LeftButton);
    DataTable *lignes = page == TfrmCalculSimul::PagePreparation ? s.dm->tblPersonnel
        : page == TfrmCalculSimul::PageControle                  ? s.dm->tblControle
                                                                 : s.dm->tblPrevention;
    // Exactly one line, so that its deletion empties the tab and the button can be expected to
    // disappear.
    QCOMPARE(lignes->recordCount(), 1);
    const qint64 ligne = lignes->currentKey();
    // "PN_PERSONNEL" gives "PN", and the insert below then names the column "PN_QUALITE".
    const QString prefixe = lien.left(2);
    QSqlQuery q(s.dm->dbMain());
    // Adds a detail row by hand, so there is at least one to delete whatever the line was
    // delivered with.
    q.prepare(
        QStringLiteral("INSERT INTO %1 (%2, %3_QUALITE) VALUES (?, 3)").arg(detail, lien, prefixe));
    q.addBindValue(ligne);
    QVERIFY(q.exec());
    // The first arg() fills the table and the column, the second the key. The same query serves
    // before, after the refusal and after the deletion.
    const QString restantes
        = QStringLiteral("SELECT count(*) FROM %1 WHERE %2=%3").arg(detail, lien).arg(ligne);
    const QVariant avant = s.stored(restantes);

    // The delete buttons are named after their table: "Personnel" gives "btnSupprimerPersonnel".
    auto *supprimer = e->findChild<QPushButton *>(QStringLiteral("btnSupprimer") + table);
    s.prompts->questionAnswers = {false};
    QTest::mouseClick(supprimer, Qt::LeftButton);
    QCOMPARE(s.prompts->asked.last().text,
             QStringLiteral("Voullez-vous réellement effacer l'enregistrement ?"));
    QCOMPARE(lignes->recordCount(), 1);
    QCOMPARE(s.stored(restantes), avant);

    s.prompts->questionAnswers = {true};
    QTest::mouseClick(supprimer, Qt::LeftButton);
    QCOMPARE(lignes->recordCount(), 0);
    QCOMPARE(s.stored(QStringLiteral("SELECT count(*) FROM %1 WHERE %2_COMPTEUR=%3")
                          .arg(table,
                               table == QLatin1String("Personnel")      ? QStringLiteral("PE")
                                   : table == QLatin1String("Controle") ? QStringLiteral("CO")
                                                                        : QStringLiteral("PR"))
                          .arg(ligne)),
             QVariant(0));
    // The row added by hand has to be gone as well, not just the delivered ones.
    QCOMPARE(s.stored(restantes), QVariant(0));
    QVERIFY(!supprimer->isVisible());
}

// Walks through the life of a lock: set it, store it hashed, keep it when the field is only passed
// through, then ask for it on selection, on a repeated click and whenever the tab is shown again.
void TestCalculPage::lockWithPassword()
{
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    TfrmCalculSimul *e = s.editor;
    // Locking asks the new password twice; typing one in the field asks it
    // a second time.
    s.prompts->inputAnswers = {QStringLiteral("Secret"), QStringLiteral("Secret"),
                               QStringLiteral("Secret")};
    CalculScreen::focus(child<QComboBox>(e, "cbbCA_VEROUILLE"));
    // Uses the first two queued answers; the third is left for the confirmation raised by the
    // password field.
    QTest::keyClick(child<QComboBox>(e, "cbbCA_VEROUILLE"), Qt::Key_Down);
    QCOMPARE(child<QComboBox>(e, "cbbCA_VEROUILLE")->currentText(), QStringLiteral("Mot de passe"));
    CalculScreen::type(child<QLineEdit>(e, "edtCA_PASSE"), QStringLiteral("Secret"));
    CalculScreen::focus(child<DataGrid>(s.page, "dbgCalcul")); // leaves the page
    QCOMPARE(s.stored(QStringLiteral("SELECT CA_VEROUILLE FROM Calcul WHERE CA_COMPTEUR=2")),
             QVariant(1));
    const QString stocke
        = s.stored(QStringLiteral("SELECT CA_PASSE FROM Calcul WHERE CA_COMPTEUR=2")).toString();
    // The file holds a derived value, never the text typed; VerifieMotDePasse() is the way to
    // compare an entry with it.
    QVERIFY(!stocke.contains(QStringLiteral("Secret")));
    QVERIFY(VerifieMotDePasse(QStringLiteral("Secret"), stocke));
    QVERIFY(child<QLineEdit>(e, "edtCA_PASSE")->text().isEmpty()); // never shown back
    // Passing through the field without typing keeps the password.
    CalculScreen::focus(child<QLineEdit>(e, "edtCA_PASSE"));
    CalculScreen::focus(child<QLineEdit>(e, "edtCA_TITRE"));
    CalculScreen::focus(child<DataGrid>(s.page, "dbgCalcul"));
    // Compared as a whole string: if an empty field had been taken for a new password, the stored
    // value would have changed.
    QCOMPARE(s.stored(QStringLiteral("SELECT CA_PASSE FROM Calcul WHERE CA_COMPTEUR=2")).toString(),
             stocke);

    // Selecting the calculation asks for the password.
    s.clickCalcul(1);
    // The real calculation has no lock and opens at once, so the click on 2 that follows is a true
    // change of row.
    QVERIFY(child<QWidget>(s.page, "pnlProduction")->isVisible());
    s.clickCalcul(2);
    QVERIFY(!child<QWidget>(s.page, "pnlProduction")->isVisible());
    QVERIFY(child<QWidget>(s.page, "pnlPassword")->isVisible());
    // The error text belongs to a failed attempt and must not show when the panel first appears.
    QVERIFY(!child<QLabel>(s.page, "labPassword")->isVisible());
    QVERIFY(child<QLineEdit>(s.page, "edtPassword")->hasFocus());
    QCOMPARE(child<QLineEdit>(s.page, "edtPassword")->echoMode(), QLineEdit::Password);

    // Wrong by its case only. Return validates here and the button does further down, so both ways
    // are covered.
    QTest::keyClicks(child<QLineEdit>(s.page, "edtPassword"), QStringLiteral("secret"));
    QTest::keyClick(child<QLineEdit>(s.page, "edtPassword"), Qt::Key_Return);
    QVERIFY(child<QLabel>(s.page, "labPassword")->isVisible());
    QCOMPARE(child<QLabel>(s.page, "labPassword")->text(), QStringLiteral("Mot de passe erroné !"));
    // The refused entry stays in the field, so it has to be cleared before typing again.
    QCOMPARE(child<QLineEdit>(s.page, "edtPassword")->text(), QStringLiteral("secret"));
    QVERIFY(!child<QWidget>(s.page, "pnlProduction")->isVisible());

    child<QLineEdit>(s.page, "edtPassword")->clear();
    QTest::keyClicks(child<QLineEdit>(s.page, "edtPassword"), QStringLiteral("Secret"));
    QTest::mouseClick(child<QPushButton>(s.page, "btnValider"), Qt::LeftButton);
    QVERIFY(child<QWidget>(s.page, "pnlProduction")->isVisible());
    QVERIFY(!child<QWidget>(s.page, "pnlPassword")->isVisible());
    QVERIFY(!child<QLabel>(s.page, "labPassword")->isVisible());

    // A click on the same row asks again; so does showing the tab.
    s.clickCalcul(2);
    QVERIFY(child<QWidget>(s.page, "pnlPassword")->isVisible());
    QVERIFY(child<QLineEdit>(s.page, "edtPassword")->text().isEmpty());
    // Fills the field and calls the handler directly; the key and the button were already tried
    // above.
    child<QLineEdit>(s.page, "edtPassword")->setText(QStringLiteral("Secret"));
    s.page->btnValiderClick();
    QVERIFY(child<QWidget>(s.page, "pnlProduction")->isVisible());
    // Hiding and showing the page must close the calculation again, though its row never changed.
    s.page->hide();
    s.page->show();
    QVERIFY(child<QWidget>(s.page, "pnlPassword")->isVisible());
}

// The password column is null here while the lock is on. The lock alone decides that the panel is
// shown, whether or not a password is stored.
void TestCalculPage::emptyPasswordMatchesEmptyEntry()
{
    CalculScreen s;
    QVERIFY(s.open());
    DataTable *calcul = s.dm->tblCalcul;
    calcul->locateKey(2);
    calcul->setValue(QStringLiteral("CA_VEROUILLE"), 1);
    calcul->setValue(QStringLiteral("CA_PASSE"), QVariant());
    // Posted before the click, since the selection reads the lock to choose between the panel and
    // the editor.
    calcul->post();
    s.clickCalcul(2);
    QVERIFY(child<QWidget>(s.page, "pnlPassword")->isVisible());
    QTest::mouseClick(child<QPushButton>(s.page, "btnValider"), Qt::LeftButton);
    QVERIFY(child<QWidget>(s.page, "pnlProduction")->isVisible());
}

// The current row can change without a click, by an arrow key or because the row before was
// deleted. The password must be asked in these cases as it is on a click.
void TestCalculPage::lockedRowReachedByKeyboardAsksPassword()
{
    CalculScreen s;
    QVERIFY(s.open());
    // Copied before the lock is set, so the copy stays open and can be deleted without a password.
    const qint64 copie = DupliqueCalcul(s.dm->dbMain(), 2);
    QSqlQuery q(s.dm->dbMain());
    QVERIFY(q.exec(QStringLiteral("UPDATE Calcul SET CA_VEROUILLE=1, CA_PASSE='' WHERE "
                                  "CA_COMPTEUR=2")));
    // The update went straight to the database, past the table, which would otherwise keep showing
    // calculation 2 as unlocked.
    s.dm->tblCalcul->refresh();
    s.clickCalcul(1);
    QVERIFY(child<QWidget>(s.page, "pnlProduction")->isVisible());
    // Moving down with the keyboard does not open the locked calculation.
    QTest::keyClick(child<DataGrid>(s.page, "dbgCalcul"), Qt::Key_Down);
    // Checks that the key press did move to the locked row; without it the panel checks would
    // prove nothing.
    QCOMPARE(s.dm->tblCalcul->currentKey(), qint64(2));
    QVERIFY(!child<QWidget>(s.page, "pnlProduction")->isVisible());
    QVERIFY(child<QWidget>(s.page, "pnlPassword")->isVisible());

    // Nor does deleting the row before it.
    s.clickCalcul(copie);
    QVERIFY(child<QWidget>(s.page, "pnlProduction")->isVisible());
    s.prompts->questionAnswers = {true};
    QTest::mouseClick(child<QToolButton>(s.page, "btnSupprimerCout"), Qt::LeftButton);
    // Deleting the copy makes the locked calculation current with no action of the user on its
    // row.
    QCOMPARE(s.dm->tblCalcul->currentKey(), qint64(2));
    QVERIFY(!child<QWidget>(s.page, "pnlProduction")->isVisible());
}

// A copy must not be a way round the lock: it carries the lock and the password of its source and
// opens with the same "abc".
void TestCalculPage::duplicateOfLockedCalculation()
{
    CalculScreen s;
    QVERIFY(s.open());
    DataTable *calcul = s.dm->tblCalcul;
    calcul->locateKey(2);
    calcul->setValue(QStringLiteral("CA_VEROUILLE"), 1);
    calcul->setValue(QStringLiteral("CA_PASSE"), HashMotDePasse(QStringLiteral("abc")));
    calcul->post();
    s.clickCalcul(2);
    QTest::mouseClick(child<QToolButton>(s.page, "btnDupliquerCout"), Qt::LeftButton);
    QCOMPARE(calcul->recordCount(), 3);
    // The copy becomes the current row, so its key can be read from the table. A key above 2 shows
    // it is a new row and not one of the two delivered.
    const qint64 copie = calcul->currentKey();
    QVERIFY(copie > 2);
    QCOMPARE(calcul->text(QStringLiteral("CA_TITRE")), QStringLiteral("Simulation (Copie)"));
    QCOMPARE(calcul->integer(QStringLiteral("CA_VEROUILLE")), qint64(1));
    s.clickCalcul(copie);
    QVERIFY(child<QWidget>(s.page, "pnlPassword")->isVisible());
    // The copy was given no password of its own, so opening with "abc" proves the stored one was
    // copied along.
    QTest::keyClicks(child<QLineEdit>(s.page, "edtPassword"), QStringLiteral("abc"));
    QTest::keyClick(child<QLineEdit>(s.page, "edtPassword"), Qt::Key_Return);
    QVERIFY(child<QWidget>(s.page, "pnlProduction")->isVisible());
}

// A new calculation lives in the table's buffer first and reaches the file when its page is left.
// Only then does it have a key to which lines can be attached.
void TestCalculPage::addCalculation()
{
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    // Starts from the results page, so the return to the description is a real change made by the
    // add button.
    child<QTabWidget>(s.editor, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PageResultats);
    QTest::mouseClick(child<QToolButton>(s.page, "btnAjouterCout"), Qt::LeftButton);
    DataTable *calcul = s.dm->tblCalcul;
    QCOMPARE(calcul->state(), DataTable::Insert);
    QCOMPARE(child<QTabWidget>(s.editor, "pgcMain")->currentIndex(),
             int(TfrmCalculSimul::PageDescription));
    QVERIFY(child<QLineEdit>(s.editor, "edtCA_TITRE")->hasFocus());
    QVERIFY(child<QWidget>(s.page, "pnlProduction")->isVisible());
    // Still two in the file: the new row exists only in the buffer while the state is Insert.
    QCOMPARE(s.stored(QStringLiteral("SELECT count(*) FROM Calcul")), QVariant(2));
    QTest::keyClicks(child<QLineEdit>(s.editor, "edtCA_TITRE"), QStringLiteral("Ma simulation"));
    // Leaving the page stores the new calculation.
    child<QTabWidget>(s.editor, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PageMateriel);
    // Browse means that the row was posted by the page change and nothing is pending any more.
    QCOMPARE(calcul->state(), DataTable::Browse);
    QSqlQuery q(s.dm->dbMain());
    QVERIFY(q.exec(QStringLiteral("SELECT CA_COMPTEUR, CA_TYPE, CA_VEROUILLE, CA_GRILLE FROM "
                                  "Calcul WHERE CA_TITRE='Ma simulation'")));
    QVERIFY(q.next());
    // The table must stay on the new row with the key the file gave it; the equipment line added
    // next uses that key.
    QCOMPARE(q.value(0).toLongLong(), calcul->currentKey());
    // The type is empty on an added calculation, whereas a duplicate gets "S". The deletion at the
    // end shows that the empty type does not make it count as the establishment's own.
    QVERIFY(q.value(1).toString().isEmpty());
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toInt(), 0);
    // A line can be added to it at once.
    QTest::mouseClick(child<QPushButton>(s.editor, "btnAjouterMateriel"), Qt::LeftButton);
    QCOMPARE(s.stored(QStringLiteral("SELECT count(*) FROM Materiel WHERE MA_CALCUL=?"),
                      {calcul->currentKey()}),
             QVariant(1));
    // Added with the button, it can be deleted.
    s.prompts->questionAnswers = {true};
    QTest::mouseClick(child<QToolButton>(s.page, "btnSupprimerCout"), Qt::LeftButton);
    QCOMPARE(s.stored(QStringLiteral("SELECT count(*) FROM Calcul")), QVariant(2));
    // The delivered keys are 1 and 2, so this counts lines left behind by the deleted calculation.
    QCOMPARE(s.stored(QStringLiteral("SELECT count(*) FROM Materiel WHERE MA_CALCUL>2")),
             QVariant(0));
}

// A non-empty message means the deletion is refused outright; an empty one means that the usual
// question is asked and reponse decides.
void TestCalculPage::deleteCalculation_data()
{
    QTest::addColumn<qint64>("calcul");
    QTest::addColumn<bool>("reponse");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("restants");
    // A yes is queued even here, so the refusal must come from the calculation itself and not from
    // the answer.
    QTest::newRow("calcul de l'établissement refusé")
        << qint64(1) << true
        << QStringLiteral("Vous ne pouvez pas supprimer le calcul concernant l'établisement, "
                          "seules les simulations peuvent être supprimées !")
        << 2;
    QTest::newRow("non confirmé") << qint64(2) << false << QString() << 2;
    QTest::newRow("simulation supprimée") << qint64(2) << true << QString() << 1;
}

// Checks the boxes shown, the list, the file and the lines of calculation 2, which must go with it
// or remain untouched with it.
void TestCalculPage::deleteCalculation()
{
    QFETCH(qint64, calcul);
    QFETCH(bool, reponse);
    QFETCH(QString, message);
    QFETCH(int, restants);
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(calcul);
    s.prompts->questionAnswers = {reponse};
    QTest::mouseClick(child<QToolButton>(s.page, "btnSupprimerCout"), Qt::LeftButton);
    if (!message.isEmpty()) {
        QCOMPARE(s.prompts->messages(), QStringList {message});
    } else {
        QCOMPARE(s.prompts->asked.size(), 1);
        QCOMPARE(s.prompts->asked.first().kind, QStringLiteral("question"));
        QCOMPARE(s.prompts->asked.first().text,
                 QStringLiteral("Voullez-vous réellement effacer la simulation ?"));
    }
    QCOMPARE(s.dm->tblCalcul->recordCount(), restants);
    QCOMPARE(s.stored(QStringLiteral("SELECT count(*) FROM Calcul")), QVariant(restants));
    // Adds up the lines of calculation 2 in four tables and all prevention details, so a single
    // number shows whether anything was left behind.
    const int lignes
        = s.stored(QStringLiteral("SELECT (SELECT count(*) FROM Materiel WHERE MA_CALCUL=2)"
                                  " + (SELECT count(*) FROM Personnel WHERE PE_CALCUL=2)"
                                  " + (SELECT count(*) FROM Controle WHERE CO_CALCUL=2)"
                                  " + (SELECT count(*) FROM Prevention WHERE PR_CALCUL=2)"
                                  " + (SELECT count(*) FROM PreventionDetail)"))
              .toInt();
    // The delivered lines: 6 equipment, 8 staff, 1 control, 2 prevention and 2 prevention details,
    // 19 in all. After the deletion nothing may remain.
    QCOMPARE(lignes, restants == 2 ? 6 + 8 + 1 + 2 + 2 : 0);
    if (restants == 1)
        QCOMPARE(s.dm->tblCalcul->currentKey(), qint64(1));
}

// The copy must give the same total as its source, which it can only do if its equipment and staff
// lines were copied with it.
void TestCalculPage::duplicateFromTheList()
{
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    child<QTabWidget>(s.editor, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PageResultats);
    const QString total = child<NumberEdit>(s.editor, "edtCtTotal")->text();
    QCOMPARE(total, QStringLiteral("748 317,33 €"));
    QTest::mouseClick(child<QToolButton>(s.page, "btnDupliquerCout"), Qt::LeftButton);
    const qint64 copie = s.dm->tblCalcul->currentKey();
    QCOMPARE(copie, qint64(3));
    // A copy is marked "S", a simulation, so it can be deleted like one.
    QCOMPARE(s.dm->tblCalcul->text(QStringLiteral("CA_TYPE")), QStringLiteral("S"));
    s.clickCalcul(copie);
    QCOMPARE(child<NumberEdit>(s.editor, "edtCtTotal")->text(), total);
    // The cost of one preparation is the total over the yearly count: 748 317,33 / 12 000 =
    // 62,3598, shown as 62,36.
    QCOMPARE(child<NumberEdit>(s.editor, "edtCoutPrepa")->text(), QStringLiteral("62,36 €"));
    // The details must hang on the copy's own prevention lines. Were they still attached to those
    // of calculation 2, this count would be 0 while the total stayed right.
    QCOMPARE(s.stored(QStringLiteral("SELECT count(*) FROM PreventionDetail WHERE PD_PREVENTION "
                                     "IN (SELECT PR_COMPTEUR FROM Prevention WHERE PR_CALCUL=3)")),
             QVariant(2));
}

// With the results page in view, selecting another calculation has to refresh every figure,
// including going from full results to an empty calculation.
void TestCalculPage::resultsFollowTheList()
{
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    TfrmCalculSimul *e = s.editor;
    QTest::mouseClick(child<QTabWidget>(e, "pgcMain")->tabBar(), Qt::LeftButton, {},
                      child<QTabWidget>(e, "pgcMain")
                          ->tabBar()
                          ->tabRect(TfrmCalculSimul::PageResultats)
                          .center());
    QCOMPARE(child<NumberEdit>(e, "edtCtTotal")->text(), QStringLiteral("748 317,33 €"));
    QCOMPARE(child<NumberEdit>(e, "edtCtMatProd")->text(), QStringLiteral("52 000,00 €"));
    // A share is the component over the total, in percent, shown without a sign since the page
    // carries its own "%" label.
    QCOMPARE(child<NumberEdit>(e, "edtPctUnPrep")->text(), QStringLiteral("62,94"));
    QCOMPARE(child<NumberEdit>(e, "edtNbrePrepa_Et")->text(), QStringLiteral("12 000"));
    QCOMPARE(child<NumberEdit>(e, "edtCoutPrepa")->text(), QStringLiteral("62,36 €"));
    QVERIFY(!child<QLabel>(e, "labErreur")->isVisible());
    QVERIFY(e->imprimable());

    // The empty real calculation: no share is shown.
    s.clickCalcul(1);
    QCOMPARE(child<NumberEdit>(e, "edtCtTotal")->text(), QStringLiteral("0,00 €"));
    // With a total of 0 a share has no meaning, so the fields must be empty and neither show 0 nor
    // keep the figures of calculation 2.
    for (QLineEdit *pct :
         {child<NumberEdit>(e, "edtPctEnvi"), child<NumberEdit>(e, "edtPctMatProd"),
          child<NumberEdit>(e, "edtPctMatAss"), child<NumberEdit>(e, "edtPctMatPrev"),
          child<NumberEdit>(e, "edtPctUnPrep"), child<NumberEdit>(e, "edtPctUnCtrl"),
          child<NumberEdit>(e, "edtPctUnPrev")})
        QCOMPARE(pct->text(), QString());
    // The cost of one preparation is shown as 0 here, although the count it would be divided by is
    // 0 as well.
    QCOMPARE(child<NumberEdit>(e, "edtCoutPrepa")->text(), QStringLiteral("0,00 €"));
    QVERIFY(!child<QLabel>(e, "labErreur")->isVisible());
    // An empty calculation is consistent, 0 preparations against 0 on the equipment, so nothing
    // prevents printing it.
    QVERIFY(e->imprimable());
}

// The establishment's count must equal the sum entered on the equipment. Typing 15 000 against a
// sum of 12 000 breaks that, so the message gives both numbers and printing is refused.
void TestCalculPage::inconsistentCounts()
{
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    TfrmCalculSimul *e = s.editor;
    CalculScreen::type(child<NumberEdit>(e, "edtCA_PREP_ETA"), QStringLiteral("15000"));
    // The page change posts the typed count and computes the results, so no other step is needed
    // between the entry and the message.
    child<QTabWidget>(e, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PageResultats);
    QVERIFY(child<QLabel>(e, "labErreur")->isVisible());
    QCOMPARE(child<QLabel>(e, "labErreur")->text(),
             QStringLiteral("Le nombre de préparations de l'établissement (15 000)\n"
                            " ne correspond pas au total des préparations de chaque matériel "
                            "(12 000)\nVeuillez rectifier vos données pour pouvoir imprimer les "
                            "résultats"));
    QVERIFY(!e->imprimable());
    // The typed count is still shown and used; the mismatch blocks printing but does not undo the
    // entry.
    QCOMPARE(child<NumberEdit>(e, "edtNbrePrepa_Et")->text(), QStringLiteral("15 000"));
}

// Why printing is refused is in sight with the greyed button, without
// scrolling the page.
void TestCalculPage::printingRefusalShowsBesideTheButton()
{
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    TfrmCalculSimul *e = s.editor;
    CalculScreen::type(child<NumberEdit>(e, "edtCA_PREP_ETA"), QStringLiteral("15000"));
    auto *pages = child<QTabWidget>(e, "pgcMain");
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {},
                      pages->tabBar()->tabRect(TfrmCalculSimul::PageResultats).center());
    auto *raison = child<QLabel>(e, "labErreur");
    auto *bouton = child<QPushButton>(e, "btnImprimer");
    // Retried until the label shows, since its place is only worth measuring once the page has
    // been laid out.
    QTRY_VERIFY(raison->isVisible());
    QVERIFY(!bouton->isEnabled());
    QWidget *w = s.window.get();
    // Both rectangles are brought to window coordinates; the label and the button may have
    // different parents, and their own geometry() could not be compared.
    const QRect b(bouton->mapTo(w, QPoint(0, 0)), bouton->size());
    const QRect r(raison->mapTo(w, QPoint(0, 0)), raison->size());
    // The two overlap in height: with a button from 100 to 130, a label from 90 to 160 passes and
    // one that starts at 131 does not. The next check puts the label to the right.
    QVERIFY2(r.top() < b.bottom() && r.bottom() > b.top(), "the reason is beside the button");
    QVERIFY(r.left() > b.right());
    QWidget *vue = raison->parentWidget();
    // Climbs from the label to the nearest scroll area around it; the loop ends with null if there
    // is none, which the check below reports.
    while (vue && !qobject_cast<QAbstractScrollArea *>(vue))
        vue = vue->parentWidget();
    QVERIFY(vue);
    // The viewport is the part of the scroll area on screen. A label can be visible to Qt and
    // still lie outside it, so isVisible() is not enough here.
    QWidget *viewport = static_cast<QAbstractScrollArea *>(vue)->viewport();
    const QRect visible(viewport->mapTo(w, QPoint(0, 0)), viewport->size());
    QVERIFY2(visible.contains(r), "the reason is in sight without scrolling");
    QVERIFY(visible.contains(b));
}

// The same rule is tried on preparations and on controls, each with its own pair of fields and its
// own warning label.
void TestCalculPage::outsourcedAboveAllIsWarned_data()
{
    QTest::addColumn<QString>("eta");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("alerte");
    QTest::newRow("preparations") << "edtCA_PREP_ETA"
                                  << "edtCA_PREP_EXT"
                                  << "labAlertePrep";
    QTest::newRow("controls") << "edtCA_CTRL_ETA"
                              << "edtCA_CTRL_EXT"
                              << "labAlerteCtrl";
}

// More outsourced than in all is stored as typed, and a warning under the
// counts says so until it no longer holds.
void TestCalculPage::outsourcedAboveAllIsWarned()
{
    QFETCH(QString, eta);
    QFETCH(QString, ext);
    QFETCH(QString, alerte);
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    auto *alerteLab = child<QLabel>(s.editor, alerte);
    // The delivered counts are in order, so a warning seen later comes from the values typed here.
    QVERIFY(!alerteLab->isVisible());
    auto *total = child<NumberEdit>(s.editor, eta);
    auto *externes = child<NumberEdit>(s.editor, ext);
    CalculScreen::type(total, QStringLiteral("100"));
    CalculScreen::type(externes, QStringLiteral("150"));
    // Tab leaves the second field, so that its value is taken and compared: 150 outsourced out of
    // 100 in all.
    QTest::keyClick(externes, Qt::Key_Tab);
    QTRY_VERIFY(alerteLab->isVisible());
    QVERIFY(alerteLab->text().startsWith(QStringLiteral("Attention : plus de")));
    // The label must lie wholly within the window, or the warning would be partly out of sight.
    QVERIFY(s.window->rect().contains(
        QRect(alerteLab->mapTo(s.window.get(), QPoint(0, 0)), alerteLab->size())));
    // Dropping "edt" gives the column name. The value must be 150 as typed, not cut down to the
    // 100 of the total.
    QCOMPARE(s.dm->tblCalcul->value(ext.mid(3)).toDouble(), 150.0);
    // Raising the total to 200 makes 150 acceptable again, so correcting either field can clear
    // the warning.
    CalculScreen::type(total, QStringLiteral("200"));
    QTest::keyClick(total, Qt::Key_Tab);
    QTRY_VERIFY(!alerteLab->isVisible());
    QVERIFY(s.prompts->asked.isEmpty());
}

// The real calculation does not keep a CA_GRILLE other than 0: showing its results must put the
// column back to 0, both in the file and in the table.
void TestCalculPage::realCalculationGridReset()
{
    CalculScreen s;
    QVERIFY(s.open());
    QSqlQuery q(s.dm->dbMain());
    QVERIFY(q.exec(QStringLiteral("UPDATE Calcul SET CA_GRILLE=5 WHERE CA_COMPTEUR=1")));
    // The 5 was written behind the table's back; after the refresh the table holds it too, so the
    // final check of the table shows a real change.
    s.dm->tblCalcul->refresh();
    s.clickCalcul(1);
    child<QTabWidget>(s.editor, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PageResultats);
    QCOMPARE(s.stored(QStringLiteral("SELECT CA_GRILLE FROM Calcul WHERE CA_COMPTEUR=1")),
             QVariant(0));
    QCOMPARE(s.dm->tblCalcul->integer(QStringLiteral("CA_GRILLE")), qint64(0));
}

// One data row for each kind of calculation; bulle is the exact tooltip expected over its title.
void TestCalculPage::listMarksTheRealCalculation_data()
{
    QTest::addColumn<qint64>("calcul");
    QTest::addColumn<bool>("reel");
    QTest::addColumn<QString>("bulle");
    QTest::newRow("the establishment's own: bold, marked")
        << qint64(1) << true << QStringLiteral("Calcul réel de l'établissement");
    QTest::newRow("a simulation: plain") << qint64(2) << false << QStringLiteral("Simulation");
}

// The list shows eight rows at once and sets the establishment's real
// calculation apart from the simulations.
void TestCalculPage::listMarksTheRealCalculation()
{
    QFETCH(qint64, calcul);
    QFETCH(bool, reel);
    QFETCH(QString, bulle);
    CalculScreen s;
    QVERIFY(s.open());
    {
        // Adds eight simulations to the two delivered calculations, so the list has at least ten
        // rows and cannot simply show them all because there are few. The block ends the query
        // before the table is read again.
        QSqlQuery q(s.dm->dbMain());
        for (int i = 1; i <= 8; ++i)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Calcul (CA_TYPE, CA_TITRE, CA_VEROUILLE) "
                                          "VALUES ('S', 'Simulation %1', 0)")
                               .arg(i)));
    }
    s.dm->tblCalcul->refresh();
    auto *grid = child<DataGrid>(s.page, "dbgCalcul");
    DataTable *t = s.dm->tblCalcul;
    const int col = t->columnOfField(QStringLiteral("CA_TITRE"));
    QVERIFY(t->recordCount() >= 10);
    // Gives the view time to lay out its rows before their rectangles are read.
    QTest::qWait(20);
    // Eight whole rows in view.
    for (int row = 0; row < 8; ++row)
        QVERIFY2(grid->viewport()->rect().contains(grid->visualRect(t->index(row, col))),
                 qPrintable(QString::number(row)));

    // The row is looked up by key, as its position depends on the order of the list.
    const QModelIndex index = t->index(t->rowOfKey(calcul), col);
    const QRect cell = grid->visualRect(index);
    const QImage image = grid->viewport()->grab().toImage();
    // One pixel taken 2 pixels inside the left edge, at half height, where the mark of the real
    // calculation is drawn and the title's text should not reach.
    const QColor marque = image.pixelColor(cell.left() + 2, cell.center().y());
    // Compares two truths, so the same line requires the colour on the real calculation and its
    // absence on a simulation.
    QCOMPARE(marque == QColor(0x5b, 0x3f, 0x8c), reel);
    // The tooltip says which it is.
    QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), bulle);
    // Clears the tooltip, so the next data row cannot read the text left by this one.
    QToolTip::hideText();
}

// Checks the model behind the list of prevention types: its signals and indexes, its headers and
// which column can be changed.
void TestCalculPage::selectionModel()
{
    CalculScreen s;
    QVERIFY(s.open());
    // Created before the page is used, so that it watches the model while the line and its ticks
    // are loaded. A breach of the model's rules is then reported as a failure of this test.
    QAbstractItemModelTester tester(child<ListeTypesModel>(s.editor, "tblmPreventionDetail"),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    s.clickCalcul(2);
    child<QTabWidget>(s.editor, "pgcMain")->setCurrentIndex(TfrmCalculSimul::PagePrevention);
    QTest::mouseClick(child<BandeOnglets>(s.editor, "tbcPrevention")
                          ->tab(ongletDuPoste(child<BandeOnglets>(s.editor, "tbcPrevention"),
                                              QStringLiteral("Agent serv. hosp."))),
                      Qt::LeftButton);
    QCOMPARE(child<ListeTypesModel>(s.editor, "tblmPreventionDetail")
                 ->headerData(0, Qt::Horizontal, Qt::DisplayRole),
             QVariant(QStringLiteral("Se")));
    QCOMPARE(child<ListeTypesModel>(s.editor, "tblmPreventionDetail")
                 ->headerData(1, Qt::Horizontal, Qt::DisplayRole),
             QVariant(QStringLiteral("Désignation")));
    // The names are read-only, the box is not.
    QVERIFY(!(child<ListeTypesModel>(s.editor, "tblmPreventionDetail")
                  ->flags(child<ListeTypesModel>(s.editor, "tblmPreventionDetail")->index(0, 1))
              & Qt::ItemIsEditable));
    // Column 0 holds the check box that coche() clicks; without this flag a click would not change
    // the tick.
    QVERIFY(child<ListeTypesModel>(s.editor, "tblmPreventionDetail")
                ->flags(child<ListeTypesModel>(s.editor, "tblmPreventionDetail")->index(0, 0))
            & Qt::ItemIsUserCheckable);
}

// The macro only needs the class to be declared, so the definitions that follow it are still
// linked in. The moc include stays at the very end, as Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TestCalculPage)
// Every text a page shows, exactly: labels (title bands included), group
// titles, button captions, tab captions and status-bar hints.
void TestCalculPage::quotedTexts_data()
{
    // The zone is the object name of the widget to search. The texts are compared character for
    // character, so odd spacing and spelling below must stay as they appear on screen.
    QTest::addColumn<QString>("zone"); // object name of the page or panel
    QTest::addColumn<QStringList>("textes");

    QTest::newRow("Description")
        << QStringLiteral("tsDescription")
        << QStringList {QStringLiteral("Description du calcul ou de la simulation"),
                        QStringLiteral("Désignation :"),
                        QStringLiteral("Description du calcul ou de la simulation :"),
                        QStringLiteral(" Nombre de préparations annuelles "),
                        QStringLiteral(" Nombre de contrôles annuels "),
                        QStringLiteral("Pour l'établissement :"),
                        QStringLiteral("Dont externalisées :"),
                        QStringLiteral("(HAD, réseaux, sous-traitance, etc.)"),
                        QStringLiteral("Vérouillage :"),
                        QStringLiteral("Mot de passe :")};
    // The caption of the name is the automaton's, because the equipment page stands on its first
    // tab when it is read. The last two texts are the status tips of the buttons.
    QTest::newRow("Matériel")
        << QStringLiteral("tsMateriel")
        << QStringList {QStringLiteral("Renseignements relatifs au matériel de "
                                       "production et matériel associé"),
                        QStringLiteral("Automates"),
                        QStringLiteral("Isolateurs"),
                        QStringLiteral("Hottes"),
                        QStringLiteral("Logiciels"),
                        QStringLiteral("Matériels de contrôle"),
                        QStringLiteral("Matériels de prévention"),
                        QStringLiteral("Centrales de traitement de l'air"),
                        QStringLiteral("Nom de l'automate :"),
                        QStringLiteral("Nombre de préparations :"),
                        QStringLiteral("Coût d'acquisition :"),
                        QStringLiteral("Nombre d'années de fonctionnement :"),
                        QStringLiteral("Choix du nombre d'années pour l'amortissement :"),
                        QStringLiteral("Coût de la maintenance annuelle :"),
                        QStringLiteral("Ajouter"),
                        QStringLiteral("Supprimer"),
                        QStringLiteral("Ajoute un nouvel enregistrement"),
                        QStringLiteral("Supprime l'enregistrement sélectionné")};
    QTest::newRow("Environnement")
        << QStringLiteral("tsEnvironnement")
        << QStringList {
               QStringLiteral("Renseignements relatifs à l'environnement de fonctionnement"),
               QStringLiteral("Fonctionnement"),
               QStringLiteral("Consommations"),
               QStringLiteral("Surface de la zône de pharmacotechnie :"),
               QStringLiteral("en m²"),
               QStringLiteral("/an"),
               QStringLiteral("Décontamination aérienne :"),
               QStringLiteral("Comptage particulaire en continu :"),
               QStringLiteral("Gestion des déchets cytotoxiques :"),
               QStringLiteral("Liées à l'équipement  :"),
               QStringLiteral("(exemples : gants,  manchette,préfiltre, joints, agent "
                              "stérilisant, sac de déchets)"),
               QStringLiteral("Isolateur :"),
               QStringLiteral("Hotte :"),
               QStringLiteral("Automate :"),
               QStringLiteral("Liées à la préparation :"),
               QStringLiteral("(Solvants, DMS, ...)"),
               QStringLiteral("Liées au contrôle :"),
               QStringLiteral("(Aiguilles, tubes de prélèvement, colones HPLC )"),
               QStringLiteral("Liées à l'hygiène : "),
               QStringLiteral("(Contrôle microbien,tube+gélose)"),
               QStringLiteral("Liées au transport interne :"),
               QStringLiteral("Liées à l'externalisation : "),
               QStringLiteral("(exemple : navette)")};
    // Shared by the three staff pages, which show the same fields and buttons under different
    // titles.
    const QStringList equipe = {QStringLiteral("Nom :"),
                                QStringLiteral("Equivalent temps plein en % :"),
                                QStringLiteral("Ajouter"),
                                QStringLiteral("Supprimer"),
                                QStringLiteral("Ajoute un nouvel enregistrement"),
                                QStringLiteral("Supprime l'enregistrement sélectionné")};
    QTest::newRow("Préparation")
        << QStringLiteral("tsPreparation")
        << (QStringList {
                QStringLiteral("Renseignements relatifs au personnel de l'unité de préparation")}
            + equipe);
    QTest::newRow("Contrôle") << QStringLiteral("tsControle")
                              << (QStringList {QStringLiteral(
                                      "Renseignements relatifs au personnel de contrôle")}
                                  + equipe);
    // "Se" and "Désignation" are column headers of the list of types; they come from its model and
    // not from a label.
    QTest::newRow("Prévention")
        << QStringLiteral("tsPrevention")
        << (QStringList {QStringLiteral("Renseignements relatifs au personnel de prévention"),
                         QStringLiteral("Se"), QStringLiteral("Désignation")}
            + equipe);
    QTest::newRow("Résultats")
        << QStringLiteral("tsResultat")
        << QStringList {
               QStringLiteral("Composante du coût relative à l'environnement de fonctionnement :"),
               QStringLiteral("Composante du coût relative au matériel de production :"),
               QStringLiteral("Composante du coût relative au matériel associé :"),
               QStringLiteral("Composante du coût relative au matériel de prévention :"),
               QStringLiteral(
                   "Composante du coût relative au personnel de l'unité de préparation :"),
               QStringLiteral("Composante du coût relative au personnel de l'unité de contrôle :"),
               QStringLiteral(
                   "Composante du coût relative au personnel de l'unité de prévention :"),
               QStringLiteral("TOTAL :"),
               QStringLiteral("%"),
               QStringLiteral("Nombre de préparations annuelles :"),
               QStringLiteral("Pour l'établissement"),
               QStringLiteral("Dont externalisées"),
               QStringLiteral("Nombre de contrôles annuels :"),
               QStringLiteral("Coût de revient d'une préparation injectable :")};
    // This zone is the page itself. The error text is listed although its label is hidden until a
    // wrong password, as texts are read whether or not they are visible.
    QTest::newRow("liste")
        << QStringLiteral("tsCalcul")
        << QStringList {
               QStringLiteral("Calcul et simulations"),
               QStringLiteral("Verouillé"),
               QStringLiteral("Ajoute une nouvelle simulation"),
               QStringLiteral("Supprime la simulation sélectionnée"),
               QStringLiteral("Duplique le calcul ou la simulation sélectionné"),
               QStringLiteral("Pour visualiser les données, saisissez votre mot de passe :"),
               QStringLiteral("Valider"),
               QStringLiteral("Mot de passe erroné !")};
}

// Gathers the texts found under the zone, then looks for each expected one. A text on screen that
// is missing from the data does not fail the test.
void TestCalculPage::quotedTexts()
{
    QFETCH(QString, zone);
    QFETCH(QStringList, textes);
    CalculScreen s;
    QVERIFY(s.open());
    // findChild() searches below the page and never returns the page itself, so the zone naming it
    // is handled apart.
    QWidget *racine = zone == s.page->objectName() ? static_cast<QWidget *>(s.page)
                                                   : s.page->findChild<QWidget *>(zone);
    QVERIFY(racine);

    QStringList vus;
    // Table headers are drawn by the view and are not widgets, so they have to be read from the
    // model. A view without a model is skipped.
    const auto modele = [&vus](QAbstractItemModel *m) {
        if (!m)
            return;
        for (int c = 0; c < m->columnCount(); ++c)
            vus << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    // Searches at every depth, so the texts of inner tabs and of panels not on show are included.
    for (QWidget *w : racine->findChildren<QWidget *>()) {
        // Status tips are collected for widgets of every kind, and an empty one does no harm in
        // the list.
        vus << w->statusTip();
        if (auto *l = qobject_cast<QLabel *>(w))
            vus << l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            vus << g->title();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            vus << b->text();
        else if (auto *t = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < t->count(); ++i)
                vus << t->tabText(i);
        } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                vus << bar->tabText(i);
        } else if (auto *v = qobject_cast<QTableView *>(w))
            modele(v->model());
    }
    for (const QString &texte : std::as_const(textes)) {
        // Stops at the first missing text and names it between quotes, so a leading or trailing
        // space can be seen.
        if (!vus.contains(texte))
            QFAIL(qPrintable(QStringLiteral("texte absent : \"%1\"").arg(texte)));
    }
}

#include "tst_calculpage.moc"
