#pragma once

#include "charts/report/PageModel.h"

#include <QDialog>

class Prompts;
class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace zetra::report {

class PageView;

// The preview of a prepared report: one page at a time, zoom (fixed steps, page width, whole page),
// page navigation, printing through the print dialog and saving as a PDF file. Errors of printing and
// saving go to the error box; the window stays open.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    enum class ZoomMode { Fixed, PageWidth, WholePage };

    ReportPreview(PreparedReport report, Prompts& prompts, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const PreparedReport& report() const { return m_report; }
    int pageCount() const { return int(m_report.pages.size()); }
    int currentPage() const { return m_page; } // from 0
    // 1 is the page at its real size on the screen.
    double zoom() const { return m_zoom; }
    ZoomMode zoomMode() const { return m_mode; }
    // The fixed zoom steps that zoomIn and zoomOut go through.
    static const QList<double>& zoomSteps();

    QAction* actFirst;
    QAction* actPrevious;
    QAction* actNext;
    QAction* actLast;
    QAction* actZoomIn;
    QAction* actZoomOut;
    QAction* actPrint;
    QAction* actSavePdf;
    QAction* actClose;

public slots:
    void setCurrentPage(int index);
    void firstPage() { setCurrentPage(0); }
    void previousPage() { setCurrentPage(m_page - 1); }
    void nextPage() { setCurrentPage(m_page + 1); }
    void lastPage() { setCurrentPage(pageCount() - 1); }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();
    void print();
    void savePdf();

signals:
    void currentPageChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyZoom();
    void updateControls();
    double fitZoom(bool wholePage) const;

    PreparedReport m_report;
    Prompts& m_prompts;
    int m_page = 0;
    double m_zoom = 1;
    ZoomMode m_mode = ZoomMode::PageWidth;
    QScrollArea* m_scroll;
    PageView* m_view;
    QSpinBox* m_pageBox;
    QLabel* m_pageCountLabel;
    QComboBox* m_zoomBox;
};

} // namespace zetra::report
