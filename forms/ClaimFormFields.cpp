/*
 * Turns the answer names of a claim's forms into text. GetClaimFormFieldValue first asks
 * LookupFormGroupValue about the form and name, and falls back on a hash from upper-case names to
 * rules. The rules hold no claim data: each reads the claim row through FolderTable when it runs,
 * so that table must already stand on the wanted claim. Phone-book entries and estimate figures
 * come from a ClaimFormData instead, which g_scopeData points to while a TClaimFormDataScope
 * lives. A rule writes either the plain value or the separate multi-line one, and its return value
 * decides the answer's bit in integer1.
 */
#include "forms/ClaimFormFields.h"

#include "forms/FormFigures.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QHash>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>

namespace orv::forms {

using orv::db::Table;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Applied to single names before they are joined, so a joined text can be longer than this.
constexpr int kCut = 80;
constexpr int kOneLineBuffer = 126;
const char *const kDateFormat = "MM/dd/yyyy";

// What a fill reads of the claim once: each phone-book role's entry and the estimates.
class ClaimFormData {
public:
    // The figures start without a table and stay that way for a claim that has no Estimate.db.
    ClaimFormData() : m_figures(nullptr) {}

    // The role's entry standing on its row; null when the claim has no entry of the role
    // (its values then read as empty).
    const Table *role(const QString &name)
    {
        auto it = m_roles.find(name);
        if (it == m_roles.end()) {
            std::unique_ptr<Table> entry;
            try {
                // Handlers are tried in order, so the one for database errors has to stand first.
                // It leaves role() before anything is stored, and a later call tries the role
                // again. Any other orv::Exception leaves entry null and goes on to the emplace.
                entry = OpenClaimPhoneBookEntry(name);
            } catch (const orv::EDatabaseError &) {
                throw;
            } catch (const orv::Exception &) {
                // No row of the role: a form that names it gets empty values.
            }
            // A null entry is stored too, so a role the claim lacks is looked up once per scope
            // and not once per answer.
            it = m_roles.emplace(name, std::move(entry)).first;
        }
        // The map owns the entry; the pointer stays good while further roles are added, and ends
        // with this object.
        return it->second.get();
    }

    // Opens the estimates on the first call and hands out the same figures object from then on.
    // The reference is valid as long as this object lives.
    TFormEstimateFigures &figures()
    {
        if (!m_figuresReady) {
            // Set before the open, so the table is tried once per scope whatever the outcome. If
            // the file is absent or the open throws, later calls return the figures that have no
            // table.
            m_figuresReady = true;
            m_estimates = std::make_unique<Table>(GetClaimDir(), QStringLiteral("Estimate.db"));
            if (m_estimates->exists()) {
                // Must come before open(), since the mode is chosen when the table is opened; a
                // fill only reads the estimates.
                m_estimates->setReadOnly(true);
                m_estimates->open();
                m_figures = TFormEstimateFigures(m_estimates.get());
            } else {
                m_estimates.reset();
            }
        }
        return m_figures;
    }

private:
    std::map<QString, std::unique_ptr<Table>> m_roles;
    // Declared ahead of m_figures, which is given a bare pointer to this table. Members are
    // destroyed in reverse order, so the figures go before the table does; keep this order.
    std::unique_ptr<Table> m_estimates;
    bool m_figuresReady = false;
    TFormEstimateFigures m_figures;
};

// Created and deleted by the outermost TClaimFormDataScope, and null while no scope lives. Nested
// scopes and the resolver only borrow it.
ClaimFormData *g_scopeData = nullptr;

// ---- the claim row

const orv::db::Field *claimField(const char *name) { return FolderTable->fieldByName(QLatin1String(name)); }
// Read from the current row on each call, not kept in the scope, so a change to the row shows in
// the next answer.
QString claim(const char *name) { return claimField(name)->asString(); }
QString cut(const QString &text) { return text.left(kCut); }

// The non-empty parts, joined; no separator before the first one written.
QString joinPresent(const QStringList &parts, const QString &separator)
{
    QString out;
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        // Tests the text written so far, not the position in the list, so empty parts at the front
        // or in the middle add nothing: "", "A", "", "B" with ", " gives "A, B".
        if (!out.isEmpty())
            out += separator;
        out += part;
    }
    return out;
}

