// The analysis grid as a table model: heading rows and columns are cells
// of their own (bold, shaded), values are right-aligned French numbers.
#pragma once

#include "register/Pivot.h"

#include <QAbstractTableModel>

namespace olmu {

class PivotModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PivotModel(QObject *parent = nullptr);

    void setGrille(const GrillePivot &grille);
    const GrillePivot &grille() const { return m_grille; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    GrillePivot m_grille;
};

} // namespace olmu
