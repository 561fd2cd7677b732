/*
 * Runs the main window from start to exit. create builds the window and calls FormCreate, which
 * reads the settings, opens the two data files, then builds the small pages; calculPage and
 * nonConformitePage build the large ones on first use. lanceVerification checks the files in the
 * background and traiteVerification takes its result, which can lead to a restored backup or to
 * read-only mode. On closing, closeEvent asks FormClose, which posts pending edits, writes the
 * settings and can keep the window open.
 */
#include "app/MainWindow.h"

#include "Version.h"
#include "app/Aide.h"
#include "app/ApplicationPage.h"
#include "app/Artwork.h"
#include "app/ClubPage.h"
#include "app/ParametresPage.h"
#include "app/RapportEcriture.h"
#include "app/RemoteServices.h"
#include "common/Accessibility.h"
#include "common/Background.h"
#include "common/Contrast.h"
#include "common/DeveloperKey.h"
#include "common/HostTab.h"
#include "common/Prompts.h"
#include "common/ShadeForm.h"
#include "costing/CalculPage.h"
#include "establishment/IdentificationPage.h"
#include "register/NonConformitePage.h"
#include "storage/DataTable.h"
#include "storage/Datas_dmd.h"
#include "storage/Integrite.h"
#include "storage/Sauvegardes.h"
#include "storage/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace olmu {

namespace {

constexpr int VersionPanelWidth = 250;

// Tab bar whose tabs are all of one height, whatever the style.
class TTallTabBar : public QTabBar
{
public:
    TTallTabBar(int height, QWidget *parent)
        : QTabBar(parent)
        , m_height(height)
    { }

protected:
    // Takes the style's width plus 12 and replaces its height: a hint of 90 x 22 in a bar built
    // with 26 becomes 102 x 26.
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        size.setHeight(m_height);
        size.setWidth(size.width() + 12);
        return size;
    }

private:
    int m_height;
};

class TPageControl : public QTabWidget
{
public:
    TPageControl(int tabHeight, QWidget *parent)
        : QTabWidget(parent)
    {
        // setTabBar is protected in QTabWidget, hence this subclass. It must be called before the
        // first tab is added, so it is done in the constructor.
        setTabBar(new TTallTabBar(tabHeight, this));
    }
};

// An empty tab that receives its page once the files are open.
QWidget *newTabSheet(const QString &name, QWidget *parent)
{
    auto *sheet = new QWidget(parent);
    sheet->setObjectName(name);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return sheet;
}

// The sheet must come from newTabSheet, which gives it the layout used here; it then owns the
// page. A child added to a parent already on screen stays hidden until it is shown.
void putPage(QWidget *sheet, QWidget *page)
{
    page->setParent(sheet);
    sheet->layout()->addWidget(page);
    if (sheet->isVisible())
        page->show(); // a page built when its tab is shown
}

// The opened file's path goes to the clipboard (one link per data module).
void linkClipboard(TdmdDatas *dm)
{
    static const char *property = "olmuClipboardLinked";
    if (dm->property(property).toBool())
        return;
    dm->setProperty(property, true);
    QObject::connect(dm, &TdmdDatas::fileOpened, dm,
                     [](const QString &path) { QGuiApplication::clipboard()->setText(path); });
}

// The long part of a hint: what follows the first "|", if any.
QString longHint(const QString &hint)
{
    // "Court|Long" has its bar at 5, so mid(6) gives "Long". Without a bar the whole hint is
    // returned; with a bar at the end, an empty text.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

} // namespace

QString TfrmMain::versionText()
{
    return QStringLiteral("Version ") + QStringLiteral(OLMU_FILE_VERSION) + QStringLiteral(" - ")
        + QString::fromUtf8(OLMU_RELEASE_COMMENT);
}

// Builds only what needs no open file; the pages bound to tables wait for FormCreate. The event
// filter is installed after buildFrame because eventFilter compares each object with m_imgLogo.
TfrmMain::TfrmMain(TdmdDatas *dm, QWidget *parent)
    : QMainWindow(parent)
    , m_dm(dm)
{
    Q_ASSERT(dm);
    initArtwork();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Olmu"));
    setWindowIcon(olmuIcon(QStringLiteral("olmu")));
    buildFrame();
    buildStatusBar();
    installShading(this);
    qApp->installEventFilter(this); // Ctrl+Alt+Z anywhere in this window
    installAccessibilityAids();
    resizeWithinScreen(this, QSize(1100, 760));
}

