/*
 * Keeps one table row open on behalf of a derived screen, from OpenRow to CloseDocument. OpenRow
 * leaves the row in edit mode, so the screen's changes collect in it until CloseDocument posts
 * them. CloseDocument and RowImageBytes go by m_found, which starts false and turns true once a
 * row is found or appended. The file helpers report failure by throwing, and clicks on buttons
 * made by AddButton run guarded.
 */
#include "photos/ImageRowForm.h"

#include "claims/ClaimScreenSupport.h"
#include "foundation/SafeOps.h"
#include "foundation/WaitAnim.h"
#include "foundation/WindowRoutines.h"
#include "photos/Imager.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "platform/imaging/PictureLoader.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

constexpr int kMsgId = 999;
const QString kImageData = QStringLiteral("ImageData");

} // namespace

// Creates the table object without opening it; OpenRow does that. Note that Table takes the
// database name first, the reverse of the order here.
TImageRowForm::TImageRowForm(QWidget *owner, QTreeWidget *outline, const QString &tableName,
                             const QString &databaseName)
    : TOrvaneReportForm(owner), m_outline(outline),
      m_table(std::make_unique<orv::db::Table>(databaseName, tableName)), m_source(new orv::dataui::DataSource(this))
{
}

TImageRowForm::~TImageRowForm()
{
    CloseDocument();
}

// Safe to call repeatedly: the flag is raised first, and later calls return at once. A row still
// being edited or inserted is posted before the close, and the table is closed even when no row
// was found.
bool TImageRowForm::CloseDocument()
{
    if (m_closed)
        return false;
    m_closed = true;
    if (m_found && m_table->active() && m_table->state() != orv::db::DataSetState::Browse)
        SafePost(m_table.get(), kMsgId);
    SafeClose(m_table.get(), kMsgId);
    return false;
}

void TImageRowForm::PrintDocument()
{
    // Photos and scanned documents print through the claim report's own items.
}

// `prepare` runs with the row already in edit or insert state and before the data source is
// attached, so it can set fields directly and the controls first see the finished row.
void TImageRowForm::OpenRow(int recordId, const QString &loading, const std::function<void()> &prepare)
{
    RunGuarded([&] {
        const BusyCursor busy;
        const TForm_WaitAnim wait(loading, QString(), aviCopyFile);
        AbortIfFailed(SafeOpen(m_table.get(), kMsgId));
        if (recordId != 0) {
            m_found = m_table->findKey({recordId});
            if (m_found)
                AbortIfFailed(SafeEdit(m_table.get(), kMsgId));
        } else {
            AbortIfFailed(SafeAppend(m_table.get(), kMsgId));
            m_table->fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("untitled"));
            // Set after the append and the naming, so an append that fails partway does not count
            // as a found row.
            m_found = true;
        }
        if (m_found && prepare)
            prepare();
    });
    // A row that is not there shows nothing rather than another row's picture.
    m_source->setDataSet(m_table.get());
    m_source->setEnabled(m_found);
    if (!m_found)
        setBReadOnly(true);
}

// The tree node follows each change of the text, without waiting for the row to be posted.
void TImageRowForm::LinkName(QLineEdit *name)
{
    orv::dataui::linkLineEdit(name, m_source, QStringLiteral("Description"));
    connect(name, &QLineEdit::textChanged, this, [this](const QString &text) { RenameSelectedNode(m_outline, text); });
}

QToolButton *TImageRowForm::AddButton(QWidget *parent, const char *name, const QString &caption, const QString &hint,
                                      const std::function<void()> &action)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    connect(button, &QToolButton::clicked, this, [action] { RunGuarded(action); });
    return button;
}

QByteArray TImageRowForm::RowImageBytes() const
{
    if (!m_found || !m_table->active())
        return {};
    return m_table->fieldByName(kImageData)->asBytes();
}

// The type is judged from the content, not the file extension, and the check comes before the
// bytes are returned, so a caller never stores unknown data.
QByteArray TImageRowForm::ReadImageFile(const QString &path, const QString &notKnown)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw orv::Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (orv::imaging::pictureTypeCode(bytes).isEmpty())
        throw orv::Exception(notKnown.arg(path));
    return bytes;
}

// Missing data is reported before the dialog opens. The written path can differ from the chosen
// one: "roof" with type JPG becomes "roof.JPG". Data of unknown type is offered as DAT.
QString TImageRowForm::SaveRowImage(const QString &caption, const QString &folder, const QString &typeCode,
                                    const QString &nothingToSave)
{
    const QByteArray bytes = RowImageBytes();
    if (bytes.isEmpty())
        throw orv::Exception(nothingToSave);
    const QString code = typeCode.isEmpty() ? QStringLiteral("DAT") : typeCode;
    const QString chosen = orv::Messages().getSaveFileName(
        caption, QDir(folder).filePath(QStringLiteral("NewFile.") + code), code + QStringLiteral(" (*.") + code + QLatin1Char(')'));
    if (chosen.isEmpty())
        return {};
    const QString path = SaveFileNameWithType(chosen, code);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw orv::Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size())
        throw orv::Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
    return path;
}
