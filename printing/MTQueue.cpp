/*
 * Shows the current user's queued reports in a dialog, lets them pick and order some of them, and
 * joins the picked ones into one print file to preview, print, save, turn into PDF or attach to a
 * mail message. The table behind the grid supplies record keys; a picked item keeps just its key,
 * and the report bytes are read from Queue.db when an output is asked for. Every output of the
 * picked list goes through withJoinedList, which extracts and merges into temporary files, hands
 * the result to a callback and then deletes them. m_list and SelectedListBox are parallel, row for
 * row, so any change to one must be made to the other. OpenQueue has to succeed before the dialog
 * is shown, and leaving with an empty queue packs the table.
 */
#include "printing/MTQueue.h"

#include "appcore/MailFormLink.h"
#include "controls/ModalRunner.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/Schemas.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/report/AppendedPrintout.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportPreviewWindow.h"
#include "platform/report/ReportPrinter.h"
#include "printing/MTSetupForm.h"
#include "printing/Mtprtq.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;

// Anything but Yes counts as a refusal, so closing the box leaves the data alone.
bool ask(const QString &text)
{
    return orv::Messages().messageDlg(text, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo, 0) == orv::mrYes;
}

// Temporary files of a command, deleted however it ends.
struct TempFiles {
    QStringList files;
    ~TempFiles()
    {
        for (const QString &f : files)
            if (!f.isEmpty())
                QFile::remove(f);
    }
    QString make()
    {
        // An empty name is turned into an exception here, so callers can use the result without
        // checking it.
        const QString name = MakeTempFileName();
        if (name.isEmpty())
            throw orv::EFileError(QStringLiteral("Could not make a temporary file in ") + QDir::tempPath());
        // The name is recorded before the caller writes to it, so a command that fails halfway
        // still has its file removed.
        files << name;
        return name;
    }
};

} // namespace

QString PreviewerProgramPath()
{
    return ResolvePath(ProgramDir(), QStringLiteral("ZEVAvoz"));
}

