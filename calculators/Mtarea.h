#pragma once
// "Area Calculator": sums an area out of simple shapes (rectangles, parallelograms,
// trapezoids, triangles, circles, cones) added to or subtracted from a running total in
// square feet, and shows it with waste and, when asked, as roofing squares rounded to
// bundles. The calculations travel in and out as text, three lines per row (shape,
// calculation, area); the waste and rounding settings live in a record the caller lends.

#include <QDialog>
#include <QStringList>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
namespace orv::db {
class DataSet;
class MemTable;
} // namespace orv::db
namespace orv::dataui {
class DataSource;
}
namespace orv::controls {
class TMagicStringGrid;
class TXXNumericDBEdit;
} // namespace orv::controls

// The squares with waste of `area` square feet, rounded by the settings `fontSize` ("0"
// quarter bundles, "1" third bundles, "2" half bundles, "3" whole squares) in the
// direction `fontColor` ("0" down, "1" up; anything else leaves them unrounded).
double ApplyShapeWasteAndRounding(const QString &fontSize, const QString &fontColor, double area, double waste);
// The same with the settings of `record`'s FontSize and FontColor fields.
double ApplyShapeWasteAndRounding(orv::db::DataSet *record, double area, double waste);

class TForm_MTArea : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTArea(QWidget *owner = nullptr);
    ~TForm_MTArea() override;

    // The settings record (Waste, Fl/Sq, FontSize, FontColor): the caller links its
    // dataset before showing.
    orv::dataui::DataSource *DataSource2 = nullptr;
    // The calculations, three lines per row; filled by the caller, rewritten by "Done".
    QStringList ExchangeText;
    // 1 after "Done", 2 after "Cancel", 0 otherwise.
    int Result = 0;
    double Total() const { return m_total; }

    void ShowAreaTotals(double waste);
    void FocusShapeEdit();

    void FormShow();
    void SBSquareClick(int page);
    void BAClick(bool add);
    void SpeedButton1Click(); // "Clear"
    void SpeedButton2Click(); // "Delete"
    void SB_DoneClick();
    void SB_CancelClick();
    void SB_HelpClick();
    void DBEdit1Exit();
    void DBCheckBox1Click();
    void RG_RoundToClick();
    void RG_RoundUpClick();
    void CB_RoofTypeChange();

    orv::db::MemTable *Scratch() const { return m_scratch.get(); }
    QList<QPushButton *> ShapeButtons;
    QStackedWidget *Notebook = nullptr;
    orv::controls::TMagicStringGrid *Grid = nullptr;
    QLabel *L_Computed = nullptr, *L_Effective = nullptr, *L_InPlace = nullptr, *L_WithWaste = nullptr,
           *L_Rounded = nullptr;
    QStackedWidget *TotalsPages = nullptr; // "Area" and "Squares"
    orv::controls::TXXNumericDBEdit *DBEdit1 = nullptr, *DBEdit2 = nullptr;
    QCheckBox *DBCheckBox1 = nullptr;
    QGroupBox *RG_RoundTo = nullptr, *RG_RoundUp = nullptr;
    QButtonGroup *RoundTo = nullptr, *RoundUp = nullptr;
    QComboBox *CB_RoofType = nullptr;
    QPushButton *BAdd = nullptr, *BSubtract = nullptr, *SpeedButton1 = nullptr, *SpeedButton2 = nullptr,
                *SB_Done = nullptr, *SB_Cancel = nullptr, *SB_Help = nullptr;

    // Escape: closes without a result.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    orv::db::DataSet *settings() const;
    QString setting(const char *field) const;
    void setSetting(const char *field, const QVariant &value);
    double waste() const;
    double scratch(int measure) const;
    void clearList();
    // The row to write: the last, after appending one when the first is used.
    int nextRow();

    std::unique_ptr<orv::db::MemTable> m_scratch;
    orv::dataui::DataSource *m_scratchSource = nullptr;
    QList<QWidget *> m_firstEdits; // per page
    double m_total = 0;
    bool m_shown = false;
    bool m_loading = false;
};
