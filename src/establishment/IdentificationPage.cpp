#include "establishment/IdentificationPage.h"

namespace olmu {

IdentificationPage::IdentificationPage(TdmdDatas *, QWidget *parent)
    : QWidget(parent)
{
}

void IdentificationPage::setDeveloperMode(bool) { }

} // namespace olmu
