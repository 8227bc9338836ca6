// The Loss Info page: the loss information and contacts that a new claim starts with.
// The contacts come from the program-wide contact table MTADDS.DB; each list has a table
// of its own with its filter and index, and stores the chosen contact's MTIndex.

#include "app/prefs/PrefPages.h"

#include "appcore/Edition.h"
#include "controls/VZMGDate.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/dataui/DataGridModel.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

constexpr int kMsgId = 999;

// One row of the page's contact lists. The filter and index go to the table as they are, so they
// must name columns and an index of MTADDS.DB.
struct ContactKind {
    const char *caption;
    // Serves as the preference key, the combo's object name and the name that contact() looks for.
    const char *key;
    const char *filter;
    const char *index;
    bool person; // Last Name, First Name, MI; else Company, Branch
};
// In the order of the page's rows; the estimator row is kept out of view.
const ContactKind kContacts[] = {
    {"Carrier:", "LN-Carrier", "Carrier = True", "Company Name", false},
    {"Agency:", "LN-Agent", "Agent = True", "Company Name", false},
    {"Adjuster:", "LN-Adjuster", "Adjuster = True", "LastName", true},
    {"Contractor:", "LN-Contractor", "Contractor = True", "Company Name", false},
    {"Adj. Co.:", "LN-AdjCo", "AdjCompany = True", "Company Name", false},
    {"Estimator:", "LN-Estimator", "MT Bool = True", "LastName", true},
};

// Describes a drop-down column whose title is the field name itself.
orv::dataui::GridColumn column(const char *field, int width)
{
    orv::dataui::GridColumn c;
    c.fieldName = QLatin1String(field);
    c.title = c.fieldName;
    c.width = width;
    return c;
}

// One contact list: a drop-down of the filtered contacts in the index's order, read from
// the table as it is shown; its text is the chosen contact's first column.
struct ContactList {
    // Points into the static kContacts, so it stays valid when the ContactList is moved.
    const ContactKind *kind = nullptr;
    // Owned here, while the Qt objects below belong to Qt parents; the destructor has to bring the
    // two kinds of ownership into the right order.
    std::unique_ptr<orv::db::Table> table;
    orv::dataui::DataSource *source = nullptr;
    orv::dataui::DataGridModel *model = nullptr;
    QLabel *label = nullptr;
    QComboBox *combo = nullptr;
    QPushButton *clear = nullptr;
};

class TForm_MTLossP : public TPrefPage {
public:
    // Builds the rows from the top with a running row number: the date is 0, Cat # 1, State 4,
    // Carrier 5, Agency 6 and Estimator 10. Values are filled in later by LoadPage.
    explicit TForm_MTLossP(QWidget *owner)
        : TPrefPage(owner, QStringLiteral("TForm_MTLossP"), QStringLiteral("Preference Loss Information"))
    {
        auto *layout = new QVBoxLayout(this);
        m_grid = new QGridLayout;
        layout->addLayout(m_grid);
        layout->addStretch();

        m_date = new orv::controls::TMagicDateEdit(this);
        m_date->setObjectName(QStringLiteral("LN-LDate"));
        m_date->SetCaption(QStringLiteral("Loss Date:"));
        m_date->SetHelpContext(GetHelpTopic(QStringLiteral("Calendar")));
        m_cat = edit(QStringLiteral("LN-Cat"));
        m_type = new QComboBox(this);
        m_type->setObjectName(QStringLiteral("LN-LType"));
        // Editable, so the list only offers suggestions: a type typed by the user is stored as
        // text and shown again even if it isn't among the items.
        m_type->setEditable(true);
        m_type->addItems({"Fire", "Flood", "Water", "VMM", "Theft", "Burglary", "Hail", "Wind", "Tornado", "Hurricane",
                          "Freeze", "Explosion", "Collision"});
        m_city = edit(QStringLiteral("LN-LCity"));
        m_state = edit(QStringLiteral("LN-LState"));
        m_state->setMaxLength(2);
        m_state->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]{0,2}")), m_state));
        // textEdited fires for typing but not for setText, so putting the upper-case text back
        // doesn't call this handler again.
        connect(m_state, &QLineEdit::textEdited, this, [this](const QString &t) {
            if (t != t.toUpper())
                m_state->setText(t.toUpper());
        });

