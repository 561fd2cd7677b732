// The main window frmMain: the tabs, the bottom bar and the status bar. The
// tabs are filled by their own page widgets; this window only hosts them.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QThread;
class QToolButton;

namespace olmu {

namespace storage {
struct EtatFichier;
struct VerificationDemarrage;
} // namespace storage

class TdmdDatas;
class IdentificationPage;
class ClubPage;
class ParametresPage;
class CalculPage;
class NonConformitePage;

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int TabHeight = 32;
    static constexpr int TabIconSize = 24;

    explicit TfrmMain(TdmdDatas *dm, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The window of a program start: the data module's opened files go to
    // the clipboard, then the creation handler runs. Null when a database
    // file could not be opened: its message has been shown and the program
    // must end without showing anything. `settingsFile` empty: the settings
    // file beside the program.
    static std::unique_ptr<TfrmMain> create(TdmdDatas *dm, const QString &settingsFile = {});

    // Creation handler: reads the settings, writes the version in the status
    // bar, opens the main file then the quality file, builds the pages, shows
    // "Présentation" > "Sommaire" and the update option. On a file that
    // cannot be opened, shows its message and returns false (with the
    // message in `error`); the other file is not opened.
    bool FormCreate(QString *error = nullptr);
    // Close handler (also run by "Quitter" through close()): posts the
    // pending edits, then writes the settings file. When an edit cannot be
    // written, says so and asks whether to quit anyway; false when the user
    // chooses to stay (nothing else is done then).
    bool FormClose();

    // Brings the window (and the dialog open over it, if any) to the front.
    void activeFenetre();

    // Once the window shows: both files are checked on a thread of their own
    // (the full quick check, kept off the opening), then, with `instantane`,
    // the day's snapshot is taken of each sound file that has none yet. A
    // damaged file is said and its latest backup offered; when it is not put
    // back, the file is only read from then on. Emits verificationTerminee().
    void lanceVerification(bool instantane);

    // Developer mode, set by Ctrl+Alt+Z until the program ends.
    bool developpement() const { return vfDeveloppement; }
    void setDeveloppement();

    QString settingsFile() const { return m_settingsFile; }
    void setSettingsFile(const QString &path) { m_settingsFile = path; }

    TdmdDatas *datas() const { return m_dm; }
    QTabWidget *pgcMain() const { return m_pgcMain; }
    QTabWidget *pgcPresentation() const { return m_pgcPresentation; }
    QStatusBar *statBarre() const { return m_statBarre; }
    QLabel *versionPanel() const { return m_panelVersion; }
    QLabel *hintPanel() const { return m_panelHint; }
    QToolButton *btnMiseAJour() const { return m_btnMiseAJour; }
    QToolButton *btnEnvoi() const { return m_btnEnvoi; }
    QProgressBar *prbProgression() const { return m_prbProgression; }
    QLabel *imgLogo() const { return m_imgLogo; }
    QPushButton *btnQuitter() const { return m_btnQuitter; }
    QCheckBox *chkRechercheMaj() const;

    IdentificationPage *identificationPage() const { return m_identification; }
    ClubPage *clubPage() const { return m_club; }
    ParametresPage *parametresPage() const { return m_parametres; }
    // The costing editor and the register are built when their tab is
    // first shown, or here when asked for before.
    CalculPage *calculPage();
    NonConformitePage *nonConformitePage();

    // "Version 3.0.4.11 - <release>"
    static QString versionText();

signals:
    // The check started by lanceVerification() has ended and been answered.
    void verificationTerminee();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildFrame();
    QWidget *buildBottomBar();
    void buildStatusBar();
    void buildPages();
    bool openDatabases(QString *error);
    void imgLogoDblClick();
    // The logo drawn for the palette: its light variant on a dark window.
    void afficheLogo();
    // Files that cannot be written: says so once (`annonce`) and marks the
    // window.
    void marqueLectureSeule(bool annonce);
    void traiteVerification(const storage::VerificationDemarrage &verification);
    // A file found damaged after the window shows: offers its latest backup
    // (the file is closed, replaced and opened again), or keeps it read-only.
    void signaleEndommage(const storage::EtatFichier &etat);

    TdmdDatas *m_dm;
    QString m_settingsFile;
    bool vfDeveloppement = false;
    bool m_created = false;
    bool m_closed = false;
    // After a file was refused as damaged (`message`): offers its latest
    // backup; true when it was put back (the caller opens the file again).
    bool offreSauvegarde(const QString &fileName, QString &message);
    class RapportEcriture *m_rapport = nullptr;

    QTabWidget *m_pgcMain = nullptr;
    QTabWidget *m_pgcPresentation = nullptr;
    QWidget *m_tsPresentation = nullptr;
    QWidget *m_tsCalcul = nullptr;
    QWidget *m_tsNonConformite = nullptr;
    QStatusBar *m_statBarre = nullptr;
    QLabel *m_panelVersion = nullptr;
    QLabel *m_panelHint = nullptr;
    QToolButton *m_btnMiseAJour = nullptr;
    QToolButton *m_btnEnvoi = nullptr;
    QProgressBar *m_prbProgression = nullptr;
    QLabel *m_imgLogo = nullptr;
    QPushButton *m_btnQuitter = nullptr;

    IdentificationPage *m_identification = nullptr;
    ClubPage *m_club = nullptr;
    ParametresPage *m_parametres = nullptr;
    CalculPage *m_calcul = nullptr;
    NonConformitePage *m_nonConformite = nullptr;
    bool m_filesOpen = false; // the pages can be built
    std::shared_ptr<std::atomic_bool> m_arretVerification
        = std::make_shared<std::atomic_bool>(false);
    QPointer<QThread> m_verification;
};

} // namespace olmu
