#pragma once
// Scanners and cameras through SANE. SANE and its device drivers run in a program of their
// own, orv_scanner, started by each Scanner object and ended with it: a driver that hangs,
// crashes or breaks its own memory (SANE stops a driver's reader thread at any instruction,
// so a Cancel can leave a lock held for ever) takes only that program with it. Every call
// waits with a bound: it fails when the program stays silent too long, and after Cancel
// it gives up on a program that does not stop. The program reads SANE's configuration,
// SANE_CONFIG_DIR among it, when it starts.

#include "platform/core/Errors.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QProcess;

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

// Acquired: a picture came; Cancelled: the user stopped the scan; NoDocuments: the feeder
// is empty.
enum class ScanResult { Acquired, Cancelled, NoDocuments };

// What a waiting Scanner tells the screen and asks of it, on the calling thread while the
// event loop runs.
struct ScanHooks {
    std::function<void(int)> progress;     // 0..100 of the picture being acquired
    std::function<bool()> cancelRequested; // true once the user has asked to stop
};

// The message when the scanner program does not answer in time or does not stop after
// Cancel.
inline const QString kScannerSilentMessage =
    QStringLiteral("The scanner does not answer. Switch it off and on and try again.");

class Scanner {
public:
    Scanner();
    ~Scanner(); // ends the program, killing it when it does not end in a few seconds
    Scanner(const Scanner &) = delete;
    Scanner &operator=(const Scanner &) = delete;

    // The scanner program; by default orv_scanner in the running program's folder.
    static void setProgram(const QString &path);
    static QString program();

    void setHooks(ScanHooks hooks) { m_hooks = std::move(hooks); }
    // How long the program may stay silent during a call, and how long it may take to
    // stop after Cancel, before the call fails with kScannerSilentMessage.
    void setTimeouts(int silentMs, int cancelMs);
    // True once the user has asked to stop: every later call asks nothing of the device
    // and returns an empty result (acquire: Cancelled).
    bool cancelled() const { return m_cancelled; }

    // Each call throws EScanError with the device's reason, or when the program cannot be
    // started, ends, sends a damaged answer or does not answer in time.
    std::vector<ScanDevice> devices();
    // Opens the device named `name` for the calls below.
    void open(const QString &name);
    // Sets what of `settings` the device offers, keeping values inside its ranges.
    void apply(const ScanSettings &settings);
    // The choices of a string option; empty when the device has no such option.
    QStringList choices(const QString &option);
    // The current value of an option as text; empty when there is none.
    QString value(const QString &option);
    // Sets an option from text (a number for a numeric option, kept inside its range or
    // made the nearest offered); false when the device does not offer it.
    bool setValue(const QString &option, const QString &text);
    // True when the selected source is a document feeder.
    bool feedsDocuments();
    // Acquires one picture: two-colour pictures as QImage::Format_Mono (black where the
    // device says black), gray as Grayscale8, colour as RGB888; progress goes to the hooks.
    ScanResult acquire(QImage &picture);

private:
    struct Answer;
    Answer ask(int kind, const QVariantList &values = {});
    // Asks for a Done answer and gives its values; empty once cancelled.
    QVariantList askDone(int kind, const QVariantList &values = {});
    void start();
    void send(int kind, const QVariantList &values = {});
    [[noreturn]] void fail(const QString &message);

    std::unique_ptr<QProcess> m_process;
    QByteArray m_received;
    QString m_broken; // why the program is gone, for every later call
    ScanHooks m_hooks;
    int m_silentMs;
    int m_cancelMs;
    bool m_cancelled = false;
};

} // namespace orv::scan
