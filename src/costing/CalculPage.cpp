#include "costing/CalculPage.h"

namespace olmu {

CalculPage::CalculPage(TdmdDatas *, QWidget *parent)
    : QWidget(parent)
{
}

} // namespace olmu
