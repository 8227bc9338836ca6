// "Maintain" > "Template Forms Groups..." and "Photo Comments...": the dialogs library
// beside the program opens its editors in both editions; without it, nothing happens.

#include "appcore/tests/TestEdition.h"
#include "app/main/tests/MainWindowFixture.h"
#include "foundation/DialogsLibrary.h"

#include <QAction>
#include <QFile>

namespace {

// Runs the same two checks once per edition: with the dialogs library copied into place, the two
// menu commands each run their editor, and without it they run none. Each test sets the edition,
// copies the library or leaves it out, builds the form, empties the recorders and then triggers
// the actions by object name.
struct EditionCase {
    const char *name;
    Edition edition;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the raw bytes.
void PrintTo(const EditionCase &c, std::ostream *os) { *os << c.name; }

class DialogsCommandsTest : public MainWindowFixture, public ::testing::WithParamInterface<EditionCase> {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        loginAs(kUser, kPassword);
    }
    void start()
    {
        form = std::make_unique<TMainForm>();
        ASSERT_TRUE(StartupOK);
        MainWindowShown = true;
    }
    // The built library, put in the program's folder as the build puts it beside the programs.
    void installLibrary() const { ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_DIALOGS_LIBRARY), DialogsLibraryPath())); }
    void fire(const char *name) const
    {
        QAction *action = form->findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->parent()->objectName(), "Maintain1");
        // QAction::trigger does nothing on a disabled action, which would let the test without the
        // library pass without reaching the command.
        action->setEnabled(true);
        action->trigger();
    }
};

TEST_P(DialogsCommandsTest, TheMaintainCommandsOpenTheLibrarysEditors)
{
    ScopedTestEdition edition(GetParam().edition);
    installLibrary();
    start();
    // Cleared after start so that only what the commands cause is compared.
    dialogsRun.clear();
    rec->clear();
    fire("mnu_Form_Templates");
    fire("mnu_PhotoComments");
    // List equality checks order and count, so an editor run twice fails too.
    EXPECT_EQ(dialogsRun, QStringList({"Frm_Tmpl_Create", "Frm_Edt_PhotoComments"}));
    EXPECT_TRUE(rec->shown().empty());
}

TEST_P(DialogsCommandsTest, WithoutTheLibraryTheCommandsDoNothingAndShowNothing)
{
    ScopedTestEdition edition(GetParam().edition);
    start();
    dialogsRun.clear();
    rec->clear();
    fire("mnu_Form_Templates");
    fire("mnu_PhotoComments");
    EXPECT_TRUE(dialogsRun.isEmpty());
    EXPECT_TRUE(rec->shown().empty());
}

// The last argument supplies the test name suffix, as in
// Editions/DialogsCommandsTest.<test>/Adjuster, so names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Editions, DialogsCommandsTest,
                         ::testing::Values(EditionCase{"Adjuster", Edition::Adjuster},
                                           EditionCase{"Contractor", Edition::Contractor}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
