#pragma once
// The print item of one diagram of the claim: the diagram page (title, the drawing in its
// square frame, the notes and the compass orientation) followed by the pages of the
// diagram's area calculations. Its one option stretches the drawing to fit the frame.

#include "printing/ORVPrint.h"

#include <QRectF>

#include <memory>

class QCheckBox;
class QLabel;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataSource;
}
namespace orv::sketch {
class TKRDraw;
}

class TForm_DiagramPrint : public TForm_ORVPrint {
    Q_OBJECT
public:
    explicit TForm_DiagramPrint(QWidget *owner = nullptr);
    ~TForm_DiagramPrint() override;

    void SaveOptions(orv::db::Field &field) override;
    void LoadOptions(orv::db::Field &field) override;
    void BeginPrint() override;
    void EndPrint() override;
    void Print(orv::report::ReportCanvas &report) override;

    QLabel *Label1 = nullptr;
    QCheckBox *CB_Stretch = nullptr;
    orv::sketch::TKRDraw *KRDraw1 = nullptr;

private:
    void PrintDiagramPage(orv::report::ReportCanvas &report);
    void PrintCalculations(orv::report::ReportCanvas &report);
    void StartCalculationPage(orv::report::ReportCanvas &report, int page);
    QString SpacedTitle() const;

    std::unique_ptr<orv::db::Table> m_table;
    orv::dataui::DataSource *m_source = nullptr;
    bool m_found = false;
    double m_savedZoom = 1;
    bool m_savedStretch = true;
};

// Registers the item as print item type 2.
void RegisterDiagramPrintItem();

// Draws diagram `diagramId` of the claim folder's Diags.db into `square` (page inches)
// without showing anything; false when the row is not found or holds no drawing.
bool PrintDiagramSketch(orv::report::ReportCanvas &report, const QString &claimFolder, int diagramId,
                        const QRectF &square);

// The value of a calculation line's area text: false when it is not a number.
bool CalculationLineArea(const QString &text, double &area);
// `value` rounded to the nearest whole number, a half to the even neighbour.
int RoundHalfToEven(double value);