// One entry per line of the memo, blank lines included; joinPresent drops those later.
QStringList memoLines(const char *field)
{
    const orv::db::Field *f = claimField(field);
    QStringList lines;
    const int count = GetFieldLineCount(f);
    for (int i = 0; i < count; ++i)
        lines << GetFieldLine(f, i);
    return lines;
}

QString claimCSZ(const char *city, const char *state, const char *zip)
{
    return FormatCityStateZip(claim(city), claim(state), claim(zip));
}

// The street lines and then the city, state and zip.
QString addressWithCSZ(const QStringList &street, const QString &csz, const QString &separator)
{
    // Works on a copy because the caller's list is const. An empty csz may be appended without
    // harm, as joinPresent skips it and leaves no trailing separator.
    QStringList pieces = street;
    pieces << csz;
    return joinPresent(pieces, separator);
}

// Keeps the street as stored, with whatever line breaks the memo holds, and puts the city line
// under it. addressWithCSZ differs in that it rebuilds the street from its lines with a separator
// of the caller's choice.
QString wholeStreet(const char *street, const QString &csz)
{
    QString out = claim(street);
    if (!csz.isEmpty())
        out += kCrLf + csz;
    return out;
}

QString oneLine(const char *street) { return ReadMemoFieldPChar(FolderTable, QLatin1String(street), kOneLineBuffer); }

// Each name is cut on its own, so two long ones give up to 80 + 3 + 80 = 163 characters.
QString mortgagees() { return joinPresent({cut(claim("Mortgagee1")), cut(claim("Mortgagee2"))}, QStringLiteral(" & ")); }

// ---- the phone book

QString roleField(ClaimFormData &d, const QString &role, const char *field, int line = 0)
{
    // A missing role gives an empty string, so rules need no check of their own. The line argument
    // matters for memo fields such as "Address 2", where roleStreet counts from 0.
    const Table *entry = d.role(role);
    return entry ? GetPhoneBookEntryField(*entry, QLatin1String(field), line) : QString();
}

QString roleName(ClaimFormData &d, const QString &role)
{
    const Table *entry = d.role(role);
    return entry ? GetPhoneBookEntryName(*entry) : QString();
}

QStringList roleStreet(ClaimFormData &d, const QString &role)
{
    QStringList lines;
    const Table *entry = d.role(role);
    if (!entry)
        return lines;
    // The count comes from the raw field, while each line's text is fetched through
    // GetPhoneBookEntryField like the other role values.
    const int count = GetFieldLineCount(entry->fieldByName(QStringLiteral("Address 2")));
    for (int i = 0; i < count; ++i)
        lines << GetPhoneBookEntryField(*entry, QStringLiteral("Address 2"), i);
    return lines;
}

QString roleCSZ(ClaimFormData &d, const QString &role)
{
    // The three reads share one stored entry, so the phone book is opened at most once here.
    return FormatCityStateZip(roleField(d, role, "City 2"), roleField(d, role, "State 2"), roleField(d, role, "Zip 2"));
}

QString roleAddress(ClaimFormData &d, const QString &role, const QString &separator)
{
    return addressWithCSZ(roleStreet(d, role), roleCSZ(d, role), separator);
}

// ---- the names

// A rule sets the value (or the separate multi-line value) and says whether it supplied it.
struct Out {
    // Both members refer to the resolver's own output arguments, so an Out must not be kept after
    // the rule returns.
    QString &value;
    std::optional<QString> &separate;
};
using Rule = std::function<bool(ClaimFormData &, Out &)>;
using Names = QHash<QString, Rule>;

// Gives each alias its own copy of the rule. The names must be written in upper case, because the
// resolver upper-cases the form's name before looking it up. Inserting a name again replaces the
// earlier rule, so the last entry wins.
void add(Names &names, std::initializer_list<const char *> list, const Rule &rule)
{
    for (const char *name : list)
        names.insert(QLatin1String(name), rule);
}

