/*
 * Builds the notebook, attached-file and history forms of a claim and registers a creator for each
 * under its class name. The notebook and the attachment each open their own table on one record,
 * hold it in edit mode while the form lives and let linked widgets write to it; the destructor
 * posts what is left and closes the table. Both keep m_found, which turns the form read-only and
 * the handlers idle when the record is missing. The history form only reads: it loads its grid and
 * totals when first shown, from the claim folder current at that moment.
 */
#include "claims/ClaimDocumentForms.h"

#include "claims/ClaimScreenSupport.h"
#include "appcore/DocumentForms.h"
#include "estimate/ClaimFigures.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/core/PrivateFiles.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;

// Opens `table` and goes to the row keyed `recordId`; true when it is there.
bool openOnRecord(orv::db::Table &table, int recordId)
{
    AbortIfFailed(SafeOpen(&table, kMsgId));
    // When the key is missing the table still stays open; the forms' destructors close it whether
    // or not the row was found.
    return table.findKey({recordId});
}

// The file-name part of a stored document name; names coming with a claim may hold
// folders of either kind of separator.
QString bareFileName(const QString &name)
{
    // "C:\photos\roof.jpg" becomes "C:/photos/roof.jpg" and then "roof.jpg". Without a separator
    // lastIndexOf gives -1, so mid(0) keeps the whole name; a name that ends in a separator comes
    // out empty.
    QString bare = name;
    bare.replace(QLatin1Char('\\'), QLatin1Char('/'));
    bare = bare.mid(bare.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
    // These two name folders, not files. Returning an empty string lets ViewCopyPath report them
    // in the same way as a missing name.
    if (bare == QLatin1String(".") || bare == QLatin1String(".."))
        return {};
    return bare;
}

// One opener is shared by all attachment forms. It is handed out by reference so that
// SetDocumentOpener can replace it, and it stays empty until then, which makes ViewDocumentClick
// use the desktop's own opener.
TAttachFiles::DocumentOpener &documentOpener()
{
    static TAttachFiles::DocumentOpener opener;
    return opener;
}

} // namespace

// ---------------------------------------------------------------- notebook

TNotepad *TNotepad::CreateForNotebook(QWidget *owner, QTreeWidget *outline, const QString &tableName, int recordId,
                                      const QString &databaseName)
{
    return new TNotepad(owner, outline, tableName, recordId, databaseName);
}

TNotepad::TNotepad(QWidget *owner, QTreeWidget *outline, const QString &tableName, int recordId,
                   const QString &databaseName)
    : TOrvaneReportForm(owner), m_outline(outline),
      m_table(std::make_unique<orv::db::Table>(databaseName, tableName)), m_source(new orv::dataui::DataSource(this))
{
    setObjectName(QStringLiteral("TNotepad"));
    setProperty("HelpContext", ScreenHelpTopic(QStringLiteral("NotePad")));

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("     Notebook Title:"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("DBEdit1"));
    bar->addWidget(caption);
    bar->addWidget(m_title, 1);
    layout->addLayout(bar);
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("DBMemo1"));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memo, 1);

    // The record is found and put into edit before any widget is linked, because the lines after
    // this block depend on m_found.
    RunGuarded([&] {
        m_found = openOnRecord(*m_table, recordId);
        if (!m_found) {
            orv::Messages().messageDlg(QStringLiteral("Can not find notebook %1").arg(recordId),
                                       orv::MsgDlgType::Error, orv::mbOK, 0);
            return;
        }
        // The row is in edit from the start, so the linked title and memo can write to it straight
        // away. The destructor ends this edit with a post.
        AbortIfFailed(SafeEdit(m_table.get(), kMsgId));
    });
    // A notebook that is not there shows nothing rather than another notebook's text.
    m_source->setDataSet(m_table.get());
    m_source->setEnabled(m_found);
    orv::dataui::linkLineEdit(m_title, m_source, QStringLiteral("Description"));
    orv::dataui::linkMemo(memo, m_source, QStringLiteral("BookData"));
    // With the source disabled the title box has no record behind it, so the form is locked and
    // its window title is not taken from the box.
    if (!m_found)
        setBReadOnly(true);
    else
        setWindowTitle(m_title->text());
    // Connected only after the box is linked and filled. Loading the title would otherwise count
    // as a change and rename the outline's selected node.
    connect(m_title, &QLineEdit::textChanged, this, &TNotepad::DescriptionChange);
    setFocusProxy(m_title);
}

