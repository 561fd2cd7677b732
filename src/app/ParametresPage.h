// "Présentation" > "Paramètres": the administrator gate and the page control
// pgcParametres ("Application", "Production", "Non-conformités").
//
// The page shows the gate (a label and "Afficher les paramètres") until the
// administrator prompt is passed; then pgcParametres appears, holding the two
// reference-list windows, created at the first success and kept. Each time
// the page is shown again, pgcParametres is hidden: every visit passes the
// gate.
#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class QTabWidget;

namespace olmu {

class AdminCodeBox;
class ApplicationPage;
class TdmdDatas;
class TfrmParametreNc;
class TfrmParametreProduction;

class ParametresPage : public QWidget
{
    Q_OBJECT
public:
    explicit ParametresPage(TdmdDatas *dm, QWidget *parent = nullptr);
    ApplicationPage *applicationPage() const { return m_application; }
    QTabWidget *pgcParametres() const { return m_pgcParametres; }

    AdminCodeBox *adminCodeBox() const { return m_adminCode; }

    // The reference-list windows, once the gate has been passed.
    TfrmParametreProduction *frmParametreProduction() const;
    TfrmParametreNc *frmParametreNc() const;

    void btnAfficherParametresClick();
    // Locks the page again: pgcParametres hidden, pending edits posted.
    void tsParametresShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *pnlVerrou = nullptr; // the gate: label and button
    QPushButton *btnAfficherParametres = nullptr;
    QWidget *tsApplication = nullptr;
    QWidget *tsParametreProduction = nullptr;
    QWidget *tsParametreNc = nullptr;

    void tsParametreProductionExit();
    void tsParametreNcExit();

    TdmdDatas *m_dm;
    ApplicationPage *m_application = nullptr;
    AdminCodeBox *m_adminCode = nullptr;
    QTabWidget *m_pgcParametres = nullptr;
    QPointer<TfrmParametreProduction> m_frmProduction;
    QPointer<TfrmParametreNc> m_frmNc;
    int m_previousTab = 0;
};

} // namespace olmu
