// "Production / Qualité": the calculation list and the embedded editor.
#pragma once

#include <QWidget>

namespace olmu {

class TdmdDatas;

class CalculPage : public QWidget
{
    Q_OBJECT
public:
    explicit CalculPage(TdmdDatas *dm, QWidget *parent = nullptr);

};

} // namespace olmu
