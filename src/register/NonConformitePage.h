// "Non-conformités": the register, the observation periods and the analyses.
#pragma once

#include <QWidget>

namespace olmu {

class TdmdDatas;

class NonConformitePage : public QWidget
{
    Q_OBJECT
public:
    explicit NonConformitePage(TdmdDatas *dm, QWidget *parent = nullptr);

};

} // namespace olmu
