#pragma once
// A data-aware grid that shows each record as a copy of one panel of data-aware
// controls. The live panel (a sibling of the grid on the same form) sits over the current
// record's row, where the user edits directly (the user's scrolling takes the record
// along, as a grid's scroll bar does); every other visible row shows a picture of
// the panel filled with that row's record, painted by the grid. An optional title panel
// heads the rows. Only the visible rows are painted, each from the rows that the grid's
// model reads in blocks, so a grid over thousands of records scrolls as fast as a plain
// grid. A click on a painted control moves the record there and passes the click to the
// live control; the form hands its key presses to HandleFormKey for the record keys.

#include "controls/XXAbsCtl.h"
#include "platform/dataui/DataGrid.h"

#include <QPointer>

#include <functional>

class QPainter;

namespace orv::controls {

enum TMROFlag : unsigned {
    mroAutoCursor = 1u << 0,
    mroMouseClick = 1u << 1,
    mroBtnWidth = 1u << 2,
};
using TMROFlags = unsigned;

// The grid options (as a set of flags).
enum TDBGridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
};
using TDBGridOptions = unsigned;

enum TDBGridKeyOption : unsigned {
    dgEnterToTab = 1u << 0,
    dgAllowDelete = 1u << 1,
    dgAllowInsert = 1u << 2,
};
using TDBGridKeyOptions = unsigned;

// Paints a record-panel child (or the panel's background) of a painted row; `origin`
// is the picture's top-left corner (for the background: the row's rectangle).
using TMRODrawEvent = std::function<void(QObject *sender, QWidget *control, const QRect &cellRect, QPainter &painter)>;
// Gives the text that a lookup combo shows in a painted row.
using TMROPrepareEvent = std::function<void(QObject *sender, QWidget *control, QString &text)>;

class TtaDBMRO : public dataui::DataGrid {
    Q_OBJECT
public:
    // The width of the row indicator column.
    static constexpr int kIndicatorWidth = 11;

    explicit TtaDBMRO(QWidget *parent = nullptr);
    ~TtaDBMRO() override;

    bool AutoHeight() const { return m_autoHeight; }
    void SetAutoHeight(bool on);
    bool AutoWidth() const { return m_autoWidth; }
    void SetAutoWidth(bool on);
    bool AutoTitleHeight() const { return m_autoTitleHeight; }
    void SetAutoTitleHeight(bool on) { m_autoTitleHeight = on; }
    QColor BackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(const QColor &color);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    dataui::DataSource *DataSource() const { return dataSource(); }
    void SetDataSource(dataui::DataSource *source);
    TMROFlags Flags() const { return m_flags; }
    void SetFlags(TMROFlags flags) { m_flags = flags; }
    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    TDBGridKeyOptions KeyOptions() const { return m_keyOptions; }
    void SetKeyOptions(TDBGridKeyOptions options) { m_keyOptions = options; }
    bool ReadOnly() const { return readOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }
    QWidget *RecordPanel() const { return m_recordPanel; }
    void SetRecordPanel(QWidget *panel);
    QWidget *TitlePanel() const { return m_titlePanel; }
    void SetTitlePanel(QWidget *panel);
    // The grid's colour and font for the painted controls (else each control's own).
    bool UseColor() const { return m_useColor; }
    void SetUseColor(bool on);
    bool UseFont() const { return m_useFont; }
    void SetUseFont(bool on);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);

    TMRODrawEvent OnDrawControl;
    TMRODrawEvent OnDrawBackground;
    TMROPrepareEvent OnPrepareLookup;

    // The record keys (Page Up/Down, Ctrl+Home/End, Up, Down, Insert, Ctrl+Delete) for a
    // key pressed in `control` on the record panel; a key that was handled is set to 0.
    void HandleFormKey(QWidget *control, int &key, Qt::KeyboardModifiers shift);
    void UpdateLayout();
    // The dataset field shown as the grid's one column; -1 before it is chosen.
    int DisplayedField() const { return m_displayedField; }
    int VisibleRowCount() const;

    // Painters of a row's picture: what the live control would show for the row's record.
    virtual void DrawEditFrame(QPainter &p, TBorderStyle border, bool ctl3D, const QRect &rect);
    virtual void DrawControl(QPainter &p, QWidget *control, const QPoint &origin);
    virtual void DrawCellText(QPainter &p, Qt::Alignment alignment, const QColor &background, const QString &text,
                              const QRect &rect, int xInset, int yInset, const QFont &font, bool enabled);
    virtual void DrawLabel(QPainter &p, QWidget *control, const QPoint &origin);
    virtual void DrawPanel(QPainter &p, QWidget *control, const QPoint &origin);
    virtual void DrawCheckBox(QPainter &p, QWidget *control, const QPoint &origin);
    virtual void DrawComboBox(QPainter &p, QWidget *control, const QPoint &origin);
    virtual void DrawEdit(QPainter &p, QWidget *control, const QPoint &origin);
    virtual void DrawDBMemo(QPainter &p, QWidget *control, const QPoint &origin);
    virtual void DrawMemo(QPainter &p, QWidget *control, const QPoint &origin);

    // The text a data-aware control shows for the row being painted (its field's display
    // text); empty without a field or when reading fails.
    QString ControlText(QWidget *control) const;
    // What a plain (not data-aware) memo shows for the row being painted: the contents
    // field its tag names ("Notes", "Name", "Make", "Model", "Serial"), when a control
    // directly on the record panel carries that tag; otherwise nothing.
    QString MemoText(QWidget *memo) const;
    // Paints one row's picture (used by the grid's own painting and by tests).
    void PaintRow(QPainter &p, int row, const QRect &rect);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    void updateGeometries() override;

private:
    class LayoutLock;
    class PanelDelegate;

    bool panelMode() const;
    void chooseDisplayedField();
    void applyRowHeights();
    void applyBaseOptions();
    void placePanel();
    void keepCurrentVisible();
    int frameInset() const;
    int clientWidth() const;
    QColor controlColor(QWidget *control, int role) const;
    QFont controlFont(QWidget *control) const;
    void drawChildren(QPainter &p, QWidget *panel, const QPoint &origin);
    void drawMemoBox(QPainter &p, QWidget *memo, const QPoint &origin, const QString &text);
    void postClick();

    bool m_autoHeight = true;
    bool m_autoWidth = true;
    bool m_autoTitleHeight = true;
    QColor m_backgroundColor;
    QColor m_color;
    TBorderStyle m_borderStyle = bsSingle;
    TMROFlags m_flags = mroAutoCursor | mroMouseClick | mroBtnWidth;
    TDBGridOptions m_options = 0;
    TDBGridKeyOptions m_keyOptions = 0;
    QPointer<QWidget> m_recordPanel;
    QPointer<QWidget> m_titlePanel;
    bool m_useColor = true;
    bool m_useFont = true;
    int m_layoutLock = 0;
    int m_displayedField = -1;
    int m_drawRow = -1;           // the row being painted
    QPointer<QWidget> m_target;   // the live control a click on a painted row goes to
    QPoint m_clickPoint;          // in the target's coordinates
    bool m_clickPending = false;
    bool m_userScroll = false;     // the scroll bar acted for the user
    PanelDelegate *m_delegate = nullptr;
    QAbstractItemDelegate *m_baseDelegate = nullptr;
    QMetaObject::Connection m_stateConnection;
};

} // namespace orv::controls
