#pragma once
// The import and export wizards over TextExchange: one page for the file and its named
// setting, and the option pages (import mode, formats, error trace, advanced) that the
// opener may switch off. The opener gives the dataset (export) or the target table
// (import), the settings file, the name of a setting to load at once and the events, and
// shows the wizard modally; "Run" does the work and closes it with Accepted.
// The file dialogs and messages go through the program's message service.

#include "platform/tableexchange/TextExchange.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace orv::exchange {

enum OptionPage : int {
    opImportMode = 1,
    opFormats = 2,
    opErrorTrace = 4,
    opAdvanced = 8,
    opAll = opImportMode | opFormats | opErrorTrace | opAdvanced,
};

class TTableWizard : public QDialog {
    Q_OBJECT
public:
    void setDataSet(orv::db::DataSet *dataSet) { m_dataSet = dataSet; }
    orv::db::DataSet *dataSet() const { return m_dataSet; }
    void setSettingsFile(const QString &fileName) { m_settingsFile = fileName; }
    const QString &settingsFile() const { return m_settingsFile; }
    // The setting loaded when the wizard is shown; empty: none.
    void setAutoLoadSetting(const QString &name) { m_autoLoad = name; }
    const QString &autoLoadSetting() const { return m_autoLoad; }
    // Whether the setting used last is loaded when no automatic setting is named.
    void setLoadLastUsed(bool on) { m_loadLastUsed = on; }
    bool loadLastUsed() const { return m_loadLastUsed; }
    void setOptionPages(int pages);
    int optionPages() const { return m_pages; }
    void setShowHelpButton(bool on);
    bool showHelpButton() const;
    // A file that replaces the file of the loaded setting.
    void setSourceFileName(const QString &fileName) { m_sourceFile = fileName; }

    // The settings as the pages show them; the pages from settings.
    ExchangeSettings settings() const;
    void setSettings(const ExchangeSettings &settings);

    // Loads the automatic or last setting and fills the pages; the opener calls it once the
    // wizard is set up (showing a wizard that was not prepared prepares it).
    void prepare();
    // Does the work with the pages' settings; false after a shown error.
    virtual bool run() = 0;

    Progress progress;

protected:
    TTableWizard(bool import, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void saveSetting();
    void loadSetting();
    void browse();
    void fillMapping(const QList<ColumnMap> &columns);

    bool m_import;
    orv::db::DataSet *m_dataSet = nullptr;
    QString m_settingsFile;
    QString m_autoLoad;
    QString m_sourceFile;
    bool m_loadLastUsed = true;
    bool m_prepared = false;
    int m_pages = opAll;

    QTabWidget *m_tabs;
    QLineEdit *m_fileName;
    QComboBox *m_settingNames;
    QComboBox *m_format;
    QLineEdit *m_separator;
    QLineEdit *m_quote;
    QCheckBox *m_header;
    QComboBox *m_encoding;
    QLineEdit *m_dateFormat;
    QLineEdit *m_decimal;
    QCheckBox *m_errorTrace;
    QTableWidget *m_mapping;
    QPushButton *m_help;
    QWidget *m_pageWidgets[4] = {};
};

class TTableImportWizard : public TTableWizard {
    Q_OBJECT
public:
    explicit TTableImportWizard(QWidget *parent = nullptr);
    ImportEvents events;
    const ImportResult &result() const { return m_result; }
    bool run() override;

private:
    ImportResult m_result;
};

class TTableExportWizard : public TTableWizard {
    Q_OBJECT
public:
    explicit TTableExportWizard(QWidget *parent = nullptr);
    ExportEvents events;
    int rowsWritten() const { return m_written; }
    bool run() override;

private:
    int m_written = 0;
};

} // namespace orv::exchange
