/*
 * Drives the update window as a wizard of seven pages held in a stack. Showing the window starts
 * lancer(), whose background check comes back through checkDone(); suivant() then walks the pages
 * that have something to show, and update() downloads and installs in the background before
 * downloadDone() remembers the result. The control file kept in m_control decides which pages and
 * buttons are open, and setPage() brings the buttons in line with it. Workers get copies of what
 * they need, and their results are handled by the window's own methods. The head of the code
 * stores the remembered entry and moves it out of the former user settings.
 */
#include "establishment/MiseAJour_frm.h"

#include "common/Background.h"
#include "common/DataWidgets.h"
#include "net/Transfer.h"
#include "net/Update.h"
#include "storage/DossierDonnees.h"
#include "storage/Settings.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace olmu {

namespace {

// These names are used both in the settings file and in the former user settings, so
// migreMemoireMiseAJour() finds the old entry only while they stay as they are.
const QString SectionMemoire = QStringLiteral("DateMaj");
const QString CleDate = QStringLiteral("Date");
const QString CleAdresse = QStringLiteral("Adresse");

// An empty name stands for the running program's settings file, so load() and save() agree on the
// place when both are called without argument.
QString memoryPath(const QString &file)
{
    return file.isEmpty() ? settingsFilePath() : file;
}

// What the check hands from the worker to the window. The state travels as an int because
// checkDone() is declared that way; it is cast back to UpdateCheck::State there.
struct CheckOutcome
{
    int state = 0;
    net::ControlFile control;
    QString error;
};

// `ok` stays false until download() has succeeded, and ends true only if install() succeeded too;
// `error` is filled by whichever step failed.
struct DownloadOutcome
{
    bool ok = false;
    QString error;
};

} // namespace

MiseAJourMemoire MiseAJourMemoire::load(const QString &memoryFile)
{
    const QString path = memoryPath(memoryFile);
    MiseAJourMemoire m;
    m.date = readIniValue(path, SectionMemoire, CleDate);
    m.address = readIniValue(path, SectionMemoire, CleAdresse);
    return m;
}

// Both values are written each time, so an empty address replaces an earlier one instead of
// leaving it in force.
void MiseAJourMemoire::save(const QString &memoryFile) const
{
    const QString path = memoryPath(memoryFile);
    writeIniValue(path, SectionMemoire, CleDate, date);
    writeIniValue(path, SectionMemoire, CleAdresse, address);
}

// Copies first, deletes last: the former entry goes once the settings file holds one. An entry
// already in the file wins and nothing is copied, but the former one is still removed and the
// result is true. With neither date nor address in the former store there is nothing to move and
// the result is false.
bool migreMemoireMiseAJour(QSettings &ancien, const QString &settingsFile)
{
    ancien.beginGroup(SectionMemoire);
    const QString date = ancien.value(CleDate).toString();
    const QString address = ancien.value(CleAdresse).toString();
    ancien.endGroup();
    if (date.isEmpty() && address.isEmpty())
        return false;
    // The settings file's own entry, when there is one, is the newer.
    if (readIniValue(settingsFile, SectionMemoire, CleDate).isEmpty()
        && readIniValue(settingsFile, SectionMemoire, CleAdresse).isEmpty()) {
        MiseAJourMemoire m;
        m.date = date;
        m.address = address;
        m.save(settingsFile);
        // The date is read back from the file as the proof of writing. If it differs, the function
        // leaves before the removal, and a later call can try again.
        if (MiseAJourMemoire::load(settingsFile).date != date)
            return false; // not written: the former store is kept
    }
    // Removing the group's name takes out all its keys; sync() then writes the removal to the
    // store at once, not at some later moment.
    ancien.remove(SectionMemoire);
    ancien.sync();
    return true;
}

// The two names select the user store that held the entry, so they must stay unchanged for it to
// be found.
bool migreMemoireMiseAJour(const QString &settingsFile)
{
    QSettings ancien(QStringLiteral("Bremova"), QStringLiteral("Olmu"));
    return migreMemoireMiseAJour(ancien, settingsFile);
}

