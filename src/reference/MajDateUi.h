// "Maj. Date" of the production reference lists window: writes "Majs.txt"
// beside the program and sends it to the maker's FTP folder, off the
// interface thread.
#pragma once

#include "common/FtpTransferUi.h"

class QAbstractButton;
class QWidget;

namespace olmu {

class MajDateUi : public FtpTransferUi
{
    Q_OBJECT
public:
    MajDateUi(QAbstractButton *button, QWidget *window, const QString &programDir,
              const QString &settingsFile);

    void btnMajDateClick();

private:
    QAbstractButton *m_button;
    QString m_programDir;
};

} // namespace olmu
