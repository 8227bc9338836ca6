/*
 * Builds a modal dialog that shows one advisory text from Advisory.db, with a shortcut that shows
 * it with an OK button alone. The constructor makes the controls, opens the table and shows its
 * first record; LocateAdvisory then moves to the wanted record and refreshes the text through
 * showCurrentAdvisory. Callers adjust the public controls before the modal run, and FormShow reads
 * their state when the window appears. Ending the dialog closes the table, so the lookup must come
 * before that.
 */
#include "settlement/AuditMsg_Form.h"

#include "appcore/ProgInfo.h"
#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/richtext/Rtf.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>

QPixmap AdvisoryPicture()
{
    const QString own = ResolvePath(DataRoot(), QStringLiteral("GRAPHICS/Advisory.png"));
    QPixmap picture;
    // A file that exists but cannot be decoded fails load and falls through to the built-in
    // picture, so a damaged file does not leave the label empty.
    if (QFileInfo(own).isFile() && picture.load(own))
        return picture;
    picture.load(QStringLiteral(":/ProgInfo/Advisory_BMP.png"));
    return picture;
}

void ShowAdvisoryText(QTextEdit *view, const QString &text)
{
    // An advisory kept as RTF is shown with its formats; one that cannot be read, or plain
    // text, as its characters.
    if (text.trimmed().startsWith(QLatin1String("{\\rtf"))) {
        orv::richtext::RichDocument advisory;
        if (orv::richtext::ReadRtf(text.toLatin1(), advisory)) {
            view->clear();
            QTextCursor cursor(view->document());
            cursor.insertFragment(QTextDocumentFragment(advisory.body()));
            // This works on the view's own document, so it has to follow the insertion.
            orv::richtext::restorePictureResources(view->document());
            return;
        }
    }
    view->setPlainText(text);
}

TFrm_AuditMessage::TFrm_AuditMessage(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Frm_AuditMessage"));
    setWindowTitle(QStringLiteral("Audit Message"));
    FixSizeScaled(this, 609, 372);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(16);
    title.setBold(true);
    Label1->setFont(title);
    PlaceScaled(Label1, 8, 8, 593, 24);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    PlaceScaled(Image1, 12, 44, 96, 96);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(AdvisoryPicture());

    DBWPRichText1 = new QTextEdit(this);
    DBWPRichText1->setObjectName(QStringLiteral("DBWPRichText1"));
    DBWPRichText1->setReadOnly(true);
    DBWPRichText1->setLineWrapMode(QTextEdit::WidgetWidth);
    PlaceScaled(DBWPRichText1, 120, 44, 477, 240);

    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    PlaceScaled(CheckBox1, 120, 292, 20, 20);
    CheckBox1->hide();
    Label2 = new QLabel(QStringLiteral("Always Show this Message in this claim"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    PlaceScaled(Label2, 142, 292, 300, 20);
    Label2->setBuddy(CheckBox1);

    BitBtn1 = new QPushButton(QStringLiteral("Remove Trades"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    PlaceScaled(BitBtn1, 120, 326, 130, 30);
    BitBtn3 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    PlaceScaled(BitBtn3, 240, 326, 130, 30);
    // The OK button spans 240 to 370 and overlaps both neighbours (120 to 250 and 359 to 489), so
    // it stands in their place, as in ShowAdvisoryNotice, and starts hidden.
    BitBtn3->hide();
    BitBtn2 = new QPushButton(QStringLiteral("Ignore Advisory"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    PlaceScaled(BitBtn2, 359, 326, 130, 30);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // The table is opened last because showCurrentAdvisory writes into DBWPRichText1, which must
    // exist by then.
    m_table = std::make_unique<orv::db::Table>(GetAliasDir(QLatin1String(kDataRootAlias)), QStringLiteral("Advisory.db"));
    m_table->setReadOnly(true);
    m_table->open();
    m_table->first();
    showCurrentAdvisory();
}

// Defined here, where Table is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
TFrm_AuditMessage::~TFrm_AuditMessage() = default;

void TFrm_AuditMessage::LocateAdvisory(int id)
{
    if (m_table->locate(QStringLiteral("UID"), {id}))
        showCurrentAdvisory();
    else
        orv::Messages().messageDlg(QStringLiteral("Unable to locate Advisory ID"), orv::MsgDlgType::Error, orv::mbOK);
}

void TFrm_AuditMessage::showCurrentAdvisory()
{
    const QString text = m_table->isEmpty() ? QString() : m_table->fieldByName(QStringLiteral("Advisory"))->asString();
    ShowAdvisoryText(DBWPRichText1, text);
}

void TFrm_AuditMessage::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFrm_AuditMessage::FormShow()
{
    Label1->setText(GetProductName(true));
    // CheckBox1 starts hidden, so its caption stays only when the caller has shown the box before
    // the dialog opens.
    if (CheckBox1->isHidden())
        Label2->hide();
}

void TFrm_AuditMessage::done(int result)
{
    // accept, reject and the window's close box all pass through done, so this one place closes
    // the table. The dialog cannot look up another advisory afterwards.
    FormClose();
    QDialog::done(result);
}

void TFrm_AuditMessage::FormClose()
{
    m_table->close();
}

void ShowAdvisoryNotice(QWidget *owner, int id)
{
    TFrm_AuditMessage notice(owner);
    notice.LocateAdvisory(id);
    notice.CheckBox1->hide();
    notice.BitBtn1->hide();
    notice.BitBtn2->hide();
    notice.BitBtn3->show();
    orv::controls::ShowModal(notice);
}