TfrmMiseAJour::TfrmMiseAJour(const MiseAJourConfig &config, QWidget *parent)
    : QDialog(parent)
    , m_config(config)
    , m_url(config.controlUrl)
{
    setObjectName(QStringLiteral("wupWizard"));
    setWindowTitle(QStringLiteral("Mise à jour du programme..."));
    setModal(true);

    // A replacement address named by an earlier update is used in place of
    // the set one, provided it does not give up TLS.
    const MiseAJourMemoire memoire = MiseAJourMemoire::load(config.memoryFile);
    if (!memoire.address.isEmpty() && net::checkWebAddress(memoire.address).isEmpty()
        && (memoire.address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
            || !config.controlUrl.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)))
        m_url = memoire.address;

    // Pages are added in the order of the enum Page, since page() and setPage() convert between
    // the enum and the stack's index. A page inserted here without its enum value, or the reverse,
    // shifts all those after it.
    m_pages = new QStackedWidget;

    // Welcome
    auto *accueil = new QLabel(
        QStringLiteral("Appuyez lancer pour controler la disponibilité d'une version nouvelle ..."));
    accueil->setWordWrap(true);
    accueil->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pages->addWidget(buildPage(QStringLiteral("Mise à jour du programme..."), accueil));

    // Versions
    auto *versions = new QWidget;
    auto *grid = new QGridLayout(versions);
    labVersionNouvelle = new QLabel;
    labVersionNouvelle->setObjectName(QStringLiteral("labVersionNouvelle"));
    labVersionActuelle = new QLabel(config.currentVersion);
    labVersionActuelle->setObjectName(QStringLiteral("labVersionActuelle"));
    grid->addWidget(new QLabel(QStringLiteral("Version nouvelle")), 0, 0);
    grid->addWidget(labVersionNouvelle, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Version actuelle")), 1, 0);
    grid->addWidget(labVersionActuelle, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    // buildPage() creates the band itself, so it is looked up inside the finished page to let
    // checkDone() hide it.
    QWidget *pageVersions = buildPage(QStringLiteral("Version nouvelle trouvée"), versions);
    // The band says a newer version was found: shown only when one was.
    m_titreVersionTrouvee = pageVersions->findChild<TitleBand *>();
    m_pages->addWidget(pageVersions);

    // What's new, licence: read-only texts that can be opened in an editor.
    auto texte = [this](const QString &name) {
        // Builds one read-only text whose context menu offers the editor; `name` becomes the end
        // of the temporary file's name in openInEditor().
        auto *t = new QPlainTextEdit;
        t->setReadOnly(true);
        t->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(t, &QWidget::customContextMenuRequested, this, [this, t, name](const QPoint &at) {
            QMenu menu;
            menu.addAction(QStringLiteral("View in Notepad"), this,
                           [this, t, name] { openInEditor(t, name); });
            menu.exec(t->mapToGlobal(at));
        });
        return t;
    };
    memNouveautes = texte(QStringLiteral("Nouveautes.txt"));
    memNouveautes->setObjectName(QStringLiteral("memNouveautes"));
    m_pages->addWidget(buildPage(QStringLiteral("Nouveautés"), memNouveautes));

    auto *licence = new QWidget;
    auto *lv = new QVBoxLayout(licence);
    lv->setContentsMargins(0, 0, 0, 0);
    memLicence = texte(QStringLiteral("Licence.txt"));
    memLicence->setObjectName(QStringLiteral("memLicence"));
    rbAccepte = new QRadioButton(QStringLiteral("J'accepte"));
    rbAccepte->setObjectName(QStringLiteral("rbAccepte"));
    rbRefuse = new QRadioButton(QStringLiteral("Je n'accepte pas"));
    rbRefuse->setObjectName(QStringLiteral("rbRefuse"));
    // Refusal is the starting choice, so the licence page opens with "Suivant" disabled until the
    // user accepts.
    rbRefuse->setChecked(true);
    auto *group = new QButtonGroup(licence);
    group->addButton(rbAccepte);
    group->addButton(rbRefuse);
    lv->addWidget(memLicence, 1);
    lv->addWidget(rbAccepte);
    lv->addWidget(rbRefuse);
    // The choice matters only while the licence page is shown; elsewhere the button stays enabled.
    // btnSuivant is created further down, so nothing may toggle rbAccepte before that.
    connect(rbAccepte, &QRadioButton::toggled, this,
            [this](bool on) { btnSuivant->setEnabled(on || page() != Licence); });
    m_pages->addWidget(buildPage(QStringLiteral("Conditions de license"), licence));

    // Components
    lstComposants = new QTreeWidget;
    lstComposants->setObjectName(QStringLiteral("lstComposants"));
    lstComposants->setHeaderLabels({QStringLiteral("Fichier"), QStringLiteral("Taille")});
    lstComposants->setRootIsDecorated(false);
    lstComposants->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_pages->addWidget(
        buildPage(QStringLiteral("Composants d'application disponible"), lstComposants));

    // Download
    auto *download = new QWidget;
    auto *dv = new QVBoxLayout(download);
    dv->setContentsMargins(0, 0, 0, 0);
    prbFichier = new QProgressBar;
    prbFichier->setObjectName(QStringLiteral("prbFichier"));
    prbTotal = new QProgressBar;
    prbTotal->setObjectName(QStringLiteral("prbTotal"));
    dv->addWidget(new QLabel(QStringLiteral("Progrès fichier")));
    dv->addWidget(prbFichier);
    dv->addWidget(new QLabel(QStringLiteral("Progrès total")));
    dv->addWidget(prbTotal);
    dv->addStretch(1);
    m_pages->addWidget(buildPage(QStringLiteral("Téléchargement des fichiers"), download));

    // Finished
    auto *fin = new QLabel(QStringLiteral("Appuyez Relancer pour lancer la version nouvelle"));
    fin->setWordWrap(true);
    fin->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pages->addWidget(buildPage(QStringLiteral("Update complêt ..."), fin));

    labStatut = new QLabel;
    labStatut->setObjectName(QStringLiteral("labStatut"));
    labStatut->setWordWrap(true);
    labStatut->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto bouton = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        // Qt makes buttons of a dialog auto-default, and a focused one would then take Enter.
        // Switched off, Enter goes to the button that setPage() marks as default.
        b->setAutoDefault(false);
        return b;
    };
    btnLancer = bouton(QStringLiteral("Lancer"), "btnLancer");
    btnSuivant = bouton(QStringLiteral("Suivant"), "btnSuivant");
    btnUpdate = bouton(QStringLiteral("Update"), "btnUpdate");
    btnAnnuler = bouton(QStringLiteral("Annuler"), "btnAnnuler");
    btnRelancer = bouton(QStringLiteral("Relancer"), "btnRelancer");
    btnQuitter = bouton(QStringLiteral("Quitter"), "btnQuitter");
    connect(btnLancer, &QPushButton::clicked, this, &TfrmMiseAJour::lancer);
    connect(btnSuivant, &QPushButton::clicked, this, &TfrmMiseAJour::suivant);
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmMiseAJour::update);
    // Only asks the transfer to stop. The worker still ends by itself, and its outcome reaches
    // downloadDone() like any other.
    connect(btnAnnuler, &QPushButton::clicked, this, [this] {
        if (m_transfer)
            m_transfer->cancel();
    });
    connect(btnRelancer, &QPushButton::clicked, this, &TfrmMiseAJour::relancer);
    connect(btnQuitter, &QPushButton::clicked, this, &TfrmMiseAJour::reject);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    for (QPushButton *b : {btnLancer, btnSuivant, btnUpdate, btnAnnuler, btnRelancer, btnQuitter})
        boutons->addWidget(b);

    auto *v = new QVBoxLayout(this);
    v->addWidget(m_pages, 1);
    v->addWidget(labStatut);
    v->addLayout(boutons);
    resize(560, 400);
    // Must come after all the widgets exist: setPage() touches each button and rbAccepte.
    setPage(Accueil);
}

