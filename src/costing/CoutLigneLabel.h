// The selected line's own yearly cost, under the fields of an equipment or a
// staff line: computed from the stored rows whenever the line is posted or
// another line is selected; hidden while no line is selected.
#pragma once

#include "costing/CostComputation.h"

#include <QLabel>
#include <functional>
#include <optional>

namespace olmu {

class DataTable;
class TdmdDatas;

class CoutLigneLabel : public QLabel
{
    Q_OBJECT
public:
    // `cout` gives the line's cost: (main file, calculation, line key).
    using Cout = std::function<std::optional<LigneCout>(const QSqlDatabase &, qint64, qint64)>;
    CoutLigneLabel(TdmdDatas *dm, DataTable *lignes, Cout cout, QWidget *parent = nullptr);

    void actualise();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TdmdDatas *m_dm;
    DataTable *m_lignes;
    Cout m_cout;
};

// The text shown for a line's cost ("Coût annuel de la ligne : 25 000,00 €...").
QString texteCoutLigne(const std::optional<LigneCout> &ligne);

} // namespace olmu
