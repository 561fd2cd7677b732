// The user guide (HTML pages installed with the program) in a help window:
// F1 and the "Aide" button open it at the page of the tab shown.
#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTextBrowser;

namespace olmu {

// The guide's page for what `window` shows: the page of its most deeply
// nested visible tab that has one (the register's periods before the
// register), "index.html" when none has.
QString pageAide(const QWidget *window);

// The help window: the guide in a browser, with "Sommaire", "Précédent" and
// "Fermer"; one for the whole program, not modal.
class TfrmAide : public QDialog
{
    Q_OBJECT
public:
    // `guideDir`: the folder of the guide's pages.
    explicit TfrmAide(const QString &guideDir, QWidget *parent = nullptr);
    void montre(const QString &page);
    QUrl source() const;

private:
    QTextBrowser *txtGuide = nullptr;
    QPushButton *btnSommaire = nullptr;
    QPushButton *btnPrecedent = nullptr;
    QPushButton *btnFermer = nullptr;
    QString m_dir;
};

// Opens (or brings to the front) the help window at the page of what
// `window` shows; says so when the guide is not installed. `guideDir` empty:
// the program's own guide (storage::dossierGuide).
TfrmAide *ouvreAide(QWidget *window, const QString &guideDir = {});

// The guide's folder used when none is given (tests: the build's guide);
// empty: storage::dossierGuide of the program's folder.
void setDossierGuide(const QString &dir);

// The "Aide" button of the main window's bottom bar (`btnAide`), and F1 on
// `window`, both opening the guide.
QPushButton *installeAide(QWidget *window, QWidget *bar);

} // namespace olmu
