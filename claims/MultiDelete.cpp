/*
 * Lists the documents of one kind in a grid, marks the selected ones as deleted and, if asked,
 * removes the marked rows for good. The kind number picks the table at construction, and showing,
 * deleting and packing all work through that one table object. A marked row drops out of the
 * filtered view but keeps its data until packing reopens the table unfiltered and exclusive. The
 * table is opened on the first show, so the delete step needs the dialog to have been shown.
 */
#include "claims/MultiDelete.h"

#include "claims/ClaimScreenSupport.h"
#include "appcore/ClaimCommandServices.h"
#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/WaitAnim.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;
// Position of IMAGE.DB in kKinds. If the rows there are reordered this has to follow, or
// DeleteClick makes its area photo check for the wrong kind.
constexpr int kPhotoKind = 1;

struct DocumentKind {
    const char *table;
    const char *name;
};
// A kind number is a position in this array, so the order is part of the interface: moving a row
// changes which table an existing number opens.
constexpr DocumentKind kKinds[] = {
    {"DIAGS.DB", "Diagrams"}, {"IMAGE.DB", "Digital Photos"}, {"SCNDOC.DB", "Scanned Documents"},
    {"FORM.DB", "Forms"},     {"REPORT.DB", "Reports"},       {"BOOKS.DB", "Notebooks"},
    {"ATTACHDOC.DB", "Attachments"},
};

bool validKind(int kind)
{
    // With seven rows, 0 to 6 pass; -1 and 7 fail, and KindTable and KindName then return an empty
    // string instead of reading outside the array.
    return kind >= 0 && kind < int(std::size(kKinds));
}

int ask(const QString &text, orv::MsgDlgType type = orv::MsgDlgType::Confirmation)
{
    // Callers compare the result with mrYes, so any other answer counts as a refusal.
    return orv::Messages().messageDlg(text, type, orv::mbYes | orv::mbNo, 0);
}

} // namespace

QString TMultiDelete::KindTable(int kind)
{
    return validKind(kind) ? QLatin1String(kKinds[kind].table) : QString();
}

QString TMultiDelete::KindName(int kind)
{
    return validKind(kind) ? QLatin1String(kKinds[kind].name) : QString();
}

TMultiDelete *TMultiDelete::CreateForKind(QWidget *owner, int kind)
{
    return new TMultiDelete(owner, kind);
}

// Builds the table object and the widgets but opens nothing; FormShow does that. The table belongs
// to the unique_ptr, while the source, grid and buttons are Qt children of the dialog.
TMultiDelete::TMultiDelete(QWidget *owner, int kind)
    : QDialog(owner), m_kind(kind),
      m_table(std::make_unique<orv::db::Table>(GetClaimDir(), KindTable(kind))),
      m_source(new orv::dataui::DataSource(this)), m_grid(new orv::dataui::DataGrid(this)),
      m_pack(new QCheckBox(QStringLiteral("Pack when Done"), this))
{
    setObjectName(QStringLiteral("TMultiDelete"));
    setWindowTitle(QStringLiteral("Multi Delete"));
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setMultiSelect(true);
    m_grid->setDataSource(m_source);
    orv::dataui::GridColumn description;
    description.fieldName = QStringLiteral("Description");
    description.width = 40;
    m_grid->setColumns({description});
    m_pack->setObjectName(QStringLiteral("PackCheck"));

    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("DoneBtn"));
    done->setToolTip(QStringLiteral("Close Multi Delete Dialog"));
    auto *remove = new QPushButton(QStringLiteral("Delete"), this);
    remove->setObjectName(QStringLiteral("DeleteBtn"));
    remove->setToolTip(QStringLiteral("Delete selected items"));
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("HelpBtn"));
    help->setToolTip(QStringLiteral("Help on Multi Delete Dialog"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_pack);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(done);
    buttons->addWidget(remove);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    // Exceptions must not leave a Qt slot, and the handlers use calls that abort on failure, so
    // both run through RunGuarded.
    connect(done, &QPushButton::clicked, this, [this] { RunGuarded([this] { DoneClick(); }); });
    connect(remove, &QPushButton::clicked, this, [this] { RunGuarded([this] { DeleteClick(); }); });
}

TMultiDelete::~TMultiDelete()
{
    // Covers the ways out that leave the table open, such as answering No to the pack question.
    // The result is not turned into an abort, because an exception leaving a destructor ends the
    // program.
    SafeClose(m_table.get(), kMsgId);
}

void TMultiDelete::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again when a window is hidden and shown again; the table must be
    // opened and attached just once.
    if (!m_shown)
        FormShow();
}

void TMultiDelete::FormShow()
{
    // Set before the open, so a failed open is not tried again by a later show event.
    m_shown = true;
    // Rows already marked have a negative number, so this filter keeps them out of the grid.
    m_table->setFilter(QStringLiteral("UniqueTransaction > 0"));
    m_table->setFiltered(true);
    AbortIfFailed(SafeOpen(m_table.get(), kMsgId));
    m_source->setDataSet(m_table.get());
}

