/*
 * Drives a real Scanner against the SANE test device, whose behaviour is set by configuration
 * lines, and against small shell scripts that take the place of the scanner program. A
 * configuration object has to exist before the Scanner that is to read it, so tests build the two
 * in that order. Most then open the device, set options or an area, and call acquire(), which
 * reports a page, an empty feeder or a cancel as its result and a device error as an EScanError.
 * The last test replaces the scanner program for the whole class and puts it back at the end.
 */
#include "platform/scan/Scanner.h"
#include "platform/scan/tests/SaneTestConfig.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

using orv::scan::EScanError;
using orv::scan::ScanResult;
using orv::scan::Scanner;
using orv::scan::ScanSettings;

namespace {

// Opens the one device of the configuration.
void openTestDevice(Scanner &scanner)
{
    // ASSERT_EQ needs a function returning void, and on failure it leaves just this helper: the
    // calling test runs on with no device open.
    const auto devices = scanner.devices();
    ASSERT_EQ(devices.size(), 1u);
    scanner.open(devices.front().name);
}

// The message of the EScanError that `call` throws; empty when it throws none.
template <class Call>
QString errorOf(Call &&call)
{
    // Other exception types pass through and fail the test. A call that returns normally gives the
    // empty string, so comparing with a message also proves that something was thrown.
    try {
        call();
    } catch (const EScanError &e) {
        return e.message();
    }
    return {};
}

// The inner braces end the first configuration and its scanner before the second configuration,
// which offers no device, takes effect.
TEST(Scanner, TheTestDeviceIsListedAndNothingWithoutOne)
{
    {
        const SaneTestConfig config;
        Scanner scanner;
        const auto devices = scanner.devices();
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(devices.front().name, "test:0");
        EXPECT_TRUE(devices.front().label().endsWith(QLatin1String("(test:0)")));
    }
    const SaneTestConfig none({}, false);
    Scanner scanner;
    EXPECT_TRUE(scanner.devices().empty());
    // The check stops at the start of the message, so the reason that follows may differ between
    // systems.
    EXPECT_TRUE(errorOf([&] { scanner.open(QStringLiteral("nosuch:0")); }).startsWith("The scanner \"nosuch:0\" cannot be opened"));
    // Nothing is open, so nothing can be asked of a device.
    EXPECT_EQ(errorOf([&] { scanner.value(QStringLiteral("resolution")); }), "No scanner is open.");
}

TEST(Scanner, EachScannerReadsTheConfigurationInForceWhenItStarts)
{
    // The count falls and then rises, so a device list kept over from an earlier scanner would
    // show up in either direction.
    for (int devices : {2, 1, 3}) {
        const SaneTestConfig config({QStringLiteral("number_of_devices %1").arg(devices)});
        Scanner scanner;
        EXPECT_EQ(scanner.devices().size(), std::size_t(devices));
    }
}

TEST(Scanner, BlackAndWhitePageAt200DpiOfTheAskedArea)
{
    // The page is 11 inches, or 279.4 mm, long. The limit of 300 mm leaves room for it, so the
    // area is not cut as in the next test.
    const SaneTestConfig config({QStringLiteral("geometry_max 300.0"), QStringLiteral("test-picture \"Solid black\"")});
    Scanner scanner;
    int lastProgress = -1;
    // The second hook, which is asked whether to cancel, stays empty here. The start value -1
    // shows that progress was really reported.
    scanner.setHooks({[&](int p) { lastProgress = p; }, {}});
    openTestDevice(scanner);
    scanner.apply({200, true, QSizeF(8.49, 11)});
    EXPECT_EQ(scanner.value(QStringLiteral("resolution")).toDouble(), 200);
    QImage page;
    ASSERT_EQ(scanner.acquire(page), ScanResult::Acquired);
    EXPECT_EQ(lastProgress, 100);
    EXPECT_EQ(page.format(), QImage::Format_Mono);
    // 8.49 inches at 200 dpi are 1698 pixels and 11 inches are 2200. One millimetre is about 7.9
    // pixels, so rounding 215.6 mm to 216 gives about 1701, which the tolerance has to allow.
    EXPECT_NEAR(page.width(), 1698, 4); // the device keeps whole millimetres
    EXPECT_NEAR(page.height(), 2200, 6);
    EXPECT_EQ(page.pixelColor(10, 10), QColor(Qt::black));
}

TEST(Scanner, AnAreaBeyondTheDeviceIsKeptInsideItsRange)
{
    const SaneTestConfig config; // at most 200 mm each way
    Scanner scanner;
    openTestDevice(scanner);
    // 8.49 by 11 inches are about 215.6 by 279.4 mm, so both sides exceed the range and both far
    // corners must come back as 200.
    scanner.apply({100, false, QSizeF(8.49, 11)});
    EXPECT_EQ(scanner.value(QStringLiteral("br-x")).toDouble(), 200);
    EXPECT_EQ(scanner.value(QStringLiteral("br-y")).toDouble(), 200);
}

TEST(Scanner, EveryKindOfFrameBecomesAPicture)
{
    // Each case adds its lines to the configuration and names the format and colour expected.
    // Samples of 16 bits are expected as 8-bit gray, and three separate colour passes as one RGB
    // picture.
    const struct {
        const char *name;
        QStringList lines;
        QImage::Format format;
        QColor colour;
    } cases[] = {
        {"gray", {}, QImage::Format_Grayscale8, Qt::black},
        {"gray 16 bit", {"depth 16", "test-picture \"Solid white\""}, QImage::Format_Grayscale8, Qt::white},
        {"colour", {"mode Color", "test-picture \"Solid white\""}, QImage::Format_RGB888, Qt::white},
        {"three passes", {"mode Color", "three-pass true", "test-picture \"Solid white\""}, QImage::Format_RGB888,
         Qt::white},
        {"small reads", {"read-limit true", "read-limit-size 100"}, QImage::Format_Grayscale8, Qt::black},
    };
    for (const auto &c : cases) {
        // A new configuration and scanner for each case keep the options of one case out of the
        // next.
        const SaneTestConfig config(c.lines);
        Scanner scanner;
        openTestDevice(scanner);
        QImage picture;
        // The name tells which case failed. The assertion ends the test here because the pixel
        // checks below need a picture.
        ASSERT_EQ(scanner.acquire(picture), ScanResult::Acquired) << c.name;
        EXPECT_EQ(picture.format(), c.format) << c.name;
        EXPECT_GT(picture.height(), 0) << c.name;
        // The middle is computed from the picture itself, since the cases set no area and so fix
        // no size.
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), c.colour) << c.name;
    }
}

