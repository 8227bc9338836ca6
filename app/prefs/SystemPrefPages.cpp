// The pages of billing, sign-off, the Tools menu, warning switches, the minimum wage and
// the warehouse login.

#include "app/prefs/PrefPages.h"

#include "appcore/PreferenceServices.h"
#include "exchange/AnsMachine.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/PasswordScrambler.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QValidator>
#include <QVBoxLayout>

namespace {

using orv::Messages;

// Builds the pages of the preference dialog's system group, one widget class per page, and picks
// the page for a category name. A constructor lays out the controls, names them after their stored
// keys and binds the plain ones to a key and a default, so that TPrefPage can load and save them.
// Values that need more than a binding, such as paired radios, an inverted flag, a scrambled
// password or a note kept in a file, are handled in overrides of LoadPage and SavePage. Pages
// share no controls; what outlives a page is what its SavePage stored.
QLabel *title(QWidget *parent, QLayout *layout, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Title"));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    layout->addWidget(label);
    return label;
}

// The key becomes the object name, by which the control can be looked up, but nothing is bound
// here: the caller must still call bindText or move the text itself. A maxLength of 0 leaves Qt's
// own limit in place.
QLineEdit *lineEdit(QWidget *parent, const QString &key, int maxLength = 0)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(key);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// Two radio buttons for a Boolean key: the first stands for TRUE.
class BoolRadios {
public:
    // The two buttons exclude each other because they share the group box as parent, so no
    // QButtonGroup is needed. The box is appended to the layout at once, which makes the moment of
    // construction decide its place on the page. The key only names the buttons; the page has to
    // read and write the preference through set() and value().
    BoolRadios(QWidget *parent, QLayout *layout, const QString &key, const QString &title, const QString &yes, const QString &no)
    {
        auto *box = new QGroupBox(title, parent);
        auto *inner = new QHBoxLayout(box);
        m_yes = new QRadioButton(yes, box);
        m_yes->setObjectName(key + QStringLiteral("_TRUE"));
        m_no = new QRadioButton(no, box);
        m_no->setObjectName(key + QStringLiteral("_FALSE"));
        inner->addWidget(m_yes);
        inner->addWidget(m_no);
        layout->addWidget(box);
    }
    // Checks the button that stands for the value instead of unchecking the other one: an
    // exclusive radio button can't be cleared by itself, but checking its partner clears it.
    void set(bool on) { (on ? m_yes : m_no)->setChecked(true); }
    bool value() const { return m_yes->isChecked(); }

private:
    QRadioButton *m_yes;
    QRadioButton *m_no;
};

// ---------------------------------------------------------------- Billing

class TForm_MTRatesP : public TPrefPage {
public:
    // The order of the statements is the order of the groups on the page. R-Basis, R-ToAddrRight
    // and the invoice notes are left unbound, so LoadPage and SavePage below must both handle
    // them; a new unbound control needs a line in each.
    explicit TForm_MTRatesP(QWidget *owner) : TPrefPage(owner, QStringLiteral("TForm_MTRatesP"), QStringLiteral("Preference Rates"))
    {
        auto *layout = new QVBoxLayout(this);
        auto *due = new QGroupBox(QStringLiteral("Indicate number of days after date invoiced when:"), this);
        auto *dueForm = new QFormLayout(due);
        const std::pair<const char *, const char *> days[] = {
            {"R-Serv-Due", "Services Fee due"}, {"R-Exp-Due", "Expenses Fee due"}, {"R-Ret-Due", "Retainage Due"}};
        // The key serves as both object name and preference key. A missing key gives 0 days, and
        // the range keeps an entry between 0 and 365.
        for (const auto &[key, caption] : days) {
            auto *spin = new QSpinBox(due);
            spin->setObjectName(QLatin1String(key));
            spin->setRange(0, 365);
            dueForm->addRow(QLatin1String(caption), spin);
            bindSpin(spin, QLatin1String(key), 0);
        }
        layout->addWidget(due);
        auto *form = new QFormLayout;
        auto *from = new QComboBox(this);
        from->setObjectName(QStringLiteral("R-From"));
        from->addItems({"Adjuster", "Adjusting Company", "Contractor"});
        auto *to = new QComboBox(this);
        to->setObjectName(QStringLiteral("R-To"));
        to->addItems({"Adjuster", "Adjusting Company", "Carrier / Client"});
        form->addRow(QStringLiteral("FROM:"), from);
        form->addRow(QStringLiteral("TO:"), to);
        layout->addLayout(form);
        // The two lists store the row number, not the text, so reordering or inserting items would
        // change the meaning of values already stored. The defaults are row 0, "Adjuster", and row
        // 2, "Carrier / Client".
        bindIndex(from, QStringLiteral("R-From"), 0);
        bindIndex(to, QStringLiteral("R-To"), 2);
        // Emplaced here and not in an initializer list because the radios need the layout, which
        // exists only inside the constructor body, and must land between the FROM/TO form and the
        // billable box.
        m_basis.emplace(this, layout, QStringLiteral("R-Basis"), QStringLiteral("Invoice Basis"), QStringLiteral("Time and Expense"),
                        QStringLiteral("Fee Schedule"));
        auto *billable = new QGroupBox(QStringLiteral("Default Billable State for New Activities"), this);
        auto *billableLayout = new QVBoxLayout(billable);
        auto *billableBox = new QCheckBox(QStringLiteral("Billable"), billable);
        billableBox->setObjectName(QStringLiteral("R-Billable"));
        billableLayout->addWidget(billableBox);
        layout->addWidget(billable);
        bindCheck(billableBox, QStringLiteral("R-Billable"), true);
        m_right.emplace(this, layout, QStringLiteral("R-ToAddrRight"), QStringLiteral("Place TO address on"), QStringLiteral("Right"),
                        QStringLiteral("Left"));
        layout->addWidget(new QLabel(QStringLiteral("Invoice Notes"), this));
        m_notes = new TOneLineMemo(this, 255);
        m_notes->setObjectName(QStringLiteral("InvoiceNotes"));
        layout->addWidget(m_notes);
    }
    void LoadPage() override
    {
        TPrefPage::LoadPage();
        // TRUE selects the first caption of the pair, so a missing R-Basis shows "Time and
        // Expense" and a missing R-ToAddrRight shows "Right".
        m_basis->set(ReadUserPrefBool(QStringLiteral("R-Basis"), true));
        m_right->set(ReadUserPrefBool(QStringLiteral("R-ToAddrRight"), true));
        // The note is held as UTF-8 bytes in a file of its own; the decoding here must match the
        // toUtf8() in SavePage, or letters outside ASCII would change on the way.
        QByteArray note;
        LoadUserInvoiceNote(note);
        m_notes->setPlainText(QString::fromUtf8(note));
    }
    void SavePage() override
    {
        TPrefPage::SavePage();
        WriteUserPrefBool(QStringLiteral("R-Basis"), m_basis->value());
        WriteUserPrefBool(QStringLiteral("R-ToAddrRight"), m_right->value());
        // By now the bound keys and both radio values are stored, so a failed write affects the
        // note alone. The exception ends here as a message, and SavePage returns normally to the
        // dialog. The user's id is part of the file name: id 7 writes UserInvoiceNP_7.dat.
        try {
            // The file is the user's only copy of the note: a failed write keeps the old one.
            WriteFileSafely(ResolvePath(DataRoot(), QStringLiteral("UserInvoiceNP_%1.dat").arg(CurrentUserID)),
                            m_notes->toPlainText().toUtf8());
        } catch (const orv::Exception &e) {
            Messages().messageDlg(e.message(), orv::MsgDlgType::Error, orv::mbOK);
        }
    }

private:
    std::optional<BoolRadios> m_basis;
    std::optional<BoolRadios> m_right;
    QPlainTextEdit *m_notes;
};

// ---------------------------------------------------------------- Sign-Off

class TForm_MTSOffP : public TPrefPage {
public:
    explicit TForm_MTSOffP(QWidget *owner) : TPrefPage(owner, QStringLiteral("TForm_MTSOffP"), QStringLiteral("Preference Signature"))
    {
        auto *layout = new QVBoxLayout(this);
        auto *address = new QGroupBox(QStringLiteral("Address"), this);
        auto *addressLayout = new QHBoxLayout(address);
        m_address = new QButtonGroup(address);
        m_address->setObjectName(QStringLiteral("SOff-Addr"));
        const char *captions[] = {"Carrier / Client", "Adj Company", "Adjuster", "Contractor", "Estimator"};
        // The button id is the number kept under SOff-Addr, so the captions must keep their
        // positions. "Contractor" and "Estimator", ids 3 and 4, are created but hidden; the three
        // visible choices are ids 0 to 2, and the default bound below is 2, "Adjuster".
        for (int i = 0; i < 5; ++i) {
            auto *button = new QRadioButton(QLatin1String(captions[i]), address);
            button->setObjectName(QStringLiteral("SOff-Addr_%1").arg(i));
            m_address->addButton(button, i);
            addressLayout->addWidget(button);
            button->setVisible(i < 3);
        }
        layout->addWidget(address);
        auto *form = new QFormLayout;
        for (int i = 1; i <= 3; ++i) {
            const QString key = QStringLiteral("SOff-Line%1").arg(i);
            // The limit of 35 also cuts text set by the program: 40 characters put into such a
            // field are stored as 35.
            QLineEdit *edit = lineEdit(this, key, 35);
            form->addRow(QStringLiteral("Signature Line %1").arg(i), edit);
            bindText(edit, key, QString());
        }
        for (int i = 1; i <= 4; ++i) {
            const QString key = QStringLiteral("SOff-Memo%1").arg(i);
            QLineEdit *edit = lineEdit(this, key, 35);
            form->addRow(QStringLiteral("Sign Off Line %1").arg(i), edit);
            bindText(edit, key, QString());
        }
        layout->addLayout(form);
        layout->addStretch();
        bindRadio(m_address, QStringLiteral("SOff-Addr"), 2);
    }
    void LoadPage() override
    {
        TPrefPage::LoadPage();
        // The base call must come first, since it is what checks the stored button. With no button
        // checked, checkedButton() is null and the focus stays where it was.
        if (QAbstractButton *b = m_address->checkedButton())
            b->setFocus();
    }

private:
    QButtonGroup *m_address;
};

// ---------------------------------------------------------------- Tools Menu

class Tform_Toolspref : public TPrefPage {
public:
    explicit Tform_Toolspref(QWidget *owner) : TPrefPage(owner, QStringLiteral("Tform_Toolspref"), QStringLiteral("Tools_Main_Menu"))
    {
        auto *layout = new QVBoxLayout(this);
        title(this, layout, QStringLiteral("ORVANE Tool Menu Information"));
        auto *grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("Program Name"), this), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Program Path"), this), 0, 2);
        // Keys and button names count from 1 while the arrays count from 0, so entry 0 uses
        // ToolM1Name, ToolM1Edit and Browse1. Grid row 0 holds the headings, which puts entry i in
        // row i + 1.
        for (int i = 0; i < 3; ++i) {
            const QString nameKey = QStringLiteral("ToolM%1Name").arg(i + 1);
            const QString pathKey = QStringLiteral("ToolM%1Edit").arg(i + 1);
            m_names[i] = lineEdit(this, nameKey);
            m_paths[i] = lineEdit(this, pathKey);
            auto *browse = new QPushButton(QStringLiteral("Browse"), this);
            browse->setObjectName(QStringLiteral("Browse%1").arg(i + 1));
            grid->addWidget(new QLabel(QStringLiteral("%1.").arg(i + 1), this), i + 1, 0);
            grid->addWidget(m_names[i], i + 1, 1);
            grid->addWidget(m_paths[i], i + 1, 2);
            grid->addWidget(browse, i + 1, 3);
            bindText(m_names[i], nameKey, QString());
            bindText(m_paths[i], pathKey, QString());
            // The lambda copies this row's pointer, so a click doesn't depend on the loop
            // variable, which is gone by then. Having the page as context object ends the
            // connection when the page is destroyed.
            QLineEdit *path = m_paths[i];
            connect(browse, &QPushButton::clicked, this, [path] {
                // Linux programs have no extension to filter on; "Programs" lists every
                // file, as "All" does, and the user picks the program.
                const QString file = Messages().getOpenFileName(QStringLiteral("Browse"), QString(),
                                                                QStringLiteral("Programs (*);;All (*)"));
                // An empty name means the user cancelled the file dialog; the path already entered
                // is then kept.
                if (!file.isEmpty())
                    path->setText(file);
            });
        }
        layout->addLayout(grid);
        layout->addStretch();
    }
    // A half entry is refused with a message; the page is freed all the same, and the
    // entries are stored as they stand.
    void SavePage() override
    {
        for (int i = 0; i < 3; ++i) {
            // The two tests differ exactly when one field is filled and its partner is empty. A
            // name without a path gives false != true and is reported; two empty or two filled
            // fields pass.
            if (m_names[i]->text().isEmpty() != m_paths[i]->text().isEmpty()) {
                Messages().messageDlg(QStringLiteral("You must have a Program name and \r\na Program path specified for each "
                                                     "entry,\r\nor you may leave both entries blank."),
                                      orv::MsgDlgType::Error, orv::mbOK);
                // One message is enough, however many entries are incomplete.
                break;
            }
        }
        TPrefPage::SavePage();
        // Runs after the base has stored the entries, so that a rebuild reading the preferences
        // finds the new ones. The service is optional: an unset function is skipped.
        if (const auto &rebuild = PreferenceServicesRegistry().toolsMenuChanged)
            rebuild();
    }

private:
    QLineEdit *m_names[3];
    QLineEdit *m_paths[3];
};

