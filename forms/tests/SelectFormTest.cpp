// "Form Library Selection" headless, the copy by name and forms from a template.

#include "appcore/DocumentForms.h"
#include "controls/ModalRunner.h"
#include "forms/FormTemplates.h"
#include "forms/SelectFormDlg.h"
#include "forms/tests/FormsInClaimFixture.h"
#include "foundation/IniData.h"
#include "foundation/UserPrefs.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Reads one column from top to bottom; each of its cells must have an item.
QStringList column(QTableWidget *grid, int c = 0)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, c)->text();
    return out;
}

class SelectFormTest : public FormsInClaimFixture {
public:
    void SetUp() override
    {
        FormsInClaimFixture::SetUp();
        CurrentUserName = QStringLiteral("TESTER");
        // The dialog remembers its last group in these two preferences. Without the deletes a test
        // would open on whatever group an earlier one left.
        DeleteUserPref(QStringLiteral("FormDlg_DisplayOrder"));
        DeleteUserPref(QStringLiteral("FormDlg_GroupName"));
        // A form of no group shows in every group.
        appendRow(root, QStringLiteral("ZFORMS.DB"),
                  {{"Name", QStringLiteral("ANY GROUP NOTICE")}, {"Group", 0}, {"Order", 9}, {"Version", 1}});
    }
};

// Runs the dialog with `work` doing what the user does.
int runDialog(orv::db::Table *row, int id, const std::function<void(TSelectFormDlg &)> &work)
{
    // The runner stands in for the modal loop and must exist before the dialog is executed. The
    // dialog is shown first so that isVisible() can tell afterwards whether `work` closed it; if
    // not, it is rejected, so a test that neither picks nor cancels still ends.
    const orv::controls::ScopedModalRunner runner([&work](QDialog &d) {
        d.show();
        work(static_cast<TSelectFormDlg &>(d));
        if (d.isVisible())
            d.reject();
        return d.result();
    });
    TSelectFormDlg dialog;
    return dialog.ExecuteNewForm(row, id);
}

} // namespace

