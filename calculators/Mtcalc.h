#pragma once
// The unit calculator: how many units of a unit of measure the current area holds. By
// its code it lists the area's components with their amounts (area mode), docks the
// construction calculator of the code (construction mode) or docks the pocket calculator
// (pocket mode); in every mode it returns the "Total Units" to its caller.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;
class TConstructionCalculator;
class TMCB;

class TForm_MTCalc : public QDialog {
    Q_OBJECT
public:
    enum Mode { AreaMode, ConstructionMode, PocketMode };

    // Builds the calculator for the unit-of-measure `code`; an unlisted code becomes 7
    // ("Defaulted to Each").
    TForm_MTCalc(QWidget *owner, int code);
    ~TForm_MTCalc() override;
    static TForm_MTCalc *CreateWithKind(QWidget *owner, int code) { return new TForm_MTCalc(owner, code); }

    // The caption, help topic key and mode of a code (Mode of an unlisted code: pocket).
    static QString CaptionOf(int code);
    static QString HelpTopicOf(int code);
    static Mode ModeOf(int code);

    int Code() const { return m_code; }
    Mode CalcMode() const { return m_mode; }
    // Read by the caller after OK.
    double ResultValue = 0;

    void FormShow();
    void BB_2Click(); // Accept
    void BB_1Click(); // Cancel
    void HelpBtnClick();

    QLabel *L_TotalValue = nullptr;
    QPushButton *BB_All = nullptr, *BB_Clear = nullptr, *BB_2 = nullptr, *BB_1 = nullptr, *HelpBtn = nullptr;
    QWidget *DataPanel = nullptr; // the docked construction calculator's place
    QWidget *CalcPanel = nullptr; // the docked pocket calculator's place
    TConstructionCalculator *Construction = nullptr;
    TMCB *PocketCalc = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    int m_code;
    Mode m_mode;
    QString m_helpTopic;
    bool m_shown = false;
};
