#pragma once
// The tip of the day and the maker's tip editor, over the data root's MTTIPS.DB.

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QFrame;

namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataSource;
}

// "Tip of the day": the tips meant for the programs (KVW), one at a time, starting with
// the one after the tip shown last ("Tips-Num"); "Tips-Show" says whether a tip is shown
// after start-up.
class TForm_MTTips : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTTips(QWidget *parent = nullptr);
    ~TForm_MTTips() override;

    void PrevTipClick();
    void NextTipClick();
    void DoneClick();
    // The Order of the tip shown; 0 when there is none.
    int ShownOrder() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void FormShow();
    void ShowTip();

    std::unique_ptr<orv::db::Table> m_tips;
    QFrame *m_panel;
    QPlainTextEdit *m_tip;
    QLabel *m_source;
    QCheckBox *m_show;
    bool m_opened = false;
};

// "Edit Tips": every tip in a grid with its fields, the navigator, "New Tip" and
// "Delete Current Tip"; changes are posted when the window closes.
class TForm_MTTipsE : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTTipsE(QWidget *parent = nullptr);
    ~TForm_MTTipsE() override;

    void NewTipClick();
    void DeleteTipClick();
    orv::db::Table *Tips() const { return m_tips.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<orv::db::Table> m_tips;
    orv::dataui::DataSource *m_source;
};
