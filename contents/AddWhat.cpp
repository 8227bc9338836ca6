/*
 * Builds the electronics pricing dialog from a result row and turns the selected catalogue row
 * into a contents line item. The dialog constructor does its work up front: it fills the left side
 * from the row, looks up a replacement for the right side, then loads vendor prices, and these
 * steps decide which buttons are enabled. AddDatawareItem shows the dialog, reads the button
 * pressed as a result code, and takes prices from the dialog's queries and descriptions from its
 * labels, so the dialog must stay alive until the item is filled. Other categories skip the dialog
 * and are mapped straight from the row.
 */
#include "contents/AddWhat.h"

#include "contents/DataWare.h"
#include "contents/VendorTables.h"
#include "controls/ModalRunner.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/WindowRoutines.h"
#include "lineitems/Override.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A column that the row lacks reads as an empty string, so the same code can serve tables with
// different columns.
QString text(orv::db::DataSet *row, const char *field)
{
    const orv::db::Field *f = row->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

// A missing column counts as 0, which callers cannot tell apart from a stored zero.
double number(orv::db::DataSet *row, const char *field)
{
    const orv::db::Field *f = row->findField(QLatin1String(field));
    return f ? f->asFloat() : 0;
}

QString phone()
{
    return OrderFormTexts().datawarePhone;
}

} // namespace

// The comparison is exact, so the code must already be trimmed and in upper case: "T" gives
// "Television", while "t" or an unlisted code gives an empty string. fillSide relies on that empty
// result to choose its fallback.
QString DatawareClassName(const QString &code)
{
    static const std::pair<const char *, const char *> names[] = {
        {"A", "Audio equipment"}, {"C", "Car Stereo"}, {"H", "Household Appliances"}, {"O", "Office equipment"},
        {"P", "Photography"},     {"T", "Television"}, {"V", "Video equipment"},      {"Z", "Tools"}};
    for (const auto &[c, name] : names)
        if (code == QLatin1String(c))
            return QLatin1String(name);
    return {};
}

// Maps a one-character NDR code, in either case, to the message shown and to whether the MSRP may
// be used as the price. Codes *, ?, N and V offer the MSRP; L gives a message without the offer.
// Any other single character gives an empty message and no offer.
QString PricedStatusText(const QString &ndr, bool *offersMsrp)
{
    const QString code = ndr.toUpper();
    const QString p = phone();
    bool msrp = false;
    QString status;
    // An empty code lands here too, so a row without an NDR value is reported as having a located
    // cost.
    if (code.size() != 1) {
        status = QStringLiteral("The DTI cost database has located a replacement cost for the above item.");
    } else if (code == QLatin1String("*")) {
        msrp = true;
        status = QStringLiteral("The DTI cost database currently does not contain a price for this item.  You have the option "
                                "of selecting the MSRP/Retail Cost displayed above or canceling this operation and contacting "
                                "DTI at ") + p + QStringLiteral(" for more information about this item.");
    } else if (code == QLatin1String("?") || code == QLatin1String("N")) {
        msrp = true;
        status = QStringLiteral("The DTI cost database currently does not contain an exact or direct replacement match for "
                                "this item.  You have the option of selecting the MSRP/Retail Cost displayed above or "
                                "canceling this operation and contacting DTI at ") + p +
                 QStringLiteral(" for more information about this item.");
    } else if (code == QLatin1String("L")) {
        status = QStringLiteral("The DTI cost database has determined that this item has either been or about to be "
                                "discontinued by the manufacturer.  For more information on the status of this item, please "
                                "contact DTI at ") + p + QLatin1Char('.');
    } else if (code == QLatin1String("V")) {
        msrp = true;
        status = QStringLiteral("DTI recommends that you contact them directly at ") + p +
                 QStringLiteral(" regarding the replacement of this item.");
    }
    // The flag is written on every path, and callers that need just the message may pass null.
    if (offersMsrp)
        *offersMsrp = msrp;
    return status;
}