// The post must come before the close, or the last edits would not be stored. It is skipped when
// no record was found, since nothing was put into edit. Neither result goes to AbortIfFailed, as
// an exception leaving a destructor would end the program.
TNotepad::~TNotepad()
{
    if (m_found)
        SafePost(m_table.get(), kMsgId);
    SafeClose(m_table.get(), kMsgId);
}

void TNotepad::PrintDocument()
{
    // A notebook prints through the print manager's notebook item.
}

// Runs at each change of the title, so the window and the outline follow the typing. Only the
// outline and the text are passed on, not the record id: the node renamed is the one selected,
// which therefore has to be this notebook's.
void TNotepad::DescriptionChange(const QString &title)
{
    setWindowTitle(title);
    RenameSelectedNode(m_outline, title);
}

// ---------------------------------------------------------------- attachments

TAttachFiles *TAttachFiles::CreateForAttachment(QWidget *owner, QTreeWidget *outline, int recordId,
                                                const QString &tableName, const QString &databaseName)
{
    return new TAttachFiles(owner, outline, recordId, tableName, databaseName);
}

TAttachFiles::DocumentOpener TAttachFiles::SetDocumentOpener(DocumentOpener opener)
{
    // The old opener is moved out before the new one goes in, so a caller can put it back later.
    // Setting an empty opener restores the desktop's own.
    DocumentOpener previous = std::move(documentOpener());
    documentOpener() = std::move(opener);
    return previous;
}