// The worker must have ended before the window's members go.
TfrmMiseAJour::~TfrmMiseAJour()
{
    waitForWork();
}

// The page takes ownership of `body` through its layout, and the stack takes ownership of the page
// when it is added.
QWidget *TfrmMiseAJour::buildPage(const QString &title, QWidget *body)
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new TitleBand(title));
    v->addWidget(body, 1);
    return page;
}

TfrmMiseAJour::Page TfrmMiseAJour::page() const
{
    return Page(m_pages->currentIndex());
}

// Single place where the buttons are set, worked out from the page, busy(), m_control and the
// licence choice. After a change of one of these it has to be called again, even for the same
// page, as lancer() does.
void TfrmMiseAJour::setPage(Page p)
{
    m_pages->setCurrentIndex(int(p));
    const bool working = busy();
    // Hidden during a check so that a second one can't be started; on the versions page it comes
    // back afterwards and serves to try again.
    btnLancer->setVisible((p == Accueil || p == Versions) && !working);
    btnSuivant->setVisible(p == Versions || p == Nouveautes || p == Licence);
    btnSuivant->setEnabled(p != Licence || rbAccepte->isChecked());
    btnUpdate->setVisible(p == Composants);
    btnUpdate->setEnabled(!m_control.files.isEmpty());
    btnAnnuler->setVisible(p == Telechargement);
    btnRelancer->setVisible(p == Termine);
    // Disabled while a worker runs. Escape and the window's close box still work then, but go
    // through waitForWork().
    btnQuitter->setEnabled(!working);
    // Enter goes on: the page's forward button (none while downloading).
    QPushButton *suite = p == Accueil ? btnLancer
        : p == Composants             ? btnUpdate
        : p == Termine                ? btnRelancer
        : p == Telechargement         ? nullptr
                                      : btnSuivant;
    for (QPushButton *b : {btnLancer, btnSuivant, btnUpdate, btnAnnuler, btnRelancer, btnQuitter})
        b->setDefault(b == suite);
}

