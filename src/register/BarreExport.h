// The export controls of "Périodes d'observation": the document list
// `cbbExport` and "Exporter", which writes the selected period's
// non-conformities to an Excel workbook.
#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;

namespace olmu {

class TdmdDatas;

class BarreExport : public QWidget
{
    Q_OBJECT
public:
    explicit BarreExport(TdmdDatas *dm, QWidget *parent = nullptr);

    QComboBox *cbbExport = nullptr;
    QPushButton *btnExporter = nullptr;

    void btnExporterClick();

private:
    TdmdDatas *m_dm;
};

} // namespace olmu
