/*
 * Shows the user guide in a help window, opened at the page that matches the visible tab. Clicking
 * the button or pressing the shortcut from installeAide leads to ouvreAide, which settles the
 * guide folder, asks pageAide for a page name and passes it to the window's montre. Tabs are
 * recognised by object name through a fixed table. Two function-level statics carry state between
 * calls: the folder set by setDossierGuide and a guarded pointer to the open window.
 */
#include "app/Aide.h"

#include "common/Prompts.h"
#include "storage/DossierDonnees.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace olmu {

namespace {

// Ties a tab to a guide page by object name, so renaming a tab's widget without changing its row
// here sends its help to another page or to the index. Several tabs may share a page.
struct PageOnglet
{
    const char *onglet; // object name of the tab's page
    const char *page;
};

// The tabs that have a page of their own.
constexpr PageOnglet Pages[] = {
    {"tsPresentation", "premier-demarrage.html"},
    {"tsSommaire", "premier-demarrage.html"},
    {"tsIntroduction", "premier-demarrage.html"},
    {"tsIdentification", "etablissement.html"},
    {"tsParametres", "administrateur.html"},
    {"tsApplication", "administrateur.html"},
    {"tsCalcul", "calcul.html"},
    {"tsNonConformite", "non-conformites.html"},
    {"tsSaisieNc", "non-conformites.html"},
    {"tsPeriodeNc", "periodes.html"},
    {"tsAnalyse", "exports-analyses.html"},
};

// Compares the object name exactly, case included, and gives nullptr when no row matches. The
// result points into the constant table, so callers can keep it without copying.
const char *pageDe(const QWidget *w)
{
    const QString name = w->objectName();
    for (const PageOnglet &p : Pages)
        if (name == QLatin1String(p.onglet))
            return p.page;
    return nullptr;
}

// Counts the widget itself and its ancestors: a top-level widget gives 1, its direct child 2, a
// null pointer 0.
int profondeur(const QWidget *w)
{
    int n = 0;
    for (const QWidget *p = w; p; p = p->parentWidget())
        ++n;
    return n;
}

// An empty string means that no folder has been imposed, and ouvreAide then falls back to the
// installed guide.
QString &guideImpose()
{
    static QString dir;
    return dir;
}

// The QPointer turns null by itself when the window is destroyed, which is how ouvreAide knows it
// has to build a new one.
QPointer<TfrmAide> &fenetre()
{
    static QPointer<TfrmAide> w;
    return w;
}

} // namespace

QString pageAide(const QWidget *window)
{
    const char *best = nullptr;
    // Below the smallest real depth, so the first visible tab found in the table is accepted.
    int depth = -1;
    // Only the tabs shown are visible: the deepest of them is the page.
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        const char *page = pageDe(w);
        // A nested tab and the tab around it are both visible, hence the depth test. If
        // tsNonConformite sits at depth 5 and tsPeriodeNc at depth 8, periodes.html wins whichever
        // is met first. At equal depth the first one found stays.
        if (page && w->isVisible() && profondeur(w) > depth) {
            best = page;
            depth = profondeur(w);
        }
    }
    return best ? QString::fromLatin1(best) : QStringLiteral("index.html");
}

