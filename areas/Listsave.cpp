/*
 * Builds a small name-or-pick dialog whose controls are stacked in the same places: the combo box
 * and the edit share one rectangle, the plain and the two-column list another. The caller chooses
 * what is visible after construction and before the dialog is shown, because FormShow lays out the
 * prompts, buttons and lists by that visibility. Both lists report double clicks to one handler,
 * which accepts the dialog when the caller has enabled it.
 */
#include "areas/Listsave.h"

#include "foundation/WindowRoutines.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr int kDesignWidth = 240;
constexpr int kDesignHeight = 145;
constexpr int kPromptWidth = 200;

} // namespace

TTabbedListBox::TTabbedListBox(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    // Together with the zero indentation this makes the tree look like a flat list, with names
    // starting at the left edge.
    setRootIsDecorated(false);
    setIndentation(0);
    setUniformRowHeights(true);
}

// Splits at the first tab, so further tabs stay in the second column. Text without a tab goes
// whole into the first column.
void TTabbedListBox::AddEntry(const QString &tabbedText)
{
    const int tab = int(tabbedText.indexOf(QLatin1Char('\t')));
    auto *item = new QTreeWidgetItem(this);
    item->setText(0, tab < 0 ? tabbedText : tabbedText.left(tab));
    item->setText(1, tab < 0 ? QString() : tabbedText.mid(tab + 1));
}

// Joins the two columns with a tab again, so an entry added without one comes back with a tab at
// its end.
QString TTabbedListBox::SelectedEntry() const
{
    const QTreeWidgetItem *item = currentItem();
    return item ? item->text(0) + QLatin1Char('\t') + item->text(1) : QString();
}

void TTabbedListBox::ClearTabs()
{
    header()->resizeSection(0, 100);
}

// The integer steps run from left to right: position 20 with an average character width of 6 gives
// 120, 30, 150 and then 75 pixels. The division by 4 drops its remainder before the
// multiplication, so reordering the factors changes the width.
void TTabbedListBox::SetTabStop(int position)
{
    // The stop counts in quarters of the average character width, as tab stops of list
    // boxes do.
    header()->resizeSection(0, position * fontMetrics().averageCharWidth() / 4 * 5 / 2);
}