// Wraps a getter as a rule for the plain value. It reports success even when the text is empty:
// the name is known and the claim simply has nothing for it.
Rule text(std::function<QString(ClaimFormData &)> get)
{
    return [get = std::move(get)](ClaimFormData &d, Out &out) {
        out.value = get(d);
        return true;
    };
}
// Like text(), but fills the separate value and leaves the plain one as the resolver cleared it.
// The optional is set even for an empty text, so a caller can tell this kind of answer from a
// plain one.
Rule multiLine(std::function<QString(ClaimFormData &)> get)
{
    return [get = std::move(get)](ClaimFormData &d, Out &out) {
        out.separate = get(d);
        return true;
    };
}
// The lambda keeps the bare pointer, and the table of rules lives until the program ends, so the
// name has to be a string literal or something that lives as long. The same holds for roleValue,
// roleAddressRule and estimateText.
Rule field(const char *name)
{
    return text([name](ClaimFormData &) { return claim(name); });
}
Rule roleValue(const char *role, const char *name)
{
    return text([=](ClaimFormData &d) { return roleField(d, QLatin1String(role), name); });
}
Rule roleAddressRule(const char *role, const QString &separator)
{
    return multiLine([=](ClaimFormData &d) { return roleAddress(d, QLatin1String(role), separator); });
}
Rule party(int number, bool lastFirst)
{
    return text([=](ClaimFormData &) { return GetClaimPartyName(number, lastFirst); });
}
// The date is taken when the rule runs, not when the table is built, so a program left open
// overnight fills in the new day. The format pads with zeros, as in 03/07/2024 for March 7.
Rule today()
{
    return text([](ClaimFormData &) { return QDate::currentDate().toString(QLatin1String(kDateFormat)); });
}
// A part of the date of loss; empty for an empty date.
Rule lossDatePart(QString (*part)(const QDate &))
{
    // The validity test comes first because the part functions expect a real date; the month name
    // in particular indexes an array with it.
    return text([part](ClaimFormData &) {
        const QDate date = claimField("DateOfLoss")->asDate();
        return date.isValid() ? part(date) : QString();
    });
}
// The term argument is a pointer to the figures method to call, such as CoverageLimit, which lets
// one rule serve limits and deductibles of each estimate type.
Rule estimateMoney(double (TFormEstimateFigures::*term)(int), int type, bool onlyOnForms)
{
    return [=](ClaimFormData &d, Out &out) {
        TFormEstimateFigures &f = d.figures();
        // The one case in which a rule refuses: the value stays empty, the name counts as not
        // handled and the answer's bit in integer1 is cleared. With onlyOnForms false an amount is
        // written whether or not the type is on the forms.
        if (onlyOnForms && !f.IsEstimateTypeOnForms(type))
            return false;
        out.value = FormatMoneyText((f.*term)(type));
        return true;
    };
}
Rule estimateText(const char *fieldName)
{
    return text([=](ClaimFormData &d) {
        // Stays empty if the lookup writes nothing into it; the name still counts as known.
        QString out;
        d.figures().GetEstimateTypeFieldText(kBuildingEstimate, QLatin1String(fieldName), out);
        return out;
    });
}

// English names whatever the system's locale. QDate counts months from 1, so users subtract one:
// March is 3 and sits at index 2.
const QString kMonths[] = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                           QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                           QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                           QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};

