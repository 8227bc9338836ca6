/*
 * Lets the user look through a folder of pictures as a list and a grid of thumbnails, tick some,
 * give them a name, date and comment, and hands the ticked ones back to the caller. Entry i of
 * m_files is row i of the list and a fixed pair of cells in the grid, so those three must change
 * together. OpenFolder() shows the thumbnails that the store still holds as current; ShowPics()
 * has worker threads make the others, while the store and the widgets are used from the window's
 * own thread. Code that changes list items sets m_updating, which keeps the itemChanged handler
 * quiet.
 */
#include "photos/ThumbnailBrowser.h"

#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "photos/Imager.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/imaging/PictureLoader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>

namespace {

const QStringList kPatterns = {"*.gif", "*.jpg", "*.pcx", "*.bmp", "*.wmf", "*.ico", "*.scm",
                               "*.png", "*.cms", "*.tif", "*.pcd", "*.dxf", "*.tga"};
const QColor kPaleYellow(254, 255, 221);
constexpr int kNameRowHeight = 15;
// The order matters: the values are the list's column numbers, setRowTicked() loops from ColName
// to ColComment, and moveInList() takes ColComment as the last column.
enum Column { ColFile, ColName, ColDate, ColComment };

// Returned by reference so that SetZoom() can assign to it; a browser opened later starts with the
// size last set.
QSize &thumbnailSize()
{
    static QSize size(150, 120); // kept for the program run once changed
    return size;
}

// The registry has one section per folder: /pics/a.jpg belongs to the section "/pics/".
QString registrySection(const QString &path)
{
    return QFileInfo(path).absolutePath() + QLatin1Char('/');
}

// The stamp that says which picture and size a thumbnail was made from.
QString pictureStamp(const QString &path, const QSize &size)
{
    const QFileInfo info(path);
    // A picture of 52100 bytes shown at 150 by 120 gives "52100|<change time in ms>|150x120".
    // Editing the picture or changing the zoom alters the text, and the stored thumbnail then no
    // longer counts as current.
    return QStringLiteral("%1|%2|%3x%4")
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(size.width())
        .arg(size.height());
}

// Each picture has two keys in its section, the path and this one. The ending is also how the
// batch tells stamps from thumbnail file names.
QString stampKey(const QString &path)
{
    return path.toLower() + QStringLiteral("|stamp");
}

// The keys that end an edit in the photo list and move: the arrows, Ctrl+Tab and
// Ctrl+Shift+Tab. Returns the arrow the key stands for, or 0.
int photoListMove(const QKeyEvent &key)
{
    // Other modifiers are masked out, so that an arrow of the numeric keypad, which Qt marks with
    // a modifier of its own, still counts as a plain arrow.
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return mods == Qt::NoModifier ? key.key() : 0;
    case Qt::Key_Tab:
        if (mods == Qt::ControlModifier)
            return Qt::Key_Right;
        return mods == (Qt::ControlModifier | Qt::ShiftModifier) ? Qt::Key_Left : 0;
    // Qt usually reports Tab with Shift held as Key_Backtab, so the backward move is recognised
    // under both key codes.
    case Qt::Key_Backtab:
        return mods == (Qt::ControlModifier | Qt::ShiftModifier) ? Qt::Key_Left : 0;
    default:
        return 0;
    }
}

