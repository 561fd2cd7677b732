#include "app/ApplicationPage.h"

#include "common/Contrast.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace olmu {

ApplicationPage::ApplicationPage(QWidget *parent)
    : QWidget(parent)
{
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
    m_sections->addStretch(1);
}

void ApplicationPage::addSection(QWidget *section)
{
    section->setParent(this);
    m_sections->insertWidget(m_sections->count() - 1, section);
}

} // namespace olmu