TfrmMain::~TfrmMain()
{
    qApp->removeEventFilter(this);
    // A check still running is interrupted: it reads through a connection
    // of its own, which must be closed before the files are.
    if (m_verification) {
        // Raised before the wait, which would otherwise last as long as the whole check.
        m_arretVerification->store(true);
        m_verification->wait();
    }
}

// Does nothing while m_verification is set, so two checks do not run side by side for one window.
void TfrmMain::lanceVerification(bool instantane)
{
    if (m_verification)
        return;
    const QString dataDir = m_dm->dataDir();
    // The task gets copies of the folder and of the shared pointer, not the window or m_dm. The
    // flag therefore stays valid for as long as the task holds it.
    const std::shared_ptr<std::atomic_bool> arret = m_arretVerification;
    m_verification = runInBackground<storage::VerificationDemarrage>(
        this,
        [dataDir, instantane, arret] {
            return storage::verifieEtSauvegarde(dataDir, instantane, arret.get());
        },
        [this](const storage::VerificationDemarrage &v) { traiteVerification(v); });
}

// Damaged files are handled one after the other, each with its own prompts, then a backup error is
// told. verificationTerminee comes last, whatever was found.
void TfrmMain::traiteVerification(const storage::VerificationDemarrage &verification)
{
    for (const storage::EtatFichier &etat : verification.endommages())
        signaleEndommage(etat);
    if (!verification.erreurSauvegarde.isEmpty())
        prompts().information(this, verification.erreurSauvegarde, QStringLiteral("Olmu"));
    emit verificationTerminee();
}

// Ends in one of three ways: the backup is back and open; it is back but cannot be opened, which
// is only told; or the damaged file is marked read-only. The third covers a missing backup, a "no"
// to the question and a restore that failed.
void TfrmMain::signaleEndommage(const storage::EtatFichier &etat)
{
    const QFileInfo info(etat.chemin);
    const QString fileName = info.fileName();
    const QString message = storage::messageEndommage(etat);
    const QString latest = storage::derniereSauvegarde(m_dm->dataDir(), fileName);
    // Chooses by file name: a name other than MainFileName is taken for the quality file.
    auto reouvre = [&](QString *why) {
        return fileName == QLatin1String(TdmdDatas::MainFileName) ? m_dm->OuvreBaseDonnees(why)
                                                                   : m_dm->OuvreBaseQualite(why);
    };
    if (!latest.isEmpty()
        && prompts().question(this,
                              message
                                  + QStringLiteral("\n\nVoulez-vous remettre en place cette "
                                                   "sauvegarde maintenant ? Les saisies en cours "
                                                   "sur ce fichier seront abandonnées."),
                              QStringLiteral("Olmu"))) {
        // The file is closed, replaced in one step, then opened again; its
        // table objects reload and the windows bound to them follow.
        m_dm->fermeFichier(fileName);
        QString replaced, aside, why;
        const bool restored
            = storage::restaureSauvegarde(m_dm->dataDir(), latest, &replaced, &aside, &why);
        QString reopenError;
        // Tried even when the restore failed: the file was closed above and the pages still work
        // on its tables.
        const bool reopened = reouvre(&reopenError);
        if (restored && reopened) {
            prompts().information(this,
                                  QStringLiteral("La sauvegarde « %1 » a été remise en place. Le "
                                                 "fichier endommagé est conservé : « %2 ».")
                                      .arg(QDir::toNativeSeparators(latest),
                                           QDir::toNativeSeparators(aside)),
                                  QStringLiteral("Olmu"));
            return;
        }
        // When both steps failed, the restore's reason is the one shown.
        prompts().information(this, restored ? reopenError : why, QStringLiteral("Olmu"));
        // The damaged file has been set aside by now, so the mark below would fall on the copy
        // just put back.
        if (restored)
            return;
    } else {
        prompts().information(this,
                              message
                                  + QStringLiteral("\n\nOlmu le garde ouvert en lecture seule : "
                                                   "aucune saisie n'y sera enregistrée."),
                              QStringLiteral("Olmu"));
    }
    // Not put back: nothing more is written to the damaged file.
    m_dm->marqueEndommage(etat.chemin,
                          QStringLiteral("Le fichier « %1 » est endommagé : Olmu l'ouvre en "
                                         "lecture seule.")
                              .arg(QDir::toNativeSeparators(etat.chemin)));
    // No announcement: each path to this line has already shown a message, so only the title and
    // the corner mark change.
    marqueLectureSeule(false);
}

