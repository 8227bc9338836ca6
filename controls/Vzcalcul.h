#pragma once
// The number calculator: a display of at most 25 characters with an insertion point, one
// pending operator applied strictly left to right when the next operator or "=" comes,
// and one memory. The engine holds the calculator's state and the enabled state of its
// keys; the dialog only shows it and passes key presses on.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace orv::controls {

class CalculatorEngine {
public:
    static constexpr int MaxDisplay = 25;

    CalculatorEngine();
    virtual ~CalculatorEngine() = default;
    CalculatorEngine(const CalculatorEngine &) = delete;
    CalculatorEngine &operator=(const CalculatorEngine &) = delete;

    // Conversions between numbers and display text; parseValue throws EConvertError.
    virtual QString formatValue(double value) const;
    virtual double parseValue(const QString &text) const;
    bool isValidValue(const QString &text) const;

    const QString &display() const { return m_display; }
    int cursorOffset() const { return m_cursorOffset; }
    QChar pendingOperator() const { return m_pendingOperator; }
    double memory() const { return m_memory; }
    // The display left and right of the insertion point.
    QString displayLeft() const { return m_display.left(m_display.size() - m_cursorOffset); }
    QString displayRight() const { return m_display.right(m_cursorOffset); }

    // Key states. Edit keys: cursor keys, "Back", "CE", operators, "+/-" and OK.
    bool digitKeysEnabled() const { return m_digitKeys; }
    bool editKeysEnabled() const { return m_editKeys; }
    bool pointKeyEnabled() const { return m_pointKey; }

    virtual void setDisplay(const QString &text);
    // A digit, point or unit key: its caption goes in at the insertion point.
    void insert(const QString &caption);
    void back();
    void cursorLeft();
    void cursorRight();
    void changeSign();
    void clearEntry();
    void clearAll();
    // An operator key: "+", "-", "x" or "/".
    void setOperator(QChar op);
    void evaluate();
    void memoryClear() { m_memory = 0; }
    void memoryStore();
    void memoryAdd();
    virtual void memoryRecall();
    // Takes a text from the clipboard when it is a value the calculator can read.
    void paste(const QString &text);
    // The insertion point goes to the end (the form shows itself).
    void cursorToEnd();

protected:
    virtual void refresh();
    virtual void errorShown();
    virtual void resultShown() {}
    virtual void enableKeys(bool enabled);
    virtual bool keepsLeadingZeroBefore(QChar c) const;
    void setDisplayText(const QString &text);

    QString m_display;
    int m_cursorOffset = 0;
    QChar m_pendingOperator = QLatin1Char(' ');
    QString m_firstOperand;
    double m_memory = 0;
    bool m_digitKeys = true;
    bool m_editKeys = true;
    bool m_pointKey = true;
};

// The number calculator's general format with 7 significant digits: fixed notation
// without trailing zeros while the integer part has at most 7 digits and the magnitude is
// at least 0.00001, otherwise scientific with at least two exponent digits ("1E+07").
QString FormatGeneral(double value, int precision);

} // namespace orv::controls

// ---- the dialog ----

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace orv::controls {

// "Calculator". Used through a holder that is never shown: the edit control sets the
// holder's caption and display and calls Execute, which shows a fresh form of the same
// class and copies the result back.
class TMagicCalculatorBase : public QDialog {
    Q_OBJECT
public:
    explicit TMagicCalculatorBase(QWidget *parent = nullptr);
    ~TMagicCalculatorBase() override;

    void SetDisplay(const QString &text);
    QString GetDisplay() const;
    bool Execute();
    int ModalResult() const { return m_modalResult; }
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }
    CalculatorEngine &engine() { return *m_engine; }

protected:
    TMagicCalculatorBase(std::unique_ptr<CalculatorEngine> engine, bool linearMeasure, QWidget *parent);
    virtual TMagicCalculatorBase *createForm() const;
    // Copies the shown form's result into this holder.
    virtual void takeResult(TMagicCalculatorBase &form);
    void FormCreate();
    void ArrangeKeypad();
    void RefreshDisplay();
    virtual void updateKeys();
    void showEvent(QShowEvent *event) override;
    // Runs one key; a display that cannot be read is reported and the form stays open.
    void run(const std::function<void()> &key);
    QToolButton *key(const char *name, const QString &caption, int left, int top, int width = 29);

    std::unique_ptr<CalculatorEngine> m_engine;
    QList<QToolButton *> m_digitKeys;
    QList<QToolButton *> m_editKeys;
    QToolButton *m_pointKey = nullptr;
    QToolButton *m_feetKey = nullptr;
    QToolButton *m_inchKey = nullptr;
    QLabel *m_displayLeft = nullptr;
    QLabel *m_displayRight = nullptr;
    QFrame *m_bevel1 = nullptr;
    QFrame *m_bevel2 = nullptr;
    QPushButton *m_okBtn = nullptr;
    QPushButton *m_cancelBtn = nullptr;
    QPushButton *m_helpBtn = nullptr;
    QWidget *m_keypad = nullptr;
    bool m_linearMeasure = false;
    int m_modalResult = 0;
    int m_helpContext = 0;
};

} // namespace orv::controls
