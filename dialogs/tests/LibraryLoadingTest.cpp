// How the programs load the dialogs library: from their own folder only, for one call at
// a time.

#include "dialogs/tests/DialogsLibraryFixture.h"
#include "platform/db/Session.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTreeWidget>

namespace {

class LibraryLoadingTest : public DialogsLibraryFixture {
protected:
    static QString decoyFolder() { return QFileInfo(QStringLiteral(ORV_DECOY_LIBRARY)).absolutePath(); }
};

TEST_F(LibraryLoadingTest, TheLibraryIsTheFileInTheProgramFolder)
{
    EXPECT_EQ(DialogsLibraryPath(), builtLibraryFolder() + "/KRT_Dlgs.so");
    EXPECT_EQ(QFileInfo(DialogsLibraryPath()).canonicalFilePath(), QFileInfo(ORV_DIALOGS_LIBRARY).canonicalFilePath());
    EXPECT_FALSE(libraryLoaded());
}

// One table engine and one message service in the process: the library finds the
// program's own, not copies of its own that would know none of the program's aliases,
// locks or answers.
TEST_F(LibraryLoadingTest, TheLibraryUsesTheProgramsOwnEngineAndMessageService)
{
    void *library = dlopen(QFile::encodeName(DialogsLibraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_EQ(dlsym(library, "_ZN3orv2db7Session8instanceEv"), reinterpret_cast<void *>(&orv::db::Session::instance));
    EXPECT_EQ(dlsym(library, "_ZN3orv8MessagesEv"), reinterpret_cast<void *>(&orv::Messages));
    EXPECT_EQ(dlsym(library, "_ZN3orv8controls9ShowModalER7QDialog"),
              reinterpret_cast<void *>(&orv::controls::ShowModal));
    dlclose(library);
}

TEST_F(LibraryLoadingTest, TwoCallsInARowEachLoadAndUnloadTheLibraryAndTheSecondSeesTheFirstsChanges)
{
    addRow("ZFORMGRP.DB", {{"DisplayOrder", 1}, {"GroupName", "Proof of Loss"}, {"GroupIndex", 1}, {"GroupKey", 0}});
    addRow("ZFORMS.DB", {{"Name", "Sworn Statement"}, {"Group", 1}});
    rec->pushInput(QStringLiteral("Kitchen"));
    script = [](QDialog &d) {
        d.findChild<QTreeWidget *>("ElTree1")->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
        d.findChild<QPushButton *>("Btn_SaveAs")->click();
        d.findChild<QPushButton *>("Btn_Done")->click();
    };
    CreateFormsTemplate();
    EXPECT_TRUE(loadedWhileShown);
    EXPECT_FALSE(libraryLoaded());

    loadedWhileShown = false;
    QStringList listed;
    script = [&](QDialog &d) {
        const QAbstractItemModel *model = d.findChild<QAbstractItemView *>("DBGrid1")->model();
        for (int r = 0; r < model->rowCount(); ++r)
            listed << model->index(r, 0).data().toString();
        d.findChild<QPushButton *>("BitBtn2")->click();
    };
    EXPECT_EQ(SelectFormsTemplate(), 1);
    EXPECT_TRUE(loadedWhileShown);
    EXPECT_FALSE(libraryLoaded());
    EXPECT_EQ(listed, QStringList{"Kitchen"});
    EXPECT_EQ(dialogsRun, QStringList({"Frm_Tmpl_Create", "Frm_Tmpl_Select"}));
    // What the library handed over is still there after it was unloaded.
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown().front().caption, "Template Name");
}

TEST_F(LibraryLoadingTest, WithoutTheLibraryInTheProgramFolderNothingHappensAndNothingIsShown)
{
    orv::test::TempDir empty;
    SetProgramDir(empty.path());
    EditPhotoComments();
    CreateFormsTemplate();
    EXPECT_EQ(SelectFormsTemplate(), -1);
    EXPECT_TRUE(dialogsRun.isEmpty());
    EXPECT_TRUE(rec->shown().empty());
}

TEST_F(LibraryLoadingTest, AMissingExportIsNotCalledAndThePickerCountsAsCancelled)
{
    SetProgramDir(decoyFolder());
    CreateFormsTemplate();
    EXPECT_EQ(SelectFormsTemplate(), -1);
    EXPECT_TRUE(dialogsRun.isEmpty());
    EXPECT_TRUE(rec->shown().empty());
}

// A library of the same name where the system looks for libraries (the search path, the
// current folder) is never loaded; the same library in the program folder is.
TEST_F(LibraryLoadingTest, ALibraryOfTheSameNameElsewhereIsNeverLoaded)
{
    orv::test::TempDir empty;
    const auto run = [&](const QString &programFolder) {
        const QString marker = dir.file(QStringLiteral("called"));
        QFile::remove(marker);
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), decoyFolder());
        env.insert(QStringLiteral("ORV_DECOY_MARKER"), marker);
        tool.setProcessEnvironment(env);
        tool.setWorkingDirectory(decoyFolder());
        tool.start(QStringLiteral(ORV_DIALOGS_HOST_TOOL), {programFolder});
        EXPECT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return QFileInfo::exists(marker);
    };
    EXPECT_FALSE(run(empty.path()));
    EXPECT_TRUE(run(decoyFolder()));
}

} // namespace