// Gives null when the data files cannot be opened; openDatabases has then already told the user. A
// settings path must be set before FormCreate, which reads the settings first. An empty one leaves
// the choice to settingsFilePath.
std::unique_ptr<TfrmMain> TfrmMain::create(TdmdDatas *dm, const QString &settingsFile)
{
    // Connected before FormCreate opens the files, so that their fileOpened signals are not
    // missed.
    linkClipboard(dm);
    auto window = std::make_unique<TfrmMain>(dm);
    if (!settingsFile.isEmpty())
        window->setSettingsFile(settingsFile);
    if (!window->FormCreate())
        return nullptr;
    return window;
}

// The first two inner tabs are pictures, complete at once; the other sheets are empty until
// buildPages, calculPage or nonConformitePage fills them. buildPages finds its sheets by the
// object names given here, so a name changed here must change there too.
void TfrmMain::buildFrame()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlCentral"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(4);

    m_pgcMain = new TPageControl(TabHeight, central);
    m_pgcMain->setObjectName(QStringLiteral("pgcMain"));
    m_pgcMain->setIconSize(QSize(TabIconSize, TabIconSize));
    m_pgcMain->setDocumentMode(false);

    // "Présentation" and its inner tabs.
    m_tsPresentation = newTabSheet(QStringLiteral("tsPresentation"), m_pgcMain);
    m_tsPresentation->layout()->setContentsMargins(4, 4, 4, 4);
    m_pgcPresentation = new TPageControl(26, m_tsPresentation);
    m_pgcPresentation->setObjectName(QStringLiteral("pgcPresentation"));
    m_pgcPresentation->setIconSize(QSize(16, 16));
    m_tsPresentation->layout()->addWidget(m_pgcPresentation);

    m_pgcPresentation->addTab(new TPictureView(QStringLiteral("sommaire"), m_pgcPresentation),
                              olmuIcon(QStringLiteral("tab-sommaire")), QStringLiteral("Sommaire"));
    // A picture is added as a tab without a sheet around it, so its name is set through its index:
    // 0 for the first tab added, 1 for the next. A tab inserted before them would shift both.
    m_pgcPresentation->widget(0)->setObjectName(QStringLiteral("tsSommaire"));
    m_pgcPresentation->addTab(new TPictureView(QStringLiteral("introduction"), m_pgcPresentation),
                              olmuIcon(QStringLiteral("tab-introduction")),
                              QStringLiteral("Introduction"));
    m_pgcPresentation->widget(1)->setObjectName(QStringLiteral("tsIntroduction"));
    m_pgcPresentation->addTab(newTabSheet(QStringLiteral("tsIdentification"), m_pgcPresentation),
                              olmuIcon(QStringLiteral("tab-identification")),
                              QStringLiteral("Identification"));
    m_pgcPresentation->addTab(newTabSheet(QStringLiteral("tsClub"), m_pgcPresentation),
                              olmuIcon(QStringLiteral("tab-club")),
                              QStringLiteral("Club utilisateur"));
    m_pgcPresentation->addTab(newTabSheet(QStringLiteral("tsParametres"), m_pgcPresentation),
                              olmuIcon(QStringLiteral("tab-parametres")),
                              QStringLiteral("Paramètres"));

    m_pgcMain->addTab(m_tsPresentation, olmuIcon(QStringLiteral("presentation")),
                      QStringLiteral("Présentation"));
    m_tsCalcul = newTabSheet(QStringLiteral("tsCalcul"), m_pgcMain);
    m_pgcMain->addTab(m_tsCalcul, olmuIcon(QStringLiteral("production")),
                      QStringLiteral("Production / Qualité"));
    m_tsNonConformite = newTabSheet(QStringLiteral("tsNonConformite"), m_pgcMain);
    m_pgcMain->addTab(m_tsNonConformite, olmuIcon(QStringLiteral("nonconformite")),
                      QStringLiteral("Non-conformités"));

    layout->addWidget(m_pgcMain, 1);
    layout->addWidget(buildBottomBar());
    setCentralWidget(central);
}

