#include "app/MainWindow.h"
#include "storage/Datas_dmd.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    olmu::TdmdDatas dm;
    olmu::TfrmMain w(&dm);
    w.show();
    return app.exec();
}
