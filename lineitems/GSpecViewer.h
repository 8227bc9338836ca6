#pragma once
// The line item details viewer: what the cost database says about one catalogue
// item for one scope. Its written description, its picture (picture or clip), the labor,
// material and equipment breakdown of its unit cost at the estimate's factors, the
// current area's amounts at database prices and, for contents items, source, make and
// model.

#include <QDialog>

#include <array>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TDBRepair;

namespace orv {
class MediaView;
}
namespace orv::db {
class Table;
}

class TGSpecViewer : public QDialog {
    Q_OBJECT
public:
    // Opens the graphic and text tables of the loaded database and GMT and the claim's
    // line items; a table that cannot be opened ends the creation silently after its
    // message.
    explicit TGSpecViewer(QWidget *parent = nullptr);
    ~TGSpecViewer() override;

    QLabel *Panel9; // the title bar
    QWidget *Panel4;
    orv::MediaView *Image;
    QWidget *Panel1;
    QPlainTextEdit *TSpecDisplay;
    QWidget *Panel3;
    QLabel *lsource, *lmake, *lmodel;
    QWidget *Panel7;
    QLabel *Lmuc, *Leuc, *Lluc, *Ltuc, *LCrewRate, *LUMH, *LLuc2, *LMHPU;
    QWidget *Panel10;
    QLabel *LUQTA, *LTLH, *LTLC, *LTMC, *LTEC, *LTIC;
    QWidget *Panel8;
    QLabel *ScopesCaption;
    std::array<QRadioButton *, 9> ScopeButtons{};
    QPushButton *CloseBtn;

    TDBRepair *Item() const { return m_item; }
    int Scope() const { return m_scope; }

    void SetRepToShow(TDBRepair *item);
    void SetScope(int scope);
    void ShowScopeButtons(bool show);
    // The text view fills the window with the text and costs; the graphic view shows the
    // picture only.
    void SetGraphicView(bool graphic);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Refresh();
    void FormShow();
    bool currentAreaRow(int scope);
    QString title() const;

    std::unique_ptr<orv::db::Table> m_gspecs, m_specs, m_repairs;
    TDBRepair *m_item = nullptr;
    int m_scope = 3;
    bool m_busy = true;
    bool m_scopeButtonsShown = true;
    int m_helpContext = 0;
};

// Shows the viewer for an item modally: the text view with its scope buttons, or the
// picture alone in a sizeable window; `showSourcePanel` shows source, make and model.
void ShowSpecViewer(QWidget *owner, TDBRepair *item, int scope, bool showScopeButtons, bool showSourcePanel);
