// The upload button of the main window's bottom bar: the checks and the
// question, the FTP password, the transfer of both snapshots off the
// interface thread with the green "Progression" bar, the end messages.
#pragma once

#include "common/FtpTransferUi.h"

class QAbstractButton;
class QProgressBar;
class QWidget;

namespace olmu {

class TdmdDatas;

class EnvoiBaseUi : public FtpTransferUi
{
    Q_OBJECT
public:
    EnvoiBaseUi(TdmdDatas *dm, QAbstractButton *button, QProgressBar *bar, QWidget *window,
                const QString &settingsFile);

    void btnEnvoiClick();

private:
    TdmdDatas *m_dm;
    QAbstractButton *m_button;
    QProgressBar *m_bar;
};

} // namespace olmu