QWidget *TfrmMain::buildBottomBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlBas"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 2, 0, 4);
    layout->setSpacing(6);

    // Both features come with the update and upload functions; until then
    // their buttons are shown disabled.
    m_btnMiseAJour = new QToolButton(bar);
    m_btnMiseAJour->setObjectName(QStringLiteral("btnMiseAJour"));
    m_btnMiseAJour->setIcon(olmuIcon(QStringLiteral("miseajour")));
    m_btnMiseAJour->setIconSize(QSize(24, 24));
    m_btnMiseAJour->setStatusTip(
        QStringLiteral("Recherche les mises à jour du programme sur internet"));
    m_btnMiseAJour->setAccessibleName(QStringLiteral("Mise à jour"));
    m_btnMiseAJour->setEnabled(false);

    m_btnEnvoi = new QToolButton(bar);
    m_btnEnvoi->setObjectName(QStringLiteral("btnEnvoi"));
    m_btnEnvoi->setIcon(olmuIcon(QStringLiteral("envoi")));
    m_btnEnvoi->setIconSize(QSize(24, 24));
    m_btnEnvoi->setStatusTip(QStringLiteral("Envoie la base de données au développeur"));
    m_btnEnvoi->setAccessibleName(QStringLiteral("Envoi de la base"));
    m_btnEnvoi->setEnabled(false);

    m_prbProgression = new QProgressBar(bar);
    m_prbProgression->setObjectName(QStringLiteral("Progression"));
    m_prbProgression->setAccessibleName(QStringLiteral("Progression"));
    m_prbProgression->setRange(0, 100);
    m_prbProgression->setValue(0);
    m_prbProgression->setMinimumWidth(220);
    m_prbProgression->setVisible(false);

    m_imgLogo = new QLabel(bar);
    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    const QSize logoSize(120, 40);
    m_imgLogo->setFixedSize(logoSize);
    // After setFixedSize, as the drawing is made at the label's current size, here 120 x 40.
    afficheLogo();
    // QLabel has no double-click signal, so the filter supplies it; it also sees the palette
    // changes that call for another logo.
    m_imgLogo->installEventFilter(this);

    m_btnQuitter
        = new QPushButton(olmuIcon(QStringLiteral("quitter")), QStringLiteral("Quitter"), bar);
    m_btnQuitter->setObjectName(QStringLiteral("btnQuitter"));
    m_btnQuitter->setIconSize(QSize(20, 20));
    m_btnQuitter->setMinimumSize(112, 34);
    m_btnQuitter->setStatusTip(
        QStringLiteral("Sauvegarde les modifications et quitte l'application"));
    m_btnQuitter->setAutoDefault(false);
    // Through close(), so that the button takes the same way as the window's own close control:
    // closeEvent, then FormClose.
    connect(m_btnQuitter, &QPushButton::clicked, this, &QWidget::close);

    layout->addWidget(m_btnMiseAJour);
    layout->addWidget(m_btnEnvoi);
    layout->addWidget(m_prbProgression);
    layout->addStretch(1);
    layout->addWidget(m_imgLogo, 0, Qt::AlignVCenter);
    layout->addSpacing(12);
    layout->addWidget(installeAide(this, bar), 0, Qt::AlignVCenter);
    layout->addSpacing(6);
    layout->addWidget(m_btnQuitter, 0, Qt::AlignVCenter);
    return bar;
}

void TfrmMain::buildStatusBar()
{
    m_statBarre = new QStatusBar(this);
    m_statBarre->setObjectName(QStringLiteral("statBarre"));

    m_panelVersion = new QLabel(m_statBarre);
    m_panelVersion->setObjectName(QStringLiteral("pnlVersion"));
    m_panelVersion->setFixedWidth(VersionPanelWidth);
    m_panelVersion->setAlignment(Qt::AlignCenter);
    m_panelVersion->setFrameShape(QFrame::StyledPanel);
    m_panelVersion->setFrameShadow(QFrame::Sunken);

    m_panelHint = new QLabel(m_statBarre);
    m_panelHint->setObjectName(QStringLiteral("pnlConseil"));
    m_panelHint->setFrameShape(QFrame::StyledPanel);
    m_panelHint->setFrameShadow(QFrame::Sunken);
    // A label's minimum width normally follows its text. With 1, a long hint is cut at the panel's
    // edge instead of forcing the window wider.
    m_panelHint->setMinimumWidth(1);
    // A hint containing < or & is shown as written, not read as rich text.
    m_panelHint->setTextFormat(Qt::PlainText);

    m_statBarre->addWidget(m_panelVersion);
    m_statBarre->addWidget(m_panelHint, 1);
    setStatusBar(m_statBarre);
}