// The photo list's cell editor: the moving keys end the edit (keeping the text) and move,
// rather than moving the text cursor.
class PhotoListDelegate : public QStyledItemDelegate {
public:
    // Works together with the form's event filter: while a cell is being edited the keys go to the
    // editor and arrive here, otherwise they go to the list.
    explicit PhotoListDelegate(TPreview_ThumbForm *form) : QStyledItemDelegate(form), m_form(form) {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress && photoListMove(*static_cast<QKeyEvent *>(event)) != 0) {
            // The text must reach the cell before the editor closes, or it would be lost. NoHint
            // keeps the view from opening a neighbouring cell, since PhotoListKey() does the
            // moving itself.
            emit commitData(editor);
            emit closeEditor(editor, NoHint);
            m_form->PhotoListKey(*static_cast<QKeyEvent *>(event));
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TPreview_ThumbForm *m_form;
};

// A date typed into a "Date Taken" edit is written back as mm/dd/yyyy; one that cannot be
// read is said and emptied.
void checkTypedDate(QLineEdit *edit)
{
    // An empty edit is accepted as "no date". Otherwise month/day/year with or without leading
    // zeros is tried first, then the ISO form.
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return;
    QDate date = QDate::fromString(text, QStringLiteral("M/d/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        orv::Messages().messageDlg(QStringLiteral("Invalid Date Entered"), orv::MsgDlgType::Error, orv::mbOK, 0);
        edit->clear();
        return;
    }
    // Rewritten with two-digit month and day, the form that tickedPhotos() tries first.
    edit->setText(date.toString(QStringLiteral("MM/dd/yyyy")));
}

// The browser's small decoration: a camera on a background of the colour that is made
// transparent.
QPixmap decorationPicture()
{
    QImage image(32, 32, QImage::Format_RGB32);
    // The shapes leave the corner untouched, so pixel (0, 0) keeps this colour and
    // RemoveTransColor() can take it as the one to replace.
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(60, 60, 60));
    painter.drawRoundedRect(3, 9, 26, 18, 3, 3);
    painter.drawRect(11, 5, 10, 4);
    painter.setBrush(QColor(120, 170, 220));
    painter.drawEllipse(QPoint(16, 18), 6, 6);
    // The painter has to let go of the image before the image is converted.
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

QImage RemoveTransColor(const QImage &picture, const QColor &replacement)
{
    // In this format a pixel is one QRgb, so whole pixels can be compared and written through the
    // line pointer. A null picture stays null and is returned before its corner is read.
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    if (out.isNull())
        return out;
    // The corner pixel decides the colour, and every pixel of exactly that colour is replaced,
    // including those inside the drawing.
    const QRgb transparent = out.pixel(0, 0);
    const QRgb fill = replacement.rgb();
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (line[x] == transparent)
                line[x] = fill;
    }
    return out;
}

// ---------------------------------------------------------------- thumbnail store

TThumbnailStore::TThumbnailStore(const QString &workFolder, const QString &registryName)
    : m_folder(workFolder), m_registry(QDir(workFolder).filePath(registryName))
{
}

// The one-picture case of currentOf(); a null image means that there is no current thumbnail.
QImage TThumbnailStore::current(const QString &path, const QSize &size) const
{
    return currentOf({path}, size).value(path);
}

// All paths must lie in one folder, because only the section of the first is read. A picture
// without a usable thumbnail is simply absent from the result, which is how callers know that it
// must be made.
QHash<QString, QImage> TThumbnailStore::currentOf(const QStringList &paths, const QSize &size) const
{
    QHash<QString, QImage> out;
    if (paths.isEmpty())
        return out;
    // The registry is read once for the whole folder, not once a picture.
    QHash<QString, QString> entries;
    for (const QString &line : orv::IniFile(m_registry).readSectionValues(registrySection(paths.first()))) {
        // The line is split at its first equals sign; one without a key before it is passed over.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            entries.insert(line.left(equals).trimmed().toLower(), line.mid(equals + 1).trimmed());
    }
    for (const QString &path : paths) {
        const QString file = entries.value(path.toLower());
        // Both conditions are needed: a registered file, and a stamp equal to the one that the
        // picture would get now at this size.
        if (file.isEmpty() || entries.value(stampKey(path)) != pictureStamp(path, size))
            continue;
        // The format is named because the ending .THB does not tell it. A missing or damaged file
        // gives a null image, whose size differs from the one asked for, so the picture is made
        // again.
        QImage image(file, "BMP");
        if (image.size() == size)
            out.insert(path, image);
    }
    return out;
}

QString TThumbnailStore::freeName(const QString &path) const
{
    return freeNameBesides(path, {});
}

// The free name as freeName() gives it, counting the files of `gone` as already removed.
QString TThumbnailStore::freeNameBesides(const QString &path, const QSet<QString> &gone) const
{
    const QDir dir(m_folder);
    // Released files are still on the disk until the batch commits, but their names may already be
    // given out again.
    const auto taken = [&gone](const QString &name) { return QFileInfo::exists(name) && !gone.contains(name); };
    // Front.JPG becomes front.THB. If front.png then comes along while that name is in use, it
    // gets Thm0.THB, the next clash Thm1.THB, and so on.
    const QString own = QFileInfo(path).completeBaseName().toLower() + QStringLiteral(".THB");
    if (!taken(dir.filePath(own)))
        return dir.filePath(own);
    // There is no upper limit; the search ends at the first number that is not taken.
    for (int n = 0;; ++n) {
        const QString name = dir.filePath(QStringLiteral("Thm%1.THB").arg(n));
        if (!taken(name))
            return name;
    }
}

// A batch of one picture, so the order of writing and removing files is the same as for a whole
// folder. ShowPics() uses one batch for its whole run instead of rewriting the registry per
// picture.
QString TThumbnailStore::store(const QString &path, const QImage &thumbnail, const QSize &size)
{
    Batch batch(*this);
    const QString file = batch.store(path, thumbnail, size);
    batch.commit();
    return file;
}

namespace {

QString registryKey(const QString &section, const QString &key)
{
    // Lower case makes lookups ignore case, and the line break, which cannot occur inside a line
    // of the registry, keeps section and key from running into each other.
    return section.toLower() + QLatin1Char('\n') + key.toLower();
}

} // namespace

void TThumbnailStore::Batch::loadRegistry()
{
    // Read at the first store(), so a run that makes no thumbnail does not read the registry here.
    // From then on commit() keeps the copies in memory up to date.
    if (m_loaded)
        return;
    m_loaded = true;
    const orv::IniFile ini(m_store.m_registry);
    for (const QString &section : ini.readSections()) {
        for (const QString &line : ini.readSectionValues(section)) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            const QString key = line.left(equals);
            m_onDisk.insert(registryKey(section, key), line.mid(equals + 1));
            // Collects the thumbnail files that the registry on disk refers to; store() must not
            // delete one of these before the registry is rewritten.
            if (!key.endsWith(QLatin1String("|stamp")))
                m_namedOnDisk.insert(line.mid(equals + 1));
        }
    }
}

QString TThumbnailStore::Batch::registered(const QString &section, const QString &path) const
{
    // An entry waiting in this batch is newer than the one on disk and so goes first; the result
    // is empty for a picture that has neither.
    const QString key = registryKey(section, path);
    const auto pending = m_pendingIndex.constFind(key);
    return pending != m_pendingIndex.cend() ? m_pending[size_t(*pending)].file : m_onDisk.value(key);
}

QString TThumbnailStore::Batch::store(const QString &path, const QImage &thumbnail, const QSize &size)
{
    loadRegistry();
    const QString section = registrySection(path);
    const QString previous = registered(section, path);
    // The old thumbnail is given up. If the registry on disk still names it, it is only marked,
    // since deleting it now would leave an entry without its file should the run end before
    // commit(). A file known to this batch alone can go at once.
    if (!previous.isEmpty()) {
        if (m_namedOnDisk.contains(previous))
            m_released.insert(previous);
        else
            QFile::remove(previous);
    }
    // As the old file already counts as gone, a remade thumbnail can take its former name again
    // rather than move on to a numbered one.
    const QString file = m_store.freeNameBesides(path, m_released);
    // Example of the second case: a.jpg moves from Thm0.THB to a.THB, which releases Thm0.THB, and
    // b.jpg is then given that name. Without the commit the registry would show b's picture for
    // a.jpg, and the later removal of released files would delete it.
    if (m_released.contains(file)) {
        // A file the registry on disk names. Over this picture's own thumbnail it can be
        // written at once (that entry is remade anyway); another picture's entry is
        // rewritten first, which also removes the file.
        if (file == m_onDisk.value(registryKey(section, path)))
            m_released.remove(file);
        else
            commit();
    }
    // A null thumbnail is stored as a white picture of the full size, so that it passes the size
    // test in currentOf().
    QImage image = thumbnail;
    if (image.isNull()) {
        image = QImage(size, QImage::Format_RGB888);
        image.fill(Qt::white);
    }
    image.convertToFormat(QImage::Format_RGB888).save(file, "BMP");
    // The index is taken before the entry is added, so the present length is its position. Storing
    // the same picture twice points the index at the later entry.
    m_pendingIndex.insert(registryKey(section, path), int(m_pending.size()));
    m_pending.push_back({section, path, file, pictureStamp(path, size)});
    return file;
}

