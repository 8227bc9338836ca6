#include "photos/Scanning.h"

#include "controls/ModalRunner.h"
#include "foundation/UserPrefs.h"
#include "platform/core/MessageService.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <thread>

using orv::scan::EScanError;
using orv::scan::ScanSession;

// What the worker and the screen share. The worker owns it as long as it runs, so that a
// device that never returns cannot take the screen with it.
struct TScanWork {
    std::unique_ptr<orv::scan::SaneLibrary> sane;
    std::unique_ptr<ScanSession> session;
    std::atomic<ScanSession *> current{nullptr};
    std::atomic<bool> cancelRequested{false};
    std::atomic<bool> done{true};
    std::atomic<int> percent{0};
    std::exception_ptr failure;

    std::vector<orv::scan::ScanDevice> devices;
    QString deviceName;
    orv::scan::ScanSettings settings;
    bool feeder = false;
    ScanSession::Result result = ScanSession::Result::Acquired;
    QImage picture;
};

namespace {

// How long a device may take to stop after Cancel before the screen gives up on it.
constexpr int kGiveUpMs = 10000;

std::atomic<bool> g_runActive{false};

void requestCancel(TScanWork &w)
{
    w.cancelRequested = true;
    if (ScanSession *session = w.current)
        session->cancel();
}

void findDevicesStep(TScanWork &w)
{
    w.sane = std::make_unique<orv::scan::SaneLibrary>();
    w.devices = w.sane->devices();
}

void openStep(TScanWork &w)
{
    w.session = w.sane->open(w.deviceName);
    w.current = w.session.get();
    if (w.cancelRequested)
        w.session->cancel();
    w.session->apply(w.settings);
    w.feeder = w.session->feedsDocuments();
}

void acquireStep(TScanWork &w)
{
    w.result = w.session->acquire(w.picture, [&w](int p) { w.percent = p; });
}

// The list of devices of "Pick Scanner".
class TSelectScannerDialog : public QDialog {
public:
    TSelectScannerDialog(QWidget *owner, const std::vector<orv::scan::ScanDevice> &devices, const QString &current)
        : QDialog(owner)
    {
        setObjectName(QStringLiteral("TSelectScannerDialog"));
        setWindowTitle(QStringLiteral("Select Source"));
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("SourceList"));
        for (const auto &device : devices) {
            auto *item = new QListWidgetItem(device.label(), m_list);
            item->setData(Qt::UserRole, device.name);
            if (device.name == current)
                m_list->setCurrentItem(item);
        }
        if (!m_list->currentItem())
            m_list->setCurrentRow(0);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Select"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_list);
        layout->addWidget(buttons);
    }
    QString chosen() const { return m_list->currentItem() ? m_list->currentItem()->data(Qt::UserRole).toString() : QString(); }

private:
    QListWidget *m_list;
};

} // namespace

TScanRun::TScanRun(QWidget *owner) : m_owner(owner), m_work(std::make_shared<TScanWork>()) {}

TScanRun::~TScanRun()
{
    // A worker that never came back keeps the device until it does; otherwise the device
    // and the library are let go here.
    if (!m_abandoned && m_work->done) {
        m_work->session.reset();
        m_work->sane.reset();
    }
    if (m_active)
        g_runActive = false;
}

const std::vector<orv::scan::ScanDevice> &TScanRun::devices() const
{
    return m_work->devices;
}