// Used for the left side when the row names a replacement; it explains how close the match is. A
// code that is not exactly one character means a plain match, and a single character other than #,
// +, X or S yields an empty message.
QString ReplacedStatusText(const QString &ndr)
{
    const QString code = ndr.toUpper();
    const QString p = phone();
    if (code.size() != 1)
        return QStringLiteral("The DTI cost database has located a replacement for the above item.");
    const QString located = QStringLiteral("The DTI cost database has located a match for the above item.  However, due to a "
                                           "slight difference in ");
    const QString more = QStringLiteral("  For more information on the status of this item, please contact DTI at ") + p +
                         QLatin1Char('.');
    if (code == QLatin1String("#"))
        return located + QStringLiteral("features, the replacement item is not considered an exact match to the original "
                                        "item.") + more;
    if (code == QLatin1String("+") || code == QLatin1String("X"))
        return located + QStringLiteral("features or technology, the replacement item is not considered an exact match to "
                                        "the original item and considered a betterment to the policyholder.") + more;
    if (code == QLatin1String("S"))
        return located + QStringLiteral("system features the replacement item is not considered an exact match to the "
                                        "original item.") + more;
    return {};
}

// The caller owns the returned dialog, although it is also a Qt child of owner. The owner must not
// be null, because the constructor reads its data folder.
TForm_AddWhat *TForm_AddWhat::CreateForRow(TForm_DataWare *owner, orv::db::DataSet *row)
{
    return new TForm_AddWhat(owner, row);
}

