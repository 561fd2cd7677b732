#include "app/MainWindow.h"

namespace olmu {

TfrmMain::TfrmMain(TdmdDatas *, QWidget *parent)
    : QMainWindow(parent)
{
}

} // namespace olmu
