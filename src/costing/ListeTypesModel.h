// The prevention types offered to one staff line of the "Prévention" page.
#pragma once

#include "costing/CalculStore.h"

#include <QAbstractTableModel>

namespace olmu {

// The in-memory list of prevention types of one staff line: "Se" (ticked
// when selected) and "Désignation".
class ListeTypesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ListeTypesModel(QObject *parent = nullptr);
    void setListe(const QList<ChoixTypePrevention> &liste);
    const QList<ChoixTypePrevention> &liste() const { return m_liste; }
    // Sets every row to not selected, percentage 0, then applies `selection`.
    void charge(const QHash<qint64, double> &selection);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void selectionEdited(); // the user ticked or unticked a type

private:
    QList<ChoixTypePrevention> m_liste;
};

} // namespace olmu
