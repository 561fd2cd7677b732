/*
 * Presents a list of prevention types as a flat two-column table whose first column is a check
 * box. setListe replaces the rows, charge changes only their selection, and setData takes the
 * user's ticks.
 */
#include "costing/ListeTypesModel.h"

namespace olmu {

ListeTypesModel::ListeTypesModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void ListeTypesModel::setListe(const QList<ChoixTypePrevention> &liste)
{
    beginResetModel();
    m_liste = liste;
    endResetModel();
}

// The rows stay, so dataChanged is enough and the view keeps its position. selectionEdited is not
// emitted: loading a selection does not count as an edit. An empty list has no last row to signal.
void ListeTypesModel::charge(const QHash<qint64, double> &selection)
{
    AppliqueSelection(m_liste, selection);
    if (!m_liste.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_liste.size()) - 1, 1));
}

int ListeTypesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_liste.size());
}

int ListeTypesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ListeTypesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_liste.size())
        return {};
    const ChoixTypePrevention &c = m_liste.at(index.row());
    if (index.column() == 0 && role == Qt::CheckStateRole)
        return c.selection ? Qt::Checked : Qt::Unchecked;
    if (index.column() == 1 && role == Qt::DisplayRole)
        return c.nom;
    return {};
}

bool ListeTypesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // Only a full check selects the row. Its percentage is left as it was.
    m_liste[index.row()].selection = value.toInt() == Qt::Checked;
    emit dataChanged(index, index);
    emit selectionEdited();
    return true;
}

Qt::ItemFlags ListeTypesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ListeTypesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Se") : QStringLiteral("Désignation");
}

} // namespace olmu