TAttachFiles::TAttachFiles(QWidget *owner, QTreeWidget *outline, int recordId, const QString &tableName,
                           const QString &databaseName)
    : TOrvaneReportForm(owner), m_outline(outline),
      m_table(std::make_unique<orv::db::Table>(databaseName, tableName)), m_source(new orv::dataui::DataSource(this))
{
    setObjectName(QStringLiteral("TAttachFiles"));
    setWindowTitle(QStringLiteral("Attached Document"));
    m_helpTopic = ScreenHelpTopic(QStringLiteral("Attached_Files"));
    setProperty("HelpContext", m_helpTopic);

    auto *layout = new QGridLayout(this);
    auto *nameCaption = new QLabel(QStringLiteral("File Name:"), this);
    auto *name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("DBEdit1"));
    // The name cannot be typed. It changes only when AttachDocumentClick writes the Description
    // field, so it keeps matching the stored file.
    name->setReadOnly(true);
    auto *sizeCaption = new QLabel(QStringLiteral("Document Size:"), this);
    m_size = new QLabel(this);
    m_size->setObjectName(QStringLiteral("SizeLabel"));
    auto *notesCaption = new QLabel(QStringLiteral("Notes:"), this);
    auto *notes = new QPlainTextEdit(this);
    notes->setObjectName(QStringLiteral("DBMemo1"));
    auto *attach = new QPushButton(QStringLiteral("Attach Document"), this);
    attach->setObjectName(QStringLiteral("AttachBtn"));
    auto *view = new QPushButton(QStringLiteral("View Document"), this);
    view->setObjectName(QStringLiteral("ViewBtn"));
    auto *save = new QPushButton(QStringLiteral("Save Document to File"), this);
    save->setObjectName(QStringLiteral("SaveBtn"));
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("HelpBtn"));
    help->setToolTip(QStringLiteral("Help On Attached Document"));
    auto *note = new QLabel(QStringLiteral("Note: If you view the document and make any changes to it, you must save the "
                                           "document and re-attach it in this dialog for your changes to be saved within "
                                           "the claim file."),
                            this);
    note->setObjectName(QStringLiteral("NoteLabel"));
    note->setWordWrap(true);
    layout->addWidget(nameCaption, 0, 0);
    layout->addWidget(name, 0, 1, 1, 3);
    layout->addWidget(sizeCaption, 1, 0);
    layout->addWidget(m_size, 1, 1, 1, 3);
    layout->addWidget(attach, 2, 0);
    layout->addWidget(view, 2, 1);
    layout->addWidget(save, 2, 2);
    layout->addWidget(help, 2, 3);
    layout->addWidget(notesCaption, 3, 0);
    layout->addWidget(notes, 4, 0, 1, 4);
    layout->addWidget(note, 5, 0, 1, 4);

    RunGuarded([&] {
        // A record id of 0 asks for a new attachment; any other id must already exist in the
        // table.
        if (recordId != 0) {
            m_found = openOnRecord(*m_table, recordId);
            if (m_found)
                AbortIfFailed(SafeEdit(m_table.get(), kMsgId));
        } else {
            AbortIfFailed(SafeOpen(m_table.get(), kMsgId));
            // The new row is not posted here. AttachDocumentClick posts it with the file, or else
            // the destructor does, under the name "untitled".
            AbortIfFailed(SafeAppend(m_table.get(), kMsgId));
            m_table->fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("untitled"));
            // The appended row counts as found; without this the form would be read-only and
            // Attach, View and Save would return at once.
            m_found = true;
        }
    });
    // An attachment that is not there shows nothing rather than another one's file.
    m_source->setDataSet(m_table.get());
    m_source->setEnabled(m_found);
    orv::dataui::linkLineEdit(name, m_source, QStringLiteral("Description"));
    orv::dataui::linkMemo(notes, m_source, QStringLiteral("Notes"));
    if (!m_found)
        setBReadOnly(true);
    showSize();
    // textChanged also fires when code sets the text, which is what is needed for a read-only box:
    // attaching a file changes the Description field, the link updates the box, and the outline
    // node takes the new name.
    connect(name, &QLineEdit::textChanged, this, [this](const QString &text) { RenameSelectedNode(m_outline, text); });
    connect(attach, &QPushButton::clicked, this, [this] { RunGuarded([this] { AttachDocumentClick(); }); });
    connect(view, &QPushButton::clicked, this, [this] { RunGuarded([this] { ViewDocumentClick(); }); });
    connect(save, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveDocumentClick(); }); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpTopic); });
}

TAttachFiles::~TAttachFiles()
{
    // A table in Browse state has no pending change, and one that failed to open cannot be posted.
    // Edit and insert states both get the post, which covers a new row that never received a file.
    if (m_found && m_table->active() && m_table->state() != orv::db::DataSetState::Browse)
        SafePost(m_table.get(), kMsgId);
    SafeClose(m_table.get(), kMsgId);
}

void TAttachFiles::PrintDocument()
{
    // Attached files are printed by the program that views them.
}

void TAttachFiles::showSize()
{
    // Without a record the field is not read and the size shows as 0 bytes. Otherwise the stored
    // bytes themselves are counted, so the label needs no size field of its own.
    const qsizetype size =
        m_found ? m_table->fieldByName(QStringLiteral("DataFile"))->asBytes().size() : qsizetype(0);
    m_size->setText(QString::number(size) + QStringLiteral(" bytes"));
}

// Only Browse is switched to edit. A freshly appended row is already inserting and must stay so,
// or it would no longer be added as a new row.
bool TAttachFiles::ensureEditing()
{
    if (!m_found)
        return false;
    if (m_table->state() == orv::db::DataSetState::Browse)
        AbortIfFailed(SafeEdit(m_table.get(), kMsgId));
    return true;
}