// The row is read during construction and its pointer is not kept, so it must stand on the chosen
// record when the call is made.
TForm_AddWhat::TForm_AddWhat(TForm_DataWare *owner, orv::db::DataSet *row) : QDialog(owner), m_search(owner)
{
    setObjectName(QStringLiteral("Form_AddWhat"));
    setWindowTitle(QStringLiteral("D.T.I. Replacement Item Information"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint);
    DisableSystemClose(this);
    auto *main = new QVBoxLayout(this);
    main->addWidget(new QLabel(QStringLiteral("Cost and Replacement Information for the item you have selected is displayed below:"), this));
    auto *sides = new QHBoxLayout;
    // Both sides are built by the same code, so their child widgets share object names; a lookup
    // by name has to start from PanelLeft or PanelRight to be unambiguous.
    auto side = [&](Side &s, const char *name) {
        s.panel = new QWidget(this);
        s.panel->setObjectName(QLatin1String(name));
        auto *g = new QGridLayout(s.panel);
        int r = 0;
        // Each call takes the next grid row through r. The seven captions fill rows 0 to 6, which
        // puts the features box in row 7 and the status box in row 8, both spanning the two
        // columns.
        auto value = [&](const char *caption, const char *objectName) {
            g->addWidget(new QLabel(QLatin1String(caption), s.panel), r, 0);
            auto *l = new QLabel(s.panel);
            l->setObjectName(QLatin1String(objectName));
            g->addWidget(l, r++, 1);
            return l;
        };
        s.cls = value("Classification:", "LClass");
        s.mfg = value("Manufacturer:", "LMfg");
        s.model = value("Model #:", "LModel");
        s.type = value("Type:", "LType");
        s.year = value("Year:", "LYear");
        s.msrp = value("MSRP Cost:", "LMSRP");
        s.cost = value("D.T.I. Cost:", "LCost");
        s.features = new QPlainTextEdit(s.panel);
        s.features->setObjectName(QStringLiteral("MFeatures"));
        s.features->setReadOnly(true);
        g->addWidget(s.features, r++, 0, 1, 2);
        s.status = new QPlainTextEdit(s.panel);
        s.status->setObjectName(QStringLiteral("MStatus"));
        s.status->setReadOnly(true);
        g->addWidget(s.status, r++, 0, 1, 2);
        sides->addWidget(s.panel, 1);
    };
    side(Left, "PanelLeft");
    side(Right, "PanelRight");
    main->addLayout(sides, 1);

    PanelVendors = new QWidget(this);
    PanelVendors->setObjectName(QStringLiteral("PanelVendors"));
    auto *vl = new QVBoxLayout(PanelVendors);
    m_prices = new orv::db::Query(this);
    m_prices->setObjectName(QStringLiteral("QVPrice"));
    m_replacement = new orv::db::Query(this);
    m_replacement->setObjectName(QStringLiteral("QReplacement"));
    m_vendors = new orv::db::Query(this);
    m_vendors->setObjectName(QStringLiteral("QVendors"));
    m_pricesSource = new orv::dataui::DataSource(m_prices, this);
    GridVendors = new orv::dataui::DataGrid(PanelVendors);
    GridVendors->setObjectName(QStringLiteral("GridVendors"));
    GridVendors->setReadOnly(true);
    GridVendors->setRowSelect(true);
    GridVendors->setTitleClickSorts(false);
    GridVendors->setDataSource(m_pricesSource);
    GridVendors->setColumns({orv::dataui::makeColumn(QStringLiteral("VNAME"), QStringLiteral("Vendor Name"), 30),
                             orv::dataui::makeColumn(QStringLiteral("VCOST"), QStringLiteral("Vendor Cost"), 12)});
    vl->addWidget(GridVendors);
    main->addWidget(PanelVendors);

    auto *buttons = new QHBoxLayout;
    // A nonzero result closes the dialog with that code, which AddDatawareItem later interprets.
    // Zero makes no such connection, so Help leaves the dialog open.
    auto button = [&](const char *name, const char *caption, const char *hint, int result) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        if (hint)
            b->setToolTip(QLatin1String(hint));
        if (result)
            connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons->addWidget(b);
        return b;
    };
    BBVendor = button("BBVendor", "Add Vendor", nullptr, orv::mrRetry);
    BBDTI = button("BBDTI", "Add DTI", nullptr, orv::mrOk);
    BBHelp = button("BBHelp", "Help", "Help On Override Screen", 0);
    BBCancel = button("BBCancel", "Cancel", "Cancel Adding This Custom Item", orv::mrCancel);
    BBMSRP = button("BBMSRP", "Add MSRP", nullptr, orv::mrIgnore);
    // Both start disabled and are enabled by loadVendorPrices and offerMsrp once the data supports
    // them.
    BBVendor->setEnabled(false);
    BBMSRP->setEnabled(false);
    main->addLayout(buttons);
    // Double-clicking a price row has the same effect as the Add Vendor button.
    connect(GridVendors, &QAbstractItemView::doubleClicked, this, [this] { done(orv::mrRetry); });
    // The topic is read at the time of the click, so it can be set at the end of the constructor.
    connect(BBHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(property("HelpContext").toInt()); });

    // The dialog's queries run on the vendor folder.
    for (orv::db::Query *q : {m_prices, m_replacement, m_vendors})
        q->setDatabaseName(owner->DataFolder());
    fillSide(Left, row, false);
    // Trimming makes a REPL column holding just spaces count as no replacement.
    const QString repl = text(row, "REPL").trimmed();
    if (repl.isEmpty()) {
        Right.panel->hide();
        bool msrp = false;
        Left.status->setPlainText(PricedStatusText(text(row, "NDR"), &msrp));
        if (msrp)
            offerMsrp(Left);
        // This must follow offerMsrp, because finding vendor prices withdraws the MSRP button
        // again. With NDR "*" and one vendor price, Add Vendor ends up enabled and Add MSRP
        // disabled.
        loadVendorPrices(row);
    } else {
        Left.status->setPlainText(ReplacedStatusText(text(row, "NDR")));
        // Just the model changes: the replacement is looked up under the type and maker of the
        // chosen row.
        m_replacement->setSql(QStringLiteral("SELECT * FROM Query WHERE Model = :model AND Type = :type AND Mfg = :mfg"));
        m_replacement->setParam(QStringLiteral("model"), repl);
        m_replacement->setParam(QStringLiteral("type"), text(row, "Type"));
        m_replacement->setParam(QStringLiteral("mfg"), text(row, "Mfg"));
        m_replacement->open();
        if (m_replacement->isEmpty()) {
            // The vendor names a replacement that its tables lack: the chosen model is
            // priced as it stands.
            m_replacement->close();
            Right.panel->hide();
            bool msrp = false;
            // The empty code selects the "located a replacement cost" message whatever NDR the row
            // holds, and it never offers the MSRP.
            Left.status->setPlainText(PricedStatusText(QString(), &msrp));
            loadVendorPrices(row);
        } else {
            m_hasReplacement = true;
            m_replacement->first();
            fillSide(Right, m_replacement, true);
            bool msrp = false;
            Right.status->setPlainText(PricedStatusText(text(m_replacement, "NDR"), &msrp));
            if (msrp)
                offerMsrp(Right);
            // Vendor prices are those of the replacement, since that is the model to be added.
            loadVendorPrices(m_replacement);
        }
    }
    // The zero remains as the topic if the lookup does not complete.
    int topic = 0;
    orv::IgnoringFailures([&] { topic = GetHelpTopic(QStringLiteral("DTI AddWhat KVA")); });
    setProperty("HelpContext", topic);
}