        int row = 0;
        // Spans the three columns that the other rows use for label, field and clear button.
        m_grid->addWidget(m_date, row++, 0, 1, 3);
        m_catLabel = addRow(row++, QStringLiteral("Cat #:"), m_cat);
        addRow(row++, QStringLiteral("Loss Type:"), m_type);
        addRow(row++, QStringLiteral("City:"), m_city);
        addRow(row++, QStringLiteral("State:"), m_state);

        for (const ContactKind &kind : kContacts) {
            ContactList c;
            c.kind = &kind;
            // A table for each list gives it a cursor of its own; LoadPage and SavePage move that
            // cursor to find or read a contact, without disturbing the other lists.
            c.table = std::make_unique<orv::db::Table>(QLatin1String(kDataRootAlias), QStringLiteral("MTADDS.DB"));
            c.table->setIndexName(QLatin1String(kind.index));
            c.table->setFilter(QLatin1String(kind.filter));
            c.table->setFiltered(true);
            AbortIfFailed(SafeOpen(c.table.get(), kMsgId));
            c.source = new orv::dataui::DataSource(c.table.get(), this);
            c.model = new orv::dataui::DataGridModel(this);
            c.model->setDataSource(c.source);
            if (kind.person)
                c.model->setColumns({column("Last Name", 24), column("First Name", 18), column("MI", 1)});
            else
                c.model->setColumns({column("Company", 40), column("Branch", 40)});
            c.combo = new QComboBox(this);
            c.combo->setObjectName(QLatin1String(kind.key));
            // Sized by a length, not by measuring every contact of the table.
            c.combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            c.combo->setMinimumContentsLength(kind.person ? 24 : 40);
            // The opened list shows all the model's columns, while the closed combo shows only
            // column 0, the last name or the company.
            auto *view = new QTableView(c.combo);
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->verticalHeader()->hide();
            c.combo->setView(view);
            c.combo->setModel(c.model);
            c.combo->setModelColumn(0);
            // Setting a model makes a combo that isn't editable select its first row; this puts it
            // back to no choice.
            c.combo->setCurrentIndex(-1);
            c.clear = new QPushButton(QStringLiteral("X"), this);
            c.clear->setObjectName(QLatin1String(kind.key) + QStringLiteral("Clear"));
            // The lambda needs a copy of the pointer, since c is a local that is moved into
            // m_contacts at the end of the pass.
            QComboBox *combo = c.combo;
            connect(c.clear, &QPushButton::clicked, combo, [combo] { combo->setCurrentIndex(-1); });
            c.label = addRow(row++, QLatin1String(kind.caption), c.combo, c.clear);
            m_contacts.push_back(std::move(c));
        }
        // Has to come after the loop, because the layout change looks up finished rows in
        // m_contacts and in the grid.
        if (CurrentEdition() == Edition::Contractor)
            FitContractorLayout();
    }

    // Members are destroyed before QWidget deletes its children, so without these explicit deletes
    // the models and sources would outlive their tables. The combo goes first, as it uses the
    // model, which in turn uses the source.
    ~TForm_MTLossP() override
    {
        // The lists and their models go before the tables they read.
        for (ContactList &c : m_contacts) {
            delete c.combo;
            delete c.model;
            delete c.source;
            SafeClose(c.table.get(), kMsgId);
        }
    }

    // Replaces the base version instead of extending it: this page registers no bindings and reads
    // its keys directly, so a new field needs a line both here and in SavePage.
    void LoadPage() override
    {
        // The estimator row is kept out of view; its key is stored all the same.
        ContactList &estimator = m_contacts.back();
        for (QWidget *w : {static_cast<QWidget *>(estimator.label), static_cast<QWidget *>(estimator.combo),
                           static_cast<QWidget *>(estimator.clear)})
            w->hide();
        m_date->SetText(ReadUserPrefString(QStringLiteral("LN-LDate"), QString()));
        m_cat->setText(ReadUserPrefString(QStringLiteral("LN-Cat"), QString()));
        m_type->setCurrentText(ReadUserPrefString(QStringLiteral("LN-LType"), QString()));
        m_city->setText(ReadUserPrefString(QStringLiteral("LN-LCity"), QString()));
        m_state->setText(ReadUserPrefString(QStringLiteral("LN-LState"), QString()));
        for (ContactList &c : m_contacts) {
            // "-1" stands for no contact, both for a missing key and for a list saved without a
            // choice.
            const QString stored = ReadUserPrefString(QLatin1String(c.kind->key), QStringLiteral("-1"));
            c.combo->setCurrentIndex(-1);
            if (stored == QLatin1String("-1"))
                continue;
            bool ok = false;
            const int index = stored.toInt(&ok);
            // A contact that is gone (or a damaged key) leaves the list empty.
            if (ok && QString::number(index) == stored && c.table->locate(QStringLiteral("MTIndex"), {index}))
                c.combo->setCurrentIndex(c.model->currentRow());
        }
    }

    void SavePage() override
    {
        WriteUserPrefString(QStringLiteral("LN-LDate"), m_date->Text());
        WriteUserPrefString(QStringLiteral("LN-Cat"), m_cat->text());
        WriteUserPrefString(QStringLiteral("LN-LType"), m_type->currentText());
        WriteUserPrefString(QStringLiteral("LN-LCity"), m_city->text());
        WriteUserPrefString(QStringLiteral("LN-LState"), m_state->text());
        for (ContactList &c : m_contacts) {
            QString value = QStringLiteral("-1");
            const int row = c.combo->currentIndex();
            // A contact whose first column is blank counts as no choice and is stored as "-1".
            if (row >= 0 && !c.combo->currentText().isEmpty()) {
                // Moves the table to the chosen row first, as MTIndex is read from the table's
                // current record and not from the combo.
                c.model->setCurrentRow(row);
                value = c.table->fieldByName(QStringLiteral("MTIndex"))->asString();
            }
            WriteUserPrefString(QLatin1String(c.kind->key), value);
        }
    }