// m_thread is a QPointer, so it reads as null once the thread object is deleted, and the test then
// simply gives false.
bool TfrmMiseAJour::busy() const
{
    return m_thread && m_thread->isRunning();
}

// Cancelling comes first, because wait() blocks the interface thread and would otherwise last as
// long as the transfer. Without a transfer or a thread it returns at once.
void TfrmMiseAJour::waitForWork()
{
    if (m_transfer)
        m_transfer->cancel();
    if (m_thread)
        m_thread->wait();
}

void TfrmMiseAJour::showEvent(QShowEvent *event)
{
    // A window can be shown several times, for instance when restored; m_started keeps the
    // automatic check to the first. The zero timer lets this event finish, so the check begins
    // from the event loop.
    QDialog::showEvent(event);
    // The check starts as soon as the window opens.
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &TfrmMiseAJour::lancer);
    }
}

void TfrmMiseAJour::closeEvent(QCloseEvent *event)
{
    waitForWork();
    QDialog::closeEvent(event);
}

// Escape and "Quitter" arrive here without a close event, hence the same wait as in closeEvent().
void TfrmMiseAJour::reject()
{
    waitForWork();
    QDialog::reject();
}

void TfrmMiseAJour::lancer()
{
    if (busy())
        return;
    // The former result is dropped at once, so its files can't be installed while a new check is
    // under way or after it fails.
    m_control = {};
    labStatut->setText(QStringLiteral("Connexion..."));
    // A new Transfer for each run, since the previous one may have been cancelled. The worker
    // holds its own shared pointer, so replacing m_transfer does not destroy the one in use.
    m_transfer = std::make_shared<net::Transfer>();
    m_transfer->setCaFile(m_config.caFile);
    auto transfer = m_transfer;
    const QString url = m_url;
    const QByteArray key = m_config.publicKey;
    const QString current = m_config.currentVersion;
    m_thread = runInBackground<CheckOutcome>(
        this,
        [transfer, url, key, current] {
            // Runs on the worker: it uses the copies captured above and touches no widget. The
            // limit is 60000 ms, thus 60 seconds, against 3 seconds by default at program start.
            const net::UpdateCheck r = net::checkForUpdate(*transfer, url, key, current, 60000);
            return CheckOutcome {int(r.state), r.control, r.error};
        },
        [this](CheckOutcome r) {
            // Cleared before checkDone(), whose setPage() asks busy(): a thread still counted as
            // running would keep "Lancer" hidden and "Quitter" disabled.
            m_thread = nullptr;
            checkDone(r.state, r.control, r.error);
        });
    // Same page again, now that a thread is running, to hide "Lancer" and disable "Quitter".
    setPage(page());
}

