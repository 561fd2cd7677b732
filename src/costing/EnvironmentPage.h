// "Environnement" page of the calculation editor: surface and yearly costs
// of operation and consumables, in two tabs.
#pragma once

#include <QWidget>

class QLabel;
class QTabWidget;

namespace olmu {

class DataTable;
class NumberEdit;
class TdmdDatas;

class EnvironmentPage : public QWidget
{
    Q_OBJECT
public:
    explicit EnvironmentPage(TdmdDatas *dm, QWidget *parent = nullptr);

    void leave(); // posts the calculation

private:
    TdmdDatas *m_dm;
    DataTable *m_calcul;
    QTabWidget *pgcEnvironnement = nullptr;
    QLabel *labSurface = nullptr;
    NumberEdit *edtCA_FT_SURFACE = nullptr;
    NumberEdit *edtCA_FT_DECONTAMINATION = nullptr;
    NumberEdit *edtCA_FT_COMPTAGE = nullptr;
    NumberEdit *edtCA_FT_DECHET = nullptr;
    NumberEdit *edtCA_FT_ISOLATEUR = nullptr;
    NumberEdit *edtCA_FT_HOTTE = nullptr;
    NumberEdit *edtCA_FT_AUTOMATE = nullptr;
    NumberEdit *edtCA_FT_PREPARATION = nullptr;
    NumberEdit *edtCA_FT_CONTROLE = nullptr;
    NumberEdit *edtCA_FT_HYGIENE = nullptr;
    NumberEdit *edtCA_FT_TRANSPORT = nullptr;
    NumberEdit *edtCA_FT_EXTERNALISATION = nullptr;
};

} // namespace olmu