TEST_F(SelectFormTest, ListsTheShownGroupsAndTheirForms)
{
    // ExecuteNewForm is given a row in insert state, as the new-document command would give it.
    newRow(1001);
    runDialog(forms.get(), 1001, [](TSelectFormDlg &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Form Library Selection"));
        auto *groups = d.findChild<QTableWidget *>(QStringLiteral("GroupGrid"));
        auto *list = d.findChild<QTableWidget *>(QStringLiteral("FormGrid"));
        // A failed assert here leaves the lambda alone; runDialog then still closes the dialog.
        ASSERT_TRUE(groups && list);
        EXPECT_EQ(groups->horizontalHeaderItem(0)->text(), QStringLiteral("Select Group"));
        EXPECT_EQ(list->horizontalHeaderItem(2)->text(), QStringLiteral("Version"));
        // The group with a negative key never shows.
        EXPECT_EQ(column(groups), (QStringList{QStringLiteral("Standard Insurance Forms"), QStringLiteral("Flood Forms")}));
        EXPECT_EQ(groups->currentRow(), 0);
        // "ANY GROUP NOTICE" has Order 9 and comes ninth in this group. In the flood group, with
        // fewer forms, the same row is the last.
        EXPECT_EQ(column(list), (QStringList{QStringLiteral("CLAIM SUMMARY"), QStringLiteral("PROOF OF LOSS"),
                                             QStringLiteral("CONTENTS RC PROOF OF LOSS"), QStringLiteral("P.I.L.R."),
                                             QStringLiteral("MOBILE HOME WORK SHEET"),
                                             QStringLiteral("CIGNA < 10 REPORT"), QStringLiteral("SHORT FORM REPORT"),
                                             QStringLiteral("TRV SHORT FORM REPORT"),
                                             QStringLiteral("ANY GROUP NOTICE"),
                                             QStringLiteral("TRV 10-DAY RESERVE REPORT"),
                                             QStringLiteral("TRV MBPIA REQUEST FOR PAYMENT"),
                                             QStringLiteral("TRV PAYMENT REQUEST FORM"),
                                             QStringLiteral("TRV/MBPIA CLAIM PROPERTY REPORT"),
                                             QStringLiteral("TRV/MBPIA 48-HOUR REPORT"),
                                             QStringLiteral("TRV SHORT FORM"), QStringLiteral("TRV REPORT"),
                                             QStringLiteral("TRV FULL ADJUSTMENT RFP"),
                                             QStringLiteral("TRV CAT ADJUSTMENT RFP"),
                                             QStringLiteral("TRV FILE JACKET"),
                                             QStringLiteral("MBPIA/TRV CAT PAYMENT REQUEST")}));
        // Changing the current group refills the form list at once and puts the selection back on
        // its first row.
        groups->setCurrentCell(1, 0);
        EXPECT_EQ(column(list), (QStringList{QStringLiteral("NFIP PRELIMINARY REPORT"),
                                             QStringLiteral("NFIP RC PROOF OF LOSS"),
                                             QStringLiteral("(NFIP) PRELIMINARY REPORT"),
                                             QStringLiteral("NFIP FINAL REPORT"),
                                             QStringLiteral("ANY GROUP NOTICE")}));
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("OKBtn"))->toolTip(), QStringLiteral("Process Selected Form"));
        EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->toolTip(), QStringLiteral("Cancel Form Selection"));
        EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("HelpBtn"))->toolTip(), QStringLiteral("Help on Form Selection"));
        d.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
    });
    // Closing stored the group shown last; the next dialog opens on it.
    EXPECT_EQ(ReadUserPrefInt(QStringLiteral("FormDlg_DisplayOrder"), 0), 2);
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("FormDlg_GroupName"), QString()), QStringLiteral("Flood Forms"));
    runDialog(forms.get(), 1001, [](TSelectFormDlg &d) {
        EXPECT_EQ(d.findChild<QTableWidget *>(QStringLiteral("GroupGrid"))->currentRow(), 1);
    });
    // Both dialogs ended without a choice, so no item was copied into the claim.
    EXPECT_TRUE(claimItems(1001).isEmpty());
}

TEST_F(SelectFormTest, AStoredGroupThatIsGoneOpensTheFirstAndIsRewritten)
{
    // Neither the stored order nor the stored name fits a group in the list, so the dialog has to
    // fall back to the first row.
    WriteUserPrefString(QStringLiteral("FormDlg_DisplayOrder"), QStringLiteral("3"));
    WriteUserPrefString(QStringLiteral("FormDlg_GroupName"), QStringLiteral("Retired Forms")); // hidden
    newRow(1001);
    const int result = runDialog(forms.get(), 1001, [](TSelectFormDlg &d) {
        EXPECT_EQ(d.findChild<QTableWidget *>(QStringLiteral("GroupGrid"))->currentRow(), 0);
        // Read while the dialog is still open: the preferences are corrected on opening, not on
        // closing.
        EXPECT_EQ(ReadUserPrefString(QStringLiteral("FormDlg_GroupName"), QString()),
                  QStringLiteral("Standard Insurance Forms"));
        EXPECT_EQ(ReadUserPrefInt(QStringLiteral("FormDlg_DisplayOrder"), 0), 1);
    });
    // runDialog rejected the dialog, and without a copy no trap entry is written, so trap() gives
    // its default of 0.
    EXPECT_NE(result, 1);
    EXPECT_EQ(trap(1001), 0);
}