// Called by FormCreate once both files are open, as the pages bind to their tables. Running it a
// second time would add a second set of pages and a second connection.
void TfrmMain::buildPages()
{
    // Searches the whole window, inner tabs included. A name that matches nothing gives null,
    // which putPage does not accept.
    auto sheet
        = [this](const char *name) { return findChild<QWidget *>(QString::fromLatin1(name)); };
    m_identification = new IdentificationPage(m_dm, nullptr);
    putPage(sheet("tsIdentification"), m_identification);
    m_club = new ClubPage(m_dm, nullptr);
    putPage(sheet("tsClub"), m_club);
    m_parametres = new ParametresPage(m_dm, nullptr);
    putPage(sheet("tsParametres"), m_parametres);
    // From here on calculPage and nonConformitePage may build their page; before, they return
    // null.
    m_filesOpen = true;
    // The two large pages wait for their tab: the window opens at once,
    // whatever the size of the register.
    connect(m_pgcMain, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget *shown = m_pgcMain->widget(index);
        if (shown == m_tsCalcul)
            calculPage();
        else if (shown == m_tsNonConformite)
            nonConformitePage();
    });
}

// Builds the page on the first call and returns the same one afterwards; null until the files are
// open. A caller may ask for it while another tab is shown: the page is then built in its hidden
// sheet and appears with it. nonConformitePage follows the same rule.
CalculPage *TfrmMain::calculPage()
{
    if (!m_calcul && m_filesOpen) {
        m_calcul = new CalculPage(m_dm, nullptr);
        putPage(m_tsCalcul, m_calcul);
    }
    return m_calcul;
}

NonConformitePage *TfrmMain::nonConformitePage()
{
    if (!m_nonConformite && m_filesOpen) {
        m_nonConformite = new NonConformitePage(m_dm, nullptr);
        putPage(m_tsNonConformite, m_nonConformite);
    }
    return m_nonConformite;
}

// Null as long as the settings page or its inner page does not exist, so FormCreate and FormClose
// both test the result.
QCheckBox *TfrmMain::chkRechercheMaj() const
{
    return m_parametres && m_parametres->applicationPage()
        ? m_parametres->applicationPage()->rechercheMajBox()
        : nullptr;
}

// Each file is opened once, and a second time only when offreSauvegarde has put a backup in its
// place. The quality file is not tried unless the main one is open. message holds the latest
// reason: that of the last opening, or that of a failed restore, which offreSauvegarde writes into
// it.
bool TfrmMain::openDatabases(QString *error)
{
    // The main file first: when both are missing, only its message shows.
    QString message;
    bool ok = m_dm->OuvreBaseDonnees(&message);
    if (!ok && offreSauvegarde(QString::fromLatin1(TdmdDatas::MainFileName), message))
        ok = m_dm->OuvreBaseDonnees(&message);
    if (ok) {
        ok = m_dm->OuvreBaseQualite(&message);
        if (!ok && offreSauvegarde(QString::fromLatin1(TdmdDatas::QualityFileName), message))
            ok = m_dm->OuvreBaseQualite(&message);
    }
    if (ok)
        return true;
    if (error)
        *error = message;
    // Shown without a parent, since create runs this before the window is on screen.
    prompts().information(nullptr, message, QStringLiteral("Olmu"));
    return false;
}

// True only when a backup was put back, which tells openDatabases to try the file again. message
// goes both ways: it begins the question, a failed restore replaces it with its own reason, and a
// "no" leaves it as it was for openDatabases to show.
bool TfrmMain::offreSauvegarde(const QString &fileName, QString &message)
{
    // A damaged file is never used; its latest backup is offered instead.
    if (m_dm->dernierEchec() != storage::EchecOuverture::Endommage)
        return false;
    const QString latest = storage::derniereSauvegarde(m_dm->dataDir(), fileName);
    if (latest.isEmpty()
        || !prompts().question(nullptr,
                               message
                                   + QStringLiteral("\n\nVoulez-vous remettre en place cette "
                                                    "sauvegarde maintenant ?"),
                               QStringLiteral("Olmu")))
        return false;
    // The refused file was closed at once: it can be replaced.
    QString replaced, aside, why;
    if (!storage::restaureSauvegarde(m_dm->dataDir(), latest, &replaced, &aside, &why)) {
        message = why;
        return false;
    }
    prompts().information(nullptr,
                          QStringLiteral("La sauvegarde « %1 » a été remise en place. Le fichier "
                                         "endommagé est conservé : « %2 ».")
                              .arg(QDir::toNativeSeparators(latest),
                                   QDir::toNativeSeparators(aside)),
                          QStringLiteral("Olmu"));
    return true;
}