// The file is chosen, opened and read before the record is touched, so cancelling or failing to
// open it leaves the earlier attachment as it was.
void TAttachFiles::AttachDocumentClick()
{
    if (!m_found)
        return;
    const QString path = orv::Messages().getOpenFileName(QStringLiteral("Open Data File"), QDir::rootPath(),
                                                         QStringLiteral("All files (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw orv::Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    ensureEditing();
    m_table->fieldByName(QStringLiteral("DataFile"))->setAsBytes(bytes);
    // Only the name is stored, without its folder. ViewCopyPath later takes the name and extension
    // of the viewing copy from it.
    m_table->fieldByName(QStringLiteral("Description"))->setAsString(QFileInfo(path).fileName());
    // The file is stored at once instead of waiting for the form to close. The edit that follows
    // keeps the notes open for typing.
    AbortIfFailed(SafePost(m_table.get(), kMsgId));
    AbortIfFailed(SafeEdit(m_table.get(), kMsgId));
    m_size->setText(QString::number(bytes.size()) + QStringLiteral(" bytes"));
}

// Picks a path in `folder` that does not exist yet, or returns an empty string when the
// description holds no usable file name. It creates nothing; the caller writes the file.
QString TAttachFiles::ViewCopyPath(const QString &folder, const QString &description)
{
    const QString name = bareFileName(description);
    if (name.isEmpty())
        return {};
    // The split is at the last dot, so "plan.v2.pdf" gives "plan.v2" and ".pdf". Keeping the
    // extension at the end lets the desktop choose the right program; a name without a dot simply
    // has no extension.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? name.left(dot) : name;
    const QString extension = dot >= 0 ? name.mid(dot) : QString();
    const QDir dir(folder);
    QString path = dir.filePath(name);
    // The plain name is tried first, then numbers from 0. If report.pdf and report_0.pdf both
    // exist, the loop goes to report_0.pdf, finds it taken and stops at report_1.pdf.
    for (int n = 0; QFileInfo::exists(path); ++n)
        path = dir.filePath(base + QLatin1Char('_') + QString::number(n) + extension);
    return path;
}

// Shows a copy of the bytes now in the field, so changes made in the viewer do not come back to
// the claim. The steps run in order: choose a free path, write the copy, register its removal,
// then open it.
void TAttachFiles::ViewDocumentClick()
{
    if (!m_found)
        return;
    const BusyCursor busy;
    const QString description = m_table->fieldByName(QStringLiteral("Description"))->asString();
    const QString path = ViewCopyPath(GetTempDir(), description);
    if (path.isEmpty()) {
        orv::Messages().messageDlg(QStringLiteral("The attached document's name \"%1\" is not a file name.").arg(description),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
        return;
    }
    // The copy is the user's alone and read-only (the viewer is not to change it), is
    // never written through a link, and goes when the program ends.
    try {
        orv::WriteFileReplacing(path, m_table->fieldByName(QStringLiteral("DataFile"))->asBytes(), QFileDevice::ReadOwner);
    } catch (const orv::EFileError &e) {
        // Rethrown as the general exception so that the message names the path that could not be
        // written.
        throw orv::Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(path, e.message()));
    }
    // Registered before opening, so the copy is also removed when no program can show it.
    orv::RemoveWhenProgramEnds(path);
    const auto &opener = documentOpener();
    // fromLocalFile is needed because a plain path is not a URL: drive letters, spaces and "#"
    // would be misread.
    const bool opened = opener ? opener(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        orv::Messages().messageBox(QStringLiteral("Could not find Associate Program to launch ") +
                                       QFileInfo(path).fileName(),
                                   orv::applicationTitle(), orv::MB_OK | orv::MB_ICONINFORMATION);
}

void TAttachFiles::SaveDocumentClick()
{
    if (!m_found)
        return;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Folders in the stored name are stripped, so the proposal stays inside the user's documents
    // folder whatever path came with the claim. The user can still choose another place in the
    // dialog.
    const QString proposed =
        QDir(documents).filePath(bareFileName(m_table->fieldByName(QStringLiteral("Description"))->asString()));
    const QString path =
        orv::Messages().getSaveFileName(QStringLiteral("Save Data File"), proposed, QStringLiteral("All files (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw orv::Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = m_table->fieldByName(QStringLiteral("DataFile"))->asBytes();
    // QFile buffers its output, so a full disk may show up only at the flush. Both the byte count
    // and the flush are checked before the save counts as done.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw orv::Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
}

// ---------------------------------------------------------------- claim history

namespace {

// One totals box on the history page. The constructor and FormShow both walk the table below, so a
// new entry is both laid out and filled; estimateType selects the totals and objectName leads
// FormShow back to the box.
struct HistoryBox {
    int estimateType;
    const char *title;
    const char *objectName;
    bool living; // the A.L.E. box's row captions
};
constexpr HistoryBox kHistoryBoxes[] = {
    {2, " Building ", "BuildingBox", false},
    {8, " A.P.S. ", "APSBox", false},
    {9, " Contents ", "ContentsBox", false},
    {10, " A.L.E.", "ALEBox", true},
};

orv::dataui::GridColumn gridColumn(const QString &field, const QString &title, int width)
{
    orv::dataui::GridColumn column;
    column.fieldName = field;
    column.title = title;
    column.width = width;
    return column;
}

QString supplementText(int count)
{
    // Zero and negative counts share one text and 1 gets the singular, so 3 reads "3 Supplements".
    // FormShow uses the same limit for its "N/A" column.
    if (count <= 0)
        return QStringLiteral("No Supplements");
    if (count == 1)
        return QStringLiteral("1 Supplement");
    return QString::number(count) + QStringLiteral(" Supplements");
}

} // namespace

// Lays out empty labels only. The table has no folder or name yet; FormShow supplies both, so
// creating the form reads no claim data.
TForm_History::TForm_History(QWidget *owner)
    : TOrvaneReportForm(owner), m_table(std::make_unique<orv::db::Table>()),
      m_source(new orv::dataui::DataSource(this)), m_grid(new orv::dataui::DataGrid(this))
{
    setObjectName(QStringLiteral("TForm_History"));
    setWindowTitle(QStringLiteral("KVW Claim History"));
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setDataSource(m_source);
    m_grid->setColumns({gridColumn(QStringLiteral("HStamp"), QStringLiteral("Time Stamp"), 30),
                        gridColumn(QStringLiteral("HDescription"), QStringLiteral("Action Description"), 50)});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    auto *boxes = new QHBoxLayout;
    for (const HistoryBox &b : kHistoryBoxes) {
        auto *box = new QGroupBox(QLatin1String(b.title), this);
        box->setObjectName(QLatin1String(b.objectName));
        auto *grid = new QGridLayout(box);
        auto *count = new QLabel(box);
        count->setObjectName(QStringLiteral("SupplementLabel"));
        grid->addWidget(count, 0, 0, 1, 4);
        grid->addWidget(new QLabel(QStringLiteral("Current"), box), 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Original"), box), 1, 3);
        // The three captions must stay in the order of the `current` and `first` arrays in
        // FormShow, which fills the labels by row number alone.
        const QStringList current = b.living ? QStringList{"ACT:", "NRM:", "DIFF:"} : QStringList{"RCV:", "DEP:", "ACV:"};
        const QStringList original = b.living ? current : QStringList{"RVC:", "DEP:", "ACV:"};
        // Grid rows 0 and 1 hold the supplement text and the headings, so figure rows 0 to 2 go to
        // grid rows 2 to 4. The columns run caption, current, caption, original.
        for (int row = 0; row < 3; ++row) {
            grid->addWidget(new QLabel(current[row], box), row + 2, 0);
            auto *now = new QLabel(box);
            // These names repeat in each box. A lookup has to start from the box, as FormShow
            // does; from the form it could find another box's label.
            now->setObjectName(QStringLiteral("Current%1").arg(row));
            grid->addWidget(now, row + 2, 1);
            grid->addWidget(new QLabel(original[row], box), row + 2, 2);
            auto *first = new QLabel(box);
            first->setObjectName(QStringLiteral("Original%1").arg(row));
            grid->addWidget(first, row + 2, 3);
        }
        boxes->addWidget(box);
    }
    layout->addLayout(boxes);
}

TForm_History::~TForm_History()
{
    // Covers a form that is destroyed without being closed, since no close event comes then.
    SafeClose(m_table.get(), kMsgId);
}

void TForm_History::PrintDocument()
{
    // The history page has nothing of its own to print.
}

void TForm_History::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    // A window can be shown many times, for instance after being minimised, but the data is loaded
    // only on the first. FormShow sets the flag as well, so calling it directly beforehand also
    // counts as that load.
    if (!m_shown) {
        m_shown = true;
        RunGuarded([this] { FormShow(); });
    }
}

void TForm_History::closeEvent(QCloseEvent *event)
{
    // Releases History.db as soon as the window closes, even if the form object lives on.
    SafeClose(m_table.get(), kMsgId);
    TOrvaneReportForm::closeEvent(event);
}

void TForm_History::FormShow()
{
    m_shown = true;
    const QString claimDir = GetClaimDir();
    // The table is closed before its folder and name are changed, so FormShow can be called again
    // and then reads the claim folder that is current at that time.
    SafeClose(m_table.get(), kMsgId);
    m_table->setDatabaseName(claimDir);
    m_table->setTableName(QStringLiteral("History.db"));
    AbortIfFailed(SafeOpen(m_table.get(), kMsgId));
    m_source->setDataSet(m_table.get());
    for (const HistoryBox &b : kHistoryBoxes) {
        // Declared inside the loop so that each box starts with fresh totals and no figure carries
        // over from the estimate type before it.
        TEstimateTypeHistoryTotals totals;
        GetEstimateTypeHistoryTotals(claimDir, b.estimateType, totals);
        auto *box = findChild<QGroupBox *>(QLatin1String(b.objectName));
        box->findChild<QLabel *>(QStringLiteral("SupplementLabel"))->setText(supplementText(totals.SupplementCount));
        // The middle figure is a sum: a REC of 150 and a NON of 50 show as 200 beside "DEP:", or
        // beside "NRM:" in the A.L.E. box.
        const double current[3] = {totals.CurrentRCV, totals.CurrentREC + totals.CurrentNON, totals.CurrentACV};
        const double first[3] = {totals.FirstRCV, totals.FirstREC + totals.FirstNON, totals.FirstACV};
        for (int row = 0; row < 3; ++row) {
            box->findChild<QLabel *>(QStringLiteral("Current%1").arg(row))->setText(FormatMoneyText(current[row]));
            // Original figures appear only once there is a supplement. With a count of 0 all three
            // rows read "N/A"; with 2 they show the First values beside the current ones.
            box->findChild<QLabel *>(QStringLiteral("Original%1").arg(row))
                ->setText(totals.SupplementCount <= 0 ? QStringLiteral("N/A") : FormatMoneyText(first[row]));
        }
    }
}

// ---------------------------------------------------------------- registration

void RegisterClaimDocumentForms()
{
    // The names registered here are lookup keys, so a form has to be requested under exactly the
    // same string. The claim folder is passed on as the table's database name.
    RegisterDocumentForm(QStringLiteral("TNotepad"), [](const DocumentFormRequest &r) -> TOrvaneReportForm * {
        return TNotepad::CreateForNotebook(r.owner, r.claimTree, r.tableName, r.documentId, r.claimDir);
    });
    RegisterDocumentForm(QStringLiteral("TAttachFiles"), [](const DocumentFormRequest &r) -> TOrvaneReportForm * {
        // The record id comes before the table name here, the reverse of the notebook call above.
        // A documentId of 0 makes the form append a new attachment.
        return TAttachFiles::CreateForAttachment(r.owner, r.claimTree, r.documentId, r.tableName, r.claimDir);
    });
    RegisterDocumentForm(QStringLiteral("TForm_History"), [](const DocumentFormRequest &r) -> TOrvaneReportForm * {
        // Only the owner is used from the request; the form asks GetClaimDir for its folder when
        // it is shown.
        return new TForm_History(r.owner);
    });
}