TEST_F(SelectFormTest, ADoubleClickCopiesTheFormIntoTheClaim)
{
    newRow(1001);
    const int result = runDialog(forms.get(), 1001, [](TSelectFormDlg &d) {
        auto *groups = d.findChild<QTableWidget *>(QStringLiteral("GroupGrid"));
        auto *list = d.findChild<QTableWidget *>(QStringLiteral("FormGrid"));
        groups->setCurrentCell(1, 0);
        // The signal is sent directly, so the test depends on no cell geometry. Row 0 of the
        // second group is "NFIP PRELIMINARY REPORT".
        emit list->cellDoubleClicked(0, 0);
    });
    EXPECT_EQ(result, 1);
    const int library = libraryForm(QStringLiteral("NFIP PRELIMINARY REPORT"));
    // The dialog fills the row but leaves the post to its caller, who can still cancel it. The
    // items, in contrast, are already stored under the form id.
    EXPECT_EQ(forms->state(), orv::db::DataSetState::Insert);
    EXPECT_EQ(forms->fieldByName(QStringLiteral("Description"))->asString(), QStringLiteral("NFIP PRELIMINARY REPORT"));
    EXPECT_EQ(forms->fieldByName(QStringLiteral("TemplateId"))->asInteger(), library);
    EXPECT_TRUE(forms->fieldByName(QStringLiteral("HasWizard"))->asBoolean());
    EXPECT_EQ(forms->fieldByName(QStringLiteral("Version"))->asInteger(), 2);
    forms->post();
    EXPECT_EQ(trap(1001), 1);
    // The library's items, each answer item with "\" unless it uses its default answers.
    EXPECT_EQ(claimItems(1001), libraryItemsAsCopied(library, QStringLiteral("\\")));
    EXPECT_EQ(claimItems(1001, "Prompt").size(), claimItems(1001).size());
}

TEST_F(SelectFormTest, ByNameAnyCaseAndAnyGroup)
{
    appendRow(root, QStringLiteral("ZFORMS.DB"),
              {{"Name", QStringLiteral("OLD NOTICE")}, {"Group", 3}, {"Order", 1}});
    // `expected` is the result code: 1 when the form was copied, 2 when the library has no form of
    // that name.
    struct Case {
        const char *name;
        int expected;
    };
    const Case cases[] = {{"claim summary", 1}, {"Old Notice", 1}, {"NO SUCH FORM", 2}};
    // Each case gets an id of its own, from 1001 to 1003, so a trap entry found for it can't stem
    // from an earlier case.
    int id = 1000;
    for (const Case &c : cases) {
        newRow(++id);
        TSelectFormDlg dialog;
        EXPECT_EQ(dialog.CreateFormByName(forms.get(), id, QLatin1String(c.name)), c.expected) << c.name;
        // Written before the copy, found or not.
        EXPECT_EQ(trap(id), 1) << c.name;
        // Drops the unposted row, so the next newRow starts from a table that is not in insert
        // state.
        forms->cancel();
    }
    newRow(2000);
    TSelectFormDlg dialog;
    // The description takes the library's spelling, "CLAIM SUMMARY", not the one asked for.
    // Version stays null on this way, while the copy through the dialog sets it.
    ASSERT_EQ(dialog.CreateFormByName(forms.get(), 2000, QStringLiteral("Claim Summary")), 1);
    EXPECT_TRUE(forms->fieldByName(QStringLiteral("Version"))->isNull());
    EXPECT_EQ(forms->fieldByName(QStringLiteral("Description"))->asString(), QStringLiteral("CLAIM SUMMARY"));
    // By name an answer item without default answers starts with no text.
    EXPECT_EQ(claimItems(2000), libraryItemsAsCopied(libraryForm(QStringLiteral("CLAIM SUMMARY")), QString()));
    // A missing name is told by the result code alone: none of the calls above showed a message.
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SelectFormTest, RegisteredAsTheClaimViewsServices)
{
    ClaimViewServices before = GetClaimViewServices();
    // A service set beforehand shows that registering adds the two form services to the current
    // set and does not replace the whole set.
    before.applyClaimCoverages = [] {};
    SetClaimViewServices(before);
    RegisterFormLibraryServices();
    EXPECT_TRUE(GetClaimViewServices().selectLibraryForm);
    EXPECT_TRUE(GetClaimViewServices().createFormByName);
    EXPECT_EQ(GetClaimViewServices().applyClaimCoverages, before.applyClaimCoverages); // kept
    newRow(1001);
    EXPECT_EQ(GetClaimViewServices().createFormByName(forms.get(), 1001, QStringLiteral("CLAIM SUMMARY")), 1);
    // The services are global, so they are emptied again for the tests that follow.
    SetClaimViewServices({});
}