// Builds a program that carries its own printout: a copy of the previewer, placed beside printFile
// with the extension .exe, with the report appended. Returns false with programFile empty when the
// previewer is missing, after telling the user; file errors are thrown. On success the caller owns
// the new file and has to delete it.
bool BuildSelfViewingPrintout(const QString &printFile, QString &programFile)
{
    QFile source(printFile);
    if (!source.open(QIODevice::ReadOnly))
        throw orv::EFileError(source.errorString() + QStringLiteral(" : ") + printFile);
    // The whole report is read and packed before anything is created, so an unreadable source
    // leaves no program behind.
    const QByteArray payload = orv::report::MakePrintoutPayload(source.readAll());
    source.close();
    const QString previewer = PreviewerProgramPath();
    if (!QFileInfo(previewer).isFile()) {
        orv::Messages().messageDlg(QStringLiteral("Unable to locate ZEVAvoz.EXE program, \nplease contact Technical Support."),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
        programFile.clear();
        return false;
    }
    programFile = ChangeFileExt(printFile, QStringLiteral(".exe"));
    CopyFileOrRaise(previewer, programFile);
    // AppendPrintout reports through step how far it got, and the handler picks its message from
    // that: 1 gives the opening error, 2 the appending error, any other value the updating error.
    int step = 0;
    try {
        orv::report::AppendPrintout(programFile, payload, &step);
    } catch (const orv::Exception &e) {
        // A copy without a complete printout is useless, and the caller gets no chance to clean up
        // after an exception, so it is removed here.
        QFile::remove(programFile);
        const char *what = step == 1   ? "Error opening ZEVAvoz to append printout"
                           : step == 2 ? "Error appending printout to ZEVAvoz"
                                       : "Error updating ZEVAvoz with appended printout";
        throw orv::EFileError(QLatin1String(what) + QStringLiteral("\n") + e.message());
    }
    QFile::setPermissions(programFile, QFile::permissions(programFile) | QFile::ExeOwner | QFile::ExeGroup
                                           | QFile::ExeOther);
    return true;
}

// A mail link switches the dialog to attach mode: Attach, its preview button and the name box
// replace the print, save, PDF and setup controls. With a null link it is the ordinary print
// queue.
TForm_MTQueue::TForm_MTQueue(QWidget *parent, TMailFormLink *mail) : QDialog(parent), m_mail(mail)
{
    setWindowTitle(QStringLiteral("Print Queue"));
    setObjectName(QStringLiteral("Form_MTQueue"));
    build();
    m_helpContext = GetHelpTopic(QStringLiteral("Print Queue"));
    if (!QFileInfo(PreviewerProgramPath()).isFile()) {
        CBAttachPreviewer->setChecked(false);
        CBAttachPreviewer->setEnabled(false);
    }
    const bool attach = m_mail != nullptr;
    for (QWidget *w : std::initializer_list<QWidget *>{SB_Print, SB_Prev, SBPsetup, SB_Save, SB_PDF, CBAttachPreviewer})
        w->setVisible(!attach);
    for (QWidget *w : std::initializer_list<QWidget *>{SB_Attach, SB_Prev2, Edit1})
        w->setVisible(attach);
    // The list is still empty here, so this starts the output buttons off disabled.
    updateListButtons();
    // SB_PrintClick calls this for the joined file. The printer is made anew on each call, so a
    // choice stored by SBPsetupClick applies to the next print.
    printFile = [](const QString &file) {
        QPrinter printer(QPrinter::HighResolution);
        orv::report::useCurrentPrinter(printer);
        orv::report::printReport(orv::report::loadPrintFile(file), printer);
    };
}

TForm_MTQueue::~TForm_MTQueue()
{
    // The data source is a child of the dialog and outlives the m_queue member, so it is detached
    // before the table goes. Failures are swallowed because an exception leaving a destructor
    // would end the program.
    orv::IgnoringFailures([this] {
        m_source->setDataSet(nullptr);
        m_queue.reset();
    });
}

void TForm_MTQueue::build()
{
    auto button = [this](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    m_source = new orv::dataui::DataSource(this);
    QueueGrid = new orv::dataui::DataGrid(this);
    QueueGrid->setObjectName(QStringLiteral("QueueGrid"));
    QueueGrid->setReadOnly(true);
    QueueGrid->setRowSelect(true);
    // With several rows selectable, Include and Delete work on the selected rows and fall back to
    // the current row when there are none.
    QueueGrid->setMultiSelect(true);
    QueueGrid->setColumns({orv::dataui::makeColumn(QStringLiteral("MTDate"), QStringLiteral("Date"), 10),
                           orv::dataui::makeColumn(QStringLiteral("MTTime"), QStringLiteral("Time"), 10),
                           orv::dataui::makeColumn(QStringLiteral("MTName"), QStringLiteral("Name"), 40)});
    // The red highlight applies while fewer than two rows are selected; from two upward the cells
    // keep the colours the grid gives them.
    QueueGrid->setCellColorHook([this](const orv::dataui::GridCell &cell, QColor &fore, QColor &back, QFont &) {
        if (QueueGrid->gridModel()->selectedCount() < 2 && cell.selected) {
            fore = Qt::white;
            back = Qt::red;
        }
    });
    SelectedListBox = new QListWidget(this);
    SelectedListBox->setObjectName(QStringLiteral("SelectedList"));

    IncludeBtn = button("IncludeBtn", QStringLiteral("Include"), QStringLiteral("Copy Queue Item Into Selected List"));
    IncAllBtn = button("IncAllBtn", QStringLiteral("Include All"), QStringLiteral("Copy Every Queue Item Into Selected List"));
    SpeedButton24 = button("SpeedButton24", QStringLiteral("Preview"), QStringLiteral("Preview Queue Item"));
    SpeedButton2 = button("SpeedButton2", QStringLiteral("Delete"), QStringLiteral("Delete Queue Item"));
    MoveUp = button("MoveUp", QStringLiteral("Up"), QStringLiteral("Move Selected Item Up In List"));
    MoveDown = button("MoveDown", QStringLiteral("Down"), QStringLiteral("Move Selected Item Down In List"));
    SpeedButton1 = button("SpeedButton1", QStringLiteral("Remove"), QStringLiteral("Delete Selected Item"));
    SB_Print = button("SB_Print", QStringLiteral("Print"), QStringLiteral("Print Selected Items"));
    SB_Prev = button("SB_Prev", QStringLiteral("Preview"), QStringLiteral("Preview Selected List"));
    SB_Prev2 = button("SB_Prev2", QStringLiteral("Preview"), QStringLiteral("Preview Selected List"));
    SBPsetup = button("SBPsetup", QStringLiteral("Setup"), QStringLiteral("Printer Setup"));
    SB_Save = button("SB_Save", QStringLiteral("Save"), QStringLiteral("Save Selected List To Disk"));
    SB_PDF = button("SB_PDF", QStringLiteral("PDF"), QStringLiteral("Create PDF Document"));
    SB_Attach = button("SB_Attach", QStringLiteral("Attach"), QStringLiteral("Attach Selected List To Current Email Message"));
    SB_ALDone = button("SB_ALDone", QStringLiteral("Done"), QString());
    SB_Help = button("SB_Help", QStringLiteral("Help"), QString());
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The typed name gets .KVP added in SB_AttachClick, so eight characters is the limit for the
    // part before the extension.
    Edit1->setMaxLength(8);
    CBAttachPreviewer = new QCheckBox(QStringLiteral("Create Auto Run Preview Program"), this);
    CBAttachPreviewer->setObjectName(QStringLiteral("CBAttachPreviewer"));

    PreviewPane = new orv::report::ReportPreviewWindow(this, QStringLiteral("Print Queue"));
    // Plain widget flags make the preview window, normally a window of its own, sit inside this
    // dialog's layout.
    PreviewPane->setWindowFlags(Qt::Widget);
    PreviewPane->setObjectName(QStringLiteral("PreviewPane"));
    // The dialog has its own print, save and close controls, so the pane's are hidden. They are
    // looked up by object name, and a name that is not found is skipped.
    for (const char *name : {"SBPrint", "SBSave", "SBClose"})
        if (auto *b = PreviewPane->findChild<QToolButton *>(QLatin1String(name)))
            b->hide();
    // The pane stays disabled until showInPane gives it pages.
    PreviewPane->setEnabled(false);
    FileLabel = new QLabel(QStringLiteral("Currently Previewed File: None"), this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(QueueGrid, 2);
    auto *queueButtons = new QHBoxLayout;
    for (QToolButton *b : {IncludeBtn, IncAllBtn, SpeedButton24, SpeedButton2})
        queueButtons->addWidget(b);
    leftLayout->addLayout(queueButtons);
    leftLayout->addWidget(SelectedListBox, 1);
    auto *listButtons = new QHBoxLayout;
    for (QToolButton *b : {MoveUp, MoveDown, SpeedButton1})
        listButtons->addWidget(b);
    leftLayout->addLayout(listButtons);
    auto *outputs = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{SB_Print, SB_Prev, SBPsetup, SB_Save, SB_PDF, SB_Attach, SB_Prev2,
                                                       Edit1})
        outputs->addWidget(w);
    leftLayout->addLayout(outputs);
    leftLayout->addWidget(CBAttachPreviewer);
    auto *closing = new QHBoxLayout;
    closing->addWidget(SB_ALDone);
    closing->addWidget(SB_Help);
    leftLayout->addLayout(closing);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(FileLabel);
    rightLayout->addWidget(PreviewPane, 1);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    ResizeScaled(this, 1000, 700);

    connect(IncludeBtn, &QToolButton::clicked, this, &TForm_MTQueue::IncludeBtnClick);
    connect(IncAllBtn, &QToolButton::clicked, this, &TForm_MTQueue::IncAllBtnClick);
    connect(SpeedButton24, &QToolButton::clicked, this, &TForm_MTQueue::SpeedButton24Click);
    connect(MoveUp, &QToolButton::clicked, this, &TForm_MTQueue::MoveUpClick);
    connect(MoveDown, &QToolButton::clicked, this, &TForm_MTQueue::MoveDownClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm_MTQueue::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm_MTQueue::SpeedButton2Click);
    connect(SB_Print, &QToolButton::clicked, this, &TForm_MTQueue::SB_PrintClick);
    connect(SB_Prev, &QToolButton::clicked, this, &TForm_MTQueue::SB_PrevClick);
    // Both preview buttons share one handler, since the constructor shows just one of them in
    // either mode.
    connect(SB_Prev2, &QToolButton::clicked, this, &TForm_MTQueue::SB_PrevClick);
    connect(SBPsetup, &QToolButton::clicked, this, &TForm_MTQueue::SBPsetupClick);
    connect(SB_Save, &QToolButton::clicked, this, &TForm_MTQueue::SB_SaveClick);
    connect(SB_PDF, &QToolButton::clicked, this, &TForm_MTQueue::SB_PDFClick);
    connect(SB_Attach, &QToolButton::clicked, this, &TForm_MTQueue::SB_AttachClick);
    connect(SB_ALDone, &QToolButton::clicked, this, &TForm_MTQueue::SB_ALDoneClick);
    connect(SB_Help, &QToolButton::clicked, this, &TForm_MTQueue::SB_HelpClick);
}

// Opens the queue table, creating it if it does not exist, and attaches it to the grid. On failure
// it returns false with m_queue null, the state the button handlers test for.
bool TForm_MTQueue::OpenQueue()
{
    // The Windows 95 rule of the auto-run box does not arise: it is offered whenever shown.
    CBAttachPreviewer->setEnabled(true);
    try {
        m_queue = std::make_unique<orv::db::Table>(QLatin1String(kDataRootAlias), QStringLiteral("Queue.db"));
        if (!m_queue->exists())
            MakeRootTable(*m_queue, true);
    } catch (const orv::Exception &e) {
        orv::Messages().showException(e.message());
        m_queue.reset();
        return false;
    }
    // SafeOpen returns true when the open failed, so the true branch is the way out.
    if (SafeOpen(m_queue.get(), kMsgId)) {
        m_queue.reset();
        return false;
    }
    // The filter limits the grid to the current user's rows: for user 7 it reads (UserID = 7). It
    // is set before the grid is attached, so rows of other users are not displayed. Emptiness
    // tests on m_queue therefore concern this user's rows, not the whole table.
    m_queue->setFilter(QStringLiteral("(UserID = %1)").arg(CurrentUserID));
    m_queue->setFiltered(true);
    m_queue->first();
    m_source->setDataSet(m_queue.get());
    QueueGrid->setDataSource(m_source);
    UpdateQueueButtons();
    QueuePreviewLoaded = false;
    return true;
}

// The form lives on the stack for as long as the modal loop runs. If the queue cannot be opened,
// nothing is shown.
void TForm_MTQueue::ShowQueue(QWidget *parent, TMailFormLink *mail)
{
    TForm_MTQueue form(parent, mail);
    if (!form.OpenQueue())
        return;
    orv::controls::ShowModal(form);
}

void TForm_MTQueue::UpdateQueueButtons()
{
    // The null and active tests come first because the table may be missing or closed when this
    // runs.
    const bool rows = m_queue && m_queue->active() && !m_queue->isEmpty();
    for (QToolButton *b : {IncludeBtn, IncAllBtn, SpeedButton2, SpeedButton24})
        b->setEnabled(rows);
}

void TForm_MTQueue::updateListButtons()
{
    const bool any = !m_list.empty();
    for (QToolButton *b : {SB_Print, SB_Prev, SB_Prev2, SB_Save, SB_PDF, SB_Attach})
        b->setEnabled(any);
}

// Looks the name up through a separate read-only table, so the grid's cursor does not move. A key
// that is no longer in the table gives an empty name.
QString TForm_MTQueue::rowName(int key)
{
    orv::db::Table reader(QLatin1String(kDataRootAlias), QStringLiteral("Queue.db"));
    reader.setReadOnly(true);
    reader.open();
    return reader.locate(QStringLiteral("MTKey"), {key}) ? reader.fieldByName(QStringLiteral("MTName"))->asString()
                                                          : QString();
}

// Appends to m_list and the list box together, which keeps their indexes equal. There is no check
// for duplicates: including a report twice makes it appear twice in the joined output.
void TForm_MTQueue::addEntry(int key)
{
    auto entry = std::make_unique<TMTData>();
    entry->MTKey = key;
    m_list.push_back(std::move(entry));
    SelectedListBox->addItem(rowName(key));
    SelectedListBox->setCurrentRow(SelectedListBox->count() - 1);
    updateListButtons();
}

void TForm_MTQueue::IncludeBtnClick()
{
    if (!m_queue || m_queue->isEmpty())
        return;
    // No selection means the current row is included; otherwise each selected row is, in the order
    // the grid model returns the bookmarks.
    const QList<orv::db::Bookmark> selected = QueueGrid->gridModel()->selectedBookmarks();
    if (selected.isEmpty()) {
        addEntry(m_queue->fieldByName(QStringLiteral("MTKey"))->asInteger());
        return;
    }
    // Reading the selected rows moves the table's cursor, so the place is remembered and restored
    // afterwards if it is still valid.
    const orv::db::Bookmark here = m_queue->bookmark();
    for (const orv::db::Bookmark &b : selected) {
        m_queue->gotoBookmark(b);
        addEntry(m_queue->fieldByName(QStringLiteral("MTKey"))->asInteger());
    }
    if (here.isValid() && m_queue->bookmarkValid(here))
        m_queue->gotoBookmark(here);
}

void TForm_MTQueue::IncAllBtnClick()
{
    if (!m_queue)
        return;
    // Walks the filtered table, so this adds the current user's rows, after whatever the list
    // already holds.
    for (m_queue->first(); !m_queue->eof(); m_queue->next())
        addEntry(m_queue->fieldByName(QStringLiteral("MTKey"))->asInteger());
    m_queue->first();
}

void TForm_MTQueue::MoveUpClick()
{
    const int at = SelectedListBox->currentRow();
    if (at <= 0)
        return;
    std::swap(m_list[size_t(at)], m_list[size_t(at - 1)]);
    // The item is taken out before it is inserted again. With at = 2, entries 2 and 1 are swapped
    // in m_list, then row 2 is taken and put back as row 1, so both lists show the same order.
    SelectedListBox->insertItem(at - 1, SelectedListBox->takeItem(at));
    SelectedListBox->setCurrentRow(at - 1);
}

void TForm_MTQueue::MoveDownClick()
{
    const int at = SelectedListBox->currentRow();
    if (at < 0 || at + 1 >= SelectedListBox->count())
        return;
    std::swap(m_list[size_t(at)], m_list[size_t(at + 1)]);
    // Taking the item first moves the following rows up by one, so at + 1 is the right place. With
    // at = 1, old row 2 becomes row 1 and the item goes in behind it as row 2.
    SelectedListBox->insertItem(at + 1, SelectedListBox->takeItem(at));
    SelectedListBox->setCurrentRow(at + 1);
}

void TForm_MTQueue::SpeedButton1Click()
{
    const int at = SelectedListBox->currentRow();
    if (at < 0)
        return;
    m_list.erase(m_list.begin() + at);
    // takeItem hands ownership to the caller, so the item has to be deleted here.
    delete SelectedListBox->takeItem(at);
    if (SelectedListBox->count() > 0)
        SelectedListBox->setCurrentRow(std::max(0, at - 1));
    updateListButtons();
}

// ---------------------------------------------------------------- joining

bool TForm_MTQueue::extract(int key, const QString &file)
{
    // Uses its own unfiltered reader, so the lookup does not depend on the grid's filter or
    // cursor. A key that is not found ends in the exception below, never in a false result.
    orv::db::Table reader(QLatin1String(kDataRootAlias), QStringLiteral("Queue.db"));
    reader.setReadOnly(true);
    reader.open();
    for (reader.first(); !reader.eof(); reader.next()) {
        if (reader.fieldByName(QStringLiteral("MTKey"))->asInteger() != key)
            continue;
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw orv::EFileError(out.errorString() + QStringLiteral(" : ") + file);
        const QByteArray data = reader.fieldByName(QStringLiteral("MTFile"))->asBytes();
        // Flushing here brings out a late write error, such as a full disk, while it can still be
        // reported; the file's destructor could not report it.
        if (out.write(data) != data.size() || !out.flush())
            throw orv::EFileError(out.errorString() + QStringLiteral(" : ") + file);
        return true;
    }
    throw orv::EFileError(QStringLiteral("The queued report is no longer in the queue."));
}

// Joins the listed reports in order and calls use with the result. The file exists only during
// that call, so use must finish with it or copy it. Exceptions from extracting, merging and use
// itself are all shown here, which is why the output handlers have no try of their own. An empty
// list does nothing.
void TForm_MTQueue::withJoinedList(const std::function<void(const QString &file)> &use)
{
    if (m_list.empty())
        return;
    try {
        TempFiles temp;
        // Three files are enough for any number of reports: t2 holds the next report, while t1 and
        // t3 take turns as the joined result so far.
        const QString t1 = temp.make(), t2 = temp.make(), t3 = temp.make();
        extract(m_list.front()->MTKey, t1);
        QString result = t1;
        for (size_t k = 1; k < m_list.size(); ++k) {
            extract(m_list[k]->MTKey, t2);
            TAddFiles join;
            // Input and output swap on each round so that a merge never writes over the file it
            // reads. For three reports, k = 1 merges t1 and t2 into t3, then k = 2 merges t3 and
            // t2 into t1, which is the result. A single report skips the loop and t1 is used as it
            // is.
            join.FileA = k % 2 == 1 ? t1 : t3;
            join.FileB = t2;
            join.FileC = k % 2 == 1 ? t3 : t1;
            join.MergeFiles();
            result = join.FileC;
        }
        use(result);
    } catch (const orv::Exception &e) {
        // Silent exceptions end the command without a message.
        if (!e.isSilent())
            orv::Messages().showException(e.message());
    }
}

// Both callers pass a temporary file that is deleted soon after this returns, so the pane must not
// need the file again.
void TForm_MTQueue::showInPane(const QString &file, const QString &name)
{
    PreviewPane->setEnabled(true);
    PreviewPane->setPages(std::make_shared<const orv::report::PageStore>(orv::report::loadPrintFile(file)));
    PreviewPane->preview()->zoomPageWidth();
    FileLabel->setText(QStringLiteral("Currently Previewed File: ") + name);
    // From now on resizeEvent refits the page to the pane's width.
    QueuePreviewLoaded = true;
}

// Previews the current row of the grid, not the picked list, so it extracts one report and needs
// no joining.
void TForm_MTQueue::SpeedButton24Click()
{
    if (!m_queue || m_queue->isEmpty())
        return;
    try {
        TempFiles temp;
        const QString file = temp.make();
        extract(m_queue->fieldByName(QStringLiteral("MTKey"))->asInteger(), file);
        showInPane(file, m_queue->fieldByName(QStringLiteral("MTName"))->asString());
    } catch (const orv::Exception &e) {
        orv::Messages().showException(e.message());
    }
}

void TForm_MTQueue::SB_PrintClick()
{
    withJoinedList([this](const QString &file) { printFile(file); });
}

void TForm_MTQueue::SB_PrevClick()
{
    withJoinedList([this](const QString &file) { showInPane(file, QStringLiteral("Selected Items")); });
}

void TForm_MTQueue::SBPsetupClick()
{
    QPrinter printer(QPrinter::HighResolution);
    orv::report::useCurrentPrinter(printer);
    // The dialog edits a local printer, which becomes the current one only when accepted;
    // cancelling changes nothing.
    if (QPageSetupDialog(&printer, this).exec() == QDialog::Accepted)
        orv::report::setCurrentPrinter(printer);
}

void TForm_MTQueue::SB_SaveClick()
{
    const bool program = CBAttachPreviewer->isChecked();
    const QString filter = program ? QStringLiteral("Orvane Preview Exe (*.EXE *.exe)")
                                   : QStringLiteral("Orvane File Preview (*.KVP *.QVR *.kvp *.qvr)");
    QString target = orv::Messages().getSaveFileName(QStringLiteral("Save"), QString(), filter);
    // An empty name means the user cancelled.
    if (target.isEmpty())
        return;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".kvp");
    withJoinedList([&](const QString &file) {
        if (!program) {
            CopyFileOrRaise(file, target);
            return;
        }
        QString built;
        const bool made = BuildSelfViewingPrintout(file, built);
        // The built program is not one of the joiner's temporary files, so it needs its own
        // clean-up. Drop removes it even when the copy to the target fails, and does nothing when
        // built is empty.
        struct Drop {
            QString &file;
            ~Drop()
            {
                if (!file.isEmpty())
                    QFile::remove(file);
            }
        } drop{built};
        // Without the previewer, the copy of the program that is not there fails and says so.
        CopyFileOrRaise(made ? built : ChangeFileExt(file, QStringLiteral(".exe")), target);
        // The saved copy must be executable to be started as a program, so the execute permissions
        // are set on the target itself.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    });
}

void TForm_MTQueue::SB_PDFClick()
{
    const QString chosen = orv::Messages().getSaveFileName(QStringLiteral("PDF"), QString(), QStringLiteral("PDF Output (*.PDF *.pdf)"));
    if (chosen.trimmed().isEmpty())
        return;
    const QString target = DefaultFileExt(chosen.trimmed(), QStringLiteral(".PDF"));
    withJoinedList([&](const QString &file) {
        // completeBaseName drops only the last extension: May.Report.PDF gives May.Report.
        orv::report::writePdf(orv::report::loadPrintFile(file), target, QFileInfo(target).completeBaseName());
    });
}

void TForm_MTQueue::SB_AttachClick()
{
    if (!m_mail)
        return;
    const QString name = Edit1->text();
    const QString folder = m_mail->WorkingFolder();
    // The name becomes a file of the working folder: nothing that leads elsewhere.
    const bool plain = !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/'))
                       && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
                       && name != QLatin1String("..") && !name.contains(QChar(0));
    if (!plain) {
        orv::Messages().messageDlg(QStringLiteral("File name must be entered."), orv::MsgDlgType::Warning, orv::mbOK, 0);
        return;
    }
    const QString fileName = name + QStringLiteral(".KVP");
    // The comparison ignores case, so abc.kvp already in the folder blocks ABC.
    if (!orv::db::findEntryNoCase(folder, fileName).isEmpty()) {
        orv::Messages().messageDlg(QStringLiteral("Name already exists."), orv::MsgDlgType::Warning, orv::mbOK, 0);
        return;
    }
    withJoinedList([&](const QString &file) {
        // The copy comes before the mail is told, so a failed copy throws past the next two lines
        // and the message gets no attachment without a file. The mail link receives the name
        // without its extension.
        CopyFileOrRaise(file, QDir(folder).filePath(fileName));
        m_mail->AddAttachedPrintFile(name);
        orv::Messages().messageDlg(QStringLiteral("File attached"), orv::MsgDlgType::Information, orv::mbOK, 0);
    });
}

// ---------------------------------------------------------------- deleting and packing

bool TForm_MTQueue::deleteRow(bool inList)
{
    // The key is read first because after the delete the cursor no longer stands on this row.
    const int key = m_queue->fieldByName(QStringLiteral("MTKey"))->asInteger();
    if (SafeDelete(m_queue.get(), kMsgId))
        return false;
    if (inList) {
        // The same report may be listed more than once, so the whole list is searched. Going
        // backwards keeps the indexes still to be visited valid after each removal.
        for (size_t i = m_list.size(); i-- > 0;) {
            if (m_list[i]->MTKey == key) {
                m_list.erase(m_list.begin() + qsizetype(i));
                delete SelectedListBox->takeItem(int(i));
            }
        }
        updateListButtons();
    }
    return true;
}

void TForm_MTQueue::SpeedButton2Click()
{
    if (!m_queue || m_queue->isEmpty())
        return;
    // Both helpers read the table's current row, so the cursor must be on the right record before
    // they are called.
    auto listed = [this] {
        const int key = m_queue->fieldByName(QStringLiteral("MTKey"))->asInteger();
        return std::any_of(m_list.begin(), m_list.end(), [key](const auto &e) { return e->MTKey == key; });
    };
    auto name = [this] { return m_queue->fieldByName(QStringLiteral("MTName"))->asString(); };
    orv::dataui::DataGridModel *model = QueueGrid->gridModel();
    const QList<orv::db::Bookmark> selected = model->selectedBookmarks();
    if (selected.isEmpty()) {
        if (listed()) {
            if (ask(name() + QStringLiteral(" is in use. Delete from Queue and Print Job?")))
                deleteRow(true);
        } else if (ask(QStringLiteral("Delete \"") + name() + QStringLiteral("\" from Queue"))) {
            deleteRow(false);
        }
    } else if (ask(QStringLiteral("Delete selected items from Queue?"))) {
        // Each listed report is asked about separately. Answering No keeps it and goes on with the
        // next one, while a delete that fails stops the loop.
        for (qsizetype i = selected.size(); i-- > 0;) {
            if (!m_queue->bookmarkValid(selected[i]))
                continue;
            m_queue->gotoBookmark(selected[i]);
            if (listed()) {
                if (ask(name() + QStringLiteral(" is in use. Delete from Queue and Print Job?")) && !deleteRow(true))
                    break;
            } else if (!deleteRow(false)) {
                break;
            }
        }
        // The remembered selection includes rows that are now gone, so it is cleared.
        model->clearSelection();
    }
    UpdateQueueButtons();
}

// Closes the dialog, first packing the table if the current user has no queued reports left. A
// failed pack is reported but does not keep the dialog open.
void TForm_MTQueue::SB_ALDoneClick()
{
    if (m_queue && m_queue->active() && m_queue->isEmpty()) {
        // Packing needs the table to itself: another workstation with the queue open
        // keeps it from being packed now.
        m_source->setDataSet(nullptr);
        m_queue->close();
        orv::db::Table exclusive(QLatin1String(kDataRootAlias), QStringLiteral("Queue.db"));
        exclusive.setExclusive(true);
        if (SafeOpen(&exclusive, kMsgId))
            return; // the open said why; the screen stays
        // The exclusive open only tests that nobody else has the table; it is closed again before
        // packTable works on the file.
        try {
            exclusive.close();
            orv::db::packTable(QLatin1String(kDataRootAlias), QStringLiteral("Queue.db"));
        } catch (const orv::Exception &e) {
            orv::Messages().messageDlg(QStringLiteral("Error While Packing Database") + e.message(),
                                       orv::MsgDlgType::Error, orv::mbOK, 0);
        }
        // SafeOpen returns false on success, so the grid gets its table back only if it is open.
        if (!SafeOpen(m_queue.get(), kMsgId))
            m_source->setDataSet(m_queue.get());
    }
    accept();
}

void TForm_MTQueue::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first, then the page is fitted to the new width. Before a
    // first preview there is no page to fit, which is what the flag guards.
    QDialog::resizeEvent(event);
    if (QueuePreviewLoaded)
        PreviewPane->preview()->zoomPageWidth();
}

void TForm_MTQueue::SB_HelpClick()
{
    ShowHelpTopic(m_helpContext);
}
