// "Présentation" > "Paramètres": the administrator gate and the page control
// pgcParametres ("Application", "Production", "Non-conformités").
#pragma once

#include <QWidget>

class QTabWidget;

namespace olmu {

class TdmdDatas;
class ApplicationPage;

class ParametresPage : public QWidget
{
    Q_OBJECT
public:
    explicit ParametresPage(TdmdDatas *dm, QWidget *parent = nullptr);
    ApplicationPage *applicationPage() const { return m_application; }
    QTabWidget *pgcParametres() const { return m_pgcParametres; }

private:
    ApplicationPage *m_application = nullptr;
    QTabWidget *m_pgcParametres = nullptr;
};

} // namespace olmu