// ---------------------------------------------------------------- templates

namespace {

// The picker function takes no arguments, so the id it is to return passes through this variable;
// -1 stands for a cancelled choice.
int g_pickedTemplate = -1;
int pickTemplate() { return g_pickedTemplate; }

// Installs the picker for one scope and removes it at the end, so no later test meets a leftover
// choice. The id is set before the picker is installed.
struct PickerScope {
    explicit PickerScope(int id)
    {
        g_pickedTemplate = id;
        SetFormsTemplatePicker(&pickTemplate);
    }
    ~PickerScope() { SetFormsTemplatePicker(nullptr); }
};

} // namespace

// The template tables as the dialogs library's editor saves them: a Form_TmplGrp.db row
// per template and a Form_TmplItm.db row per form of it.
TEST_F(SelectFormTest, FormsFromATemplate)
{
    setClaimCounters(100);
    const int summary = libraryForm(QStringLiteral("CLAIM SUMMARY"));
    const int flood = libraryForm(QStringLiteral("NFIP PRELIMINARY REPORT"));
    appendRow(root, QStringLiteral("Form_TmplGrp.db"), {{"Name", QStringLiteral("Flood claims")}, {"UserID", 1}});
    // Template 4 gets three rows, one of them with the id 999 that the library lacks. The row of
    // template 5 must have no effect when 4 is picked.
    appendRow(root, QStringLiteral("Form_TmplItm.db"), {{"Form_Template_GID", 4}, {"Form_Group", 2}, {"Form_ID", flood}});
    appendRow(root, QStringLiteral("Form_TmplItm.db"), {{"Form_Template_GID", 4}, {"Form_Group", 1}, {"Form_ID", 999}});
    appendRow(root, QStringLiteral("Form_TmplItm.db"), {{"Form_Template_GID", 4}, {"Form_Group", 1}, {"Form_ID", summary}});
    appendRow(root, QStringLiteral("Form_TmplItm.db"), {{"Form_Template_GID", 5}, {"Form_Group", 1}, {"Form_ID", summary}});

    {
        // A cancelled choice returns false and adds no row. The block removes this picker before
        // the next one is installed.
        const PickerScope cancelled(-1);
        EXPECT_FALSE(InitializeNewForm(forms.get()));
        EXPECT_EQ(forms->recordCount(), 0);
    }
    const PickerScope chosen(4);
    ASSERT_TRUE(InitializeNewForm(forms.get()));
    // The form the library no longer has is skipped; each other one gets its own id.
    ASSERT_EQ(forms->recordCount(), 2);
    QStringList made;
    QList<int> ids;
    // The forms follow the order of the template's rows, not their group numbers: the flood form
    // of group 2 was added first and comes first.
    for (forms->first(); !forms->eof(); forms->next()) {
        made << forms->fieldByName(QStringLiteral("Description"))->asString();
        ids << forms->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        // Rows made from a template carry no TemplateId and no wizard flag, unlike the row a
        // double click fills.
        EXPECT_TRUE(forms->fieldByName(QStringLiteral("TemplateId"))->isNull());
        EXPECT_FALSE(forms->fieldByName(QStringLiteral("HasWizard"))->asBoolean());
    }
    EXPECT_EQ(made, (QStringList{QStringLiteral("NFIP PRELIMINARY REPORT"), QStringLiteral("CLAIM SUMMARY")}));
    EXPECT_NE(ids[0], ids[1]);
    // Answer items start with a backslash, as from the dialog, and not empty as in a copy by name.
    EXPECT_EQ(claimItems(ids[0]), libraryItemsAsCopied(flood, QStringLiteral("\\")));
    EXPECT_EQ(claimItems(ids[1]), libraryItemsAsCopied(summary, QStringLiteral("\\")));
    // This way writes no trap entry, while the dialog and the copy by name both set it to 1.
    EXPECT_EQ(trap(ids[0]), 0);
}