// Runs once per window. When the files cannot be opened, m_created stays false; FormClose then
// returns true at once and writes no settings. The pages come after the files because they need
// open tables, and m_created is set only when all steps are done.
bool TfrmMain::FormCreate(QString *error)
{
    Q_ASSERT(!m_created);
    LitConfiguration(m_settingsFile.isEmpty() ? settingsFilePath() : m_settingsFile);
    m_panelVersion->setText(versionText());
    vfDeveloppement = false;

    if (!openDatabases(error))
        return false;

    m_rapport = new RapportEcriture(m_dm, this);
    buildPages();
    // Restrictions known from the opening are announced here; damage found later by the background
    // check goes through signaleEndommage.
    if (m_dm->lectureSeule())
        marqueLectureSeule(true);
    brancheServicesDistants(this);
    // Index 0 is "Présentation", so this builds neither of the two large pages.
    m_pgcMain->setCurrentIndex(0);
    m_pgcPresentation->setCurrentIndex(0);
    // The box takes the value just read from the settings; FormClose copies it back before they
    // are written.
    if (QCheckBox *chk = chkRechercheMaj())
        chk->setChecked(RechercheMajAuDemarrage);
    m_created = true;
    return true;
}

// May run more than once: at start for a file opened read-only, then again when a check finds
// damage. The second call finds the label by its object name and only renews its tooltip with the
// full list of messages, so a single mark stays in the corner.
void TfrmMain::marqueLectureSeule(bool annonce)
{
    // Said once, at start; then the mark stays in sight, top right of the
    // tabs and in the title.
    if (annonce)
        prompts().information(nullptr, m_dm->messagesLectureSeule().join(QStringLiteral("\n\n")),
                              QStringLiteral("Olmu"));
    setWindowTitle(QStringLiteral("Olmu - lecture seule"));
    if (auto *shown = qobject_cast<QLabel *>(m_pgcMain->cornerWidget(Qt::TopRightCorner));
        shown && shown->objectName() == QLatin1String("labLectureSeule")) {
        shown->setToolTip(m_dm->messagesLectureSeule().join(QStringLiteral("\n\n")));
        return;
    }
    auto *mark = new QLabel(QStringLiteral("  Lecture seule  "), m_pgcMain);
    mark->setObjectName(QStringLiteral("labLectureSeule"));
    mark->setToolTip(m_dm->messagesLectureSeule().join(QStringLiteral("\n\n")));
    mark->setStyleSheet(QStringLiteral("QLabel { background: #c0392b; color: white; "
                                       "font-weight: bold; border-radius: 3px; }"));
    m_pgcMain->setCornerWidget(mark, Qt::TopRightCorner);
    // When the mark comes from signaleEndommage the window may already be on screen, and a child
    // created there stays hidden until it is shown.
    mark->show();
}