// Builds the whole table in one go. The lambdas capture by value, since they go on running long
// after the local strings here are gone.
Names makeGeneralNames()
{
    Names n;
    const QString comma = QStringLiteral(", ");
    add(n, {"CLAIM NUMBER", "CLAIM NO", "CLAIMNUMBER", "FILE NUMBER", "FILE NO", "ADJUSTER FILE NO",
            "ADJUSTER FILE NUMBER"},
        field("ClaimNumber"));
    add(n, {"CLIENT CLAIM #", "CLIENT CLAIM NO", "CO CLAIM NUMBER", "CO CLAIM NO", "TRV FILE"},
        field("UsersClaimName"));
    add(n, {"POLICY NUMBER", "POLICY NO"}, field("PolicyNumber"));
    add(n, {"POLICY FROM", "COV. TERM FROM"}, field("PolicyFrom"));
    add(n, {"POLICY TO", "COV. TERM TO"}, field("PolicyTo"));
    // The start date decides: without it the term is empty, even if an end date is stored.
    add(n, {"POLICY TERM"}, text([](ClaimFormData &) {
            const QString from = claim("PolicyFrom");
            return from.isEmpty() ? QString() : cut(from) + QStringLiteral(" - ") + cut(claim("PolicyTo"));
        }));
    add(n, {"CAT NO", "CATASTROPHE NUMBER"}, field("CatNumber"));
    add(n, {"CARRIER NAME", "CARRIER", "COMPANY NAME", "INSURANCE CO. NAME"}, field("Carrier"));
    add(n, {"ADJ CO OR CARRIER", "ENGRAINED INFORMATION", "ENGRAINED NAME", "NAME OF SERVICING OFFICE"},
        field("ADJCompany"));
    add(n, {"AGENCY NAME", "AGENT NAME LOC", "AGENCY", "PRODUCER", "PRODUCER NAME"}, field("Agency"));
    add(n, {"APPLICABLE FORM"}, field("Forms"));
    add(n, {"LOSS PAYEE NAME", "LOSS PAYEE(S)"}, field("LossPayee"));
    add(n, {"LOSS TYPE", "TYPE OF LOSS", "ORIGIN"}, field("TypeOfLoss"));
    add(n, {"DATE OF LOSS", "LOSS DATE"}, field("DateOfLoss"));
    add(n, {"TIME OF LOSS"}, field("TimeOfLoss"));
    // Always writes both parts and the " at " between them, unlike the next entry, which adapts to
    // a missing date or time.
    add(n, {"DATE TIME OF LOSS"},
        text([](ClaimFormData &) { return claim("DateOfLoss") + QStringLiteral(" at ") + claim("TimeOfLoss"); }));
    // The leading space is part of the key. Lookup changes only the case and does not trim, so the
    // name has to match the form's spelling exactly, as does the double space in "MAIL  ADDRESS"
    // below.
    add(n, {" DATE/TIME WATER ENTERED BLDG."}, text([](ClaimFormData &) {
            const QString date = claim("DateOfLoss");
            const QString time = claim("TimeOfLoss");
            if (date.isEmpty())
                return QString();
            // With a date of 05/02/2024 and a time of 10:30 this gives "05/02/2024, 10:30"; with
            // no time, the date alone and no comma.
            return time.isEmpty() ? date : date + QStringLiteral(", ") + time;
        }));
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // that lossDatePart takes.
    add(n, {"LOSS DAY"}, lossDatePart([](const QDate &d) { return QString::number(d.day()); }));
    add(n, {"LOSS MONTH"}, lossDatePart([](const QDate &d) { return QString::number(d.month()); }));
    add(n, {"LOSS YEAR"}, lossDatePart([](const QDate &d) { return QString::number(d.year()); }));
    add(n, {"LOSS MONTH STRING"}, lossDatePart([](const QDate &d) { return kMonths[d.month() - 1]; }));
    add(n, {"DATE OF CONTACT", "DATE INSURED CONTACTED", "CONTACT DATE"}, field("DContacted"));
    add(n, {"DATE ASSIGNED", "DATE LOSS ASSIGNED"}, field("DAssigned"));
    add(n, {"DATE RECEIVED"}, field("DReceived"));
    add(n, {"DATE INSPECTED", "DATE LOSS INSPECTED", "INSPECTION DATE"}, field("DInspected"));
    add(n, {"DATE OF REPORT", "DATE OF FORM", "DATE", "TODAY DATE", "TODAYS DATE"}, today());
    add(n, {"MERIDIAN"}, text([](ClaimFormData &) {
            return claimField("PM")->asBoolean() ? QStringLiteral("PM") : QStringLiteral("AM");
        }));
    add(n, {"HOME TELEPHONE #", "INSURED HOME PHONE", "INSURED PHONE NO", "INSURED PROPERTY PHONE NUMBER",
            "CLAIMANT HOME PHONE"},
        field("Primary Ins Home Phone"));
    add(n, {"WORK TELEPHONE #", "INSURED WORK PHONE", "CLAIMANT WORK PHONE"}, field("Primary Ins Work Phone"));
    add(n, {"MAIL CITY"}, field("Primary Ins City"));
    add(n, {"MAIL STATE"}, field("Primary Ins State"));
    add(n, {"MAIL ZIP"}, field("Primary Ins Zip"));
    add(n, {"INSURED MAIL CITY STATE ZIP ADDRESS"},
        text([](ClaimFormData &) { return claimCSZ("Primary Ins City", "Primary Ins State", "Primary Ins Zip"); }));
    add(n, {"INSURED MAIL STREET ADDRESS", "MAIL STREET", "MAIL  ADDRESS"},
        multiLine([=](ClaimFormData &) { return joinPresent(memoLines("Primary Ins Street"), comma); }));
    // Street lines and city share one line, parted by commas. INSURED ADDRESS below gives the same
    // data over several lines, so the two names are not interchangeable.
    add(n, {"MAILING ADDRESS 1 LINE"}, multiLine([=](ClaimFormData &) {
            return addressWithCSZ(memoLines("Primary Ins Street"),
                                  claimCSZ("Primary Ins City", "Primary Ins State", "Primary Ins Zip"), comma);
        }));
    add(n, {"INSURED ADDRESS", "MAILING ADDRESS"}, multiLine([](ClaimFormData &) {
            return wholeStreet("Primary Ins Street",
                               claimCSZ("Primary Ins City", "Primary Ins State", "Primary Ins Zip"));
        }));
    add(n, {"INSURED PROPERTY ADDRESS"}, multiLine([](ClaimFormData &) {
            return oneLine("Primary Ins Street") + QLatin1Char('\n')
                   + claimCSZ("Primary Ins City", "Primary Ins State", "Primary Ins Zip");
        }));
    add(n, {"INSURED MAILING ADDRESS"}, text([](ClaimFormData &) { return QStringLiteral("SAME AS ABOVE"); }));
    add(n, {"FORWARD ADDRESS 2"}, multiLine([](ClaimFormData &) { return oneLine("Secondary Ins Street"); }));
    add(n, {"FORWARD CITY STATE ZIP 2"}, text([](ClaimFormData &) {
            return claimCSZ("Secondary Ins City", "Secondary Ins State", "Secondary Ins Zip");
        }));
    add(n, {"LOSS CITY"}, field("LCity"));
    add(n, {"LOSS STATE"}, field("LState"));
    add(n, {"LOSS ZIP"}, field("LZip"));
    add(n, {"LOSS CSZ"}, text([](ClaimFormData &) { return claimCSZ("LCity", "LState", "LZip"); }));
    add(n, {"LOSS STREET"}, multiLine([](ClaimFormData &) { return claim("LStreet"); }));
    add(n, {"LOSS STREET 1 LINE", "LOSS STREET ADDRESS"},
        multiLine([=](ClaimFormData &) { return joinPresent(memoLines("LStreet"), comma); }));
    add(n, {"LOSS ADDRESS 1 LINE", "LOSS COMPLETE ADDRESS"}, multiLine([=](ClaimFormData &) {
            return addressWithCSZ(memoLines("LStreet"), claimCSZ("LCity", "LState", "LZip"), comma);
        }));
    add(n, {"LOSS LOCATION", "LOCATION", "LOSS ADDRESS", "PROP ADDRESS"},
        multiLine([](ClaimFormData &) { return wholeStreet("LStreet", claimCSZ("LCity", "LState", "LZip")); }));
    // The names are lookup keys, so odd spellings such as MORTAGAGEE(S), or SPOUCE further down,
    // must stay as they are for forms that use them.
    add(n, {"MORTGAGEE OTHER INTEREST", "MORTGAGEE/OTHER INTEREST", "MORTGAGEE NAME", "MORTGAGEE(S)",
            "MORTAGAGEE(S)", "OTHER INTEREST", "INTEREST DETAIL"},
        text([](ClaimFormData &) { return mortgagees(); }));
    // Mortgagees A and B with insured C give "A & B / C"; if there is no mortgagee, only "C"
    // remains, with no slash.
    add(n, {"INSURED MORTGAGEE(S)"}, text([](ClaimFormData &) {
            return joinPresent({mortgagees(), cut(GetClaimPartyName(1, false))}, QStringLiteral(" / "));
        }));
    add(n, {"INSURED NAME", "INSURED"}, party(1, false));
    add(n, {"INSURED NAME LFM"}, party(1, true));
    add(n, {"2ND INSURED NAME"}, party(2, false));
    add(n, {"SPOUSE NAME LFM", "SPOUCE NAME LFM"}, party(2, true));
    add(n, {"ALL INSURED NAME", "ALL INTERESTS", "ALL INSUREDS", "ALL INSUREDS NAMES", "FULL INSURED NAME",
            "INSURED FULL NAME", "CLAIMANT"},
        text([](ClaimFormData &) { return GetAllInsuredNames(false); }));

    // Role names for the lambdas that need a QString. They spell the same roles as the literals
    // passed to roleValue, and so reach the same stored entries; a differing spelling would be
    // looked up as another role.
    const QString adjuster = QStringLiteral("Adjuster"), company = QStringLiteral("AdjCompany"),
                  carrier = QStringLiteral("Carrier"), agent = QStringLiteral("Agent"),
                  contractor = QStringLiteral("Contractor");
    add(n, {"ADJUSTER NAME", "ADJUSTER'S NAME", "ADJUSTER"},
        text([=](ClaimFormData &d) { return roleName(d, adjuster); }));
    add(n, {"ADJUSTER LOCAL NUMBER", "ADJUSTER LOCAL PHONE"}, roleValue("Adjuster", "Phone 8"));
    add(n, {"ADJUSTER TAX ID NO."}, roleValue("Adjuster", "FTID"));
    add(n, {"ADJUSTER'S SSN"}, roleValue("Adjuster", "Ssn"));
    add(n, {"ADJ EMAIL"}, roleValue("Adjuster", "Email"));
    add(n, {"ADJUSTERS LICENSE NO"}, roleValue("Adjuster", "License"));
    add(n, {"ADJUSTERS NFIP LICENSE NO"}, roleValue("Adjuster", "NFIP"));
    add(n, {"ADJUSTER MAILING ADDRESS"}, roleAddressRule("Adjuster", comma));
    add(n, {"ADJUSTING COMPANY NAME", "ADJUSTING COMPANY"}, roleValue("AdjCompany", "Company"));
    add(n, {"BRANCH NAME"}, roleValue("AdjCompany", "Branch"));
    add(n, {"ADJ CO TAX ID"}, roleValue("AdjCompany", "FTID"));
    add(n, {"ADJUST FIRM TELEPHONE", "ADJ CO WORK PHONE", "BRANCH TELEPHONE #", "ADJ CO OR CARRIER PHONE"},
        roleValue("AdjCompany", "Phone 1"));
    add(n, {"ADJUST FIRM FAX", "BRANCH FAX #"}, roleValue("AdjCompany", "Phone 3"));
    add(n, {"ADJUST FIRM EMAIL"}, roleValue("AdjCompany", "Email"));
    add(n, {"ADJ CO OR CARRIER CITY"}, roleValue("AdjCompany", "City 2"));
    add(n, {"ADJ CO OR CARRIER STATE"}, roleValue("AdjCompany", "State 2"));
    add(n, {"ADJ CO OR CARRIER ZIP"}, roleValue("AdjCompany", "Zip 2"));
    // This name and ADJ CO STREET read the same lines and differ only in the separator, a line
    // break here and a comma there.
    add(n, {"ADJ CO OR CARRIER STREET"},
        multiLine([=](ClaimFormData &d) { return joinPresent(roleStreet(d, company), kCrLf); }));
    add(n, {"ADJ CO STREET"}, multiLine([=](ClaimFormData &d) { return joinPresent(roleStreet(d, company), comma); }));
    add(n, {"ADJ CO CSZ"}, text([=](ClaimFormData &d) { return roleCSZ(d, company); }));
    add(n, {"ADJ CO ADDRESS"}, roleAddressRule("AdjCompany", comma));
    add(n, {"ADJUSTING FIRM ADDRESS"}, roleAddressRule("AdjCompany", kCrLf));
    add(n, {"FORWARD ADVANCE TO"}, multiLine([=](ClaimFormData &d) {
            const QString name = roleField(d, company, "Company");
            // The break is added only after a company name, so that an address without one does
            // not start with a blank line.
            return name + (name.isEmpty() ? QString() : kCrLf) + roleAddress(d, company, kCrLf);
        }));
    add(n, {"CARRIER CONTACT", "CARRIER CONTACT NAME"}, text([=](ClaimFormData &d) {
            const QString name = cut(roleName(d, carrier));
            // Covers both a carrier entry without a name and a claim with no carrier entry, as
            // roleName returns an empty text in either case.
            return name.isEmpty() ? QStringLiteral("Claims Examiner") : name;
        }));
    add(n, {"CARRIER TELEPHONE #"}, roleValue("Carrier", "Phone 1"));
    add(n, {"CARRIER FAX #"}, roleValue("Carrier", "Phone 3"));
    add(n, {"CARRIER ADDRESS 1 LINE", "CARRIER ADDRESS", "CARRIER STREET ADDRESS"}, roleAddressRule("Carrier", comma));
    // Two lines at most are built here: the street lines joined by commas, then the city line.
    // Street lines "1 Main St" and "Suite 5" become "1 Main St, Suite 5" above the city. The break
    // is left out when there is no street.
    add(n, {"CARRIER MAILING ADDRESS"}, multiLine([=](ClaimFormData &d) {
            QString out = joinPresent(roleStreet(d, carrier), comma);
            const QString csz = roleCSZ(d, carrier);
            if (!csz.isEmpty())
                out += (out.isEmpty() ? QString() : kCrLf) + csz;
            return out;
        }));
    add(n, {"AGENTS NAME", "AGENT NAME"}, text([=](ClaimFormData &d) {
            const QString name = cut(roleName(d, agent));
            // The agent's phone-book name comes first; the agency on the claim row stands in when
            // it is empty.
            return name.isEmpty() ? cut(claim("Agency")) : name;
        }));
    add(n, {"AGENCY LOCATION", "PRODUCERS STREET ADDRESS"},
        multiLine([=](ClaimFormData &d) { return joinPresent(roleStreet(d, agent), comma); }));
    add(n, {"PRODUCERS CSZ"}, text([=](ClaimFormData &d) { return roleCSZ(d, agent); }));
    add(n, {"PRODUCERS PHONE NO"}, roleValue("Agent", "Phone 1"));
    add(n, {"PRODUCERS PHONE EXT"}, roleValue("Agent", "Ext 1"));
    add(n, {"CONTRACTOR NAME"}, text([=](ClaimFormData &d) {
            const QString name = roleName(d, contractor);
            // Falls back on the company of the same entry, so a contractor entered only as a firm
            // still gets a name.
            return name.isEmpty() ? roleField(d, contractor, "Company") : name;
        }));
    add(n, {"CONTRACTING FIRM"}, roleValue("Contractor", "Company"));
    add(n, {"CONTRACTOR PHONE"}, roleValue("Contractor", "Phone 1"));
    add(n, {"CONTRACTOR LICENSE"}, roleValue("Contractor", "License"));
    add(n, {"CONTRACTOR MAILING ADDRESS"}, roleAddressRule("Contractor", kCrLf));

    using F = TFormEstimateFigures;
    add(n, {"BUILDING COVERAGE A", "BLDG. COVERAGE AMT."}, estimateMoney(&F::CoverageLimit, kBuildingEstimate, false));
    add(n, {"BLDG. DEDUCTIBLE AMT."}, estimateMoney(&F::CoverageDeductible, kBuildingEstimate, false));
    add(n, {"CONTENTS COVERAGE AMT", "CONT. COVERAGE AMT."}, estimateMoney(&F::CoverageLimit, kContentsEstimate, false));
    add(n, {"CONT. DEDUCTIBLE AMT"}, estimateMoney(&F::CoverageDeductible, kContentsEstimate, false));
    // The last argument is true here, so the name goes unhandled unless the APS estimate is on the
    // forms. The building and contents amounts above pass false and are always supplied.
    add(n, {"APS COVERAGE B"}, estimateMoney(&F::CoverageLimit, kAPSEstimate, true));
    add(n, {"ALE COVERAGE AMT"}, estimateMoney(&F::CoverageLimit, kALEEstimate, true));
    // The same figure as BLDG. DEDUCTIBLE AMT., but supplied only if the building estimate is on
    // the forms.
    add(n, {"CLAIM DEDUCT AMT"}, estimateMoney(&F::CoverageDeductible, kBuildingEstimate, true));
    add(n, {"OCCUPANCY DETAIL"}, estimateText("TypeOfRisk"));
    add(n, {"FOUNDATION TYPE"}, estimateText("Foundation"));
    // Deliberately known yet empty: the answer is marked as handled instead of being left as an
    // unknown name.
    add(n, {"BEHALF FIELD"}, text([](ClaimFormData &) { return QString(); }));
    return n;
}