TListSaveForm::TListSaveForm(QWidget *owner) : TFormDialog(owner)
{
    // The Cancel button ends in TFormDialog::reject, which ignores it while DoneOnly is set.
    DoneOnly = false;
    setObjectName(QStringLiteral("ListSaveForm"));
    setWindowTitle(QStringLiteral("MiniDB Save"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowSystemMenuHint | Qt::WindowTitleHint);
    setMinimumSize(ScaledSize(kDesignWidth, kDesignHeight));
    ResizeScaled(this, kDesignWidth, kDesignHeight);
    auto label = [this](const char *name, const char *text) {
        auto *l = new QLabel(QLatin1String(text), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Message1 = label("Message1", "Enter Name Of Less Trades Macro");
    Message2 = label("Message2", "Or Choose One From The List Below");
    for (QLabel *m : {Message1, Message2}) {
        m->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        m->setFixedWidth(std::max(ScaleX(kPromptWidth), m->sizeHint().width()));
    }
    PlaceScaled(Message1, 10, 4, kPromptWidth, 16);
    PlaceScaled(Message2, 10, 20, kPromptWidth, 16);
    cb = new QComboBox(this);
    cb->setObjectName(QStringLiteral("cb"));
    PlaceScaled(cb, 10, 42, 220, 22);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    PlaceScaled(Edit1, 10, 42, 220, 22);
    Edit1->hide();
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    PlaceScaled(List1, 10, 68, 220, 40);
    List1->hide();
    RkTabbedListBox1 = new TTabbedListBox(this);
    RkTabbedListBox1->setObjectName(QStringLiteral("RkTabbedListBox1"));
    PlaceScaled(RkTabbedListBox1, 10, 68, 220, 40);
    RkTabbedListBox1->hide();
    Label1 = label("Label1", "Name");
    Label2 = label("Label2", "Description");
    Label1->hide();
    Label2->hide();
    Bok = new QPushButton(QStringLiteral("Done"), this);
    Bok->setObjectName(QStringLiteral("Bok"));
    Bok->setDefault(true);
    bcancel = new QPushButton(QStringLiteral("Cancel"), this);
    bcancel->setObjectName(QStringLiteral("bcancel"));
    connect(Bok, &QPushButton::clicked, this, &QDialog::accept);
    connect(bcancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(List1, &QListWidget::itemDoubleClicked, this, &TListSaveForm::List1DblClick);
    connect(RkTabbedListBox1, &QTreeWidget::itemDoubleClicked, this, &TListSaveForm::List1DblClick);
    FormCreate();
}

void TListSaveForm::FormCreate()
{
    m_dblClickAccept = false;
}

// Call this before the dialog is shown: FormShow takes its two-column layout only when this list
// is visible by then.
void TListSaveForm::UseTabbedList()
{
    Label1->show();
    Label2->show();
    RkTabbedListBox1->show();
    RkTabbedListBox1->ClearTabs();
    RkTabbedListBox1->SetTabStop(20);
    List1->hide();
    cb->hide();
    RkTabbedListBox1->setGeometry(RkTabbedListBox1->x(), RkTabbedListBox1->y(), ScaleX(230), ScaleY(240));
    setMinimumSize(0, 0);
    ResizeScaled(this, 332, 332);
}

void TListSaveForm::FormShow()
{
    DisableSystemClose(this);
    // The width grows to the widest of dialog and prompts plus a margin: at scale 1, a 240 wide
    // dialog with 200 wide prompts becomes 262.
    const int w = std::max({width(), Message1->width(), Message2->width()}) + ScaleX(22);
    resize(w, height());
    Message1->setGeometry(0, ScaleY(4), w, Message1->height());
    Message2->setGeometry(0, Message1->y() + Message1->height(), w, Message2->height());
    // The constructor fixed the label widths, and setGeometry above is held to them; new limits
    // are needed before the labels can span the dialog.
    for (QLabel *m : {Message1, Message2}) {
        m->setMinimumWidth(0);
        m->setMaximumWidth(QWIDGETSIZE_MAX);
        m->setFixedWidth(w);
    }
    const int buttonsTop = height() - ScaleY(34);
    Bok->setGeometry(w / 2 - ScaleX(85), buttonsTop, ScaleX(80), ScaleY(26));
    bcancel->setGeometry(w / 2 + ScaleX(5), buttonsTop, ScaleX(80), ScaleY(26));
    FitToText(Bok);
    FitToText(bcancel);
    // isVisibleTo asks whether the control was hidden on purpose, so the answer does not depend on
    // the dialog being on screen already.
    if (RkTabbedListBox1->isVisibleTo(this)) {
        Label1->move(Label1->x(), cb->y());
        Label2->move(Label2->x(), cb->y());
        RkTabbedListBox1->move(RkTabbedListBox1->x(), Label1->y() + Label1->height() + ScaleY(2));
        // The list fills the space down to the buttons but keeps at least 40 scaled units of
        // height.
        RkTabbedListBox1->resize(RkTabbedListBox1->width(),
                                 std::max(ScaleY(40), buttonsTop - ScaleY(6) - RkTabbedListBox1->y()));
        Label1->move(RkTabbedListBox1->x() + ScaleX(4), Label1->y());
        Label2->move(RkTabbedListBox1->x() + ScaleX(124), Label2->y());
        return;
    }
    if (List1->isVisibleTo(this))
        List1->resize(List1->width(), std::max(ScaleY(40), buttonsTop - ScaleY(6) - List1->y()));
    if (cb->isVisibleTo(this))
        cb->setFocus();
    // Comes after the combo box, so the list gets the focus when both are shown.
    if (List1->isVisibleTo(this))
        List1->setFocus();
}

void TListSaveForm::List1DblClick()
{
    if (m_dblClickAccept)
        accept();
}
