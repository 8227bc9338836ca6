#pragma once
// The price database export: turns the installed cost databases and their GMTs into the
// handheld's price tables in the data root's "NewPDAData/PDASystem", and prepares there a
// handheld control file with the default GMT of each standard database ("NewPDAData").
// The prepared files are moved to "PDA/PDASystem" and "PDA/Binaries" outside the program.

#include "handheld/HandheldPriceTables.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class TKVWDatabase;

// The databases whose GMTs the handheld gets item data of, and the control file's keys.
struct StandardPDADatabase {
    const char *name;
    const char *folderText;
    const char *gmtDefaultsKey; // nullptr: not in the control file
    const char *defaultGMT;
};
extern const StandardPDADatabase StandardPDADatabases[8];

class TForm_ExportToPDA : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ExportToPDA(QWidget *owner = nullptr);
    ~TForm_ExportToPDA() override;

    QLabel *Label1;
    QListWidget *LB_DBNames;
    QPushButton *Btn_ConvertDB;
    QPushButton *Btn_ConvertGMTs;
    QPushButton *Button1;
    QPushButton *BB_Done;
    QPushButton *BB_Help;

    // The output folders (ending with "/").
    QString OutputFolder;
    QString SystemFolder;

    // The working tables and the running numbers of a conversion.
    HandheldPriceRows Rows;

    void FormCreate();
    void FormShow();
    void FillDatabaseList();
    void ConvertDatabases();
    void ConvertDatabase(int index, int kind);
    void CollectAllGMTs();
    void ConvertStandardGMTs(int kind, int databaseCount);
    void ConvertGMTItems(int databaseId, const QString &gmtFolder);
    bool ProcessCodeBase(bool withUnits);
    bool ProcessGMTCodeBase();
    bool ProcessGMTItemsCodeBase();

    void Btn_ConvertDBClick();
    void Btn_ConvertGMTsClick();
    void Button1Click();
    void BB_DoneClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The registry's list flags when the window opened, put back when it closes so that
    // other screens see the lists again.
    bool m_showBuilding = true;
    bool m_showContents = true;
};

// Registers the window under its class name for the main window's hidden Tools entry.
void RegisterHandheldScreens();
