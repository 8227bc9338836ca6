/*
 * Turns a print source identifier into the form that prints it. A registry keyed by type holds the
 * hooks that subsystems add; CreatePrintItem looks a type up there, falls back to a placeholder,
 * and fills in the identity fields in a fixed order. The base form's operations are empty, so a
 * derived item overrides just those it needs. The two INI helpers at the end carry option text
 * through a temporary file whose guard removes it, also when the callback throws.
 */
#include "printing/ORVPrint.h"

#include "foundation/ClaimFiles.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"

#include <QFile>

#include <map>

TForm_ORVPrint::TForm_ORVPrint(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form_ORVPrint"));
    setWindowTitle(QStringLiteral("Printing..."));
}

TForm_ORVPrint::~TForm_ORVPrint() = default;

void TForm_ORVPrint::SaveOptions(orv::db::Field &) {}
void TForm_ORVPrint::LoadOptions(orv::db::Field &) {}
void TForm_ORVPrint::BeginPrint() {}
void TForm_ORVPrint::EndPrint() {}
void TForm_ORVPrint::Print(orv::report::ReportCanvas &) {}
void TForm_ORVPrint::PrintFooter(orv::report::ReportCanvas &) {}
void TForm_ORVPrint::PrintHeader(orv::report::ReportCanvas &) {}
void TForm_ORVPrint::NewPage(orv::report::ReportCanvas &) {}

TPlaceholderPrintItem::TPlaceholderPrintItem(const QString &className, const TSourceIdent &ident, QWidget *parent)
    : TForm_ORVPrint(parent), m_className(className)
{
    // For other types the area in the identifier is ignored: SingleArea stays false and AreaID
    // stays 0.
    if (ident.Type == ptBuildingEstimate || ident.Type == ptContentsEstimate || ident.Type == ptAPSEstimate) {
        SingleArea = ident.SingleArea;
        AreaID = ident.AreaID;
    }
}

namespace {

std::map<int, PrintItemClass> &registry()
{
    // Built on the first call, so a registration made while other static objects are still being
    // constructed finds a usable map.
    static std::map<int, PrintItemClass> classes;
    return classes;
}

} // namespace

QString PrintItemClassName(int type)
{
    switch (type) {
    case ptNoteBook: return QStringLiteral("TForm_NoteBookPrint");
    case ptDiagram: return QStringLiteral("TForm_DiagramPrint");
    case ptLossControl: return QStringLiteral("TForm_LossControlPrint");
    case ptPhotos: return QStringLiteral("TForm_PhotosPrint");
    case ptForms: return QStringLiteral("TForm_FormsPrint");
    case ptReport: return QStringLiteral("TForm_ReportPrint");
    case ptBuildingEstimate:
    case ptContentsEstimate:
    case ptAPSEstimate: return QStringLiteral("TForm_EstimatePrint");
    case ptALE: return QStringLiteral("TForm_ALEPrint");
    case ptValuation: return QStringLiteral("TForm_ValPrint");
    case ptActivityLog: return QStringLiteral("TForm_ActLogPrint");
    case ptInvoice: return QStringLiteral("TForm_InvoicePrint");
    case ptStatementOfLoss: return QStringLiteral("TForm_SOLPrint");
    case ptScanDoc: return QStringLiteral("TForm_ScanDocPrint");
    default: return QString();
    }
}

void RegisterPrintItemClass(int type, PrintItemClass itemClass)
{
    // A second registration of a type replaces the first, hooks included.
    registry()[type] = std::move(itemClass);
}

void UnregisterPrintItemClass(int type)
{
    registry().erase(type);
}

std::unique_ptr<TForm_ORVPrint> CreatePrintItem(const TSourceIdent *ident)
{
    if (!ident)
        return nullptr;
    const QString className = PrintItemClassName(ident->Type);
    if (className.isEmpty())
        return nullptr;

    std::unique_ptr<TForm_ORVPrint> item;
    const PrintItemClass *registered = nullptr;
    // An entry without a create hook counts as unregistered: it yields the placeholder, and its
    // prepare hook is skipped because `registered` stays null.
    if (auto it = registry().find(ident->Type); it != registry().end() && it->second.create) {
        registered = &it->second;
        item = registered->create(*ident);
    } else {
        item = std::make_unique<TPlaceholderPrintItem>(className, *ident);
    }
    if (!item)
        return nullptr;
    item->RecordID = ident->RecordID;
    // The estimate report sets its options up for its estimate before it knows its type.
    if (registered && registered->prepare)
        registered->prepare(*item);
    // Set last: during prepare PrintType still reads ptNone, unless create gave it another value.
    item->PrintType = ident->Type;
    return item;
}

namespace {

// A temporary file holding `text`, removed when the guard ends.
struct TempOptionsFile {
    QString name;
    explicit TempOptionsFile(const QByteArray &text) : name(MakeTempFileName())
    {
        if (name.isEmpty())
            throw orv::EFileError(QStringLiteral("No temporary file could be made for the print options."));
        QFile out(name);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size()) {
            // A constructor that throws gets no destructor call, so the file has to be removed
            // here.
            QFile::remove(name);
            throw orv::EFileError(QStringLiteral("The print options could not be written to a temporary file."));
        }
    }
    ~TempOptionsFile() { QFile::remove(name); }
};

} // namespace

QByteArray WriteOptionsIniText(const std::function<void(orv::IniFile &)> &write)
{
    // Makes an empty file first, so that the INI writer starts without any keys.
    TempOptionsFile file({});
    {
        // The inner scope destroys the writer before the file is read back, so whatever it writes
        // on destruction is in the text too.
        orv::IniFile ini(file.name);
        write(ini);
    }
    QFile in(file.name);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void ReadOptionsIniText(const QByteArray &text, const std::function<void(const orv::IniFile &)> &read)
{
    // Declared before the reader and so destroyed after it: the file exists as long as `ini` does.
    TempOptionsFile file(text);
    const orv::IniFile ini(file.name);
    read(ini);
}