// The registry is written before the released files are removed. The other way round, an
// interruption in between would leave entries that name missing files. The batch can be used again
// afterwards, which store() relies on when it commits halfway.
void TThumbnailStore::Batch::commit()
{
    if (m_pending.empty())
        return;
    std::vector<orv::IniFile::Entry> entries;
    // Two lines per picture: the file name and the stamp.
    entries.reserve(m_pending.size() * 2);
    for (const Pending &p : m_pending) {
        // The thumbnail's own spelling: file names are told apart by case here.
        entries.push_back({p.section, p.path.toLower(), p.file});
        entries.push_back({p.section, stampKey(p.path), p.stamp});
    }
    orv::IniFile(m_store.m_registry).writeStrings(entries);
    // Repeats the written lines in the copy in memory, so that the next store() sees them without
    // reading the registry again.
    for (const Pending &p : m_pending) {
        m_onDisk.insert(registryKey(p.section, p.path), p.file);
        m_onDisk.insert(registryKey(p.section, stampKey(p.path)), p.stamp);
    }
    m_pending.clear();
    m_pendingIndex.clear();
    // Rebuilt from nothing rather than added to, because names that were just replaced must drop
    // out.
    m_namedOnDisk.clear();
    for (auto it = m_onDisk.cbegin(); it != m_onDisk.cend(); ++it)
        if (!it.key().endsWith(QLatin1String("|stamp")))
            m_namedOnDisk.insert(it.value());
    for (const QString &file : std::as_const(m_released))
        QFile::remove(file);
    m_released.clear();
}

// Called on worker threads, so it uses its arguments alone and builds a QImage, not a QPixmap. A
// file that cannot be opened or read as a picture gives a null image.
QImage MakeThumbnail(const QString &path, const QSize &size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QImage image = orv::imaging::loadPicture(file.readAll(), size);
    if (image.isNull())
        return {};
    // The proportions are given up on purpose of an exact size: a picture of 4000 by 3000 becomes
    // 150 by 120. currentOf() accepts a stored thumbnail only if its size is exactly the one asked
    // for.
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
}

// ---------------------------------------------------------------- image information

