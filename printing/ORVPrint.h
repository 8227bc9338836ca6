#pragma once
// Print items: every printable piece of a claim is printed by a form derived from
// TForm_ORVPrint, whose controls are its print options. The print manager drives the items
// of its print list through one report run by the eight operations below, and the factory
// CreatePrintItem makes an item from a print source identifier.

#include <QWidget>

#include <functional>
#include <memory>

namespace orv {
class IniFile;
}
namespace orv::db {
class Field;
}
namespace orv::report {
class ReportCanvas;
}

// Which print item a source identifier asks for. 15 and 16 have no item; 0 is no type.
enum TPrintItemType : int {
    ptNone = 0,
    ptNoteBook = 1,
    ptDiagram = 2,
    ptLossControl = 3,
    ptPhotos = 4,
    ptForms = 5,
    ptReport = 6,
    ptBuildingEstimate = 7,
    ptContentsEstimate = 8,
    ptAPSEstimate = 9,
    ptALE = 10,
    ptValuation = 11,
    ptActivityLog = 12,
    ptInvoice = 13,
    ptStatementOfLoss = 14,
    ptScanDoc = 17,
};

// What the print manager keeps for each available item.
struct TSourceIdent {
    int Type = ptNone;
    qint32 RecordID = -1;   // the document's UniqueTransaction; -1 for a claim-wide item
    bool SingleArea = false; // estimate items: print one area only
    qint32 AreaID = 0;       // the area's UniqueTransaction when SingleArea
};

class TForm_ORVPrint : public QWidget {
    Q_OBJECT
public:
    explicit TForm_ORVPrint(QWidget *parent = nullptr);
    ~TForm_ORVPrint() override;

    qint32 RecordID = -1;
    qint32 PageNumber = 0; // page within this item in the current run, from 1
    int PrintType = ptNone;

    // The option controls as PrintOptionsIni text in a BLOB field, and back; a missing key
    // gives the item's load default.
    virtual void SaveOptions(orv::db::Field &field);
    virtual void LoadOptions(orv::db::Field &field);
    // Before the first page of the item: opens its tables and loads its data.
    virtual void BeginPrint();
    // After its last page: closes what BeginPrint opened.
    virtual void EndPrint();
    // Prints the body from the current page on, starting further pages itself.
    virtual void Print(orv::report::ReportCanvas &report);
    virtual void PrintFooter(orv::report::ReportCanvas &report);
    virtual void PrintHeader(orv::report::ReportCanvas &report);
    virtual void NewPage(orv::report::ReportCanvas &report);
};

// Print options as INI text: the text passes through a temporary file for the program's
// INI reader and writer, which is removed afterwards. Raise orv::EFileError when no
// temporary file can be made or written.
QByteArray WriteOptionsIniText(const std::function<void(orv::IniFile &)> &write);
void ReadOptionsIniText(const QByteArray &text, const std::function<void(const orv::IniFile &)> &read);

// An item whose class lives in a subsystem that is not linked here yet, or not built yet:
// it keeps its identity and prints nothing until the subsystem registers its class.
class TPlaceholderPrintItem : public TForm_ORVPrint {
    Q_OBJECT
public:
    TPlaceholderPrintItem(const QString &className, const TSourceIdent &ident, QWidget *parent = nullptr);
    const QString &ItemClassName() const { return m_className; }
    // Estimate items carry the area they print alone.
    bool SingleArea = false;
    qint32 AreaID = 0;

private:
    QString m_className;
};

// The class that a type makes: `create` builds the item from the identifier (the estimate
// items take its area), `prepare` runs once RecordID is set and before PrintType is (the
// estimate report's option set-up).
struct PrintItemClass {
    QString className;
    std::function<std::unique_ptr<TForm_ORVPrint>(const TSourceIdent &)> create;
    std::function<void(TForm_ORVPrint &)> prepare;
};

// The subsystems that own print item classes register them here at start-up; a type that
// nothing registered makes a placeholder of its class.
void RegisterPrintItemClass(int type, PrintItemClass itemClass);
void UnregisterPrintItemClass(int type);
// The class name a type stands for ("TForm_NoteBookPrint", ...); empty for a type without item.
QString PrintItemClassName(int type);

// A new print item for the identifier, or null: for no identifier and for a type without
// an item (0, 15, 16, above 17).
std::unique_ptr<TForm_ORVPrint> CreatePrintItem(const TSourceIdent *ident);
