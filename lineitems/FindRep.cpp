/*
 * Shows a modal dialog that searches line items by two texts and hands back the level and tree
 * index of the chosen row. ShowLineItemSearch sets the first text before the dialog is shown, so
 * the search opened by showEvent already uses it. From then on, edits restart the timer of
 * TDescriptionSearch, which reads both edit fields when it fires. The grid shows that search's
 * rows, and the results are read from its query after the dialog closes, while the form still
 * exists.
 */
#include "lineitems/FindRep.h"

#include "lineitems/DescriptionSearch.h"

#include "controls/ModalRunner.h"
#include "foundation/HelpTopics.h"
#include "foundation/WindowRoutines.h"
#include "platform/dataui/DataGrid.h"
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

QPushButton *button(QWidget *owner, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

} // namespace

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

    Search = new TDescriptionSearch(1000, this);
    // The texts are read when the search runs, not when they change, so a run after several edits
    // sees the latest state of both fields.
    Search->Texts = [this](QString &primary, QString &secondary) {
        primary = Edit1->text();
        secondary = Edit2->text();
    };
    Timer1 = Search->Timer;
    Query1 = Search->Query;
    wwDBGrid1 = new orv::dataui::DataGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setRowSelect(true);
    wwDBGrid1->setTitleClickSorts(false);
    wwDBGrid1->setDataSource(Search->Source);
    wwDBGrid1->setColumns({orv::dataui::makeColumn(QStringLiteral("description"), QStringLiteral("Description"), 90)});
    // Uses the same 90 as the description column, so the two numbers should change together to
    // keep the column in view.
    wwDBGrid1->setMinimumWidth(wwDBGrid1->pixelsForWidth(90) + 40);
    layout->addWidget(wwDBGrid1, 1);

    auto *buttons = new QHBoxLayout;
    BB_Help = button(this, "BB_Help", QStringLiteral("Help"), QStringLiteral("Help on Search Features"));
    BB_Cancel = button(this, "BB_Cancel", QStringLiteral("Cancel"), QStringLiteral("Cancel Line Item Search"));
    BB_Done = button(this, "BB_Done", QStringLiteral("Done"), QStringLiteral("Go to Currently Highlighted Line Item"));
    // Enter in either edit field therefore accepts the dialog, just as a double click on a row
    // does.
    BB_Done->setDefault(true);
    buttons->addWidget(BB_Help);
    buttons->addStretch(1);
    buttons->addWidget(BB_Cancel);
    buttons->addWidget(BB_Done);
    layout->addLayout(buttons);

    connect(Edit1, &QLineEdit::textChanged, Search, &TDescriptionSearch::Restart);
    connect(Edit2, &QLineEdit::textChanged, Search, &TDescriptionSearch::Restart);
    connect(BB_Help, &QPushButton::clicked, this, &TForm_FindRep::BB_HelpClick);
    connect(BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BB_Done, &QPushButton::clicked, this, &QDialog::accept);
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

    m_helpContext = GetHelpTopic(QStringLiteral("Find Line Items VSS"));
    DisableSystemClose(this);
    // Starts the pause even if nobody types, which brings the second text into the search after
    // the first opening ran without it.
    Timer1->start();
}

// Both objects are children of the dialog, so without this the base destructor would choose the
// order. Deleting a child takes it off its parent's list, so it is not deleted twice.
TForm_FindRep::~TForm_FindRep()
{
    // The grid goes before the search whose rows it reads.
    delete wwDBGrid1;
}

void TForm_FindRep::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The secondary text joins the search when the timer first runs.
    Search->Open(Edit1->text(), QString());
}

void TForm_FindRep::BB_HelpClick()
{
    ShowHelpTopic(m_helpContext);
}

// Reads the query's current record; 0 stands for no row, so a caller that must tell the two apart
// asks HasRows first.
int TForm_FindRep::SelectedLevel()
{
    return Search->HasRows() ? Query1->fieldByName(QStringLiteral("lvl"))->asInteger() : 0;
}

int TForm_FindRep::SelectedTreeIndex()
{
    return Search->HasRows() ? Query1->fieldByName(QStringLiteral("lti"))->asInteger() : 0;
}

// `level` and `treeIndex` are written only when the result is true; after a cancel they keep the
// caller's values.
bool ShowLineItemSearch(QWidget *owner, const QString &firstText, int &level, int &treeIndex)
{
    TForm_FindRep search(owner);
    search.Edit1->setText(firstText);
    if (orv::controls::ShowModal(search) != QDialog::Accepted)
        return false;
    // Done can be pressed on an empty result, so acceptance alone does not prove that a row was
    // chosen.
    if (!search.Search->HasRows())
        return false;
    level = search.SelectedLevel();
    treeIndex = search.SelectedTreeIndex();
    return true;
}
