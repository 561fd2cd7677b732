// The check of a start that follows a run that did not end cleanly (its lock
// file was left behind): both files are checked before they are opened, on
// a thread of their own, under a progress window that keeps painting.
#pragma once

#include <QString>

class QWidget;

namespace olmu {

// True when one of the files of `dataDir` is damaged: the caller then opens
// them with the check (TdmdDatas::setVerificationAOuverture), which refuses
// the damaged one and offers its latest backup.
bool verifieApresInterruption(const QString &dataDir, QWidget *parent = nullptr);

} // namespace olmu
