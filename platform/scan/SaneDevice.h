#pragma once
// SANE itself, for the scanner program (orv_scanner) alone: screens reach scanners through
// Scanner (Scanner.h), which runs that program. A SaneLibrary object keeps the library
// initialised for its lifetime (the configuration, including SANE_CONFIG_DIR, is read when
// the first one is made); it lists the devices and opens one as a ScanSession, which sets
// the options that the device offers and acquires pictures. Calls on one session come from
// one thread at a time; only cancel() may be called from another thread while a picture is
// acquired.

#include "platform/scan/Scanner.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace orv::scan {

class ScanSession;

class SaneLibrary {
public:
    SaneLibrary(); // throws EScanError
    ~SaneLibrary();
    SaneLibrary(const SaneLibrary &) = delete;
    SaneLibrary &operator=(const SaneLibrary &) = delete;

    std::vector<ScanDevice> devices();
    // Opens the device named `name`; throws EScanError when it cannot be opened.
    std::unique_ptr<ScanSession> open(const QString &name);
};

class ScanSession {
public:
    ~ScanSession();
    ScanSession(const ScanSession &) = delete;
    ScanSession &operator=(const ScanSession &) = delete;

    using Result = ScanResult;

    // Sets what of `settings` the device offers, keeping values inside its ranges.
    void apply(const ScanSettings &settings);
    // The choices of a string option; empty when the device has no such option.
    QStringList choices(const QString &option) const;
    // The current value of an option as text; empty when there is none.
    QString value(const QString &option) const;
    // Sets a string option, or a numeric one (a range value is kept inside the range, a
    // list value becomes the nearest offered); false when the device does not offer it.
    bool setValue(const QString &option, const QString &text);
    bool setValue(const QString &option, double number);
    // True when the selected source is a document feeder.
    bool feedsDocuments() const;

    // Acquires one picture into `picture`: two-colour pictures as QImage::Format_Mono
    // (black where the device says black), gray as Grayscale8, colour as RGB888.
    // `progress` receives 0..100. Cancelled: cancel() was called; NoDocuments: the feeder
    // is empty. Throws EScanError with the device's reason on any other failure. A scan
    // that did not end with a picture is left to endScan().
    Result acquire(QImage &picture, const std::function<void(int)> &progress = {});
    // Ends a scan that acquire() left unfinished. Apart from acquire() because a driver
    // may hang here (SANE stops its reader thread at any instruction), so the caller
    // reports the outcome first.
    void endScan();
    // Asks the device to stop as soon as it can; safe from another thread.
    void cancel();
    bool cancelled() const { return m_cancelled; }

private:
    friend class SaneLibrary;
    explicit ScanSession(void *handle);
    int optionIndex(const QString &name) const;

    void *m_handle;
    std::atomic<bool> m_cancelled{false};
    bool m_unfinished = false; // acquire() left a scan for endScan()
    std::mutex m_stopping;     // one sane_cancel at a time
};

} // namespace orv::scan
