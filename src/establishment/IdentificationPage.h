// "Présentation" > "Identification": the establishment row.
#pragma once

#include <QWidget>

namespace olmu {

class TdmdDatas;

class IdentificationPage : public QWidget
{
    Q_OBJECT
public:
    explicit IdentificationPage(TdmdDatas *dm, QWidget *parent = nullptr);
    // Ctrl+Alt+Z reveals the reset button until the program ends.
    void setDeveloperMode(bool on);
};

} // namespace olmu