// Which queries are open depends on the path taken: m_replacement is never opened when REPL is
// blank, and m_prices is not opened when there are no vendors.
TForm_AddWhat::~TForm_AddWhat()
{
    for (orv::db::Query *q : {m_prices, m_replacement, m_vendors})
        if (q->active())
            q->close();
}

void TForm_AddWhat::fillSide(Side &side, orv::db::DataSet *row, bool isReplacement)
{
    const QString code = text(row, "Cat").trimmed();
    QString cls = DatawareClassName(code);
    // A one-letter category missing from the name table shows the type description instead, but
    // just on the replacement side; on the left the classification stays blank.
    if (cls.isEmpty() && code.size() == 1 && isReplacement)
        cls = text(row, "TypeDesc");
    side.cls->setText(cls);
    side.mfg->setText(text(row, "MfgDesc"));
    side.model->setText(text(row, "Model"));
    side.type->setText(text(row, "TypeDesc"));
    side.year->setText(text(row, "YR"));
    side.msrp->setText(FormatMoneyText(number(row, "List")));
    side.cost->setText(FormatMoneyText(number(row, "QCost")));
    // Features are joined with plain newlines for the text box; AddDatawareItem converts them to
    // CR LF when it stores them.
    side.features->setPlainText(m_search->GetItemFeatureText(row, QStringLiteral("\n")));
}

// Makes the MSRP take the place of the DTI price. Zeroing the cost affects the label alone, as
// AddDatawareItem reads its amounts from the query row.
void TForm_AddWhat::offerMsrp(Side &side)
{
    BBMSRP->setEnabled(true);
    BBDTI->setEnabled(false);
    side.cost->setText(FormatMoneyText(0));
}

// Decides whether a vendor price can be chosen. With no vendors, or no price for this model, the
// panel is hidden and the MSRP button keeps the state offerMsrp gave it.
void TForm_AddWhat::loadVendorPrices(orv::db::DataSet *model)
{
    m_vendors->setSql(QStringLiteral("SELECT * FROM VENDORS"));
    m_vendors->open();
    if (m_vendors->isEmpty()) {
        PanelVendors->hide();
        BBVendor->setEnabled(false);
        return;
    }
    // The subquery drops prices whose vendor code is not in VENDORS.
    m_prices->setSql(QStringLiteral("SELECT * FROM VPrice WHERE Mfg = :mfg AND Type = :type AND Model = :model "
                                    "AND VCode IN (SELECT VCODE FROM VENDORS)"));
    m_prices->setParam(QStringLiteral("mfg"), text(model, "Mfg"));
    m_prices->setParam(QStringLiteral("type"), text(model, "Type"));
    m_prices->setParam(QStringLiteral("model"), text(model, "Model"));
    m_prices->open();
    if (!m_prices->isEmpty()) {
        BBVendor->setEnabled(true);
        BBMSRP->setEnabled(false);
        // The current record of this query is the one AddDatawareItem takes the price from, so it
        // starts on the first vendor.
        m_prices->first();
    } else {
        PanelVendors->hide();
        BBVendor->setEnabled(false);
    }
}