void TfrmMiseAJour::checkDone(int state, const net::ControlFile &control, const QString &error)
{
    // The control file is kept only for a newer version. In the other states m_control is empty,
    // which blocks "Suivant" and "Update" and leaves the texts and the list blank.
    m_control = state == net::UpdateCheck::Newer ? control : net::ControlFile();
    labVersionNouvelle->setText(control.version.isEmpty() ? QStringLiteral("-") : control.version);
    QString status;
    switch (net::UpdateCheck::State(state)) {
    case net::UpdateCheck::Newer:
        status = control.files.isEmpty()
            ? QStringLiteral("Pas de fichiers trouvés pour version nouvelle")
            : QStringLiteral("Version nouvelle disponible.");
        // Replaces either message above: on a system installation the user is sent to the system,
        // with or without files in the control file.
        if (m_config.systemInstall)
            status = storage::messageMiseAJourSysteme(control.version);
        break;
    case net::UpdateCheck::UpToDate:
        status = QStringLiteral("Pas de version nouvelle disponible.");
        break;
    case net::UpdateCheck::NotFound:
        status = QStringLiteral("pas trouvé de version nouvelle sur serveur ...");
        break;
    case net::UpdateCheck::Unreachable:
        status = QStringLiteral("Pas possible de faire connection avec serveur ou") + QLatin1Char('\n')
            + error;
        break;
    case net::UpdateCheck::Refused:
        status = error;
        break;
    }
    // simplified() turns the line break of the "unreachable" message into a blank, so the log gets
    // the status as one line.
    net::writeUpdateLog(m_config.programDir, status.simplified());
    m_titreVersionTrouvee->setVisible(state == net::UpdateCheck::Newer);
    labStatut->setText(status);
    // Has to precede the setEnabled() below: setPage() enables "Suivant" on this page whatever the
    // result, and the call below then disables it when there are no files.
    setPage(Versions);
    // Installed by the system: the system replaces the files, not this window.
    if (m_config.systemInstall)
        m_control.files.clear();
    btnSuivant->setEnabled(!m_control.files.isEmpty());
    memNouveautes->setPlainText(m_control.news);
    memLicence->setPlainText(m_control.licence);
    lstComposants->clear();
    const QLocale fr(QLocale::French, QLocale::France);
    for (const net::UpdateFile &f : m_control.files) {
        auto *item = new QTreeWidgetItem({f.name, fr.formattedDataSize(f.size)});
        item->setCheckState(0, Qt::Checked);
        item->setFlags(Qt::ItemIsEnabled); // the files of a version go together
        lstComposants->addTopLevelItem(item);
    }
}

// Goes to the next page that has content. With news and licence the way is Versions, Nouveautes,
// Licence, Composants; with a licence but no news, Versions leads straight to Licence; with
// neither, straight to Composants.
void TfrmMiseAJour::suivant()
{
    labStatut->clear();
    Page next = Composants;
    if (page() == Versions && !m_control.news.isEmpty())
        next = Nouveautes;
    else if ((page() == Versions || page() == Nouveautes) && !m_control.licence.isEmpty())
        next = Licence;
    // Second barrier behind the disabled button: without acceptance the page does not change.
    if (page() == Licence && !rbAccepte->isChecked())
        return;
    setPage(next);
}

