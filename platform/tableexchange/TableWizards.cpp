/*
 * Builds the import and export dialogs and moves values between their controls and an
 * ExchangeSettings. The opener sets the dataset and the settings file, then prepare() loads a
 * named setting, or the defaults, into the pages; showing the dialog does this if it was not done.
 * The Run button calls run(), which reads the controls back with settings(), hands them to
 * ImportText or ExportText and closes the dialog only on success. Exceptions of the orv kind from
 * loading, saving or running a setting are shown as messages.
 */
#include "platform/tableexchange/TableWizards.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orv::exchange {

namespace {

// The progress window while the rows are read or written; the opener's own progress
// callback, when it set one, hears of each row too.
class ProgressShown {
public:
    // The wait is tied to the object's life, so an exception out of the import or export ends it
    // too.
    ProgressShown(const QString &caption, const Progress &own) : m_own(own) { orv::Messages().beginWait(caption); }
    ~ProgressShown() { orv::Messages().endWait(); }
    // A copy's destructor would end the same wait a second time.
    ProgressShown(const ProgressShown &) = delete;
    ProgressShown &operator=(const ProgressShown &) = delete;
    Progress callback()
    {
        // The function holds this object's address, so it must not be used after the object is
        // gone; run() uses it within the same block.
        return [this](int done, int total) {
            orv::Messages().setWaitProgress(done, total);
            if (m_own)
                m_own(done, total);
        };
    }

private:
    const Progress &m_own;
};

void showError(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Error, orv::mbOK);
}

// Reads a one-character setting from its edit. The word TAB in upper or lower case gives a tab, an
// empty edit gives a null character, and otherwise the first character counts: "||" gives '|'.
QChar firstChar(const QLineEdit *edit)
{
    const QString t = edit->text();
    if (t.compare(QLatin1String("TAB"), Qt::CaseInsensitive) == 0)
        return QLatin1Char('\t');
    return t.isEmpty() ? QChar() : t.at(0);
}

// The reverse of firstChar: a tab is shown as the word TAB, which can be seen and typed in an
// edit, and a null character as an empty text.
QString charText(QChar c)
{
    return c.isNull() ? QString() : c == QLatin1Char('\t') ? QStringLiteral("TAB") : QString(c);
}

} // namespace