TEST(Scanner, ADeviceErrorIsThrownWithItsReason)
{
    const SaneTestConfig config({QStringLiteral("read-status-code \"SANE_STATUS_JAMMED\"")});
    Scanner scanner;
    openTestDevice(scanner);
    QImage picture;
    EXPECT_EQ(errorOf([&] { scanner.acquire(picture); }), "The scanner reported an error: Document feeder jammed.");
    // A failed page leaves the caller's picture null, not partly filled.
    EXPECT_TRUE(picture.isNull());
}

TEST(Scanner, ASlowScanStopsWhenCancelled)
{
    // High resolution and delayed reads make the scan last long enough for the cancel at 300 ms to
    // arrive in the middle of it.
    const SaneTestConfig config({QStringLiteral("resolution 600"), QStringLiteral("read-delay true"),
                                 QStringLiteral("read-delay-duration 200000")});
    Scanner scanner;
    openTestDevice(scanner);
    QElapsedTimer clock;
    int progressAfterCancel = 0;
    bool cancelling = false;
    // The cancel hook stores its answer in `cancelling`, and the progress hook adds that flag as 0
    // or 1. The sum therefore counts just the progress reports that come after the scanner was
    // told to stop. The isValid() test covers calls made before the clock is started, when
    // elapsed() has no meaning.
    scanner.setHooks({[&](int) { progressAfterCancel += cancelling; },
                      [&] { return cancelling = clock.isValid() && clock.elapsed() > 300; }});
    clock.start();
    QImage picture;
    EXPECT_EQ(scanner.acquire(picture), ScanResult::Cancelled);
    // The cancel is asked for after 300 ms, so this leaves under three seconds for the scanner to
    // give up.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(picture.isNull());
    EXPECT_TRUE(scanner.cancelled());
    EXPECT_EQ(progressAfterCancel, 0);
    // A cancelled scanner asks nothing more of the device.
    EXPECT_EQ(scanner.acquire(picture), ScanResult::Cancelled);
    // The configuration still has its device; the list is empty because the scanner was cancelled.
    EXPECT_TRUE(scanner.devices().empty());
}

TEST(Scanner, AnEmptyFeederSaysSo)
{
    const SaneTestConfig config;
    Scanner scanner;
    openTestDevice(scanner);
    // The answer follows the chosen source: false with the source in force at the start, true once
    // the feeder is selected below.
    EXPECT_FALSE(scanner.feedsDocuments());
    ASSERT_TRUE(scanner.choices(QStringLiteral("source")).size() >= 2);
    ASSERT_TRUE(scanner.setValue(QStringLiteral("source"), QStringLiteral("Automatic Document Feeder")));
    EXPECT_TRUE(scanner.feedsDocuments());
    // An unknown option is refused by the return value. An exception here would fail the test, as
    // nothing catches it.
    EXPECT_FALSE(scanner.setValue(QStringLiteral("no-such-option"), QStringLiteral("1")));
    // Half an inch at 10 dpi is about 5 pixels a side, which keeps the ten pages quick.
    scanner.apply({10, false, QSizeF(0.5, 0.5)});
    QImage picture;
    int pages = 0;
    ScanResult result = ScanResult::Acquired;
    // The limit of 20 ends the loop even if the feeder never reports that it is empty. The
    // eleventh call returns NoDocuments and is not counted.
    while (pages < 20 && (result = scanner.acquire(picture)) == ScanResult::Acquired)
        ++pages;
    EXPECT_EQ(pages, 10); // the test feeder holds ten sheets
    EXPECT_EQ(result, ScanResult::NoDocuments);
}

