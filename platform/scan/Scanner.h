#pragma once
// Scanners and cameras through SANE. A SaneLibrary object keeps the library initialised
// for its lifetime (the configuration, including SANE_CONFIG_DIR, is read when it is
// made); it lists the devices and opens one as a ScanSession, which sets the options that
// the device offers and acquires pictures. Calls on one session come from one thread at a
// time; only cancel() may be called from another thread while a picture is acquired.

#include "platform/core/Errors.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace orv::scan {

// A failure of the scanner or of the SANE library, with the device's reason.
class EScanError : public orv::Exception {
public:
    using Exception::Exception;
};

struct ScanDevice {
    QString name; // SANE's device name, which opens it
    QString vendor;
    QString model;
    QString type;
    // "vendor model (name)" for lists.
    QString label() const;
};

// What a scan asks of the device; each part is set only where the device offers it.
struct ScanSettings {
    double dotsPerInch = 0;     // 0: the device's own
    bool blackAndWhite = false; // lineart (or gray at 1 bit)
    QSizeF areaInches;          // from the top-left corner; empty: the device's own
};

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

    enum class Result { Acquired, Cancelled, NoDocuments };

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
    // is empty. Throws EScanError with the device's reason on any other failure.
    Result acquire(QImage &picture, const std::function<void(int)> &progress = {});
    // Asks the device to stop as soon as it can; safe from another thread.
    void cancel();
    bool cancelled() const { return m_cancelled; }

private:
    friend class SaneLibrary;
    explicit ScanSession(void *handle);
    int optionIndex(const QString &name) const;

    void *m_handle;
    std::atomic<bool> m_cancelled{false};
};

} // namespace orv::scan
