#include "app/ClubPage.h"

namespace olmu {

ClubPage::ClubPage(TdmdDatas *, QWidget *parent)
    : QWidget(parent)
{
}

} // namespace olmu