TTableWizard::TTableWizard(bool import, QWidget *parent) : QDialog(parent), m_import(import)
{
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(m_tabs);

    auto *filePage = new QWidget;
    filePage->setObjectName(QStringLiteral("FilePage"));
    auto *fileForm = new QFormLayout(filePage);
    auto *fileRow = new QHBoxLayout;
    m_fileName = new QLineEdit;
    m_fileName->setObjectName(QStringLiteral("FileNameEdit"));
    auto *browseBtn = new QPushButton(QStringLiteral("Browse..."));
    browseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    connect(browseBtn, &QPushButton::clicked, this, &TTableWizard::browse);
    fileRow->addWidget(m_fileName);
    fileRow->addWidget(browseBtn);
    fileForm->addRow(import ? QStringLiteral("Source file") : QStringLiteral("Target file"), fileRow);
    auto *settingRow = new QHBoxLayout;
    m_settingNames = new QComboBox;
    m_settingNames->setObjectName(QStringLiteral("SettingCombo"));
    auto *loadBtn = new QPushButton(QStringLiteral("Load"));
    loadBtn->setObjectName(QStringLiteral("LoadSettingBtn"));
    connect(loadBtn, &QPushButton::clicked, this, &TTableWizard::loadSetting);
    auto *saveBtn = new QPushButton(QStringLiteral("Save..."));
    saveBtn->setObjectName(QStringLiteral("SaveSettingBtn"));
    connect(saveBtn, &QPushButton::clicked, this, &TTableWizard::saveSetting);
    settingRow->addWidget(m_settingNames, 1);
    settingRow->addWidget(loadBtn);
    settingRow->addWidget(saveBtn);
    fileForm->addRow(QStringLiteral("Setting"), settingRow);
    m_mapping = new QTableWidget(0, 4);
    m_mapping->setObjectName(QStringLiteral("MappingGrid"));
    m_mapping->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Column"), QStringLiteral("Start"), QStringLiteral("Width")});
    m_mapping->horizontalHeader()->setStretchLastSection(true);
    fileForm->addRow(QStringLiteral("Columns"), m_mapping);
    m_tabs->addTab(filePage, import ? QStringLiteral("Source") : QStringLiteral("Target"));

    auto *modePage = new QWidget;
    modePage->setObjectName(QStringLiteral("ImportModePage"));
    auto *modeForm = new QFormLayout(modePage);
    modeForm->addRow(new QLabel(import ? QStringLiteral("Each row of the file is appended to the table.")
                                       : QStringLiteral("Each row of the table is written to the file.")));
    // The index is the page's bit in OptionPage: page i belongs to 1 << i, so opFormats (2) is
    // index 1. The order here, the titles in setOptionPages and the enum must agree.
    m_pageWidgets[0] = modePage;

    auto *formatPage = new QWidget;
    formatPage->setObjectName(QStringLiteral("FormatsPage"));
    auto *formatForm = new QFormLayout(formatPage);
    m_format = new QComboBox;
    m_format->setObjectName(QStringLiteral("FormatCombo"));
    m_format->addItems({QStringLiteral("Delimited text"), QStringLiteral("Fixed-width text")});
    m_separator = new QLineEdit;
    m_separator->setObjectName(QStringLiteral("SeparatorEdit"));
    m_quote = new QLineEdit;
    m_quote->setObjectName(QStringLiteral("QuoteEdit"));
    m_header = new QCheckBox(QStringLiteral("First row holds the column names"));
    m_header->setObjectName(QStringLiteral("HeaderCheck"));
    m_encoding = new QComboBox;
    m_encoding->setObjectName(QStringLiteral("EncodingCombo"));
    m_encoding->addItems({QStringLiteral("UTF-8"), QStringLiteral("ISO-8859-1")});
    formatForm->addRow(QStringLiteral("Format"), m_format);
    formatForm->addRow(QStringLiteral("Separator"), m_separator);
    formatForm->addRow(QStringLiteral("Quote character"), m_quote);
    formatForm->addRow(m_header);
    formatForm->addRow(QStringLiteral("Encoding"), m_encoding);
    m_pageWidgets[1] = formatPage;

    auto *tracePage = new QWidget;
    tracePage->setObjectName(QStringLiteral("ErrorTracePage"));
    auto *traceForm = new QFormLayout(tracePage);
    m_errorTrace = new QCheckBox(QStringLiteral("Write the refused rows to the file name + \".err\""));
    m_errorTrace->setObjectName(QStringLiteral("ErrorTraceCheck"));
    traceForm->addRow(m_errorTrace);
    m_pageWidgets[2] = tracePage;

    auto *advancedPage = new QWidget;
    advancedPage->setObjectName(QStringLiteral("AdvancedPage"));
    auto *advancedForm = new QFormLayout(advancedPage);
    m_dateFormat = new QLineEdit;
    m_dateFormat->setObjectName(QStringLiteral("DateFormatEdit"));
    m_decimal = new QLineEdit;
    m_decimal->setObjectName(QStringLiteral("DecimalEdit"));
    advancedForm->addRow(QStringLiteral("Date format"), m_dateFormat);
    advancedForm->addRow(QStringLiteral("Decimal separator"), m_decimal);
    m_pageWidgets[3] = advancedPage;

    auto *buttons = new QDialogButtonBox;
    auto *runBtn = buttons->addButton(import ? QStringLiteral("Import") : QStringLiteral("Export"), QDialogButtonBox::AcceptRole);
    runBtn->setObjectName(QStringLiteral("RunBtn"));
    auto *cancelBtn = buttons->addButton(QDialogButtonBox::Cancel);
    cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    m_help = buttons->addButton(QDialogButtonBox::Help);
    m_help->setObjectName(QStringLiteral("HelpBtn"));
    // The dialog stays open when run() returns false, so the user can correct the settings and try
    // again.
    connect(runBtn, &QPushButton::clicked, this, [this] {
        if (run())
            accept();
    });
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Puts the four option pages, which have no parent until now, into the tab widget, which then
    // owns them.
    setOptionPages(opAll);
    // Comes last because it writes to the controls made above; no dataset is set yet, so the
    // mapping grid stays empty.
    setSettings(ExchangeSettings());
}

// Brings the tabs in line with the mask and leaves pages already in the right state alone. With
// opFormats | opAdvanced, 10, the indexes 1 and 3 stay (2 and 8) and 0 and 2 go.
void TTableWizard::setOptionPages(int pages)
{
    m_pages = pages;
    static const char *const titles[] = {"Import Mode", "Formats", "Error Trace", "Advanced"};
    for (int i = 0; i < 4; ++i) {
        const int at = m_tabs->indexOf(m_pageWidgets[i]);
        const bool wanted = pages & (1 << i);
        // removeTab() does not delete the page, so its controls keep their values and settings()
        // still reads them while the page is hidden.
        if (wanted && at < 0)
            m_tabs->addTab(m_pageWidgets[i], QLatin1String(titles[i]));
        else if (!wanted && at >= 0)
            m_tabs->removeTab(at);
    }
}

void TTableWizard::setShowHelpButton(bool on)
{
    m_help->setVisible(on);
    // Kept as a property because isVisible() is false for a button whose dialog is not shown,
    // whatever was asked for; showHelpButton() reads this and prepare() applies it again.
    m_help->setProperty("wanted", on);
}

