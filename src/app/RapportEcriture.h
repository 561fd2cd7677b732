// Shows, through the prompts interface, every edit that the data module could
// not write: one message per failure, after the event that caused it (never
// inside a focus change), the same message not queued twice.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace olmu {

class TdmdDatas;

class RapportEcriture : public QObject
{
    Q_OBJECT
public:
    RapportEcriture(TdmdDatas *dm, QWidget *window);

    // While muted (the closing of the program asks its own question),
    // failures are not shown.
    void setMuet(bool muet);
    // Drops the messages not shown yet.
    void oublie() { m_enAttente.clear(); }

private:
    void signale(const QString &message);
    void affiche();

    QPointer<QWidget> m_window;
    QStringList m_enAttente;
    bool m_muet = false;
    bool m_affichage = false;
};

} // namespace olmu
