/*
 * Builds the options page as a vertical stack of group boxes: the update check, then the data
 * folder. The constructor ends the stack with a stretch, and addSection relies on that stretch
 * being the last item to place further boxes. The page itself neither loads nor saves anything:
 * the check box is handed out by an accessor and the folder text comes in through
 * setDossierDonnees.
 */
#include "app/ApplicationPage.h"

#include "common/Contrast.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace olmu {

ApplicationPage::ApplicationPage(QWidget *parent)
    : QWidget(parent)
{
    // The help looks this name up in its table to choose the guide page, so the two must change
    // together.
    setObjectName(QStringLiteral("tsApplication"));
    m_sections = new QVBoxLayout(this);
    m_sections->setContentsMargins(12, 12, 12, 12);
    m_sections->setSpacing(12);

    grpMiseAJour = new QGroupBox(QStringLiteral("Mises à jour"), this);
    grpMiseAJour->setObjectName(QStringLiteral("grpMiseAJour"));
    auto *box = new QVBoxLayout(grpMiseAJour);
    chkRechercheMaj
        = new QCheckBox(QStringLiteral("Rechercher les mises à jour au démarrage"), grpMiseAJour);
    chkRechercheMaj->setObjectName(QStringLiteral("chkRechercheMaj"));
    auto *note = new QLabel(QStringLiteral("Le choix prend effet au prochain démarrage du "
                                           "programme."),
                            grpMiseAJour);
    note->setObjectName(QStringLiteral("labMiseAJour"));
    note->setWordWrap(true);
    setReadableTextColor(note, QColor(0x60, 0x60, 0x60)); // a grey note, readable
    box->addWidget(chkRechercheMaj);
    box->addWidget(note);

    m_sections->addWidget(grpMiseAJour);

    // Where the files are: the two data files, the settings, the backups.
    grpDonnees = new QGroupBox(QStringLiteral("Données"), this);
    grpDonnees->setObjectName(QStringLiteral("grpDonnees"));
    auto *donnees = new QVBoxLayout(grpDonnees);
    auto *intro = new QLabel(QStringLiteral("Dossier de données (fichiers « Datas.ABS » et "
                                            "« Qualite.ABS », réglages, sauvegardes) :"),
                             grpDonnees);
    intro->setWordWrap(true);
    labDossierDonnees = new QLabel(grpDonnees);
    labDossierDonnees->setObjectName(QStringLiteral("labDossierDonnees"));
    labDossierDonnees->setWordWrap(true);
    labDossierDonnees->setTextInteractionFlags(Qt::TextSelectableByMouse
                                               | Qt::TextSelectableByKeyboard);
    // Must follow setTextInteractionFlags, which resets the focus policy of a selectable label to
    // click only. Strong focus lets the Tab key reach the path so that it can be selected and
    // copied from the keyboard.
    labDossierDonnees->setFocusPolicy(Qt::StrongFocus);
    labDossierDonnees->setAccessibleName(QStringLiteral("Dossier de données"));
    intro->setBuddy(labDossierDonnees);
    donnees->addWidget(intro);
    donnees->addWidget(labDossierDonnees);
    m_sections->addWidget(grpDonnees);
    // Takes up the spare height so the boxes stay at the top. It has to remain the last item of
    // the layout.
    m_sections->addStretch(1);
}

void ApplicationPage::setDossierDonnees(const QString &dir)
{
    // Qt paths use forward slashes; on Windows "C:/Olmu" is shown as "C:\Olmu".
    labDossierDonnees->setText(QDir::toNativeSeparators(dir));
}

void ApplicationPage::addSection(QWidget *section)
{
    section->setParent(this);
    // Inserts just before the final stretch. With the two built-in boxes and the stretch, count()
    // is 3, so the first added section goes to index 2 and the stretch moves to 3.
    m_sections->insertWidget(m_sections->count() - 1, section);
}

} // namespace olmu
