#pragma once
// Points SANE at a configuration of the tests' own: a dll.conf naming only SANE's "test"
// backend (or nothing, for a machine without a scanner) and a test.conf with the given
// lines. SANE reads SANE_CONFIG_DIR once per process, so every test of a process uses the
// same folder and each SaneTestConfig rewrites the files in it; SANE reads them again
// whenever the library is started.

#include "platform/testsupport/TestSupport.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

class SaneTestConfig {
public:
    // `testLines` are lines of test.conf (for example "read-status-code \"SANE_STATUS_JAMMED\"");
    // later lines win over earlier ones. Without `withDevice` the dll.conf is empty and no
    // device is found.
    explicit SaneTestConfig(const QStringList &testLines = {}, bool withDevice = true)
    {
        const QString dir = folder();
        orv::test::writeFile(dir + QStringLiteral("/dll.conf"), withDevice ? "test\n" : "");
        // The test backend keeps values of an earlier configuration in the same process,
        // so every value that a test may change is written each time.
        QStringList lines{QStringLiteral("number_of_devices 1"),
                          QStringLiteral("mode Gray"),
                          QStringLiteral("depth 8"),
                          QStringLiteral("hand-scanner false"),
                          QStringLiteral("three-pass false"),
                          QStringLiteral("resolution_min 1.0"),
                          QStringLiteral("resolution_max 1200.0"),
                          QStringLiteral("resolution_quant 1.0"),
                          QStringLiteral("resolution 50.0"),
                          QStringLiteral("test-picture \"Solid black\""),
                          QStringLiteral("read-limit false"),
                          QStringLiteral("read-limit-size 1"),
                          QStringLiteral("read-delay false"),
                          QStringLiteral("read-delay-duration 1000"),
                          QStringLiteral("read-status-code \"Default\""),
                          QStringLiteral("geometry_min 0.0"),
                          QStringLiteral("geometry_max 200.0"),
                          QStringLiteral("geometry_quant 1.0"),
                          QStringLiteral("tl_x 0.0"),
                          QStringLiteral("tl_y 0.0"),
                          QStringLiteral("br_x 80.0"),
                          QStringLiteral("br_y 100.0")};
        lines += testLines;
        orv::test::writeFile(dir + QStringLiteral("/test.conf"), lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    ~SaneTestConfig() { orv::test::writeFile(folder() + QStringLiteral("/dll.conf"), ""); }
    SaneTestConfig(const SaneTestConfig &) = delete;
    SaneTestConfig &operator=(const SaneTestConfig &) = delete;

private:
    static QString folder()
    {
        static QTemporaryDir dir;
        static const bool pointed = [] {
            // Without a trailing ':' SANE reads only this folder, not the machine's own.
            return qputenv("SANE_CONFIG_DIR", dir.path().toLocal8Bit());
        }();
        Q_UNUSED(pointed);
        return dir.path();
    }
};
