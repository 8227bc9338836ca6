#include "lineitems/FindRep.h"

#include "controls/ModalRunner.h"
#include "foundation/CommonData.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char *const kSearchSql = "SELECT * FROM dbsearch\n"
                               "  WHERE UPPER(description) LIKE UPPER(:srch)\n"
                               "  AND UPPER(description) LIKE UPPER(:srch2)";

QPushButton *button(QWidget *owner, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

} // namespace

QString LineItemSearchPattern(const QString &text)
{
    // Parameters carry the text as typed: quotes and "%" need no escaping.
    return text.isEmpty() ? QStringLiteral("%") : QLatin1Char('%') + text + QLatin1Char('%');
}

TForm_FindRep::TForm_FindRep(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_FindRep"));
    setWindowTitle(QStringLiteral("Line Item Search"));
    auto *layout = new QVBoxLayout(this);
    auto *texts = new QGridLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    texts->addWidget(new QLabel(QStringLiteral("Primary Search:"), this), 0, 0);
    texts->addWidget(Edit1, 0, 1);
    texts->addWidget(new QLabel(QStringLiteral("Secondary Search:"), this), 1, 0);
    texts->addWidget(Edit2, 1, 1);
    layout->addLayout(texts);

    Query1 = new orv::db::Query(this);
    Query1->setSql(QLatin1String(kSearchSql));
    DataSource1 = new orv::dataui::DataSource(Query1, this);
    wwDBGrid1 = new orv::dataui::DataGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setRowSelect(true);
    wwDBGrid1->setTitleClickSorts(false);
    wwDBGrid1->setDataSource(DataSource1);
    wwDBGrid1->setColumns({orv::dataui::makeColumn(QStringLiteral("description"), QStringLiteral("Description"), 90)});
    wwDBGrid1->setMinimumWidth(wwDBGrid1->pixelsForWidth(90) + 40);
    layout->addWidget(wwDBGrid1, 1);

    auto *buttons = new QHBoxLayout;
    BB_Help = button(this, "BB_Help", QStringLiteral("Help"), QStringLiteral("Help on Search Features"));
    BB_Cancel = button(this, "BB_Cancel", QStringLiteral("Cancel"), QStringLiteral("Cancel Line Item Search"));
    BB_Done = button(this, "BB_Done", QStringLiteral("Done"), QStringLiteral("Go to Currently Highlighted Line Item"));
    BB_Done->setDefault(true);
    buttons->addWidget(BB_Help);
    buttons->addStretch(1);
    buttons->addWidget(BB_Cancel);
    buttons->addWidget(BB_Done);
    layout->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    connect(Edit1, &QLineEdit::textChanged, this, &TForm_FindRep::EditChange);
    connect(Edit2, &QLineEdit::textChanged, this, &TForm_FindRep::EditChange);
    connect(Timer1, &QTimer::timeout, this, &TForm_FindRep::Timer1Timer);
    connect(BB_Help, &QPushButton::clicked, this, &TForm_FindRep::BB_HelpClick);
    connect(BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BB_Done, &QPushButton::clicked, this, &QDialog::accept);
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

    Busy = false;
    m_helpContext = GetHelpTopic(QStringLiteral("Find Line Items VSS"));
    DisableSystemClose(this);
    Timer1->start();
}

TForm_FindRep::~TForm_FindRep()
{
    Timer1->stop();
    Query1->close();
}

void TForm_FindRep::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Query1->close();
    Query1->setDatabaseName(DBRegistry ? DBRegistry->GetDatabaseDir() : QString());
    Query1->setParam(QStringLiteral("srch"), LineItemSearchPattern(Edit1->text()));
    Query1->setParam(QStringLiteral("srch2"), QStringLiteral("%"));
    openSearch();
}

void TForm_FindRep::openSearch()
{
    try {
        Query1->open();
    } catch (const orv::Exception &e) {
        if (!e.isSilent())
            orv::ShowErrorMessage(e.message());
    }
}

void TForm_FindRep::EditChange()
{
    // Each keystroke puts the search off until a second after the last one.
    Timer1->stop();
    Timer1->start();
}

void TForm_FindRep::Timer1Timer()
{
    if (Busy)
        return;
    Busy = true;
    Timer1->stop();
    Query1->close();
    Query1->setParam(QStringLiteral("srch"), LineItemSearchPattern(Edit1->text()));
    Query1->setParam(QStringLiteral("srch2"), LineItemSearchPattern(Edit2->text()));
    openSearch();
    Busy = false;
}

void TForm_FindRep::BB_HelpClick()
{
    ShowHelpTopic(m_helpContext);
}

int TForm_FindRep::SelectedLevel()
{
    return Query1->active() && !Query1->isEmpty() ? Query1->fieldByName(QStringLiteral("lvl"))->asInteger() : 0;
}

int TForm_FindRep::SelectedTreeIndex()
{
    return Query1->active() && !Query1->isEmpty() ? Query1->fieldByName(QStringLiteral("lti"))->asInteger() : 0;
}

bool ShowLineItemSearch(QWidget *owner, const QString &firstText, int &level, int &treeIndex)
{
    TForm_FindRep search(owner);
    search.Edit1->setText(firstText);
    if (orv::controls::ShowModal(search) != QDialog::Accepted)
        return false;
    if (!search.Query1->active() || search.Query1->isEmpty())
        return false;
    level = search.SelectedLevel();
    treeIndex = search.SelectedTreeIndex();
    return true;
}