bool TScanRun::runStep(const QString &label, int from, int to, void (*step)(TScanWork &))
{
    if (!m_progress) {
        m_progress = std::make_unique<QProgressDialog>(m_owner);
        m_progress->setObjectName(QStringLiteral("ScanProgress"));
        m_progress->setWindowTitle(QStringLiteral("Scanning"));
        m_progress->setWindowModality(Qt::ApplicationModal);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setMinimumDuration(300);
        m_progress->setRange(0, 100);
        QObject::connect(m_progress.get(), &QProgressDialog::canceled, [work = m_work] { requestCancel(*work); });
    }
    m_progress->setLabelText(label);
    m_progress->setValue(from);

    std::shared_ptr<TScanWork> work = m_work;
    work->percent = 0;
    work->failure = nullptr;
    work->done = false;
    std::thread([work, step] {
        try {
            step(*work);
        } catch (...) {
            work->failure = std::current_exception();
        }
        work->done = true;
    }).detach();

    QEventLoop loop;
    QTimer timer;
    QElapsedTimer sinceCancel;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (work->done) {
            loop.quit();
            return;
        }
        if (m_progress->wasCanceled() && !work->cancelRequested)
            requestCancel(*work);
        if (work->cancelRequested && !sinceCancel.isValid())
            sinceCancel.start();
        if (sinceCancel.isValid() && sinceCancel.elapsed() > kGiveUpMs) {
            m_abandoned = true;
            loop.quit();
            return;
        }
        if (!work->cancelRequested)
            m_progress->setValue(from + (to - from) * work->percent / 100);
    });
    timer.start(20);
    loop.exec();
    timer.stop();
    if (m_abandoned) {
        m_progress->hide();
        throw EScanError(QStringLiteral("The scanner does not answer. Switch it off and on and try again."));
    }
    if (work->failure) {
        m_progress->hide();
        std::rethrow_exception(work->failure);
    }
    if (work->cancelRequested) {
        m_progress->hide();
        return false;
    }
    return true;
}

bool TScanRun::FindDevices()
{
    if (!m_active) {
        if (g_runActive.exchange(true))
            return false; // a scan is already running from another screen
        m_active = true;
    }
    if (!runStep(QStringLiteral("Looking for scanners..."), 0, 0, findDevicesStep))
        return false;
    if (m_progress)
        m_progress->hide();
    if (m_work->devices.empty()) {
        orv::Messages().messageDlg(kNoScannerMessage, orv::MsgDlgType::Error, orv::mbOK, 0);
        return false;
    }
    return true;
}

QString TScanRun::chosenDevice() const
{
    const QString kept = ReadUserPrefString(kScannerPref, QString());
    for (const auto &device : m_work->devices)
        if (device.name == kept)
            return kept;
    return m_work->devices.empty() ? QString() : m_work->devices.front().name;
}

bool TScanRun::PickDevice()
{
    TSelectScannerDialog dialog(m_owner, m_work->devices, chosenDevice());
    if (orv::controls::ShowModal(dialog) != QDialog::Accepted || dialog.chosen().isEmpty())
        return false;
    WriteUserPrefString(kScannerPref, dialog.chosen());
    return true;
}

std::vector<QImage> TScanRun::Acquire(const orv::scan::ScanSettings &settings, int pages, int *dotsPerInch)
{
    std::vector<QImage> acquired;
    if (pages <= 0 || m_work->devices.empty())
        return acquired;
    m_work->deviceName = chosenDevice();
    m_work->settings = settings;
    if (!runStep(QStringLiteral("Connecting to the scanner..."), 0, 0, openStep))
        return {};
    m_progress->setRange(0, 100 * pages);
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !m_work->feeder) {
            m_progress->hide();
            const int answer = orv::Messages().messageDlg(
                QStringLiteral("Place page %1 of %2 on the scanner, then press OK.").arg(page + 1).arg(pages),
                orv::MsgDlgType::Confirmation, orv::mbOK | orv::mbCancel, 0);
            if (answer != orv::mrOk)
                return {};
            m_progress->show();
        }
        if (!runStep(QStringLiteral("Scanning page %1 of %2...").arg(page + 1).arg(pages), 100 * page,
                     100 * (page + 1), acquireStep))
            return {};
        if (m_work->result == ScanSession::Result::Cancelled)
            return {};
        if (m_work->result == ScanSession::Result::NoDocuments) {
            if (acquired.empty())
                throw EScanError(QStringLiteral("There is no paper in the scanner's document feeder."));
            break; // the feeder ran out: the document ends here
        }
        acquired.push_back(m_work->picture);
    }
    m_progress->hide();
    if (dotsPerInch)
        *dotsPerInch = qRound(m_work->session->value(QStringLiteral("resolution")).toDouble());
    return acquired;
}
