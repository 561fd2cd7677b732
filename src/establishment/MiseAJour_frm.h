// The update window wupWizard ("Mise à jour du programme..."): checks the
// signed control file, shows the versions, what's new and the licence,
// downloads and checks the files of the new version, installs them and
// offers to restart. The network work runs off the interface thread.
#pragma once

#include "net/ControlFile.h"

#include <QDialog>
#include <QSettings>
#include <QPointer>
#include <memory>

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;

namespace olmu {

namespace net {
class Transfer;
}

struct MiseAJourConfig
{
    QString controlUrl; // the web address's "/Olmu/Olmu.INF"
    QByteArray publicKey; // net::builtInPublicKey() in the program
    QString programDir;
    QString programFile; // started again by "Relancer"
    QString currentVersion;
    QString caFile;
    // Remembered entry (date of the last update, replacement address),
    // section "DateMaj" of the settings file (olmu.ini).
    QString memoryFile; // empty: the running program's settings file
    // Installed by the system's package manager: a newer version is only
    // announced, the files are not replaced (storage::installationSysteme).
    bool systemInstall = false;
};

// The remembered entry: the date of the last update applied and the
// replacement control-file address named by that update's control file.
struct MiseAJourMemoire
{
    QString date;
    QString address;
    static MiseAJourMemoire load(const QString &memoryFile = {});
    void save(const QString &memoryFile = {}) const;
};

// Moves the entry that earlier versions kept in the user settings `ancien`
// ("Bremova" / "Olmu", group "DateMaj") into the settings file, once: the
// former entry is removed when it is in the file. True when one was moved.
bool migreMemoireMiseAJour(QSettings &ancien, const QString &settingsFile);
// The same with the user settings of earlier versions.
bool migreMemoireMiseAJour(const QString &settingsFile);

class TfrmMiseAJour : public QDialog
{
    Q_OBJECT
public:
    enum Page { Accueil, Versions, Nouveautes, Licence, Composants, Telechargement, Termine };

    explicit TfrmMiseAJour(const MiseAJourConfig &config, QWidget *parent = nullptr);
    ~TfrmMiseAJour() override;

    Page page() const;
    // The control-file address in use (the remembered replacement if any).
    QString controlUrl() const { return m_url; }

signals:
    // "Relancer": the new program is to be started once this one has ended.
    void relaunchRequested(const QString &programFile);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QLabel *labStatut = nullptr; // result of the check, errors
    QLabel *labVersionNouvelle = nullptr;
    QLabel *labVersionActuelle = nullptr;
    QPlainTextEdit *memNouveautes = nullptr;
    QPlainTextEdit *memLicence = nullptr;
    QRadioButton *rbAccepte = nullptr;
    QRadioButton *rbRefuse = nullptr;
    QTreeWidget *lstComposants = nullptr;
    QProgressBar *prbFichier = nullptr;
    QProgressBar *prbTotal = nullptr;
    QPushButton *btnLancer = nullptr;
    QPushButton *btnSuivant = nullptr;
    QPushButton *btnUpdate = nullptr;
    QPushButton *btnAnnuler = nullptr;
    QPushButton *btnRelancer = nullptr;
    QPushButton *btnQuitter = nullptr;

    QWidget *buildPage(const QString &title, QWidget *body);
    void setPage(Page page);
    void lancer();
    void checkDone(int state, const net::ControlFile &control, const QString &error);
    void suivant();
    void update();
    void downloadDone(bool ok, const QString &error);
    void relancer();
    void openInEditor(QPlainTextEdit *text, const QString &name);
    bool busy() const;
    void waitForWork();

    MiseAJourConfig m_config;
    QString m_url;
    net::ControlFile m_control;
    std::shared_ptr<net::Transfer> m_transfer;
    QPointer<QThread> m_thread;
    bool m_started = false;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_titreVersionTrouvee = nullptr;
};

} // namespace olmu
