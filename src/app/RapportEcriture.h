// Shows, through the prompts interface, every edit that the data module could
// not write: one question per failure, after the event that caused it (never
// inside a focus change), the same message not queued twice. The question
// offers to cancel the edit: Yes gives back the stored values, No leaves the
// edit pending, to be corrected.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace olmu {

class DataTable;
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
    void signale(DataTable *table, const QString &message);
    void affiche();

    struct Echec
    {
        QString message;
        QPointer<DataTable> table;
    };
    QPointer<QWidget> m_window;
    QList<Echec> m_enAttente;
    bool m_muet = false;
    bool m_affichage = false;
};

} // namespace olmu
