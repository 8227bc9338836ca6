#pragma once
// The diagram document: the editor of one sketch of the claim (a DIAGS.DB row), docked in
// the main window's document panel. Around its drawing component it keeps the diagram's
// name, notes, compass heading and area calculations, the switch between drawing to scale
// and freehand, the "Join" option, and saving to and loading from the diagram library.
// Made for record id -1 it prints the blank diagram sheet instead.

#include "foundation/OrvaneReportForm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TForm_KRDrawMode;
class TForm_KRResize;
namespace orv::db {
class DataSet;
class Table;
}
namespace orv::dataui {
class DataSource;
}
namespace orv::sketch {
class TKRDraw;
}

// What the diagram library dialog is asked and answers.
struct DiagramLibraryRequest {
    bool save = false;   // save mode (else load mode)
    QString name;        // save: the current name in, the chosen name out
    int category = 0;    // save: the chosen category id
    int unique = 0;      // load: the chosen entry's key
};
// The library dialog: true when it ended with Yes. Registered by the diagram library at
// start-up.
using DiagramLibraryDialog = std::function<bool(QWidget *owner, DiagramLibraryRequest &request)>;
void SetDiagramLibraryDialog(DiagramLibraryDialog dialog);
const DiagramLibraryDialog &GetDiagramLibraryDialog();

// The converter of diagrams stored in the old metafile format into drawing text: true when
// `target` holds drawing text afterwards. No converter exists in this version.
bool ConvertMetafileDiagram(const QString &source, const QString &target, int scale);

// The marker values of a row in the drawing format.
inline constexpr double kDiagramMarker = -6969;

// Whether a DIAGS.DB row carries the markers of the drawing format.
bool DiagramRowUpgraded(const orv::db::DataSet &row);
// The one-time upgrade of a row (in edit state) to the drawing format: an old picture is
// converted, the markers set and the user's drawing preferences applied, each step posted
// with the given message ids and the row left in edit state. False, with the edit
// cancelled, when an old picture cannot be converted.
bool UpgradeDiagramRow(orv::db::Table &table, orv::sketch::TKRDraw &draw, orv::dataui::DataSource &source,
                       int editMsg, int postMsg, bool withShowGrid);
// The user's drawing preferences (freehand, canvas, grid step, font, zoom and, when asked,
// the grid shown) applied to a drawing.
void ApplyDrawingPreferences(orv::sketch::TKRDraw &draw, bool withShowGrid);

class TForm_Diag32 : public TOrvaneReportForm {
    Q_OBJECT
public:
    // Record id -1 prints the blank diagram sheet (the caller frees the form); any other
    // id opens that row of `tableName` in the claim folder `databaseName`.
    static TForm_Diag32 *CreateForDiagram(QWidget *owner, QTreeWidget *claimOutline, int recordId,
                                          const QString &tableName, const QString &databaseName);
    TForm_Diag32(QWidget *owner, QTreeWidget *claimOutline, int recordId, const QString &tableName,
                 const QString &databaseName);
    ~TForm_Diag32() override;

    void PrintDocument() override;
    void DeleteKeyPressed() override;
    bool CloseDocument() override;

    orv::sketch::TKRDraw *Drawing() const { return KRDraw1; }
    orv::db::Table *DiagramTable() const { return m_table.get(); }
    // False when the row was not found, is in the old format or holds no drawing text: the
    // document then only shows, and never stores.
    bool Editable() const { return m_editable; }

    // None of the controls exist on the form made to print the blank sheet.
    QLineEdit *EDescription = nullptr;
    QPushButton *BB_Tools = nullptr, *BitBtn2 = nullptr, *BB_Comments = nullptr, *BB_Save = nullptr,
                *BB_Compass = nullptr, *BitBtn3 = nullptr, *BB_Help = nullptr, *BB_Load = nullptr;
    QPushButton *GS_Scale = nullptr, *GS_Free = nullptr, *csSculptButton1 = nullptr, *GS_QuickDraw = nullptr;
    QLabel *DBText1 = nullptr, *Label2 = nullptr, *Image1 = nullptr; // the orientation text, its caption, the compass
    QCheckBox *CheckBox1 = nullptr;
    QLabel *Label1 = nullptr, *Label3 = nullptr;
    orv::sketch::TKRDraw *KRDraw1 = nullptr;
    TForm_KRDrawMode *DrawMode = nullptr;
    TForm_KRResize *Resize = nullptr;

public slots:
    void EDescriptionChange();
    void BB_ToolsClick();
    void BitBtn2Click();
    void BB_CommentsClick();
    void BB_SaveClick();
    void BB_CompassClick();
    void BitBtn3Click();
    void BB_HelpClick();
    void BB_LoadClick();
    void ModeSwitchClick();
    void OrientationClick();
    void CheckBox1Click();

protected:
    void ApplyReadOnly(bool readOnly) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Create();
    bool Upgraded() const;
    // True when the row may be edited afterwards.
    bool UpgradeRow();
    void ApplyDrawingPreferences();
    void ShowMode();
    void OpenViewOnly(const QString &why);
    void DrawMouseDown();
    void DrawMouseMove(Qt::KeyboardModifiers shift);
    void DrawMouseUp();

    QTreeWidget *m_outline;
    int m_recordId;
    QString m_claimDir;
    std::unique_ptr<orv::db::Table> m_table;
    orv::dataui::DataSource *m_source;
    bool m_found = false;
    bool m_editable = false;
    bool m_shown = false;
    // The canvas kept while drawing freehand.
    bool m_canvasSaved = false;
    int m_savedVirtualSize = 0;
    double m_savedUnitsPerDot = 0;
    bool m_savedShowGrid = false;
};