// ---------------------------------------------------------------- Warning Notices

struct Notice {
    const char *caption;
    const char *key;
};
// The key is also the object name of the check box. The entry with the key UseExitWarning must
// stay, because the page takes m_exit from it and uses that pointer without a null check.
const Notice kNotices[] = {
    {"Show Drawer Edit Warning", "UseDrawerWarning"},
    {"Show Number of Claims Affect Performance Warning", "ShowExcessiveClaimWarn"},
    {"Always Show New Claim Wizard For Imported Claims.", "ShowImpClaimWiz"},
    {"Use System Self Auditing VSS Tools", "AuditTools"},
    {"Show Flood Overhead and Profit Trade/Subtrade Exclusions", "FloodOAndP_Del"},
    {"Show Exit Dialog Warning", "UseExitWarning"},
    {"Use System Self Auditing Total Screen Tools", "UseTotalScreenAudit"},
    {"Show Flood Sales Tax Warning", "FloodSalesTax"},
};

class TFormWarnNotice : public TPrefPage {
public:
    explicit TFormWarnNotice(QWidget *owner) : TPrefPage(owner, QStringLiteral("TFormWarnNotice"), QStringLiteral("Warning_Notices"))
    {
        auto *layout = new QVBoxLayout(this);
        title(this, layout, QStringLiteral("Notices"));
        layout->addWidget(new QLabel(QStringLiteral("Control whether to show or disable Dialog Messages for specific\r\nmessages "
                                                    "that may appear while running the program."),
                                     this));
        for (const Notice &n : kNotices) {
            auto *box = new QCheckBox(QLatin1String(n.caption), this);
            box->setObjectName(QLatin1String(n.key));
            layout->addWidget(box);
            // Left unbound on purpose: a binding would store the box as it stands, while this key
            // holds the opposite. The other boxes are bound with TRUE as default, so a notice is
            // on until it is switched off.
            if (QLatin1String(n.key) == QLatin1String("UseExitWarning"))
                m_exit = box;
            else
                bindCheck(box, QLatin1String(n.key), true);
        }
        layout->addStretch();
    }
    // The exit warning's key says whether to skip it: stored as the opposite of the box.
    void LoadPage() override
    {
        TPrefPage::LoadPage();
        // A missing key reads as FALSE and gives a checked box, so the warning is on by default
        // like the others. Unchecking the box makes SavePage store TRUE.
        m_exit->setChecked(!ReadUserPrefBool(QStringLiteral("UseExitWarning"), false));
    }
    void SavePage() override
    {
        TPrefPage::SavePage();
        WriteUserPrefBool(QStringLiteral("UseExitWarning"), !m_exit->isChecked());
    }

private:
    QCheckBox *m_exit = nullptr;
};