// Builds an item for the categories that need no dialog. The maker is used for figurines and
// tools, whose rows are not asked for one; the remaining categories read it from the Mfg column.
TContentsItem DatawareItemOfRow(int category, orv::db::DataSet *row, const QString &maker)
{
    TContentsItem item;
    item.source = QLatin1String(kVendorShortName);
    if (category == dcFigurines) {
        item.make = maker;
        item.model = text(row, "HUM_NUM");
        // The name joins name and size, and HUMMEL pieces also get the TDM value, as in "Name,
        // Size, TDM=value".
        item.name = text(row, "HUM_NAM") + QStringLiteral(", ") + text(row, "HUM_SIZ");
        if (maker == QLatin1String("HUMMEL"))
            item.name += QStringLiteral(", TDM=") + text(row, "HUM_TDM").trimmed();
        item.unitPrice = number(row, "ReplCost");
        item.msrp = number(row, "Retail");
        item.vcode = QStringLiteral("999");
    } else if (category == dcTools) {
        item.make = maker;
        item.model = text(row, "Model");
        item.name = text(row, "Desc");
        if (item.name.isEmpty())
            item.name = QStringLiteral("Tool");
        item.unitPrice = number(row, "ReplCost");
        item.msrp = number(row, "List");
    } else {
        // Indexed by category, so the order matters: category 1 with a blank Desc is named
        // "Cookware". The range check below keeps other values from reading outside the seven
        // entries.
        static const char *const names[] = {"China", "Cookware", "Crystal", "Cutlery", "", "", "Silver"};
        item.make = text(row, "Mfg");
        item.model = text(row, "Pattern");
        item.name = text(row, "Desc");
        if (item.name.isEmpty() && category >= 0 && category < 7)
            item.name = QLatin1String(names[category]);
        const double repl = number(row, "ReplCost");
        // A replacement cost above zero is used and marks the price as DTI's. With ReplCost 0 and
        // Retail 40 the item costs 40 and isDTI is false; with ReplCost 25 it costs 25 and isDTI
        // is true.
        item.isDTI = repl > 0;
        item.unitPrice = repl > 0 ? repl : number(row, "Retail");
        item.msrp = number(row, "Retail");
    }
    return item;
}

// Returns false when the dialog ends without one of the three add choices, in which case nothing
// is added. The other categories add their row without asking.
bool AddDatawareItem(TForm_DataWare *search)
{
    const int category = search->Category();
    orv::db::Query *row = search->ResultsQuery(category);
    TContentsItem item;
    if (category == dcElectronics) {
        // Declared outside the inner block so that the wait object is destroyed before the dialog
        // is shown, while the dialog itself lives on.
        std::unique_ptr<TForm_AddWhat> dialog;
        {
            const TDatawareWait wait(QStringLiteral("Searching for Items within Vendor Databases"));
            dialog.reset(TForm_AddWhat::CreateForRow(search, row));
        }
        // The search form's help topic is saved and put back around the modal run.
        const QVariant help = search->property("HelpContext");
        const int result = orv::controls::ShowModal(*dialog);
        search->setProperty("HelpContext", help);
        if (result != orv::mrOk && result != orv::mrIgnore && result != orv::mrRetry)
            return false;
        const bool replaced = dialog->HasReplacement();
        // From here on, price and year come from the replacement when there is one, otherwise from
        // the chosen row; side follows the same choice for the texts.
        orv::db::DataSet *priced = replaced ? static_cast<orv::db::DataSet *>(dialog->ReplacementQuery()) : row;
        const TForm_AddWhat::Side &side = replaced ? dialog->Right : dialog->Left;
        item.name = side.cls->text() + QStringLiteral(" - ") + side.type->text();
        item.make = side.mfg->text();
        item.model = side.model->text();
        item.msrp = number(priced, "LIST");
        item.year = text(priced, "YR");
        item.features = side.features->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // The left side always describes the chosen item, so it supplies the original's details
        // when a replacement is added.
        if (replaced) {
            item.origModel = text(row, "Model");
            item.origYear = text(row, "YR");
            item.origFeatures = dialog->Left.features->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        }
        item.source = QLatin1String(kVendorShortName);
        if (result == orv::mrOk) {
            item.unitPrice = number(priced, "QCost");
            item.isDTI = true;
        } else if (result == orv::mrIgnore) {
            item.unitPrice = number(priced, "LIST");
            item.isDTI = false;
        } else {
            // The vendor row under the cursor supplies the price, and its name overrides the
            // source set above.
            orv::db::Query *vendor = dialog->VendorPrices();
            item.unitPrice = number(vendor, "VCOST");
            item.source = text(vendor, "VName");
            const orv::db::Field *date = vendor->findField(QStringLiteral("VDate"));
            // A missing or null date leaves the expiration as an invalid QDate.
            item.expiration = date && !date->isNull() ? date->asDate() : QDate();
            item.vcode = text(vendor, "VCode");
            item.isDTI = true;
        }
    } else {
        item = DatawareItemOfRow(category, row, category == dcFigurines ? search->FigurineMaker() : search->ToolMaker());
    }
    // Stays in scope until the function returns, so it covers the insertion.
    const TDatawareWait wait(QStringLiteral("Adding Item to Current Inventory"));
    AddContentsLineItem(item);
    return true;
}
