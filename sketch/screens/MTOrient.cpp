/*
 * Shows a fixed list of headings tied to the field "Orientation" through a FieldLink. The link's
 * callbacks carry data both ways: show selects the item that matches the field, and write puts the
 * current item's text into it. A change of row by the user is pushed to the field immediately, so
 * OK only closes the dialog, and closing it another way does not take the choice back.
 * SetDataSource must be called before the list has any effect on data.
 */
#include "sketch/screens/MTOrient.h"

#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TForm_MTOrient::TForm_MTOrient(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTOrient"));
    setWindowTitle(QStringLiteral("Compass Heading"));
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *label = new QLabel(QStringLiteral("Select Compass Heading"), panel);
    label->setObjectName(QStringLiteral("Label1"));
    DBListBox1 = new QListWidget(panel);
    DBListBox1->setObjectName(QStringLiteral("DBListBox1"));
    // These captions are also the values: the same strings are compared with the field's text and
    // written to it, so rewording one changes the stored data.
    DBListBox1->addItems({QStringLiteral("No Clue"), QStringLiteral("North"), QStringLiteral("South"),
                          QStringLiteral("East"), QStringLiteral("West")});
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(DBListBox1, &QListWidget::itemDoubleClicked, this, &TForm_MTOrient::DBListBox1DblClick);

    auto *inner = new QVBoxLayout(panel);
    inner->addWidget(label);
    inner->addWidget(DBListBox1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(BitBtn1);
}

void TForm_MTOrient::SetDataSource(orv::dataui::DataSource *source)
{
    // The link and the row connection are made once. Later calls only swap the source, since
    // connecting again would handle each row change twice.
    if (m_link) {
        m_link->setDataSource(source);
        return;
    }
    orv::dataui::FieldLink::Control ops;
    ops.show = [this](orv::dataui::FieldLink &, orv::db::Field *field) {
        const QString text = field ? field->asString() : QString();
        // MatchFixedString compares the whole text without regard to case, so "north" selects
        // North. A null field, an empty text or an unknown heading finds nothing and clears the
        // selection.
        const QList<QListWidgetItem *> items = DBListBox1->findItems(text, Qt::MatchFixedString);
        DBListBox1->setCurrentItem(items.isEmpty() ? nullptr : items.first());
    };
    ops.write = [this](orv::dataui::FieldLink &, orv::db::Field *field) {
        // With no current item the field is left as it is.
        if (QListWidgetItem *item = DBListBox1->currentItem())
            field->setAsString(item->text());
    };
    ops.setReadOnly = [this](orv::dataui::FieldLink &, bool readOnly) { DBListBox1->setEnabled(!readOnly); };
    m_link = new orv::dataui::FieldLink(DBListBox1, source, QStringLiteral("Orientation"), std::move(ops));
    // A chosen heading goes into the field at once, not only when the list loses the focus.
    connect(DBListBox1, &QListWidget::currentRowChanged, this, [this] {
        // The show callback also changes the current row. Without this test, merely displaying a
        // record would be treated as an edit by the user.
        if (m_link->showing())
            return;
        m_link->userChanged();
        if (m_link->canModify())
            m_link->updateRecord();
    });
}

void TForm_MTOrient::DBListBox1DblClick()
{
    // Takes the focus off the list before the dialog closes.
    BitBtn1->setFocus();
    accept();
}