bool TTableWizard::showHelpButton() const
{
    return m_help->property("wanted").isValid() ? m_help->property("wanted").toBool() : true;
}

ExchangeSettings TTableWizard::settings() const
{
    ExchangeSettings s;
    s.format = m_format->currentIndex() == 1 ? TextFormat::FixedWidth : TextFormat::Delimited;
    s.fileName = m_fileName->text().trimmed();
    s.separator = firstChar(m_separator);
    s.quote = firstChar(m_quote);
    s.headerRow = m_header->isChecked();
    s.encoding = m_encoding->currentText();
    s.dateFormat = m_dateFormat->text();
    s.decimalSeparator = firstChar(m_decimal);
    // The number conversion needs a separator, so an empty edit means a point.
    if (s.decimalSeparator.isNull())
        s.decimalSeparator = QLatin1Char('.');
    s.errorTrace = m_errorTrace->isChecked();
    for (int r = 0; r < m_mapping->rowCount(); ++r) {
        ColumnMap c;
        // A grid cell may have no item, which counts as empty text; toInt() turns text that is no
        // number into 0.
        auto text = [&](int col) { return m_mapping->item(r, col) ? m_mapping->item(r, col)->text().trimmed() : QString(); };
        c.field = text(0);
        c.column = text(1).toInt();
        c.start = text(2).toInt();
        c.width = text(3).toInt();
        if (!c.field.isEmpty())
            s.columns << c;
    }
    // Fields listed without a place in the file: the file's header or the field order
    // decides, as with no mapping at all.
    if (std::all_of(s.columns.begin(), s.columns.end(), [](const ColumnMap &c) { return c.column == 0 && c.width == 0; }))
        s.columns.clear();
    return s;
}

void TTableWizard::setSettings(const ExchangeSettings &s)
{
    m_format->setCurrentIndex(s.format == TextFormat::FixedWidth ? 1 : 0);
    m_fileName->setText(s.fileName);
    m_separator->setText(charText(s.separator));
    m_quote->setText(charText(s.quote));
    m_header->setChecked(s.headerRow);
    // Any encoding name other than ISO-8859-1 selects UTF-8. SettingsFile::load() delivers just
    // these two names.
    m_encoding->setCurrentIndex(s.encoding == QLatin1String("ISO-8859-1") ? 1 : 0);
    m_dateFormat->setText(s.dateFormat);
    m_decimal->setText(charText(s.decimalSeparator));
    m_errorTrace->setChecked(s.errorTrace);
    // Without a mapping the table's fields are listed with no place in the file.
    QList<ColumnMap> columns = s.columns;
    // Only the field names are taken over. As column and width are 0, settings() clears the list
    // again if the user leaves the grid as it is, so opening and running does not turn into a
    // fixed mapping.
    if (columns.isEmpty() && m_dataSet && m_dataSet->active())
        for (const ColumnMap &c : EffectiveColumns(s, *m_dataSet))
            columns << ColumnMap{c.field, 0, 0, 0};
    fillMapping(columns);
}

void TTableWizard::fillMapping(const QList<ColumnMap> &columns)
{
    m_mapping->setRowCount(int(columns.size()));
    for (int r = 0; r < columns.size(); ++r) {
        const ColumnMap &c = columns[r];
        m_mapping->setItem(r, 0, new QTableWidgetItem(c.field));
        m_mapping->setItem(r, 1, new QTableWidgetItem(QString::number(c.column)));
        m_mapping->setItem(r, 2, new QTableWidgetItem(QString::number(c.start)));
        m_mapping->setItem(r, 3, new QTableWidgetItem(QString::number(c.width)));
    }
}

void TTableWizard::prepare()
{
    m_prepared = true;
    m_settingNames->clear();
    if (m_settingsFile.isEmpty()) {
        setSettings(ExchangeSettings());
    } else {
        const SettingsFile file(m_settingsFile);
        m_settingNames->addItems(file.names());
        // The automatic setting goes before the last used one. A name that the file no longer
        // holds is passed over without a message, and the pages get the defaults.
        QString name = m_autoLoad;
        if (name.isEmpty() && m_loadLastUsed)
            name = file.lastUsed();
        ExchangeSettings s;
        if (!name.isEmpty() && file.contains(name)) {
            try {
                // If load() throws, s keeps its defaults, and after the message the pages are
                // still filled.
                s = file.load(name);
                m_settingNames->setCurrentText(name);
            } catch (const orv::Exception &e) {
                showError(e.message());
            }
        }
        setSettings(s);
    }
    // After setSettings(), which would overwrite the file name with that of the setting.
    if (!m_sourceFile.isEmpty())
        m_fileName->setText(m_sourceFile);
    m_help->setVisible(showHelpButton());
}

