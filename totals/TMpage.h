#pragma once
// The breakout subtotal pages of an estimate that tracks one class of work apart
// (TrackMold, named by ClmBrkOut): the money walk of the total page for the breakout's
// share ("BrkOut", TPFMTotalPage) and for the rest ("NonBOut", TPFNTotalPage), from the
// claim's SubEst.db. Small modal pages opened from the total page; without SubEst.db they
// show their captions only.
#include "totals/TotalRows.h"

#include <QDialog>
#include <QFont>

class QPushButton;
class TKVWEstimate;
class TPFTotalPage;
namespace orv::db {
class Table;
}

class TBreakoutTotalPage : public QDialog {
    Q_OBJECT
public:
    ~TBreakoutTotalPage() override;

    void FormShow();
    void FormClose();

    // 1 every estimate except contents, 2 contents.
    int Layout() const { return m_contents ? 2 : 1; }
    bool IsContractorLayout() const { return m_contractor; }
    int HelpContext() const { return m_helpContext; }
    // The first 8 characters of the breakout's name, as the row captions show it.
    static QString ShortBreakoutName();
    void LayGrid(const QStringList &headings, const QStringList &captions);
    const QFont &PageFont() const { return m_font; }

    orv::db::Table *SubEstTable; // SubEst.db, filtered to this page's sub-estimate row
    orv::controls::TMagicStringGrid *TPage;
    QPushButton *BB_Done;

protected:
    // `type` 1: the breakout, 2: the rest.
    TBreakoutTotalPage(TPFTotalPage *owner, int type);
    // Opens SubEst.db, lays out, retotals and fills; run once the page is made.
    void Prepare();
    void layOutOwn();
    virtual void Fill() = 0;
    // Rows 1 to 14 of the walk from the item totals, the sub-estimate row's groups and the
    // excluded trades; the contents layout shows the excluded categories as they are.
    void showWalk(const TTotalFigures &items, const TTotalGroups &groups, const TTotalFigures &excluded);
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

    TPFTotalPage *m_owner;
    int m_type;
    bool m_contents = false;
    bool m_contractor = false;
    bool m_closed = false;
    int m_helpContext = 0;
    QFont m_font;
    TTotalGridFrame m_frame;
};

class TPFMTotalPage : public TBreakoutTotalPage {
    Q_OBJECT
public:
    static TPFMTotalPage *CreateForTotalPage(TPFTotalPage *owner);

protected:
    explicit TPFMTotalPage(TPFTotalPage *owner);
    void Fill() override;
};
