#pragma once
// The pattern every report wizard page follows: made live, it loads the answers of the
// form being edited (FormWizardTransaction) into its controls; freed, it writes them back
// with their override bits. A page is described by a table of its controls (object name,
// kind, answer names, label, group) from which it is built; what a wizard adds beyond
// the pattern comes as small rule objects.

#include "wizards/AbsWizrd.h"

#include <QGroupBox>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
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
    // What a check box writes when ticked and when clear. A coded box of a paper form
    // prints its mark or, clear, its own code number.
    QString mark = QStringLiteral("X");
    QString unmarked = QStringLiteral("  ");
    QString suffix;       // a caption right of the control, such as the unit of a count
    QString designedText; // what an edit holds until an answer replaces it
    // An edit in the cell of the control before it, such as the count of a box.
    bool besidePrevious = false;
    int maxLength = 0; // the most characters a single-line edit takes (0: no limit)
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

// A rule over a list of the page's check boxes.
class TCheckBoxesRule : public TPageRule {
public:
    explicit TCheckBoxesRule(QStringList boxes) : m_boxes(std::move(boxes)) {}

protected:
    QList<QCheckBox *> Boxes(const TReportWizardPage &page) const;

private:
    QStringList m_boxes;
};

// Check boxes of one tick-one question: ticking one clears the others of the group;
// clearing one changes nothing, so a group may be left with no box ticked. Loading never
// clears a box, so stored answers show exactly as stored.
class TExclusiveGroupRule : public TCheckBoxesRule {
public:
    using TCheckBoxesRule::TCheckBoxesRule;
    void Attach(TReportWizardPage &page) const override;
};

// Claim-filled check boxes whose marker is set by every change of their state, also one
// made by another box's rule.
class TToggleMarkerRule : public TCheckBoxesRule {
public:
    using TCheckBoxesRule::TCheckBoxesRule;
    void Attach(TReportWizardPage &page) const override;
};

// A rule run whenever a check box changes its state: by a click, by another rule or while
// the answers load. It holds the page's busy flag while it runs and does nothing when the
// flag is already held, so what a rule changes starts no further rule.
class TToggleRule : public TPageRule {
public:
    void Attach(TReportWizardPage &page) const override;

protected:
    explicit TToggleRule(QString box) : m_box(std::move(box)) {}
    // The state of the controls before any answer is read.
    virtual void Designed(TReportWizardPage &) const {}
    virtual void Toggled(TReportWizardPage &page, bool ticked) const = 0;

private:
    QString m_box;
};

// A coverage box and its options: ticking it enables the options (ticking none of them);
// clearing it clears the option boxes, empties the option edits and disables them all.
// The options start disabled; an enabled edit shows the window colour, a disabled one the
// button face.
class TOptionsRule : public TToggleRule {
public:
    TOptionsRule(QString box, QStringList options) : TToggleRule(std::move(box)), m_options(std::move(options)) {}

protected:
    void Designed(TReportWizardPage &page) const override;
    void Toggled(TReportWizardPage &page, bool ticked) const override;

private:
    void Enable(TReportWizardPage &page, bool enabled) const;
    QStringList m_options;
};

// Ticking the box clears `other`; clearing it leaves `other` as it is.
class TClearsOtherRule : public TToggleRule {
public:
    TClearsOtherRule(QString box, QString other) : TToggleRule(std::move(box)), m_other(std::move(other)) {}

protected:
    void Toggled(TReportWizardPage &page, bool ticked) const override;

private:
    QString m_other;
};

// A small edit placed inside its own label, over the blanks between the label's
// parentheses, as in "Ded.(           )".
class TFieldInLabelRule : public TPageRule {
public:
    explicit TFieldInLabelRule(QString control) : m_control(std::move(control)) {}
    void Attach(TReportWizardPage &page) const override;

private:
    QString m_control;
};

// The marker of a claim-filled control set also by a mouse click into it.
class TClickMarkerRule : public TPageRule {
public:
    explicit TClickMarkerRule(QString control) : m_control(std::move(control)) {}
    void Attach(TReportWizardPage &page) const override;

private:
    QString m_control;
};

// A caption at the head of a panel, on a line of its own and centred.
struct TPanelCaption {
    QString group;
    QString text;
    bool heading = false; // in a larger bold font
};

struct TReportPageTable {
    QString className;
    QString title;
    QString helpName;
    QString focusControl;
    QString note; // a line of text under the title, when the page has one
    std::vector<TAnswerControl> controls;
    std::vector<std::shared_ptr<const TPageRule>> rules;
    std::vector<TPanelCaption> captions;
    int pageNumber = 1; // drawn on the page's button
    // Label and control pairs per line of a panel, and of the panels (by group) that differ.
    int columns = 2;
    // Check boxes also read "XX" and "xx" as ticked.
    bool doubleMarkTicks = false;
    // Panels with another number of cells per line than `columns`.
    QHash<QString, int> panelColumns;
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
    // True when the form handed the page an answer of this name (upper case), whatever its text.
    bool AnswerRead(const QString &name) const { return m_readNames.contains(name); }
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
    // True while a rule that changes other controls runs.
    bool Busy = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Build();
    void LeaveMoneyField(const TAnswerControl &control);

    TReportPageTable m_pageTable;
    std::vector<QWidget *> m_controls;
    QSet<QString> m_readNames;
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
