#pragma once
// The modal screens of the area subsystem: the show step runs once, when the screen is
// first shown; the close step once, when it closes; and where the screen's own button is
// the only way out, the Escape key closes nothing.

#include <QDialog>

class TFormDialog : public QDialog {
public:
    using QDialog::QDialog;

    virtual void FormShow() {}
    virtual void FormClose() {}

    // Runs FormClose once, then closes with `result`.
    void done(int result) override;
    // Closes with Cancel unless DoneOnly is set.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool DoneOnly = true;

private:
    bool m_shown = false;
    bool m_closed = false;
};
