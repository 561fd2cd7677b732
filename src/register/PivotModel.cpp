/*
 * Serves a computed pivot grid to a table view, headings and totals included as ordinary cells.
 * setGrille replaces the whole grid and recomputes one minimum and maximum per measure;
 * couleurChaleur places a value between those two bounds, and data uses the resulting colour for
 * both background and text. The scales are derived from the grid, so they must be recomputed
 * whenever it changes.
 */
#include "register/PivotModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace olmu {

PivotModel::PivotModel(QObject *parent) : QAbstractTableModel(parent) { }

void PivotModel::setGrille(const GrillePivot &grille)
{
    beginResetModel();
    // Grid and scales change inside the same reset, so a view cannot paint new cells with the old
    // bounds.
    m_grille = grille;
    calculeEchelles();
    endResetModel();
}

void PivotModel::setCarteChaleur(bool active)
{
    if (active == m_carteChaleur)
        return;
    m_carteChaleur = active;
    // An empty grid has no valid corner cells to announce. Otherwise only the two colour roles are
    // notified, since texts and values do not change.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

void PivotModel::calculeEchelles()
{
    m_echelles.clear();
    for (const QVector<CaseGrille> &ligne : std::as_const(m_grille.cases))
        for (const CaseGrille &c : ligne) {
            // Totals would stretch the scale and leave the ordinary cells nearly alike, so they
            // take no part in it.
            if (c.entete || c.total || !c.valeur)
                continue;
            auto it = m_echelles.find(c.mesure);
            if (it == m_echelles.end())
                m_echelles.insert(c.mesure, {*c.valeur, *c.valeur});
            else
                *it = {std::min(it->first, *c.valeur), std::max(it->second, *c.valeur)};
        }
}

std::optional<QColor> PivotModel::couleurChaleur(int ligne, int colonne) const
{
    if (!m_carteChaleur || ligne < 0 || ligne >= rowCount() || colonne < 0 || colonne >= columnCount())
        return std::nullopt;
    const CaseGrille &c = m_grille.cases.at(ligne).at(colonne);
    if (c.entete || c.total || !c.valeur || !m_echelles.contains(c.mesure))
        return std::nullopt;
    const auto [min, max] = m_echelles.value(c.mesure);
    // With bounds 2 and 10, the value 4 gives t = 0.25. When all values of a measure are equal the
    // division would be by zero, so they take the deepest blue.
    const double t = max > min ? (*c.valeur - min) / (max - min) : 1.0;
    // A sequential blue scale, from a pale tint to a deep blue.
    const QColor clair(0xEF, 0xF5, 0xFB), fonce(0x08, 0x45, 0x94);
    return QColor::fromRgbF(float(clair.redF() + (fonce.redF() - clair.redF()) * t),
                            float(clair.greenF() + (fonce.greenF() - clair.greenF()) * t),
                            float(clair.blueF() + (fonce.blueF() - clair.blueF()) * t));
}

int PivotModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_grille.cases.size());
}

int PivotModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_grille.cases.isEmpty())
        return 0;
    // The first row gives the width for all, and cells are read with at(), so every row of the
    // grid must have the same number of cells.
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
        // Gives the raw number where there is one, so a reader of this role does not have to parse
        // the formatted text.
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
    case Qt::ForegroundRole:
        // White text on the darker blues and black on the paler ones. Headings and totals get no
        // heat colour and fall through to the next test.
        if (const auto fond = couleurChaleur(index.row(), index.column()))
            return QBrush(fond->lightnessF() < 0.55 ? Qt::white : Qt::black);
        if (c.entete || c.total)
            return QBrush(Qt::black); // on their own light shade
        return {};
    case Qt::BackgroundRole:
        if (const auto fond = couleurChaleur(index.row(), index.column()))
            return QBrush(*fond);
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