TfrmAide::TfrmAide(const QString &guideDir, QWidget *parent)
    : QDialog(parent)
    , m_dir(guideDir)
{
    setObjectName(QStringLiteral("frmAide"));
    setWindowTitle(QStringLiteral("Aide d'Olmu"));
    setModal(false);
    resize(760, 620);

    txtGuide = new QTextBrowser(this);
    txtGuide->setObjectName(QStringLiteral("txtGuide"));
    txtGuide->setAccessibleName(QStringLiteral("Guide de l'utilisateur"));
    txtGuide->setOpenExternalLinks(true);
    txtGuide->setSearchPaths({guideDir});

    btnSommaire = new QPushButton(QStringLiteral("Sommaire"), this);
    btnSommaire->setObjectName(QStringLiteral("btnSommaire"));
    btnPrecedent = new QPushButton(QStringLiteral("Précédent"), this);
    btnPrecedent->setObjectName(QStringLiteral("btnPrecedent"));
    // Disabled at first because there is no history yet; backwardAvailable then switches it as
    // pages are visited.
    btnPrecedent->setEnabled(false);
    btnFermer = new QPushButton(QStringLiteral("Fermer"), this);
    btnFermer->setObjectName(QStringLiteral("btnFermer"));
    btnFermer->setDefault(true);
    connect(btnSommaire, &QPushButton::clicked, this,
            [this] { montre(QStringLiteral("index.html")); });
    connect(btnPrecedent, &QPushButton::clicked, txtGuide, &QTextBrowser::backward);
    connect(txtGuide, &QTextBrowser::backwardAvailable, btnPrecedent, &QWidget::setEnabled);
    connect(btnFermer, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSommaire);
    buttons->addWidget(btnPrecedent);
    buttons->addStretch(1);
    buttons->addWidget(btnFermer);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtGuide, 1);
    layout->addLayout(buttons);
}

// Takes a file name relative to the guide folder and makes it a file URL. Going through setSource
// records the page in the browser's history, which "Précédent" relies on.
void TfrmAide::montre(const QString &page)
{
    txtGuide->setSource(QUrl::fromLocalFile(QDir(m_dir).filePath(page)));
}

QUrl TfrmAide::source() const
{
    return txtGuide->source();
}

TfrmAide *ouvreAide(QWidget *window, const QString &guideDir)
{
    // Order of preference: the caller's folder, then the imposed one, then the folder found from
    // the program's location.
    QString dir = guideDir.isEmpty() ? guideImpose() : guideDir;
    if (dir.isEmpty())
        dir = storage::dossierGuide(QCoreApplication::applicationDirPath());
    // The presence of index.html decides whether a guide is there, since pageAide falls back on
    // that page. Otherwise the user gets a message and the caller gets nullptr.
    if (dir.isEmpty() || !QFileInfo::exists(QDir(dir).filePath(QStringLiteral("index.html")))) {
        prompts().information(window,
                              QStringLiteral("Le guide de l'utilisateur n'est pas installé avec "
                                             "ce programme."),
                              QStringLiteral("Aide"));
        return nullptr;
    }
    const QString page = pageAide(window);
    // An open window is reused and keeps the folder and parent it was created with; only its page
    // changes.
    if (!fenetre()) {
        fenetre() = new TfrmAide(dir, window);
        // Closing destroys the window, which empties the guarded pointer. Without this, close
        // would merely hide it.
        fenetre()->setAttribute(Qt::WA_DeleteOnClose);
    }
    fenetre()->montre(page);
    fenetre()->show();
    fenetre()->raise();
    fenetre()->activateWindow();
    return fenetre();
}

void setDossierGuide(const QString &dir)
{
    guideImpose() = dir;
}

QPushButton *installeAide(QWidget *window, QWidget *bar)
{
    auto *btnAide = new QPushButton(QStringLiteral("Aide"), bar);
    btnAide->setObjectName(QStringLiteral("btnAide"));
    btnAide->setMinimumSize(90, 34);
    // Keeps Enter from triggering the help when the bar belongs to a dialog, where push buttons
    // are auto-default otherwise.
    btnAide->setAutoDefault(false);
    btnAide->setToolTip(QStringLiteral("Ouvre le guide de l'utilisateur (F1)"));
    btnAide->setStatusTip(QStringLiteral("Ouvre le guide de l'utilisateur à la page de l'onglet "
                                         "affiché"));
    // With `window` as context object, the connection ends when it is destroyed, so the captured
    // pointer is not used afterwards.
    QObject::connect(btnAide, &QPushButton::clicked, window, [window] { ouvreAide(window); });
    auto *f1 = new QShortcut(QKeySequence::HelpContents, window);
    f1->setObjectName(QStringLiteral("raccourciAide"));
    QObject::connect(f1, &QShortcut::activated, window, [window] { ouvreAide(window); });
    return btnAide;
}

} // namespace olmu
