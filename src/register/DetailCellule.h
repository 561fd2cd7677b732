// The non-conformities behind a figure of the analysis grid (a cell or a
// total): number, date, service and first description; the sheet of the
// selected one opens in the report preview, from which it prints.
#pragma once

#include "register/CausesNc.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace olmu {

class TdmdDatas;

class DetailCellule : public QDialog
{
    Q_OBJECT
public:
    DetailCellule(TdmdDatas *dm, const QString &titre, const QVector<qint64> &cles,
                  QWidget *parent = nullptr);

    // Previews the sheet of the selected non-conformity.
    void btnFicheDetailClick();
    const QVector<ResumeNc> &liste() const { return m_liste; }

private:
    QLabel *labDetailCellule = nullptr;
    QTableWidget *grdDetailCellule = nullptr;
    QPushButton *btnFicheDetail = nullptr;
    QPushButton *btnFermer = nullptr;

    TdmdDatas *m_dm;
    QVector<ResumeNc> m_liste;
};

} // namespace olmu
