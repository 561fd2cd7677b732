/*
 * Shows what the selected equipment or staff line costs per year. The label does not know which
 * kind of line it serves: the function given to the constructor computes the cost, and
 * texteCoutLigne() words it. Changes in the line table reach actualise() through a zero-delay
 * timer, while showing the label refreshes it directly.
 */
#include "costing/CoutLigneLabel.h"

#include "storage/Datas_dmd.h"
#include "storage/GCode.h"

#include <QTimer>

namespace olmu {

QString texteCoutLigne(const std::optional<LigneCout> &ligne)
{
    if (!ligne)
        return QStringLiteral("Cette ligne n'entre pas dans le coût.");
    QString t = QStringLiteral("Coût annuel de la ligne : ") + formatMonnaie(ligne->montant);
    if (ligne->composante == Composante::MaterielProduction
        || ligne->composante == Composante::MaterielAssocie
        || ligne->composante == Composante::MaterielPrevention)
        t += QStringLiteral("\n(amortissement ") + formatMonnaie(ligne->amortissement)
            + QStringLiteral(", maintenance ") + formatMonnaie(ligne->maintenance)
            + QLatin1Char(')');
    if (ligne->part)
        t += QStringLiteral("\nsoit ") + formatDecimal2(*ligne->part)
            + QStringLiteral(" % du coût total");
    return t;
}

CoutLigneLabel::CoutLigneLabel(TdmdDatas *dm, DataTable *lignes, Cout cout, QWidget *parent)
    : QLabel(parent)
    , m_dm(dm)
    , m_lignes(lignes)
    , m_cout(std::move(cout))
{
    setWordWrap(true);
    QFont gras = font();
    gras.setBold(true);
    setFont(gras);
    // Once the events of a change are over, not on each of them.
    auto *attente = new QTimer(this);
    attente->setSingleShot(true);
    // Restarting a pending timer only resets it, so a post that also moves the current row leads
    // to one computation, not two.
    attente->setInterval(0);
    connect(attente, &QTimer::timeout, this, [this] { actualise(); });
    const auto plusTard = [attente] { attente->start(); };
    connect(m_lignes, &DataTable::currentRowChanged, this, plusTard);
    connect(m_lignes, &DataTable::afterPost, this, plusTard);
    connect(m_lignes, &DataTable::afterDelete, this, plusTard);
    connect(m_lignes, &DataTable::reloaded, this, plusTard);
}

// The share also depends on the other lines and costs of the calculation, whose changes do not all
// signal through m_lignes.
void CoutLigneLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    actualise();
}

void CoutLigneLabel::actualise()
{
    const qint64 ligne = m_lignes->currentRow() >= 0 ? m_lignes->currentKey() : -1;
    const qint64 calcul = m_dm->tblCalcul->currentKey();
    if (ligne <= 0 || calcul <= 0) {
        clear();
        return;
    }
    setText(texteCoutLigne(m_cout(m_dm->dbMain(), calcul, ligne)));
}

} // namespace olmu