// A driver stops its reader thread as soon as the last byte of a page has been read, while
// that thread may still be tidying up. Page after page, the program keeps answering.
TEST(Scanner, PageAfterPageTheProgramKeepsAnswering)
{
    const SaneTestConfig config({QStringLiteral("resolution 1.0")});
    Scanner scanner;
    scanner.setTimeouts(10000, 10000);
    openTestDevice(scanner);
    ASSERT_TRUE(scanner.setValue(QStringLiteral("source"), QStringLiteral("Automatic Document Feeder")));
    constexpr int kAsks = 2000;
    int pages = 0, empty = 0;
    QImage picture;
    for (int i = 0; i < kAsks; ++i) {
        // The test feeder is empty at every eleventh ask and full again at the next.
        const ScanResult result = scanner.acquire(picture);
        // A result of another kind is counted in neither sum, so the two totals below would no
        // longer add up to kAsks.
        pages += result == ScanResult::Acquired;
        empty += result == ScanResult::NoDocuments;
    }
    // 2000 asks hold 181 full rounds of eleven and 9 more asks, which makes 181 empty answers and
    // 1819 pages.
    EXPECT_EQ(pages, kAsks - kAsks / 11);
    EXPECT_EQ(empty, kAsks / 11);
}

// A scanner program that misbehaves (a stand-in script) never keeps a call waiting past
// its bound; the program is let go and every later call fails the same way.
TEST(Scanner, AProgramThatMisbehavesFailsWithinItsBound)
{
    const orv::test::TempDir dir;
    const struct {
        const char *name;
        const char *script; // empty: no program at all
        bool cancel;
        QString error;
    } cases[] = {
        {"missing", nullptr, false, QStringLiteral("The scanner program %1 cannot be started")},
        {"ends at once", "exit 3", false, QStringLiteral("The scanner program stopped unexpectedly.")},
        {"silent", "exec sleep 60", false, orv::scan::kScannerSilentMessage},
        {"deaf to Cancel", "exec sleep 60", true, orv::scan::kScannerSilentMessage},
        {"garbage", "printf 'garbage!'; exec sleep 60", false,
         QStringLiteral("The scanner program sent a damaged answer.")},
    };
    for (const auto &c : cases) {
        // Spaces become hyphens, as in "ends-at-once", so each case has a file of its own. For
        // "missing" nothing is written and the path leads nowhere.
        const QString path = dir.file(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        if (c.script) {
            orv::test::writeFile(path, QByteArray("#!/bin/sh\n") + c.script + '\n');
            // The script is started as a program through its #! line, which needs the execute
            // permission.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        Scanner::setProgram(path);
        QElapsedTimer clock;
        clock.start();
        {
            Scanner scanner;
            // In the cancel case the first bound is 60000, far beyond the 5000 ms checked below.
            // The call has to end through the cancel at 200 ms and the second bound of 500.
            scanner.setTimeouts(c.cancel ? 60000 : 500, 500);
            if (c.cancel)
                scanner.setHooks({{}, [&] { return clock.elapsed() > 200; }});
            // One of the messages has a place for the path. Calling arg() on the others would make
            // Qt print a warning about a missing marker.
            const QString expected = c.error.contains(QLatin1String("%1")) ? c.error.arg(path) : c.error;
            EXPECT_TRUE(errorOf([&] { scanner.devices(); }).startsWith(expected)) << c.name;
            if (c.cancel) // the user has asked to stop: nothing more is asked
                EXPECT_TRUE(scanner.cancelled() && scanner.devices().empty()) << c.name;
            else
                EXPECT_TRUE(errorOf([&] { scanner.devices(); }).startsWith(expected)) << c.name << " (again)";
        }
        // The inner block has already destroyed the scanner, so the measured time includes its
        // destructor. Waiting there for a script that sleeps 60 seconds would fail this check.
        EXPECT_LT(clock.elapsed(), 5000) << c.name;
    }
    // The program is set for the class and not for one scanner, so the last script's path would
    // otherwise stay in force after this test.
    Scanner::setProgram({});
}

} // namespace