// ---------------------------------------------------------------- Federal Min Wage

class TForm_LaborMinRatePref : public TPrefPage {
public:
    explicit TForm_LaborMinRatePref(QWidget *owner)
        : TPrefPage(owner, QStringLiteral("TForm_LaborMinRatePref"), QStringLiteral("Min_Labor_Rate"))
    {
        auto *layout = new QVBoxLayout(this);
        title(this, layout, QStringLiteral("Federal Minimum Labor Rate"));
        layout->addWidget(new QLabel(QStringLiteral("Minimum Wage"), this));
        layout->addWidget(new QLabel(QStringLiteral("The current Federal Minumum Wage Amount:"), this));
        m_wage = NumberEdit(this, QStringLiteral("MinWage"));
        layout->addWidget(m_wage);
        layout->addStretch();
    }
    void LoadPage() override
    {
        // This page binds nothing and moves its one value itself, to keep it at two decimals: a
        // missing key shows as 5.15.
        m_wage->setText(QString::asprintf("%.2f", ReadUserPrefFloat(QStringLiteral("MinWage"), 5.15)));
    }
    void SavePage() override
    {
        bool ok = false;
        const double wage = m_wage->text().trimmed().toDouble(&ok);
        if (ok)
            WriteUserPrefString(QStringLiteral("MinWage"), QString::asprintf("%.2f", wage));
    }

private:
    QLineEdit *m_wage;
};

