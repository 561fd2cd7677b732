#include "app/ParametresPage.h"

#include "app/ApplicationPage.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace olmu {

ParametresPage::ParametresPage(TdmdDatas *, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_pgcParametres = new QTabWidget(this);
    m_pgcParametres->setObjectName(QStringLiteral("pgcParametres"));
    m_application = new ApplicationPage(m_pgcParametres);
    m_pgcParametres->addTab(m_application, QStringLiteral("Application"));
    layout->addWidget(m_pgcParametres);
}

} // namespace olmu