const Names &generalNames()
{
    // Built on first use and shared by later calls. That works across claims because the rules
    // read their data through the arguments and FolderTable and store none of it.
    static const Names names = makeGeneralNames();
    return names;
}

} // namespace

// Notes whether another scope already lives before creating anything, as the destructor relies on
// that to know who owns the data. Scopes must therefore end in the reverse order of their
// creation, the outermost last.
TClaimFormDataScope::TClaimFormDataScope() : m_outermost(g_scopeData == nullptr)
{
    if (m_outermost)
        g_scopeData = new ClaimFormData;
}

TClaimFormDataScope::~TClaimFormDataScope()
{
    if (m_outermost) {
        delete g_scopeData;
        // Without this the next scope would take itself for a nested one and use freed data. Being
        // null, it makes that scope create new data and read the phone book and estimates afresh.
        g_scopeData = nullptr;
    }
}

QString GetAllInsuredNames(bool lastFirst)
{
    // Empty names drop out along with their separator, so parties 1 and 3 alone give "A & C".
    return joinPresent({GetClaimPartyName(1, lastFirst), GetClaimPartyName(2, lastFirst),
                        GetClaimPartyName(3, lastFirst)},
                       QStringLiteral(" & "));
}

void GetClaimFormFieldValue(const QString &name, const QString &description, int answer, QString &value,
                            std::optional<QString> &separateValue, bool &handled, qint32 &integer1, qint32 &,
                            qint32 &integer3, bool &, bool &, bool &, double &, double &, double &, TFormFont &)
{
    const quint32 mask = AnswerBitMask(answer);
    // Tested before the outputs are cleared, so the caller's text for an overridden answer and its
    // bit in integer1 survive.
    if (quint32(integer3) & mask)
        return;
    const QString upperName = name.toUpper();
    const QString form = description.toUpper();
    // Clears what an earlier answer may have left in the caller's variables, so a name that no
    // rule supplies does not show old text.
    value.clear();
    separateValue.reset();
    handled = false;

    // Guarantees that g_scopeData is set for the next line. Inside a caller's scope it only
    // borrows that data; with none alive, the data lasts for this one call and is read again on
    // the next.
    TClaimFormDataScope scope;
    ClaimFormData &data = *g_scopeData;
    // The form's group values take precedence, so a name known both there and in the general table
    // gets the group's value. Passing figures() here means that the estimates are opened for the
    // first answer not overridden, whatever its name.
    if (!LookupFormGroupValue(data.figures(), form, upperName, value, handled)) {
        const Names &names = generalNames();
        if (const auto rule = names.constFind(upperName); rule != names.cend()) {
            Out out{value, separateValue};
            // The rule's own result is taken, since a rule may be found and still decline, as
            // estimateMoney can.
            handled = (*rule)(data, out);
        }
    }
    // Touches this answer's bit alone. With a mask of 8, a handled answer turns 5 into 13 and an
    // unhandled one turns 13 back into 5. The work is done unsigned so that the top bit is treated
    // like the rest.
    integer1 = qint32(handled ? quint32(integer1) | mask : quint32(integer1) & ~mask);
}

} // namespace orv::forms
