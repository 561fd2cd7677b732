#include "register/PivotModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace olmu {

PivotModel::PivotModel(QObject *parent) : QAbstractTableModel(parent) { }

void PivotModel::setGrille(const GrillePivot &grille)
{
    beginResetModel();
    m_grille = grille;
    endResetModel();
}

int PivotModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_grille.cases.size());
}

int PivotModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_grille.cases.isEmpty())
        return 0;
    return int(m_grille.cases.first().size());
}

QVariant PivotModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const CaseGrille &c = m_grille.cases.at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return c.texte;
    case Qt::EditRole:
        return c.valeur ? QVariant(*c.valeur) : QVariant(c.texte);
    case Qt::TextAlignmentRole:
        if (!c.entete)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        if (c.entete || c.total) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::BackgroundRole:
        if (c.entete)
            return QBrush(QColor(0xE4, 0xEA, 0xF2));
        if (c.total)
            return QBrush(QColor(0xF4, 0xF6, 0xF9));
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags PivotModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace olmu