// Tells whether the window may close. After a success m_closed makes further calls return true
// without posting or writing again. After a "no" m_closed stays false, so the next attempt goes
// through all the steps once more.
bool TfrmMain::FormClose()
{
    if (!m_created || m_closed)
        return true;

    // Failures are gathered into the one question below.
    if (m_rapport)
        m_rapport->setMuet(true);
    // The editor first: it posts its lines and a password being typed.
    if (m_calcul)
        m_calcul->FormClose();
    // Edits made through bound fields are kept, never dropped: those of
    // the four tables named, then any other still pending.
    const QList<DataTable *> tables
        = {m_dm->tblEtablissement, m_dm->tblQualite, m_dm->tblTexte, m_dm->tblCalcul};
    for (DataTable *table : tables)
        ValideSaisie(table);
    for (DataTable *table : m_dm->tablesEnSaisie())
        ValideSaisie(table);
    // Asked again after the posts: a table still in editing now is one whose edits were not
    // accepted.
    const QList<DataTable *> pending = m_dm->tablesEnSaisie();
    if (m_rapport) {
        // Dropped before the report speaks again, or the failures listed in the question below
        // would also be told on their own.
        m_rapport->oublie();
        m_rapport->setMuet(false);
    }
    if (!pending.isEmpty()) {
        QString text = QStringLiteral("Des modifications n'ont pas pu être enregistrées :");
        for (DataTable *table : pending)
            text += QStringLiteral("\n- table %1 du fichier « %2 » : %3")
                        .arg(table->tableName(),
                             QDir::toNativeSeparators(table->database().databaseName()),
                             table->lastError());
        text += QStringLiteral("\n\nVoulez-vous quitter quand même ? Ces modifications seront "
                               "perdues.");
        if (!prompts().question(this, text))
            return false; // the user stays to correct or cancel them
    }
    m_closed = true;

    // Before EcritConfiguration, so that the box's last state is in the settings when they are
    // written.
    if (QCheckBox *chk = chkRechercheMaj())
        RechercheMajAuDemarrage = chk->isChecked();
    const QString path = m_settingsFile.isEmpty() ? settingsFilePath() : m_settingsFile;
    // A failed write is told but does not hold the window: the edits are already dealt with, and
    // true is returned all the same.
    if (!EcritConfiguration(path))
        prompts().information(this,
                              QStringLiteral("Le fichier de paramètres \"%1\" ne peut pas "
                                             "être enregistré.")
                                  .arg(QDir::toNativeSeparators(path)));
    return true;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

// Turns the mode on and never off. m_identification is null before buildPages, in which case only
// the flag changes.
void TfrmMain::setDeveloppement()
{
    vfDeveloppement = true;
    if (m_identification)
        m_identification->setDeveloperMode(true);
}

void TfrmMain::activeFenetre()
{
    // Clears the minimized bit alone, so a window that was maximized before being minimized comes
    // back maximized.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    // A dialog open over the window stays in front of it.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void TfrmMain::imgLogoDblClick()
{
    if (!vfDeveloppement)
        return;
    // The frame's size, title bar and borders included, which is larger than what size() gives.
    const QRect outer = frameGeometry();
    prompts().information(this,
                          QStringLiteral("Hauteur : ") + QString::number(outer.height())
                              + QStringLiteral(" / Largeur : ") + QString::number(outer.width()));
}

// Status tips sent to a child widget travel up to the window. Returning true stops them here:
// QMainWindow would pass them to the status bar's showMessage, which hides both panels while a
// message is shown. The empty tip sent when the pointer leaves a widget clears the hint.
bool TfrmMain::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        // Hints go to the second panel, never to tooltips.
        m_panelHint->setText(longHint(static_cast<QStatusTipEvent *>(event)->tip()));
        return true;
    }
    return QMainWindow::event(event);
}

void TfrmMain::afficheLogo()
{
    // The name's dark blue, unless it does not read on the window's colour.
    const QColor fond = m_imgLogo->palette().color(m_imgLogo->backgroundRole());
    // clair asks for the light drawing, not for a light background: it is true when the dark blue
    // is too close to the colour behind it. That colour is read from the label's palette on each
    // call, so a change of theme is followed.
    const bool clair = contrastRatio(QColor(0x1f, 0x4e, 0x79), fond) < ContrasteTexte;
    m_imgLogo->setPixmap(olmuPixmap(clair ? QStringLiteral("logo-clair") : QStringLiteral("logo"),
                                    m_imgLogo->size(), devicePixelRatioF()));
}

// Sees the events of the whole application through qApp, and those of the logo through its own
// filter as well. The logo's double-click is the one event stopped here; the others, palette
// changes included, go on to their receiver.
bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_imgLogo && event->type() == QEvent::PaletteChange)
        afficheLogo();
    if (watched == m_imgLogo && event->type() == QEvent::MouseButtonDblClick) {
        imgLogoDblClick();
        return true;
    }
    // Qt sends ShortcutOverride before KeyPress, and a matching shortcut can take the key so that
    // no KeyPress follows. Testing both catches the key in either case; one press may then call
    // setDeveloppement twice.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        // Ctrl+Alt+Z, exactly: Ctrl and Alt held, nothing else. The key is
        // left to go on, as some pages have their own use of it.
        auto *widget = qobject_cast<QWidget *>(watched);
        // Key events also pass through objects that are not widgets, such as QWindow, for which
        // the cast gives null. For a field inside a dialog, window() is the dialog, so the key has
        // no effect there.
        if (isDeveloperKey(static_cast<QKeyEvent *>(event)) && widget && widget->window() == this)
            setDeveloppement();
    }
    return false;
}

} // namespace olmu
