#pragma once
// Points the scanner program at a SANE configuration of the test's own: a dll.conf naming
// only SANE's "test" backend (or nothing, for a machine without a scanner) and a test.conf
// with the given lines, in a folder of this object's own. The scanner program reads it
// when a Scanner starts it, so each test case (and each object within one) has its own
// configuration, whatever ran before in the same process. The tests run the scanner
// program of this build (orv_scan_testsupport).

#include "platform/scan/Scanner.h"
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
        : m_hadPrevious(qEnvironmentVariableIsSet("SANE_CONFIG_DIR")), m_previous(qgetenv("SANE_CONFIG_DIR"))
    {
        orv::scan::Scanner::setProgram(QStringLiteral(ORV_SCANNER_PROGRAM));
        orv::test::writeFile(m_dir.filePath(QStringLiteral("dll.conf")), withDevice ? "test\n" : "");
        // The tests' own defaults: a small gray page of 80 x 100 mm at 50 dpi, quick to scan.
        QStringList lines{QStringLiteral("number_of_devices 1"),
                          QStringLiteral("mode Gray"),
                          QStringLiteral("depth 8"),
                          QStringLiteral("resolution_min 1.0"),
                          QStringLiteral("resolution_max 1200.0"),
                          QStringLiteral("resolution_quant 1.0"),
                          QStringLiteral("resolution 50.0"),
                          QStringLiteral("test-picture \"Solid black\""),
                          QStringLiteral("geometry_min 0.0"),
                          QStringLiteral("geometry_max 200.0"),
                          QStringLiteral("geometry_quant 1.0"),
                          QStringLiteral("tl_x 0.0"),
                          QStringLiteral("tl_y 0.0"),
                          QStringLiteral("br_x 80.0"),
                          QStringLiteral("br_y 100.0")};
        lines += testLines;
        orv::test::writeFile(m_dir.filePath(QStringLiteral("test.conf")), lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        // Without a trailing ':' SANE reads only this folder, not the machine's own.
        qputenv("SANE_CONFIG_DIR", m_dir.path().toLocal8Bit());
    }
    ~SaneTestConfig()
    {
        if (m_hadPrevious)
            qputenv("SANE_CONFIG_DIR", m_previous);
        else
            qunsetenv("SANE_CONFIG_DIR");
    }
    SaneTestConfig(const SaneTestConfig &) = delete;
    SaneTestConfig &operator=(const SaneTestConfig &) = delete;

private:
    const bool m_hadPrevious;
    const QByteArray m_previous;
    QTemporaryDir m_dir;
};
