// "Paramètres" > "Application": the program's own options, one group box per
// subject, stacked from the top.
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QVBoxLayout;

namespace olmu {

class ApplicationPage : public QWidget
{
    Q_OBJECT
public:
    explicit ApplicationPage(QWidget *parent = nullptr);

    // Adds a group box (or any widget) below the existing ones.
    void addSection(QWidget *section);
    // "Rechercher les mises à jour au démarrage": set from the settings file
    // at start and read back at close by the main window.
    QCheckBox *rechercheMajBox() const { return chkRechercheMaj; }
    // The data folder shown under "Données".
    void setDossierDonnees(const QString &dir);

private:
    QCheckBox *chkRechercheMaj = nullptr;
    QGroupBox *grpMiseAJour = nullptr;
    QGroupBox *grpDonnees = nullptr;
    QLabel *labDossierDonnees = nullptr;

    QVBoxLayout *m_sections = nullptr;
};

} // namespace olmu