private:
    QLineEdit *edit(const QString &key)
    {
        auto *e = new QLineEdit(this);
        e->setObjectName(key);
        return e;
    }
    // Returns the label so that the caller can hide or move it along with its field.
    QLabel *addRow(int row, const QString &caption, QWidget *field, QWidget *extra = nullptr)
    {
        auto *label = new QLabel(caption, this);
        m_grid->addWidget(label, row, 0);
        m_grid->addWidget(field, row, 1);
        if (extra)
            m_grid->addWidget(extra, row, 2);
        return label;
    }
    // Compares the key's text, not its address. An unknown key throws, so a key renamed in
    // kContacts but not at the call shows up at once.
    ContactList &contact(const char *key)
    {
        for (ContactList &c : m_contacts)
            if (QLatin1String(c.kind->key) == QLatin1String(key))
                return c;
        throw orv::Exception(QStringLiteral("No contact list ") + QLatin1String(key));
    }
    // The contractor edition has no catastrophe number, agency or contractor; the
    // adjusting company takes the agency's place. The hidden keys keep their values.
    void FitContractorLayout()
    {
        m_cat->hide();
        m_catLabel->hide();
        for (const char *key : {"LN-Agent", "LN-Contractor"}) {
            ContactList &c = contact(key);
            c.label->hide();
            c.combo->hide();
            c.clear->hide();
        }
        ContactList &agency = contact("LN-Agent");
        ContactList &adjCo = contact("LN-AdjCo");
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        // Asks the grid for the agency's row, 6 with the present rows, so the move still works if
        // rows are added above. Adding a widget that is already in the layout takes it out of its
        // old cell, here in row 9.
        m_grid->getItemPosition(m_grid->indexOf(agency.combo), &row, &column, &rowSpan, &columnSpan);
        m_grid->addWidget(adjCo.label, row, 0);
        m_grid->addWidget(adjCo.combo, row, 1);
        m_grid->addWidget(adjCo.clear, row, 2);
    }

    QGridLayout *m_grid;
    orv::controls::TMagicDateEdit *m_date;
    QLineEdit *m_cat;
    // Kept as a field only so that the contractor layout can hide it with its edit.
    QLabel *m_catLabel;
    QComboBox *m_type;
    QLineEdit *m_city;
    QLineEdit *m_state;
    // In the order of kContacts, on which LoadPage relies for the estimator.
    std::vector<ContactList> m_contacts;
};

} // namespace

TPrefPage *CreateLossInfoPrefPage(QWidget *owner)
{
    return new TForm_MTLossP(owner);
}
