#pragma once
// "Calculator": the four-function pocket calculator with a one-value memory that the unit
// calculator docks for the unit "Each". It works the controls' number calculator engine
// (an entry of at most 25 characters with an insertion point, one pending operator, 7
// significant digits); in its accepting mode OK hands the entry's number to the host.

#include "controls/Vzcalcul.h"

#include <QRect>
#include <QWidget>

#include <functional>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

class TMCB : public QWidget {
    Q_OBJECT
public:
    enum Mode { Plain, Accepting };
    TMCB(QWidget *owner, Mode mode);
    ~TMCB() override;

    orv::controls::CalculatorEngine &Engine() { return m_engine; }
    // The number the entry shows (the whole entry, whatever the insertion point); throws
    // EConvertError when it does not read as a number.
    double Value() const;

    void ResetEntry();
    void UpdateDisplay();

    void NumPadButtonClick(const QString &caption);
    void MathOpButtonClick(QChar op);
    void SpeedButtonEqualsClick();
    void SpeedButtonChangeSignClick();
    virtual void SpeedButtonClearClick();
    void SpeedButtonClearEntryClick();
    void SpeedButtonBackClick();
    void SpeedButtonLeftClick();
    void SpeedButtonRightClick();
    void SpeedButtonMemoryClearClick();
    void SpeedButtonMemoryRecallClick();
    void SpeedButtonMemoryStoryClick();
    void SpeedButtonMemoryAddClick();
    void BB_1Click(); // OK
    void BB_2Click(); // Cancel
    void BB_3Click(); // Help

    QLabel *DisplayLeft = nullptr;
    QLabel *DisplayRight = nullptr;
    QPushButton *BB_1 = nullptr, *BB_2 = nullptr, *BB_3 = nullptr;

signals:
    // The accepting mode's OK (with the number) and Cancel.
    void Accepted(double value);
    void Cancelled();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *key(const QString &name, const QString &caption, int left, int top, int width = 29);
    // Runs a key; a conversion error is shown and the state stays as it was.
    void run(const std::function<void()> &action);
    void arrange();

    orv::controls::CalculatorEngine m_engine;
    Mode m_mode;
    QList<QToolButton *> m_digitKeys, m_editKeys;
    QToolButton *m_pointKey = nullptr;
    QFrame *m_bevel = nullptr;
    QRect m_display;
};
