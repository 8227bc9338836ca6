/*
 * Lists the files of one folder as configuration names and turns the chosen or newly typed name
 * into a file path. PickExchangeConfiguration sets ConfigFolder before the form is filled, runs it
 * modally and joins the folder with ConfigFileName. The handlers for picking, double-clicking and
 * naming each store ConfigFileName before calling accept(), because closing the dialog empties the
 * list. No configuration file is read or created here, so the returned path may name a file that
 * does not exist yet.
 */
#include "exchange/ImpExpConf.h"

#include "controls/ModalRunner.h"
#include "platform/core/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TForm_ImpExpConf::TForm_ImpExpConf(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_ImpExpConf"));
    setWindowTitle(QStringLiteral("Import Configuration"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Select Import Configuration Name"));
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    ListBox1 = new QListWidget;
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // With sorting on, row 0, which FormShow preselects, is the first name in sort order and not
    // the first file the folder returns.
    ListBox1->setSortingEnabled(true);
    ExitBtn = new QPushButton(QStringLiteral("Done"));
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    ExitBtn->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("New"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ExitBtn);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addWidget(Label1);
    layout->addWidget(ListBox1);
    layout->addLayout(buttons);
    connect(ExitBtn, &QPushButton::clicked, this, &TForm_ImpExpConf::ExitBtnClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm_ImpExpConf::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm_ImpExpConf::ListBox1DblClick);
}

// The test runs on the trimmed name, so text of blanks alone fails. "Fire.2" passes; "sub/Fire",
// "C:Fire", ".Fire" and "Fire..2" are refused.
bool TForm_ImpExpConf::IsPlainConfigName(const QString &name)
{
    const QString t = name.trimmed();
    return !t.isEmpty() && !t.contains(QLatin1Char('/')) && !t.contains(QLatin1Char('\\')) && !t.contains(QLatin1Char(':'))
           && !t.startsWith(QLatin1Char('.')) && !t.contains(QLatin1String(".."));
}

void TForm_ImpExpConf::FormShow()
{
    ListBox1->clear();
    const QFileInfoList entries = QDir(ConfigFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries)
        ListBox1->addItem(e.completeBaseName().toUpper());
    // With no entries, Done is disabled too, which leaves New and Cancel as the ways out.
    const bool any = ListBox1->count() > 0;
    ListBox1->setEnabled(any);
    ExitBtn->setEnabled(any);
    if (any)
        ListBox1->setCurrentRow(0);
}

// Cancelling the prompt or leaving it empty returns to the open picker; a refused name brings the
// prompt up again, blank, since `name` is declared inside the loop.
void TForm_ImpExpConf::BitBtn1Click()
{
    for (;;) {
        QString name;
        if (!orv::Messages().inputQuery(QStringLiteral("Configuration File Name"), QStringLiteral("File Name"), name))
            return;
        if (name.isEmpty())
            return;
        // The name becomes a file of the configuration folder, and nothing else.
        if (!IsPlainConfigName(name)) {
            orv::Messages().messageDlg(QStringLiteral("\"") + name
                                           + QStringLiteral("\" cannot name a configuration: use a name without a folder part."),
                                       orv::MsgDlgType::Error, orv::mbOK);
            continue;
        }
        ConfigFileName = name.trimmed() + QStringLiteral(".ini");
        accept();
        return;
    }
}

void TForm_ImpExpConf::ListBox1DblClick(QListWidgetItem *item)
{
    if (!item)
        return;
    // The text must be copied before accept(): done() clears the list, which deletes `item`.
    ConfigFileName = item->text() + QStringLiteral(".ini");
    accept();
}

void TForm_ImpExpConf::ExitBtnClick()
{
    if (!ListBox1->currentItem())
        return;
    ConfigFileName = ListBox1->currentItem()->text() + QStringLiteral(".ini");
    accept();
}

void TForm_ImpExpConf::FormClose()
{
    ListBox1->clear();
}

void TForm_ImpExpConf::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TForm_ImpExpConf::done(int result)
{
    // Accepting and rejecting both pass through here, so the list is emptied on either way out;
    // ConfigFileName is kept for the opener.
    FormClose();
    QDialog::done(result);
}

QString PickExchangeConfiguration(QWidget *parent, const QString &folder, const QString &caption, const QString &label)
{
    QDir().mkpath(folder);
    TForm_ImpExpConf form(parent);
    form.setWindowTitle(caption);
    form.Label1->setText(label);
    form.ConfigFolder = folder;
    form.FormShow();
    if (orv::controls::ShowModal(form) != QDialog::Accepted || form.ConfigFileName.isEmpty())
        return QString();
    return QDir(folder).filePath(form.ConfigFileName);
}