bool TMultiDelete::confirmAreaPhoto(int photoId, const QString &description)
{
    const QString claimDir = m_table->databaseName();
    // Looked up in the folder of the document table, so the areas belong to the same claim as the
    // photo. Without an areas table no area can use the photo, and no question is needed.
    orv::db::Table areas(claimDir, QStringLiteral("Areas.db"));
    if (!areas.exists())
        return true;
    AbortIfFailed(SafeOpen(&areas, kMsgId));
    // Declared after the table, so it is destroyed first and closes it on each way out of the
    // loop.
    SafeCloseScope closeAreas(&areas);
    for (areas.first(); !areas.eof(); areas.next()) {
        if (areas.fieldByName(QStringLiteral("pic1"))->asInteger() != photoId &&
            areas.fieldByName(QStringLiteral("pic2"))->asInteger() != photoId)
            continue;
        const QString quote = QStringLiteral("\"");
        const QString text = QStringLiteral("The image ") + quote + description + quote +
                             QStringLiteral(" you are about to delete is used\r\nin the ") + quote +
                             areas.fieldByName(QStringLiteral("Description"))->asString() + quote +
                             QStringLiteral(" area associated photo.\r\n\r\nAre you sure you want to delete this image?");
        // The first area found decides: a photo used by three areas is asked about once, with the
        // name of the first.
        return ask(text) == orv::mrYes;
    }
    return true;
}

void TMultiDelete::DeleteClick()
{
    auto *model = m_grid->gridModel();
    const QList<orv::db::Bookmark> rows = model->selectedBookmarks();
    // Marking a row takes it out of the filtered view, so the ids are read first.
    struct Chosen {
        int id;
        QString description;
    };
    std::vector<Chosen> chosen;
    for (const orv::db::Bookmark &row : rows) {
        m_table->gotoBookmark(row);
        chosen.push_back({m_table->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(),
                          m_table->fieldByName(QStringLiteral("Description"))->asString()});
    }
    // The bookmarks have served their purpose; the selection goes before the rows it points to
    // start leaving the view.
    model->clearSelection();
    for (const Chosen &c : chosen) {
        // A No skips this photo alone; the rest of the selection is still handled.
        if (m_kind == kPhotoKind && !confirmAreaPhoto(c.id, c.description))
            continue;
        // The row is found again by its number, since each post can change the view. One that is
        // no longer there is skipped.
        if (!m_table->findKey({c.id}))
            continue;
        AbortIfFailed(SafeEdit(m_table.get(), kMsgId));
        // For example 42 becomes -42: the row fails the filter, yet the old number can still be
        // read from it.
        m_table->fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(-c.id);
        SafePostOrAbort(m_table.get(), kMsgId);
    }
    m_grid->gridModel()->clearSelection();
}

void TMultiDelete::DoneClick()
{
    auto *model = m_grid->gridModel();
    if (model->selectedCount() > 0 &&
        ask(QStringLiteral("You still have items selected for deletion.\r\n\r\nAre you sure you wish to exit this dialog?")) !=
            orv::mrYes)
        return;
    if (!m_pack->isChecked()) {
        SafeClose(m_table.get(), kMsgId);
    } else {
        const QString question =
            QStringLiteral("Packing will permanently delete all items\r\nthat have been marked for deletion.\r\n\r\n"
                           "This will reduce disk space usage, if any\r\nitems have been previous deleted.\r\n\r\n"
                           "Are you sure you want to \"Pack\" ") +
            KindName(m_kind) + QStringLiteral("?");
        // A No here skips the packing but not the closing: the dialog still ends with Accepted,
        // and the destructor closes the table.
        if (ask(question, orv::MsgDlgType::Warning) == orv::mrYes)
            PackTable();
    }
    model->clearSelection();
    done(QDialog::Accepted);
}

bool TMultiDelete::PackTable()
{
    TForm_WaitAnim *wait = ShowWaitAnim(QStringLiteral("Packing ") + KindName(m_kind), aviDeleteFile);
    bool packed = false;
    try {
        // The grid is detached first, so it does not follow the cursor through the reopen and the
        // deletions.
        m_source->setDataSet(nullptr);
        AbortIfFailed(SafeClose(m_table.get(), kMsgId));
        // With the filter still on, the negative rows would be hidden and the loop below would
        // find nothing to delete. Filter and exclusive mode are changed while the table is closed.
        m_table->setFiltered(false);
        m_table->setFilter(QString());
        m_table->setExclusive(true);
        try {
            AbortIfFailed(SafeOpen(m_table.get(), kMsgId));
            m_table->first();
            while (!m_table->eof()) {
                // Deleting brings the following row under the cursor, so next is called for kept
                // rows only. With -3, -5, 8 the loop deletes twice, then steps past 8; a next
                // after each delete would skip -5.
                if (m_table->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger() < 0)
                    m_table->deleteRecord();
                else
                    m_table->next();
            }
            AbortIfFailed(SafeClose(m_table.get(), kMsgId));
            // Deleting the rows does not give their space back; this step does, and it runs on the
            // closed table.
            orv::db::packTable(m_table->databaseName(), m_table->tableName());
        } catch (...) {
            // Puts the table back to closed and shared before the error goes on to the outer
            // handler, which shows the message.
            m_table->close();
            m_table->setExclusive(false);
            throw;
        }
        m_table->setExclusive(false);
        packed = true;
    } catch (const orv::Exception &e) {
        orv::Messages().messageDlg(QStringLiteral("Error While Packing Database") + QStringLiteral("\n") + e.message(),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
    }
    CloseWaitAnim(wait);
    return packed;
}

void RegisterMultiDelete()
{
    // Reads the whole set, changes one entry and stores it back, so commands registered by others
    // are kept.
    ClaimCommandServices services = GetClaimCommandServices();
    services.multiDelete = [](QWidget *owner, int kind) {
        // The owner may live long after the dialog, so the unique_ptr deletes it as soon as
        // ShowModal returns or throws.
        std::unique_ptr<TMultiDelete> dialog(TMultiDelete::CreateForKind(owner, kind));
        orv::controls::ShowModal(*dialog);
    };
    SetClaimCommandServices(services);
}
