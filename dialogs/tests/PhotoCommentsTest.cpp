// The photo-comment editor, called through the programs' loader.

#include "dialogs/tests/DialogsLibraryFixture.h"

#include <QListWidget>
#include <QPushButton>

#include <csignal>
#include <sys/resource.h>

namespace {

// A test queues replies in rec and sets script before it calls EditPhotoComments, because the
// script drives the dialog while that call is still running. What the dialog left behind is
// checked after the call returns.
class PhotoCommentsTest : public DialogsLibraryFixture {
protected:
    QString file() const { return QDir(root).filePath(QStringLiteral("PhotoComments.txt")); }
    // Raw bytes go in and come out, so line ends and encoding are compared exactly.
    void writeComments(const QByteArray &bytes) const { orv::test::writeFile(file(), bytes); }
    QByteArray comments() const { return orv::test::readFile(file()); }

    static QListWidget *list(QDialog &d) { return d.findChild<QListWidget *>("ListBox1"); }
    // click() runs the button's handler before it returns, so a script's next line already sees
    // the result. A disabled button ignores it.
    static void press(QDialog &d, const char *button) { d.findChild<QPushButton *>(QLatin1String(button))->click(); }
    static QStringList listed(QDialog &d)
    {
        QStringList out;
        for (int i = 0; i < list(d)->count(); ++i)
            out << list(d)->item(i)->text();
        return out;
    }
};

TEST_F(PhotoCommentsTest, WithoutAFileTheListStartsEmptyAndDoneCreatesIt)
{
    script = [](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Edit Photo Comments");
        const std::pair<const char *, std::pair<const char *, const char *>> buttons[] = {
            {"Btn_NewComment", {"New", "Add New Comment"}},
            {"Btn_Change", {"Change", "Edit Item"}},
            {"Btn_Delete", {"Delete", "Delete Item"}},
            {"Btn_Done", {"Done", "Exit Dialog"}},
        };
        for (const auto &[name, texts] : buttons) {
            EXPECT_EQ(d.findChild<QPushButton *>(name)->text(), texts.first) << name;
            EXPECT_EQ(d.findChild<QPushButton *>(name)->toolTip(), texts.second) << name;
        }
        EXPECT_EQ(list(d)->count(), 0);
        // Change and Delete need a selected comment.
        press(d, "Btn_Change");
        press(d, "Btn_Delete");
        press(d, "Btn_Done");
    };
    EditPhotoComments();
    EXPECT_EQ(dialogsRun, QStringList{"Frm_Edt_PhotoComments"});
    // False means the dialog had closed by itself once the script was done.
    EXPECT_EQ(leftOpen, QList<bool>{false});
    // An empty record also proves that Change and Delete, pressed with nothing selected, asked for
    // no text and no confirmation.
    EXPECT_TRUE(rec->shown().empty());
    ASSERT_TRUE(QFileInfo::exists(file()));
    // An empty list gives a file of zero bytes, without a lone line end.
    EXPECT_EQ(comments(), QByteArray());
}

TEST_F(PhotoCommentsTest, CommentsAreKeptSortedWithDuplicatesAndEmptyOnesAndWrittenInListOrder)
{
    // Unsorted on purpose, and the last line ends in a bare \n, which the saved file turns into
    // \r\n.
    writeComments("water stain\r\nBroken window\r\nroof\n");
    // The three replies are used up in this order by the three presses of New; the last is an
    // empty comment.
    rec->pushInput(QStringLiteral("Mold"));
    rec->pushInput(QStringLiteral("roof"));
    rec->pushInput(QString());
    QStringList loaded;
    script = [&](QDialog &d) {
        loaded = listed(d);
        EXPECT_EQ(list(d)->currentRow(), 0);
        for (int i = 0; i < 3; ++i)
            press(d, "Btn_NewComment");
        press(d, "Btn_Done");
    };
    EditPhotoComments();
    EXPECT_EQ(loaded, QStringList({"Broken window", "roof", "water stain"}));
    ASSERT_EQ(rec->shown().size(), 3u);
    EXPECT_EQ(rec->shown().front().caption, "Add Photo Comment");
    EXPECT_EQ(rec->shown().front().text, "Comment");
    // Three loaded and three new comments make six lines. The empty one sorts first, hence the
    // leading line end, and the second "roof" stays beside the first.
    EXPECT_EQ(comments(), "\r\nBroken window\r\nMold\r\nroof\r\nroof\r\nwater stain\r\n");
}

TEST_F(PhotoCommentsTest, AListInTheWindowsCodePageKeepsItsAccentedLetters)
{
    // In Windows-1252 these bytes are an accented e and a pair of curly quotes. They are not valid
    // UTF-8, so the text cannot be read as that.
    writeComments("Caf\xe9 wall\r\n\x93Quoted\x94\r\n");
    script = [](QDialog &d) {
        EXPECT_EQ(listed(d), QStringList({QString::fromUtf8("Caf\u00e9 wall"), QString::fromUtf8("\u201cQuoted\u201d")}));
        press(d, "Btn_Done");
    };
    EditPhotoComments();
    // Saving converts the list to UTF-8: the single byte E9 comes back as the two bytes C3 A9.
    EXPECT_EQ(comments(), "Caf\u00e9 wall\r\n\u201cQuoted\u201d\r\n");
}

TEST_F(PhotoCommentsTest, ChangeReplacesTheSelectedCommentInItsPlaceAndDeleteAsksFirst)
{
    writeComments("alpha\r\nbeta\r\ngamma\r\n");
    rec->pushInput(QStringLiteral("zulu"));
    // The first Delete is refused and the second confirmed, so the order of the two answers
    // matters.
    rec->pushAnswer(orv::mrNo);
    rec->pushAnswer(orv::mrYes);
    script = [](QDialog &d) {
        list(d)->setCurrentRow(0);
        press(d, "Btn_Change");
        // The new text stays in row 0 although "zulu" sorts after "gamma"; changing a comment does
        // not sort the list again.
        EXPECT_EQ(listed(d), QStringList({"zulu", "beta", "gamma"}));
        list(d)->setCurrentRow(1);
        press(d, "Btn_Delete");
        EXPECT_EQ(list(d)->count(), 3);
        // Row 1 is still selected after the refusal, so this asks about "beta" once more.
        press(d, "Btn_Delete");
        press(d, "Btn_Done");
    };
    EditPhotoComments();
    ASSERT_EQ(rec->shown().size(), 3u);
    EXPECT_EQ(rec->shown()[0].caption, "Edit Photo Comment");
    EXPECT_EQ(rec->shown()[1].text, "Delete Photo Comment : \r\nbeta\r\n\r\nAre you sure?");
    EXPECT_EQ(rec->shown()[1].buttons, orv::mbYes | orv::mbNo);
    EXPECT_EQ(comments(), "zulu\r\ngamma\r\n");
}

TEST_F(PhotoCommentsTest, ClosingWithoutDoneKeepsTheFile)
{
    writeComments("alpha\r\n");
    rec->pushInput(QStringLiteral("beta"));
    script = [](QDialog &d) {
        press(d, "Btn_NewComment");
        // By now "beta" is in the list but not on disk, as only Done writes.
        d.close();
    };
    EditPhotoComments();
    EXPECT_EQ(comments(), "alpha\r\n");
}

// The list is written to a new file that replaces the old one only when complete: when
// the disk refuses the write (here: a file size limit), the old list stays whole, the
// error is shown and the editor stays open.
TEST_F(PhotoCommentsTest, AListThatCannotBeWrittenKeepsTheOldFileAndTheEditorOpen)
{
    writeComments("alpha\r\n");
    // With "alpha" and the line ends the new list takes 209 bytes, well over the limit of 64 set
    // below.
    rec->pushInput(QString(200, QLatin1Char('x')));
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
    // editor can report.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    script = [&](QDialog &d) {
        press(d, "Btn_NewComment");
        struct rlimit small = saved;
        // Only the soft limit drops; the hard limit keeps its saved value, so the process may
        // raise the soft one again. The limit covers the whole process, so it is in force just
        // around Done.
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
        press(d, "Btn_Done");
        setrlimit(RLIMIT_FSIZE, &saved);
    };
    EditPhotoComments();
    std::signal(SIGXFSZ, previousSignal);
    EXPECT_EQ(leftOpen, QList<bool>{true});
    // The first entry is the prompt for the new comment, the second the error.
    ASSERT_EQ(rec->shown().size(), 2u);
    EXPECT_EQ(rec->shown()[1].type, orv::MsgDlgType::Error);
    EXPECT_TRUE(rec->shown()[1].text.startsWith("The photo comments cannot be written to " + file()))
        << rec->shown()[1].text.toStdString();
    EXPECT_EQ(comments(), "alpha\r\n");
    // Nothing of the new file is left beside the old one.
    EXPECT_EQ(QDir(root).entryList({"PhotoComments*"}, QDir::Files | QDir::Hidden), QStringList{"PhotoComments.txt"});
}

TEST_F(PhotoCommentsTest, ADamagedFileIsReportedAndLeftAsItIs)
{
    // The length is given because the data holds a zero byte, where a plain C string would end
    // after "alpha".
    const QByteArray damaged("alpha\r\n\0\x01\x02garbage", 17);
    writeComments(damaged);
    EditPhotoComments();
    // The file is refused before any dialog runs, so this test needs no script.
    EXPECT_TRUE(dialogsRun.isEmpty());
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown().front().type, orv::MsgDlgType::Error);
    EXPECT_EQ(rec->shown().front().text, file() + " is damaged: it is not a list of comments.");
    EXPECT_EQ(comments(), damaged);
}

} // namespace
