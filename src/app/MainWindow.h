// The main window frmMain: tabs, bottom bar, status bar.
#pragma once

#include <QMainWindow>

namespace olmu {

class TdmdDatas;

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(TdmdDatas *dm, QWidget *parent = nullptr);
};

} // namespace olmu
