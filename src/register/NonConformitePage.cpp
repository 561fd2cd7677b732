#include "register/NonConformitePage.h"

namespace olmu {

NonConformitePage::NonConformitePage(TdmdDatas *, QWidget *parent)
    : QWidget(parent)
{
}

} // namespace olmu
