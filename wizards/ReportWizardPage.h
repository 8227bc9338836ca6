#pragma once
// The pattern every report wizard page follows: made live, it loads the answers of the
// form being edited (FormWizardTransaction) into its controls; freed, it writes them back
// with their override bits. A page is described by a table of its controls (object name,
// kind, answer names, label, group) from which it is built; what a wizard adds beyond
// the pattern comes as small rule objects.

#include "wizards/AbsWizrd.h"

#include <QGroupBox>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QRadioButton;
class QToolButton;
class TReportWizardPage;

enum class TAnswerKind {
    Edit,        // single-line text
    Memo,        // several lines
    Check,       // "X" ticked, two blanks clear
    Money,       // reformatted as money on leaving when it reads as money
    StrictMoney, // always money on leaving: the formatted zero when it does not read
    Radio,       // one button of a Yes/No pair, the only pair on its panel: "X" ticked, two blanks not
    YesNo,       // a radio group "Yes" / "No": the first name is the YES answer, the second the NO one
};

struct TAnswerControl {
    QString objectName;
    TAnswerKind kind = TAnswerKind::Edit;
    QStringList names; // upper case, compared exactly
    QString label;     // the caption beside the control (a check box's own caption)
    QString group;     // the panel the control sits in
    bool claimFilled = false;
    // Answers never read, written as the opposite of the check box: "X" when it is clear.
    QStringList negatedNames;
    int columns = 2; // the items of a Yes/No group side by side, or one under the other
    // The items of a radio group (empty: "Yes" and "No"); the answer name at position i
    // stands for item i, and items past the names (a "BLANK" choice) are answered by none.
    QStringList items;
};

// Builds a control's row of a page table.
TAnswerControl AnswerControl(QString objectName, TAnswerKind kind, QStringList names, QString label, QString group,
                             bool claimFilled = false);
TAnswerControl AnswerControl(const char *objectName, TAnswerKind kind, QStringList names, const char *label,
                             const char *group, bool claimFilled = false);

// A Yes/No group under the answers `stem` + " YES  X" and `stem` + " NO  X".
TAnswerControl YesNoGroup(const char *objectName, const char *stem, const char *label, const char *group,
                          int columns = 2);

// A radio group of items, nothing selected at first.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent = nullptr);
    int ItemIndex() const;     // -1 when nothing is selected
    void SetItemIndex(int index);
    QList<QRadioButton *> Buttons;
};

// A rule of a page beyond the pattern; attached once the controls exist, before the
// answers are read. A rule may also take over the reading or writing of answers: the
// page asks its rules first and follows its table only when none of them handles the name.
class TPageRule {
public:
    virtual ~TPageRule() = default;
    virtual void Attach(TReportWizardPage &) const {}
    // True when the rule has read the answer `name` (upper case).
    virtual bool Read(TReportWizardPage &, const QString &, const QString &) const { return false; }
    // True when the rule has given the answer `name` (upper case) its text.
    virtual bool Write(const TReportWizardPage &, const QString &, std::optional<QString> &, bool &) const
    {
        return false;
    }
};

// Two check boxes of a Yes/No question. Paired: a click on one gives the other the
// opposite state. Exclusive: ticking one clears the other; clearing leaves the other.
// Neither runs while the page loads.
class TCheckPairRule : public TPageRule {
public:
    TCheckPairRule(QString first, QString second, bool exclusive)
        : m_first(std::move(first)), m_second(std::move(second)), m_exclusive(exclusive)
    {
    }
    void Attach(TReportWizardPage &page) const override;

private:
    QString m_first, m_second;
    bool m_exclusive;
};

// The marker of a claim-filled control set also by a mouse click into it.
class TClickMarkerRule : public TPageRule {
public:
    explicit TClickMarkerRule(QString control) : m_control(std::move(control)) {}
    void Attach(TReportWizardPage &page) const override;

private:
    QString m_control;
};

struct TReportPageTable {
    QString className;
    QString title;
    QString helpName;
    QString focusControl;
    QString note; // a line of text under the title, when the page has one
    std::vector<TAnswerControl> controls;
    std::vector<std::shared_ptr<const TPageRule>> rules;
    int pageNumber = 1; // drawn on the page's button
    // Label and control pairs per line of a panel.
    int columns = 2;
};

// A page's description without its controls yet.
TReportPageTable MakePageTable(const char *className, const char *title, const char *helpName, const char *focusControl,
                             int pageNumber);

class TReportWizardPage : public TAbsWizAppForm {
    Q_OBJECT
public:
    TReportWizardPage(QWidget *owner, const TReportPageTable &pageTable, bool live);
    ~TReportWizardPage() override;

    QToolButton *GetWizardButton() override { return WizardsSpeedButton; }
    QWidget *Control(const QString &objectName) const;
    const TReportPageTable &PageTable() const { return m_pageTable; }

    // The answer exchange, one answer at a time.
    void ReadAnswer(const QString &name, const QString &stored);
    void WriteAnswer(const QString &name, std::optional<QString> &result, bool &overridden) const;
    // A control's answer text as it would be saved under `name` (its first name when empty).
    QString AnswerText(const TAnswerControl &control, const QString &name = QString()) const;
    // The table row of the control that answers to `name` (upper case), or null.
    const TAnswerControl *AnswerControlOf(const QString &name) const;

    // Writes the answers back now, for a page whose own work on being freed must come
    // first; freeing the page then writes nothing more. DiscardAnswers gives up the save.
    void SaveAnswers();
    void DiscardAnswers() { m_answersDone = true; }

    QLabel *TitleBar = nullptr;
    QToolButton *WizardsSpeedButton = nullptr;
    bool Live = false;
    // True while the answers are being read into the controls.
    bool Loading = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Build();
    void LeaveMoneyField(const TAnswerControl &control);

    TReportPageTable m_pageTable;
    std::vector<QWidget *> m_controls;
    bool m_focused = false;
    bool m_answersDone = false;
};

// A page built from the table that `Table` returns.
template<const TReportPageTable &(*Table)()>
class TTableReportPage : public TReportWizardPage {
public:
    TTableReportPage(QWidget *owner, bool live) : TReportWizardPage(owner, Table(), live) {}
};

// The glyph of a page's button (1 to 9): the page number on a sheet, drawn at build time.
QIcon WizardPageGlyph(int pageNumber);
