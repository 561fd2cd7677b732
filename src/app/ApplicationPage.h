// "Paramètres" > "Application": the program's own options.
#pragma once

#include <QWidget>

class QCheckBox;

namespace olmu {

class ApplicationPage : public QWidget
{
    Q_OBJECT
public:
    explicit ApplicationPage(QWidget *parent = nullptr);
    QCheckBox *chkRechercheMaj = nullptr; // "Rechercher les mises à jour au démarrage"
};

} // namespace olmu
