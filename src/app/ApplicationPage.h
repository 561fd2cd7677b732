// "Paramètres" > "Application": the program's own options, one group box per
// subject, stacked from the top.
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QVBoxLayout;

namespace olmu {

class ApplicationPage : public QWidget
{
    Q_OBJECT
public:
    explicit ApplicationPage(QWidget *parent = nullptr);

    // Adds a group box (or any widget) below the existing ones.
    void addSection(QWidget *section);

    QCheckBox *chkRechercheMaj = nullptr; // "Rechercher les mises à jour au démarrage"
    QGroupBox *grpMiseAJour = nullptr;

private:
    QVBoxLayout *m_sections = nullptr;
};

} // namespace olmu
