#include "app/ApplicationPage.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace olmu {

ApplicationPage::ApplicationPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    chkRechercheMaj = new QCheckBox(QStringLiteral("Rechercher les mises à jour au démarrage"), this);
    chkRechercheMaj->setObjectName(QStringLiteral("chkRechercheMaj"));
    layout->addWidget(chkRechercheMaj);
    layout->addStretch(1);
}

} // namespace olmu
