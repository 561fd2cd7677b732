// The preview of a printed document: one page at a time, zoom, navigation,
// find, print, page set-up and exports (PDF, images, Excel). Escape closes
// it; zoom and size are kept in the settings file.
#pragma once

#include "report/Report.h"

#include <QDialog>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace olmu {

class ReportPageView;

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    enum class ZoomMode { Percent, PageWidth, WholePage };

    explicit ReportPreview(report::Document doc, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Shows a document modally.
    static void preview(report::Document doc, QWidget *parent = nullptr);

    const report::Document &document() const { return m_doc; }
    int currentPage() const { return m_page; }
    double zoom() const { return m_zoom; } // 1.0 = real size
    ZoomMode zoomMode() const { return m_mode; }
    QString pageText() const; // "Page 1 / 3"
    QString highlight() const { return m_highlight; }

    void goToPage(int page);
    void setZoom(double zoom);
    void setZoomMode(ZoomMode mode);
    void zoomIn();
    void zoomOut();
    // Finds the text from the page after the current one (from the current
    // one the first time), wrapping round; false when no page holds it.
    bool find(const QString &text);

    void printDocument();
    void pageSetup();
    void exportPdf();
    void exportImages();
    void exportExcel();

    ReportPageView *pageView() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    QAction *actPremiere = nullptr, *actPrecedente = nullptr, *actSuivante = nullptr,
            *actDerniere = nullptr;
    QAction *actZoomAvant = nullptr, *actZoomArriere = nullptr, *actLargeur = nullptr,
            *actPageEntiere = nullptr;
    QAction *actImprimer = nullptr, *actMiseEnPage = nullptr, *actPdf = nullptr,
            *actImage = nullptr, *actExcel = nullptr, *actFermer = nullptr;
    QLabel *labPage = nullptr;
    QLineEdit *edtRecherche = nullptr;
    QComboBox *cbbZoom = nullptr;

    void buildUi();
    void preparePrinter();
    void refresh();
    void applyZoom();
    void exportTo(const QString &title, const QString &extension, const QString &filter);

    report::Document m_doc;
    int m_page = 0;
    double m_zoom = 1.0;
    ZoomMode m_mode = ZoomMode::PageWidth;
    QString m_highlight;
    QScrollArea *m_scroll = nullptr;
    ReportPageView *m_view = nullptr;
    std::unique_ptr<QPrinter> m_printer;
};

// Paints one page of a document at a zoom.
class ReportPageView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPageView(const report::Document &doc, QWidget *parent = nullptr);
    void setPage(int page, double dotsPerMm, const QString &highlight);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const report::Document &m_doc;
    int m_page = 0;
    double m_dotsPerMm = 1;
    QString m_highlight;
};

} // namespace olmu
