// "Présentation" > "Club utilisateur": the club text.
#pragma once

#include <QWidget>

namespace olmu {

class TdmdDatas;

class ClubPage : public QWidget
{
    Q_OBJECT
public:
    explicit ClubPage(TdmdDatas *dm, QWidget *parent = nullptr);

};

} // namespace olmu