// ---------------------------------------------------------------- Warehouse

// The user name and company travel as arguments of the login line: a text that would not
// read back as itself there cannot be typed.
class LoginTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    // There is no Intermediate state, so a keystroke that would make the text unacceptable is
    // dropped at once. A text must therefore be acceptable at each step of typing, not just when
    // complete.
    State validate(QString &input, int &) const override { return IsLoginText(input) ? Acceptable : Invalid; }
};

class Tform_dwhpref : public TPrefPage {
public:
    explicit Tform_dwhpref(QWidget *owner) : TPrefPage(owner, QStringLiteral("Tform_dwhpref"), QStringLiteral("Preference Warehouse"))
    {
        auto *layout = new QVBoxLayout(this);
        title(this, layout, QStringLiteral("ORVANE Data Warehouse Information"));
        auto *form = new QFormLayout;
        const std::pair<const char *, const char *> fields[] = {{"WServer", "Warehouse Server"},
                                                                {"WPort", "Warehouse Port #"},
                                                                {"WName", "User Name"},
                                                                {"WPassWord", "Password"},
                                                                {"WCompany", "Company Name"}};
        for (const auto &[key, caption] : fields) {
            QLineEdit *edit = lineEdit(this, QLatin1String(key));
            form->addRow(QLatin1String(caption), edit);
            // The password is kept out of the bindings: bound, the field would show the scrambled
            // text and the base would store what was typed unscrambled.
            if (QLatin1String(key) == QLatin1String("WPassWord")) {
                m_password = edit;
                edit->setEchoMode(QLineEdit::Password);
            } else {
                // The validator is a child of its field and is deleted with it.
                if (QLatin1String(key) == QLatin1String("WName") || QLatin1String(key) == QLatin1String("WCompany"))
                    edit->setValidator(new LoginTextValidator(edit));
                bindText(edit, QLatin1String(key), QString());
            }
        }
        layout->addLayout(form);
        layout->addStretch();
    }
    void LoadPage() override
    {
        TPrefPage::LoadPage();
        try {
            m_password->setText(UnscramblePassword(ReadUserPrefString(QStringLiteral("WPassWord"), QString())));
        } catch (const orv::Exception &) {
            m_password->clear(); // a damaged stored password is typed anew
        }
        // Taken from the field and not from the preference, so that SavePage compares like with
        // like. After a damaged password both are empty, and leaving the page without typing keeps
        // the stored value untouched.
        m_loadedPassword = m_password->text();
    }
    void SavePage() override
    {
        TPrefPage::SavePage();
        // An unchanged password is not scrambled and written again. Code added after this return
        // would run only when the password was changed.
        if (m_password->text() == m_loadedPassword)
            return;
        try {
            WriteUserPrefString(QStringLiteral("WPassWord"), ScramblePassword(m_password->text()));
        } catch (const orv::Exception &e) {
            // Never stored in the clear: without the scrambler the old value stays.
            Messages().messageDlg(e.message(), orv::MsgDlgType::Error, orv::mbOK);
        }
    }

private:
    QLineEdit *m_password = nullptr;
    QString m_loadedPassword;
};

} // namespace

// The comparison is exact and case-sensitive, so a category renamed in the dialog's list must be
// renamed here too. A name that isn't handled gives nullptr, which the caller has to check.
TPrefPage *CreateSystemPrefPage(const QString &category, QWidget *owner)
{
    if (category == QLatin1String("Billing"))
        return new TForm_MTRatesP(owner);
    if (category == QLatin1String("Loss Info"))
        return CreateLossInfoPrefPage(owner);
    if (category == QLatin1String("Sign-Off"))
        return new TForm_MTSOffP(owner);
    if (category == QLatin1String("Tools Menu"))
        return new Tform_Toolspref(owner);
    if (category == QLatin1String("Warning Notices"))
        return new TFormWarnNotice(owner);
    if (category == QLatin1String("Federal Min Wage"))
        return new TForm_LaborMinRatePref(owner);
    if (category == QLatin1String("Warehouse"))
        return new Tform_dwhpref(owner);
    return nullptr;
}