void TTableWizard::showEvent(QShowEvent *event)
{
    // An opener that called prepare() may have changed the pages since; preparing again would lose
    // that. Showing the same wizard a second time keeps its values too.
    if (!m_prepared)
        prepare();
    QDialog::showEvent(event);
}

void TTableWizard::browse()
{
    const QString filter = QStringLiteral("Text files (*.txt *.csv *.asc);;All files (*)");
    const QString name = m_import ? orv::Messages().getOpenFileName(windowTitle(), m_fileName->text(), filter)
                                  : orv::Messages().getSaveFileName(windowTitle(), m_fileName->text(), filter);
    if (!name.isEmpty())
        m_fileName->setText(name);
}

void TTableWizard::saveSetting()
{
    if (m_settingsFile.isEmpty())
        return;
    const QString name = orv::Messages().inputBox(QStringLiteral("Save Setting"), QStringLiteral("Setting name"),
                                                  m_settingNames->currentText()).trimmed();
    if (name.isEmpty())
        return;
    try {
        SettingsFile file(m_settingsFile);
        // save() throws for a name it does not accept, before the name gets into the list.
        file.save(name, settings());
        if (m_settingNames->findText(name) < 0)
            m_settingNames->addItem(name);
        m_settingNames->setCurrentText(name);
    } catch (const orv::Exception &e) {
        showError(e.message());
    }
}

void TTableWizard::loadSetting()
{
    const QString name = m_settingNames->currentText();
    if (m_settingsFile.isEmpty() || name.isEmpty())
        return;
    try {
        // The setting is read in full before a control is touched, so a damaged one leaves the
        // pages as they were.
        setSettings(SettingsFile(m_settingsFile).load(name));
    } catch (const orv::Exception &e) {
        showError(e.message());
    }
}

// ------------------------------------------------------------------ import

TTableImportWizard::TTableImportWizard(QWidget *parent) : TTableWizard(true, parent)
{
    setObjectName(QStringLiteral("TableImportWizard"));
    setWindowTitle(QStringLiteral("Import"));
}

bool TTableImportWizard::run()
{
    const ExchangeSettings s = settings();
    if (!m_dataSet) {
        showError(QStringLiteral("There is no table to import into."));
        return false;
    }
    if (s.fileName.isEmpty()) {
        showError(QStringLiteral("Choose the file to import."));
        return false;
    }
    try {
        // Declared inside the try block so that the wait has ended before the catch block shows
        // its message.
        ProgressShown shown(windowTitle(), progress);
        m_result = ImportText(*m_dataSet, s, events, shown.callback());
        // The setting is remembered only after an import that did not throw, and not when the
        // opener named an automatic one, so such a call does not alter what is loaded as last
        // used.
        if (!m_settingsFile.isEmpty() && !m_settingNames->currentText().isEmpty() && m_autoLoad.isEmpty())
            SettingsFile(m_settingsFile).setLastUsed(m_settingNames->currentText());
    } catch (const orv::Exception &e) {
        if (!e.isSilent())
            showError(e.message());
        return false;
    }
    // Refused rows do not make the run fail: the wizard closes after the warning. It shows at most
    // 10 trace lines; with 25 refused rows, 15 are left to the .err file, if that is switched on.
    if (m_result.refused > 0)
        orv::Messages().messageDlg(QStringLiteral("%1 rows imported, %2 rows refused:\r\n").arg(m_result.posted).arg(m_result.refused)
                                       + m_result.trace.mid(0, 10).join(QStringLiteral("\r\n")),
                                   orv::MsgDlgType::Warning, orv::mbOK);
    return true;
}

// ------------------------------------------------------------------ export

TTableExportWizard::TTableExportWizard(QWidget *parent) : TTableWizard(false, parent)
{
    setObjectName(QStringLiteral("TableExportWizard"));
    setWindowTitle(QStringLiteral("Export"));
    // ExportText() refuses no single rows and does not read errorTrace, so the box would have no
    // effect.
    m_errorTrace->setEnabled(false);
}

bool TTableExportWizard::run()
{
    const ExchangeSettings s = settings();
    if (!m_dataSet) {
        showError(QStringLiteral("There is no table to export."));
        return false;
    }
    if (s.fileName.isEmpty()) {
        showError(QStringLiteral("Choose the file to write."));
        return false;
    }
    try {
        ProgressShown shown(windowTitle(), progress);
        m_written = ExportText(*m_dataSet, s, events, shown.callback());
        if (!m_settingsFile.isEmpty() && !m_settingNames->currentText().isEmpty() && m_autoLoad.isEmpty())
            SettingsFile(m_settingsFile).setLastUsed(m_settingNames->currentText());
    } catch (const orv::Exception &e) {
        if (!e.isSilent())
            showError(e.message());
        return false;
    }
    return true;
}

} // namespace orv::exchange