void TfrmMiseAJour::update()
{
    if (busy() || m_control.files.isEmpty())
        return;
    labStatut->clear();
    prbFichier->setRange(0, 100);
    prbFichier->setValue(0);
    prbTotal->setRange(0, 100);
    prbTotal->setValue(0);
    m_transfer = std::make_shared<net::Transfer>();
    m_transfer->setCaFile(m_config.caFile);
    // The worker gets copies of the pointer, address, folder and control file, so it reads no
    // member of the window while it runs.
    auto transfer = m_transfer;
    const QString url = m_url;
    const QString dir = m_config.programDir;
    const net::ControlFile control = m_control;
    QPointer<TfrmMiseAJour> self(this);
    m_thread = runInBackground<DownloadOutcome>(
        this,
        [transfer, url, dir, control, self] {
            net::UpdateInstaller installer(dir);
            DownloadOutcome r;
            int lastFile = -1;
            int lastAll = -1;
            r.ok = installer.download(
                *transfer, url, control,
                [&](int, qint64 fileDone, qint64 fileTotal, qint64 allDone, qint64 allTotal) {
                    // Multiplied before dividing, as whole numbers would otherwise give 0 until
                    // the end: 1536 of 2048 bytes gives 153600 / 2048 = 75. An empty file or total
                    // counts as 100, which also avoids a division by zero.
                    const int file = fileTotal > 0 ? int(fileDone * 100 / fileTotal) : 100;
                    const int all = allTotal > 0 ? int(allDone * 100 / allTotal) : 100;
                    // Progress is posted only when a percentage changes, so that many small blocks
                    // don't flood the interface's event queue. The start value -1 lets the first
                    // report through.
                    if (file == lastFile && all == lastAll)
                        return;
                    lastFile = file;
                    lastAll = all;
                    if (self)
                        postToObject(self.data(), [self, file, all] {
                            // Tested again because the window may have gone between the posting
                            // and the run of this function.
                            if (self) {
                                self->prbFichier->setValue(file);
                                self->prbTotal->setValue(all);
                            }
                        });
                },
                &r.error);
            // Installation begins only after download() has succeeded for the whole control file;
            // a failed or cancelled download replaces no program file through install().
            if (r.ok)
                r.ok = installer.install(control, &r.error);
            return r;
        },
        [this](DownloadOutcome r) {
            // As in lancer(), cleared first so that the setPage() of downloadDone() sees no
            // running worker.
            m_thread = nullptr;
            downloadDone(r.ok, r.error);
        });
    // Called after the thread is stored, so that "Quitter" is disabled and "Annuler" shown for the
    // length of the download.
    setPage(Telechargement);
}

void TfrmMiseAJour::downloadDone(bool ok, const QString &error)
{
    if (!ok) {
        labStatut->setText(QStringLiteral("Failed to download updates") + QLatin1Char('\n') + error);
        // The page stays, but the call enables "Quitter" again. It also shows "Annuler", which is
        // why that button is hidden after it and not before.
        setPage(Telechargement);
        btnAnnuler->setVisible(false);
        return;
    }
    MiseAJourMemoire memoire;
    memoire.date = net::formatUpdateDate(QDateTime::currentDateTime());
    // Remembered only after a successful installation. A control file that names no address saves
    // an empty one, and the next window goes back to the set address.
    memoire.address = m_control.address;
    memoire.save(m_config.memoryFile);
    // The last posted progress need not have been 100, so the bars are filled here.
    prbFichier->setValue(100);
    prbTotal->setValue(100);
    setPage(Termine);
}

void TfrmMiseAJour::relancer()
{
    // Emitted while the dialog is still open, so a directly connected receiver has noted the
    // program before exec() returns.
    emit relaunchRequested(m_config.programFile);
    accept();
}

void TfrmMiseAJour::openInEditor(QPlainTextEdit *text, const QString &name)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // The text exists only in the widget, so the editor gets a copy such as "Olmu-Licence.txt" in
    // the temporary folder. The same file is overwritten next time, and changes made in the editor
    // don't come back. If the file can't be opened, nothing happens.
    const QString path = QDir(dir).filePath(QStringLiteral("Olmu-") + name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    f.write(text->toPlainText().toUtf8());
    // Closed before the editor is started, so that the whole text is on disk when it reads the
    // file.
    f.close();
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace olmu
