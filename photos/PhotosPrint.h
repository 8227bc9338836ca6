#pragma once
// The claim report's photo sheets (print item "Photo Sheets"): the chosen photos of the
// claim, 2, 4, 8 or 16 to a page, numbered from a given photo and page number, followed
// by blank photo sheets for handwritten logs. Also the drawing pieces that the blank
// photo sheets of the claim commands share.

#include "printing/ORVPrint.h"

#include <QImage>
#include <QString>

#include <memory>

class QComboBox;
class QSpinBox;
class TPrintOrderLists;
namespace orv::db {
class Table;
}

// Eight strokes along the edges of the box, `arm` long from each corner.
void PrintCornerMarks(orv::report::ReportCanvas &report, double left, double top, double width, double height,
                      double arm);
// One blank photo sheet (two photo places with ruled log lines) on the current page:
// header, footer ("Page ___ of ___", "PHOTO-1/" and the version).
void PrintBlankPhotoSheetPage(orv::report::ReportCanvas &report);
// The log beside a large photo place at `x` from the current line: "Photo #", "Date" and
// "Taken By" with their values, then the comment (at most 18 lines) or, without one, nine
// ruled lines for handwriting.
void PrintPhotoLog(orv::report::ReportCanvas &report, double x, int number, const QString &date,
                   const QString &takenBy, const QString &comment);
// Decodes a photo's stored bytes for a print box of `boxInches`, at most 300 dots per
// inch of it; null when the data is no picture or does not decode.
QImage DecodePhotoForPrint(const QByteArray &data, const QSizeF &boxInches);
// Draws the picture fitted into the box from its top-left corner, or stretched to it.
void DrawPictureInBox(orv::report::ReportCanvas &report, const QImage &image, const QRectF &box, bool stretch);
// "M/D/YY" without leading zeros; empty for no date.
QString PhotoDateText(const QDate &date);

class TForm_PhotosPrint : public TForm_ORVPrint {
    Q_OBJECT
public:
    explicit TForm_PhotosPrint(QWidget *parent = nullptr);
    ~TForm_PhotosPrint() override;
    void SaveOptions(orv::db::Field &field) override;
    void LoadOptions(orv::db::Field &field) override;
    void BeginPrint() override;
    void Print(orv::report::ReportCanvas &report) override;

    TPrintOrderLists *lists() const { return m_lists; }
    QSpinBox *blankCount() const { return m_blank; }
    QSpinBox *photoStart() const { return m_photoStart; }
    QSpinBox *pageStart() const { return m_pageStart; }
    QComboBox *perPage() const { return m_perPage; }

    QByteArray OptionsIniText() const;
    void LoadOptionsIniText(const QByteArray &text);

private:
    void printPhoto(orv::report::ReportCanvas &report, int id, int n, int index, double x, double y, int photoNumber);
    void setMargins(orv::report::ReportCanvas &report);

    std::unique_ptr<orv::db::Table> m_table;
    TPrintOrderLists *m_lists;
    QSpinBox *m_blank;
    QSpinBox *m_photoStart;
    QSpinBox *m_pageStart;
    QComboBox *m_perPage;
};

// Registers print item type 4.
void RegisterPhotosPrintItem();