TForm_PhotoInfo::TForm_PhotoInfo(QWidget *owner) : QDialog(owner)
{
    // The edits are filled and read by runInfo(); this window only checks the date and collects
    // the answer.
    setObjectName(QStringLiteral("TForm_PhotoInfo"));
    setWindowTitle(QStringLiteral("Image Information"));
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    DateEdit = new QLineEdit(this);
    DateEdit->setObjectName(QStringLiteral("DateEdit1"));
    CommentMemo = new QPlainTextEdit(this);
    CommentMemo->setObjectName(QStringLiteral("CommentMemo"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setToolTip(QStringLiteral("Select thumbnail image and save or update associated information"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setToolTip(QStringLiteral("Cancel changes and close"));
    UnselectBtn = new QPushButton(QStringLiteral("Unselect"), this);
    UnselectBtn->setObjectName(QStringLiteral("UnselectBtn"));
    UnselectBtn->setToolTip(QStringLiteral("Unselect thumbnail image and erase associated information"));
    // Hidden until runInfo() asks for it, which it does for a picture that is already ticked.
    UnselectBtn->hide();
    auto *spell = new QToolButton(this);
    spell->setObjectName(QStringLiteral("SpellBtn"));
    spell->setText(QStringLiteral("ABC"));
    spell->setToolTip(QStringLiteral("Spell Check"));
    auto *insert = new QToolButton(this);
    insert->setObjectName(QStringLiteral("CommentBtn"));
    insert->setText(QStringLiteral("..."));
    insert->setToolTip(QStringLiteral("Insert Comments"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Digital Image Name:"), this), 0, 0);
    layout->addWidget(NameEdit, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Date Taken:"), this), 1, 0);
    layout->addWidget(DateEdit, 1, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Image Comment:"), this), 2, 0);
    layout->addWidget(CommentMemo, 3, 0, 2, 2);
    layout->addWidget(spell, 3, 2);
    layout->addWidget(insert, 4, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(UnselectBtn);
    layout->addLayout(buttons, 5, 0, 1, 3);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Unselect closes the window as accepted, just like OK. A caller therefore has to look at
    // Unselected before it uses the texts.
    connect(UnselectBtn, &QPushButton::clicked, this, [this] {
        Unselected = true;
        accept();
    });
    connect(spell, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpellCheckComment(this, CommentMemo); }); });
    connect(insert, &QToolButton::clicked, this, [this] {
        const QString comment = PickStockComment(this);
        // An empty pick leaves the comment as it is; otherwise the whole text is replaced by the
        // merged one.
        if (!comment.isEmpty())
            CommentMemo->setPlainText(InsertStockComment(CommentMemo->toPlainText(), comment));
    });
    connect(DateEdit, &QLineEdit::editingFinished, this, [this] { checkTypedDate(DateEdit); });
    // Needed for eventFilter() below to see the keys before the memo does.
    CommentMemo->installEventFilter(this);
}

bool TForm_PhotoInfo::eventFilter(QObject *watched, QEvent *event)
{
    // The comment is one paragraph: Enter does not break its lines.
    if (watched == CommentMemo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    // Keys for other widgets, and other keys in the memo, take their usual course.
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the browser

std::function<int(TForm_PhotoInfo &)> &TPreview_ThumbForm::InfoRunner()
{
    // Empty unless someone sets it. When set, runInfo() calls it in place of showing the window,
    // and its result is read like that of a dialog: QDialog::Accepted or not.
    static std::function<int(TForm_PhotoInfo &)> runner;
    return runner;
}

QSize TPreview_ThumbForm::ThumbnailSize()
{
    return thumbnailSize();
}

TPreview_ThumbForm::TPreview_ThumbForm(QWidget *owner, const QString &caption, const QString &registryName,
                                       const QString &workFolder)
    : QDialog(owner), m_store(workFolder, registryName), m_folderEdit(new QLineEdit(this)),
      m_showPics(new QPushButton(QStringLiteral("Show Pics"), this)), m_zoom(new QComboBox(this)),
      m_dateTaken(new QLineEdit(this)), m_showComments(new QCheckBox(QStringLiteral("Show Comments"), this)),
      m_done(new QPushButton(QStringLiteral("Done"), this)), m_help(new QPushButton(QStringLiteral("Help"), this)),
      m_stopButton(new QPushButton(QStringLiteral("Stop"), this)), m_list(new QTableWidget(this)),
      m_grid(new QTableWidget(this)), m_status(new QLabel(this)), m_progress(new QProgressBar(this))
{
    // The widgets are built and connected first, because the constructor ends with OpenFolder(),
    // which fills the list, the grid and the status line.
    setObjectName(QStringLiteral("TPreview_ThumbForm"));
    setWindowTitle(caption);
    m_folderEdit->setObjectName(QStringLiteral("DirectoryEdit1"));
    m_decoration = new QLabel(this);
    m_decoration->setObjectName(QStringLiteral("Image1"));
    m_decoration->setPixmap(decorationPicture());
    auto *browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("BrowseBtn"));
    browse->setText(QStringLiteral("..."));
    m_showPics->setObjectName(QStringLiteral("ShowPicsBtn"));
    m_showPics->setToolTip(QStringLiteral("Load Images to Preview"));
    m_zoom->setObjectName(QStringLiteral("ZoomCombo"));
    m_zoom->addItems({QStringLiteral("50%"), QStringLiteral("100%"), QStringLiteral("150%")});
    m_zoom->setCurrentIndex(1);
    m_dateTaken->setObjectName(QStringLiteral("DateTakenEdit"));
    m_showComments->setObjectName(QStringLiteral("ShowCommentsBox"));
    m_showComments->setChecked(true);
    m_done->setObjectName(QStringLiteral("DoneBtn"));
    m_done->setToolTip(QStringLiteral("Accept Changes and Close"));
    m_help->setObjectName(QStringLiteral("HelpBtn"));
    m_stopButton->setObjectName(QStringLiteral("StopBtn"));
    m_stopButton->setToolTip(QStringLiteral("Stop Loading of Preview Images"));
    m_stopButton->hide();
    m_list->setObjectName(QStringLiteral("tree1"));
    // One column for each value of Column, in the same order.
    m_list->setColumnCount(4);
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("File"), QStringLiteral("Digital Image Name"), QStringLiteral("Date"), QStringLiteral("Comments")});
    m_list->setToolTip(QStringLiteral(
        "Select a photo to editing the columns associated with the photo.\r\nKeyboard movement in the grid:\r\n  Ctrl-Tab "
        "to move forward\r\n  Ctrl-Shift-Tab to move backward\r\n  Right arow to move forward\r\n  Left arrow to move "
        "backward\r\n  Up arrow to move up\r\n  Down arrow to move down"));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The delegate handles the moving keys while a cell editor is open, the event filter on the
    // next line those pressed in the list itself.
    m_list->setItemDelegate(new PhotoListDelegate(this));
    m_list->installEventFilter(this);
    m_grid->setObjectName(QStringLiteral("ThumbGrid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    // A fixed width, so that the changing file names shown while loading do not shift the progress
    // bar.
    m_status->setFixedWidth(ScaleX(350));
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);

    auto *top = new QHBoxLayout;
    top->addWidget(m_decoration);
    top->addWidget(new QLabel(QStringLiteral("Image Location"), this));
    top->addWidget(m_folderEdit, 1);
    top->addWidget(browse);
    top->addWidget(m_showPics);
    top->addWidget(new QLabel(QStringLiteral("Zoom %"), this));
    top->addWidget(m_zoom);
    top->addWidget(new QLabel(QStringLiteral("Date Taken"), this));
    top->addWidget(m_dateTaken);
    top->addWidget(m_showComments);
    top->addWidget(new QLabel(QStringLiteral("In Popup window"), this));
    top->addWidget(m_stopButton);
    top->addWidget(m_done);
    top->addWidget(m_help);
    auto *statusBar = new QHBoxLayout;
    statusBar->addWidget(m_status);
    statusBar->addWidget(m_progress, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_grid, 2);
    layout->addLayout(statusBar);
    setTabOrder(m_done, m_list);
    // Leaving "Done" for the photo list by the keyboard starts at its first cell.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // A mouse click must keep the cell that was clicked, hence the test for pressed buttons.
        if (old == m_done && now == m_list && QGuiApplication::mouseButtons() == Qt::NoButton && m_list->rowCount() > 0)
            m_list->setCurrentCell(0, ColFile);
    });

    connect(browse, &QToolButton::clicked, this, [this] {
        // Browse stays enabled while pictures load. A running ShowPics() has to stop before
        // OpenFolder() replaces m_files, which its loop walks through.
        m_stop = true;
        const QString chosen = orv::Messages().getExistingDirectory(QStringLiteral("Image Location"), m_folder);
        if (!chosen.isEmpty())
            OpenFolder(chosen);
    });
    connect(m_showPics, &QPushButton::clicked, this, [this] { ShowPics(); });
    // activated() comes from the user's choice alone, so the setCurrentText() in SetZoom() does
    // not start a second round.
    connect(m_zoom, &QComboBox::activated, this, [this] { SetZoom(m_zoom->currentText()); });
    connect(m_stopButton, &QPushButton::clicked, this, [this] { Stop(); });
    connect(m_done, &QPushButton::clicked, this, [this] { Done(); });
    const int helpTopic = ScreenHelpTopic(QStringLiteral("Thumbprint"));
    connect(m_help, &QPushButton::clicked, this, [helpTopic] { ShowHelpTopic(helpTopic); });
    connect(m_showComments, &QCheckBox::toggled, this, [this](bool on) {
        // Without the information window a ticked picture takes its date from the default, so
        // there must be one. Ticking the box again raises this signal once more, with `on` true,
        // and ends there.
        if (!on && m_dateTaken->text().trimmed().isEmpty()) {
            orv::Messages().messageDlg(
                QStringLiteral("You must enter a default 'Date Taken'\r\nbefore unchecking this option."),
                orv::MsgDlgType::Warning, orv::mbOK, 0);
            m_showComments->setChecked(true);
        }
    });
    connect(m_dateTaken, &QLineEdit::editingFinished, this, [this] { checkTypedDate(m_dateTaken); });
    connect(m_list, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Changes made by the program raise this signal too; only a tick by the user may go on to
        // SetTicked().
        if (m_updating || item->column() != ColFile)
            return;
        SetTicked(item->row(), item->checkState() == Qt::Checked);
    });
    connect(m_list, &QTableWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Mark Selected"), this, [this] { MarkSelected(true); });
        menu.addAction(QStringLiteral("Unmark Selected"), this, [this] { MarkSelected(false); });
        menu.addAction(QStringLiteral("Mark All"), this, [this] { MarkAll(true); });
        menu.addAction(QStringLiteral("Unmark All"), this, [this] { MarkAll(false); });
        // The position of the request is counted from the viewport, not from the list's outer
        // frame.
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // Pictures stand in even rows with the name in the row below: a double click in row 4
        // looks up row 5, one in row 5 stays there. Cells beyond the last picture have no item and
        // do nothing.
        const int nameRow = row % 2 == 0 ? row + 1 : row;
        if (QTableWidgetItem *name = m_grid->item(nameRow, column))
            ThumbnailDoubleClicked(name->text());
    });

    // The default date comes from the inspection date of the open folder record, where there is
    // one.
    if (FolderTable && FolderTable->active())
        if (orv::db::Field *inspected = FolderTable->findField(QStringLiteral("DInspected")))
            if (inspected->asDate().isValid())
                m_dateTaken->setText(inspected->asDate().toString(QStringLiteral("MM/dd/yyyy")));
    QString start = ReadUserPrefString(QStringLiteral("ThumbNail-Dir"), QDir::homePath());
    // A remembered folder may be gone by now; falling back here spares the user the error message
    // of OpenFolder().
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    OpenFolder(start);
}

TPreview_ThumbForm::~TPreview_ThumbForm() = default;

QString TPreview_ThumbForm::statusText() const
{
    return m_status->text();
}

QString TPreview_ThumbForm::defaultDate() const
{
    return m_dateTaken->text().trimmed();
}

bool TPreview_ThumbForm::OpenFolder(const QString &folder)
{
    const QString path = folder.trimmed();
    // Fewer than three characters are refused even if they name a folder. On refusal the former
    // folder, its list and its ticks stay, and the edit shows that folder again.
    if (path.size() < 3 || !QFileInfo(path).isDir()) {
        orv::Messages().messageDlg(QStringLiteral("Please select a valid directory name.\r\nFor example: '%1'")
                                       .arg(QDir::homePath()),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
        m_folderEdit->setText(m_folder);
        return false;
    }
    // Stored in absolute form, which is what ShowPics() compares the edited text with.
    m_folder = QDir(path).absolutePath();
    m_folderEdit->setText(m_folder);
    WriteUserPrefString(QStringLiteral("ThumbNail-Dir"), m_folder);
    QDir dir(m_folder);
    QStringList patterns;
    for (const QString &p : kPatterns)
        patterns << p << p.toUpper();
    m_files = dir.entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Each name may occur once only, as placeThumbnail() finds the cell of a picture by the
    // position of its name.
    m_files.removeDuplicates();
    // Thumbnails in memory are keyed by file name without folder, so those of the last folder
    // would otherwise appear for files of the same name here.
    m_thumbs.clear();
    m_updating = true;
    // Going through zero rows discards the old items, and with them ticks, dates and comments.
    m_list->setRowCount(0);
    m_list->setRowCount(int(m_files.size()));
    for (int i = 0; i < m_files.size(); ++i) {
        auto *file = new QTableWidgetItem(m_files.at(i));
        // The file name can be ticked but not edited; the other columns start read-only and become
        // editable when setRowTicked() ticks the row.
        file->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        file->setCheckState(Qt::Unchecked);
        m_list->setItem(i, ColFile, file);
        m_list->setItem(i, ColName, new QTableWidgetItem(m_files.at(i)));
        m_list->setItem(i, ColDate, new QTableWidgetItem());
        m_list->setItem(i, ColComment, new QTableWidgetItem());
        for (int c = 0; c < 4; ++c) {
            m_list->item(i, c)->setBackground(i % 2 == 0 ? kPaleYellow : QColor(Qt::white));
            if (c != ColFile)
                m_list->item(i, c)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
    }
    m_updating = false;
    // Thumbnails still current are shown at once; the others wait for Show Pics.
    const QHash<QString, QImage> current = m_store.currentOf(filePaths(), thumbnailSize());
    for (const QString &name : std::as_const(m_files))
        if (const QImage image = current.value(dir.filePath(name)); !image.isNull())
            m_thumbs.insert(name.toLower(), image);
    layoutGrid();
    m_status->setText(QStringLiteral("     (%1 images found)").arg(m_files.size()));
    return true;
}

QStringList TPreview_ThumbForm::filePaths() const
{
    const QDir dir(m_folder);
    QStringList paths;
    for (const QString &name : m_files)
        paths << dir.filePath(name);
    return paths;
}

void TPreview_ThumbForm::layoutGrid()
{
    const QSize size = thumbnailSize();
    // With a viewport of 1000 and thumbnails 150 wide this gives 1000 / 152 = 6 columns. At least
    // one is kept, as the positions below divide by this number.
    const int columns = std::max(1, m_grid->viewport()->width() / (size.width() + 2));
    // Two grid rows per line of pictures, plus a pair for the rest: 13 files in 6 columns give 13
    // / 6 * 2 + 2 = 6 rows.
    const int rows = int(m_files.size()) / columns * 2 + 2;
    m_grid->clear();
    m_grid->setColumnCount(columns);
    m_grid->setRowCount(rows);
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnWidth(c, size.width());
    for (int r = 0; r < rows; ++r)
        m_grid->setRowHeight(r, r % 2 == 0 ? size.height() : kNameRowHeight);
    for (int i = 0; i < m_files.size(); ++i) {
        // Whole-number division comes first: with 6 columns, file 12 goes to row 12 / 6 * 2 = 4,
        // column 0, and its name to row 5. placeThumbnail() and setRowTicked() use the same sum.
        const int row = i / columns * 2, column = i % columns;
        const QString name = m_files.at(i).toLower();
        auto *nameItem = new QTableWidgetItem(name);
        // Clearing the grid lost the red marks, so they are taken again from the ticks of the
        // list.
        const QTableWidgetItem *tick = m_list->item(i, ColFile);
        if (tick && tick->checkState() == Qt::Checked)
            nameItem->setBackground(Qt::red);
        m_grid->setItem(row + 1, column, nameItem);
        auto *picture = new QTableWidgetItem;
        // A picture without a thumbnail yet gets an empty item, which placeThumbnail() fills
        // later.
        const QImage image = m_thumbs.value(name);
        if (!image.isNull())
            picture->setData(Qt::DecorationRole, QPixmap::fromImage(image));
        m_grid->setItem(row, column, picture);
    }
}

void TPreview_ThumbForm::placeThumbnail(const QString &fileName, const QImage &image)
{
    const QString name = fileName.toLower();
    if (image.isNull())
        return;
    // Kept before the cell is looked up, so that a later layoutGrid() can draw it without reading
    // the picture again.
    m_thumbs.insert(name, image);
    const int i = int(m_files.indexOf(fileName));
    // Taken from the grid as it is now, since the window can be resized, and laid out anew, while
    // pictures are loading.
    const int columns = std::max(1, m_grid->columnCount());
    if (QTableWidgetItem *picture = m_grid->item(i / columns * 2, i % columns)) {
        picture->setData(Qt::DecorationRole, QPixmap::fromImage(image));
        m_grid->scrollToItem(picture);
    }
}

void TPreview_ThumbForm::RemoveTransColorBitmap()
{
    // Uses the window colour of the palette at the time of the call, so the decoration blends in
    // with the form.
    m_decoration->setPixmap(
        QPixmap::fromImage(RemoveTransColor(m_decoration->pixmap().toImage(), palette().color(QPalette::Window))));
}

bool TPreview_ThumbForm::titleButtonsShown() const
{
    return windowFlags() & Qt::WindowSystemMenuHint;
}

void TPreview_ThumbForm::setTitleButtons(bool shown)
{
    const Qt::WindowFlags buttons =
        Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    // CustomizeWindowHint makes Qt leave out the title-bar buttons that are not asked for, instead
    // of adding its usual ones.
    const Qt::WindowFlags flags =
        shown ? windowFlags() | buttons : (windowFlags() & ~buttons) | Qt::CustomizeWindowHint;
    // Not setWindowFlags: that hides the window, which would end its modal run.
    overrideWindowFlags(flags);
    // overrideWindowFlags() changes only what the widget records; the window on the screen has to
    // be told separately.
    if (QWindow *window = windowHandle())
        window->setFlags(flags);
}

void TPreview_ThumbForm::setLoading(bool loading)
{
    // These would change the list or close the form in the middle of the loop in ShowPics(), which
    // lets events through.
    for (QWidget *w : std::initializer_list<QWidget *>{m_list, m_folderEdit, m_showPics, m_done, m_help})
        w->setEnabled(!loading);
    m_stopButton->setVisible(loading);
}

void TPreview_ThumbForm::ShowPics()
{
    // A folder typed but not yet opened is opened first; if it is refused, nothing is loaded.
    if (QDir(m_folderEdit->text().trimmed()).absolutePath() != m_folder && !OpenFolder(m_folderEdit->text()))
        return;
    const BusyCursor busy;
    // No title-bar buttons while working; they come back however the run ends.
    struct TitleButtons {
        TPreview_ThumbForm *form;
        ~TitleButtons() { form->setTitleButtons(true); }
    } restore{this};
    setTitleButtons(false);
    // Still set from an earlier Stop or Browse, it would end the loop before the first picture.
    m_stop = false;
    // Counts the pictures that were not taken from the store, including those that turned out
    // unreadable.
    m_decoded = 0;
    setLoading(true);
    m_progress->setMaximum(int(m_files.size()));
    m_progress->setValue(0);
    const QSize size = thumbnailSize();
    const QDir dir(m_folder);
    // Pictures whose stored thumbnail is current are taken from the store; the others are
    // decoded by worker threads, a few ahead of the one being placed, and placed in order.
    // Several per thread are queued, so that no thread waits while the one placed next is
    // still being decoded; once stopped, a queued one is skipped rather than decoded.
    const int ahead = 4 * std::max(2, QThread::idealThreadCount());
    const QHash<QString, QImage> current = m_store.currentOf(filePaths(), size);
    // The run's new thumbnails are registered together when it ends, however it ends.
    TThumbnailStore::Batch batch(m_store);
    // Filled in file order and emptied from the front, so the front entry belongs to the picture
    // that the loop below has reached.
    std::deque<std::pair<int, QFuture<QImage>>> pending;
    int next = 0;
    auto launch = [&] {
        // Tops the queue up to `ahead`: 32 entries when Qt reports eight threads, and never fewer
        // than 8. The limit also keeps finished images of a large folder from piling up in memory.
        while (next < m_files.size() && int(pending.size()) < ahead) {
            const QString path = dir.filePath(m_files.at(next));
            QImage cached = current.value(path);
            // A thumbnail from the store is wrapped in a future as well, so that the loop treats
            // both kinds alike and keeps their order.
            if (!cached.isNull())
                pending.emplace_back(next, QtConcurrent::run([cached] { return cached; }));
            else
                pending.emplace_back(next, QtConcurrent::run([path, size, stop = &m_stop] {
                                         return *stop ? QImage() : MakeThumbnail(path, size);
                                     }));
            ++next;
        }
    };
    // Fills the queue before the loop takes its first entry; the call at the end of each round
    // replaces the one taken.
    launch();
    for (int i = 0; i < m_files.size() && !m_stop; ++i) {
        const QString name = m_files.at(i);
        const QString path = dir.filePath(name);
        m_status->setText(QStringLiteral("Processing: ") + name);
        auto [index, future] = std::move(pending.front());
        pending.pop_front();
        // Waits in short turns instead of blocking, so that the window is repainted and a click on
        // Stop gets through; the brief sleep keeps the wait from using a whole processor.
        while (!future.isFinished() && !m_stop) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        // After a stop the result may be the empty image of a skipped picture, so it is neither
        // counted nor stored.
        if (m_stop)
            break;
        const QImage image = future.result();
        // A picture that could not be read is not registered, so it is tried again at the next
        // run.
        if (!current.contains(path)) {
            ++m_decoded;
            if (!image.isNull())
                batch.store(path, image, size);
        }
        placeThumbnail(name, image);
        m_progress->setValue(i + 1);
        launch();
        // Needed even if no result had to be waited for, or a folder of stored thumbnails would
        // load without repainting and without a chance to stop.
        QApplication::processEvents();
    }
    // Queued work reads m_stop through a pointer into this form, so none of it may outlast the
    // run. After a stop, work that has not begun returns at once.
    for (auto &[index, future] : pending)
        future.waitForFinished();
    // Also done after a stop: what was made until then is registered, and the next run takes it
    // from the store.
    batch.commit();
    m_progress->setValue(0);
    setLoading(false);
    m_status->setText(m_stop ? QStringLiteral("Canceled")
                             : QStringLiteral("Done (%1 images found)").arg(m_files.size()));
    m_grid->scrollToTop();
}

void TPreview_ThumbForm::SetZoom(const QString &zoom)
{
    // The sizes keep one shape: 75 by 60, 150 by 120 and 300 by 240. Any other text counts as
    // 100%.
    if (zoom == QLatin1String("50%"))
        thumbnailSize() = QSize(75, 60);
    else if (zoom == QLatin1String("150%"))
        thumbnailSize() = QSize(300, 240);
    else
        thumbnailSize() = QSize(150, 120);
    m_zoom->setCurrentText(zoom);
    // The thumbnails in memory have the old size. Those in the store fail the stamp test for the
    // same reason, so ShowPics() decodes the pictures again.
    m_thumbs.clear();
    layoutGrid();
    ShowPics();
}

void TPreview_ThumbForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The same sum as in layoutGrid(); the grid is rebuilt only if the number of columns changes,
    // not at every step of a resize.
    const int columns = std::max(1, m_grid->viewport()->width() / (thumbnailSize().width() + 2));
    if (columns != m_grid->columnCount())
        layoutGrid(); // from the thumbnails in memory; no picture is read again
}

// Brings the tick, the editable columns and the red mark in the grid into line; the texts of the
// row are left to the caller. m_updating is a plain flag and not a counter, so it is off after
// this call, whatever it was before.
void TPreview_ThumbForm::setRowTicked(int row, bool ticked)
{
    // Without this the new tick would reach the itemChanged handler, and SetTicked() would call
    // back into this method.
    m_updating = true;
    m_list->item(row, ColFile)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    for (int c = ColName; c <= ColComment; ++c) {
        QTableWidgetItem *item = m_list->item(row, c);
        item->setFlags(ticked ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    }
    m_updating = false;
    const int columns = std::max(1, m_grid->columnCount());
    // An empty brush gives the name its ordinary background back.
    if (QTableWidgetItem *name = m_grid->item(row / columns * 2 + 1, row % columns))
        name->setBackground(ticked ? QBrush(Qt::red) : QBrush());
}

bool TPreview_ThumbForm::runInfo(int row, bool showUnselect)
{
    TForm_PhotoInfo info(this);
    info.NameEdit->setText(m_list->item(row, ColName)->text());
    const QString date = m_list->item(row, ColDate)->text();
    // A row without a date is offered the default one; it enters the list only with OK.
    info.DateEdit->setText(date.isEmpty() ? defaultDate() : date);
    info.CommentMemo->setPlainText(m_list->item(row, ColComment)->text());
    info.UnselectBtn->setVisible(showUnselect);
    const auto &runner = InfoRunner();
    const int result = runner ? runner(info) : orv::controls::ShowModal(info);
    // After Cancel neither the texts nor the tick are touched here.
    if (result != QDialog::Accepted)
        return false;
    m_updating = true;
    // Unselect puts the file name back as the picture's name and drops whatever was typed in the
    // window.
    if (info.Unselected) {
        m_list->item(row, ColName)->setText(m_files.at(row));
        m_list->item(row, ColDate)->setText(QString());
        m_list->item(row, ColComment)->setText(QString());
        m_updating = false;
        setRowTicked(row, false);
        return true;
    }
    m_list->item(row, ColName)->setText(info.NameEdit->text());
    m_list->item(row, ColDate)->setText(info.DateEdit->text());
    m_list->item(row, ColComment)->setText(info.CommentMemo->toPlainText());
    // The date just entered becomes the default for the pictures that follow; emptying it empties
    // the default too.
    if (info.DateEdit->text() != defaultDate() && (!defaultDate().isEmpty() || !info.DateEdit->text().isEmpty()))
        m_dateTaken->setText(info.DateEdit->text());
    m_updating = false;
    setRowTicked(row, true);
    return true;
}

void TPreview_ThumbForm::SetTicked(int row, bool ticked)
{
    // Rows outside the list are ignored.
    if (row < 0 || row >= m_list->rowCount())
        return;
    // Taking the tick away returns the row to its first state: the file name as name, no date, no
    // comment.
    if (!ticked) {
        m_updating = true;
        m_list->item(row, ColName)->setText(m_files.at(row));
        m_list->item(row, ColDate)->setText(QString());
        m_list->item(row, ColComment)->setText(QString());
        m_updating = false;
        setRowTicked(row, false);
        return;
    }
    m_updating = true;
    if (m_list->item(row, ColDate)->text().isEmpty() && !defaultDate().isEmpty())
        m_list->item(row, ColDate)->setText(defaultDate());
    m_updating = false;
    if (m_showComments->isChecked()) {
        // The click has already ticked the box. It is taken back first, and runInfo() sets it
        // again if the user confirms.
        setRowTicked(row, false);
        runInfo(row, false); // Cancel leaves the row unticked
    } else {
        setRowTicked(row, true);
    }
}

void TPreview_ThumbForm::MarkAll(bool ticked)
{
    for (int row = 0; row < m_list->rowCount(); ++row) {
        // MarkSelected() works on the current row, so each row is made current in turn; the last
        // one stays current afterwards.
        m_list->selectRow(row);
        MarkSelected(ticked);
    }
}

// Acts on the current row and, unlike SetTicked(), never opens the information window. Unmarking
// clears date and comment but keeps the name as edited.
void TPreview_ThumbForm::MarkSelected(bool ticked)
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    m_updating = true;
    if (ticked && m_list->item(row, ColDate)->text().isEmpty())
        m_list->item(row, ColDate)->setText(defaultDate());
    if (!ticked) {
        m_list->item(row, ColDate)->setText(QString());
        m_list->item(row, ColComment)->setText(QString());
    }
    m_updating = false;
    setRowTicked(row, ticked);
}

void TPreview_ThumbForm::EnterOnFile(int row)
{
    if (row < 0 || row >= m_list->rowCount())
        return;
    // With "Show Comments" off, Enter on an unticked row changes nothing.
    if (m_list->item(row, ColFile)->checkState() == Qt::Checked)
        SetTicked(row, false); // the entry goes back to the file name, without date or comment
    else if (m_showComments->isChecked())
        runInfo(row, false); // OK ticks the row; Cancel leaves it unticked
}

// Up and down leave the list at its ends, to the widget before or after it. Left and right run on
// like text: right from the comment of one row goes to the file of the next, and the very first
// and last cells hold still.
void TPreview_ThumbForm::moveInList(int key)
{
    const int row = m_list->currentRow(), column = m_list->currentColumn();
    const int lastRow = m_list->rowCount() - 1, lastColumn = ColComment;
    switch (key) {
    case Qt::Key_Up:
        if (row > 0)
            m_list->setCurrentCell(row - 1, column);
        else
            focusNextPrevChild(false);
        break;
    case Qt::Key_Down:
        if (row < lastRow)
            m_list->setCurrentCell(row + 1, column);
        else
            focusNextPrevChild(true);
        break;
    case Qt::Key_Left:
        if (column > 0)
            m_list->setCurrentCell(row, column - 1);
        else if (row > 0)
            m_list->setCurrentCell(row - 1, lastColumn);
        break;
    case Qt::Key_Right:
        if (column < lastColumn)
            m_list->setCurrentCell(row, column + 1);
        else if (row < lastRow)
            m_list->setCurrentCell(row + 1, 0);
        break;
    default:
        break;
    }
}

// Reached from the event filter and from the cell editor's delegate. True means that the key is
// used up and must not go any further.
bool TPreview_ThumbForm::PhotoListKey(const QKeyEvent &key)
{
    const int row = m_list->currentRow(), column = m_list->currentColumn();
    if (row < 0 || column < 0)
        return false;
    if (const int move = photoListMove(key)) {
        moveInList(move);
        return true;
    }
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    if (enter && column == ColFile) {
        EnterOnFile(row);
        return true;
    }
    if ((enter || key.key() == Qt::Key_Insert) && column != ColFile) {
        QTableWidgetItem *item = m_list->item(row, column);
        // Only ticked rows have editable cells. On others the key is still used up, so that Enter
        // does not travel on to the dialog and press its default button.
        if (item->flags() & Qt::ItemIsEditable) {
            if (column == ColDate && item->text().isEmpty() && !defaultDate().isEmpty())
                item->setText(QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
            m_list->editItem(item);
        }
        return true;
    }
    return false;
}

bool TPreview_ThumbForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress && PhotoListKey(*static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TPreview_ThumbForm::ThumbnailDoubleClicked(const QString &fileName)
{
    int row = -1;
    // The grid shows names in lower case, so the row is searched without regard to case.
    for (int i = 0; i < m_files.size(); ++i)
        if (m_files.at(i).toLower() == fileName.toLower())
            row = i;
    if (row < 0)
        return;
    m_list->scrollToItem(m_list->item(row, ColFile));
    m_list->selectRow(row);
    const bool ticked = m_list->item(row, ColFile)->checkState() == Qt::Checked;
    if (m_showComments->isChecked()) {
        // A picture that is already ticked gets the Unselect button, the way to untick it from
        // this window.
        runInfo(row, ticked);
        return;
    }
    // With "Show Comments" off a double click simply switches the tick: on with the default date,
    // off with date and comment cleared.
    m_updating = true;
    if (ticked) {
        m_list->item(row, ColDate)->setText(QString());
        m_list->item(row, ColComment)->setText(QString());
    } else {
        m_list->item(row, ColDate)->setText(defaultDate());
    }
    m_updating = false;
    setRowTicked(row, !ticked);
}

QList<ThumbnailPhoto> TPreview_ThumbForm::tickedPhotos() const
{
    QList<ThumbnailPhoto> photos;
    for (int row = 0; row < m_list->rowCount(); ++row) {
        if (m_list->item(row, ColFile)->checkState() != Qt::Checked)
            continue;
        ThumbnailPhoto photo;
        // The description handed on is cut to its first 24 characters.
        photo.description = m_list->item(row, ColName)->text().left(24);
        // A date typed straight into the list has not been through checkTypedDate(), so the form
        // with single digits is tried too. Text that fits neither leaves the date invalid, and the
        // photo is still returned.
        photo.date = QDate::fromString(m_list->item(row, ColDate)->text(), QStringLiteral("MM/dd/yyyy"));
        if (!photo.date.isValid())
            photo.date = QDate::fromString(m_list->item(row, ColDate)->text(), QStringLiteral("M/d/yyyy"));
        photo.comment = m_list->item(row, ColComment)->text();
        // The name alone, without its folder; the caller gets the folder separately.
        photo.fileName = m_files.at(row);
        photos << photo;
    }
    return photos;
}

void RegisterThumbnailBrowser()
{
    // The present services are fetched, one of them is set and the whole is put back, so that the
    // others stay as they were registered.
    ClaimCommandServices services = GetClaimCommandServices();
    services.previewThumbnails = [](QWidget *owner, const QString &caption, const QString &, const QString &cacheFile,
                                    const QString &workFolder, QString &folder, QList<ThumbnailPhoto> &photos) {
        TPreview_ThumbForm form(owner, caption, cacheFile, workFolder);
        form.RemoveTransColorBitmap();
        // `folder` and `photos` are written only after the window was accepted; on cancel the
        // caller's values stay as they were.
        if (orv::controls::ShowModal(form) != QDialog::Accepted)
            return false;
        folder = form.folder();
        photos = form.tickedPhotos();
        return true;
    };
    SetClaimCommandServices(services);
}
