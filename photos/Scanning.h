#pragma once
// Scanning for the photo and scanned-document screens. A TScanRun is one use of the
// scanners from a screen: it finds the SANE devices, lets the user pick one (kept in the
// user's preferences) and acquires pages from it. The device work runs in the scanner
// program (orv::scan::Scanner) while a progress window with a Cancel button shows; every
// wait is bounded, so that a slow, silent or stuck device never freezes the program. Only
// one run is active at a time.

#include "platform/scan/Scanner.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class QProgressDialog;
class QWidget;

// UserP.ini key of the chosen scanner's SANE name.
inline const QString kScannerPref = QStringLiteral("Scanner");
// The message when no scanner is found.
inline const QString kNoScannerMessage =
    QStringLiteral("You must have a scanner installed.\r\n\r\nPlease install a scanner and try again.");

class TScanRun {
public:
    explicit TScanRun(QWidget *owner);
    ~TScanRun();
    TScanRun(const TScanRun &) = delete;
    TScanRun &operator=(const TScanRun &) = delete;

    // Looks for scanners; false, after the no-scanner message, when there is none (or the
    // search was cancelled, or another run is active).
    bool FindDevices();
    const std::vector<orv::scan::ScanDevice> &devices() const;
    // The device that scans: the one kept in the preferences while it is present, else the
    // first found.
    QString chosenDevice() const;
    // Shows the found devices; the one chosen is kept in the preferences. False when
    // cancelled.
    bool PickDevice();
    // Acquires `pages` pictures from the chosen device with `settings`; between the pages
    // of a flatbed the user is asked to place the next one. Empty when cancelled. A feeder
    // that runs out ends the document early. Device failures throw EScanError; nothing
    // acquired is then returned. `dotsPerInch` receives the resolution used (0: unknown).
    std::vector<QImage> Acquire(const orv::scan::ScanSettings &settings, int pages, int *dotsPerInch = nullptr);

private:
    // Shows `label` in the progress window, its bar going from `from` to `to` as the
    // device reports.
    void showStep(const QString &label, int from, int to);

    QWidget *m_owner;
    orv::scan::Scanner m_scanner;
    std::vector<orv::scan::ScanDevice> m_devices;
    std::unique_ptr<QProgressDialog> m_progress;
    int m_from = 0;
    int m_to = 0;
    bool m_active = false;
};
