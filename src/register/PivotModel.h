// The analysis grid as a table model: heading rows and columns are cells
// of their own (bold, shaded), values are right-aligned French numbers.
#pragma once

#include "register/Pivot.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <optional>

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

    // Colours the value cells (totals excluded) by their value, from light
    // to dark, each measure on its own scale; the text stays readable.
    void setCarteChaleur(bool active);
    bool carteChaleur() const { return m_carteChaleur; }
    // The heat-map colour of a cell, when it has one.
    std::optional<QColor> couleurChaleur(int ligne, int colonne) const;

private:
    void calculeEchelles();

    GrillePivot m_grille;
    bool m_carteChaleur = false;
    QHash<int, std::pair<double, double>> m_echelles; // measure -> (min, max)
};

} // namespace olmu
