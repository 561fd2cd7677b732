// The "Imprimer" button of the stages tab: previews the printed list of
// stages after storing pending edits of stages, points and descriptions.
#pragma once

class QWidget;

namespace olmu {

class TdmdDatas;

void imprimeListeEtapes(QWidget *parent, TdmdDatas *dm);

} // namespace olmu
