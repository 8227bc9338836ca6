/*
 * Runs one scanning session for a screen: finds the devices, lets the user choose one and brings
 * in the pages as images. FindDevices() comes first, as it claims the program-wide run flag and
 * fills the device list that chosenDevice(), PickDevice() and Acquire() read; the claim lasts
 * until the object is destroyed. One progress window serves the search and the scan. showStep()
 * gives it a label and a stretch of the bar, and the hooks handed to the scanner move the bar
 * inside that stretch and report a press of Cancel.
 */
#include "photos/Scanning.h"

#include "controls/ModalRunner.h"
#include "foundation/UserPrefs.h"
#include "platform/core/MessageService.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>

using orv::scan::EScanError;
using orv::scan::ScanResult;

namespace {

// Shared by all TScanRun objects; being atomic, it can be tested and claimed in one step.
std::atomic<bool> g_runActive{false};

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
            // The label is what the user reads, while the device name travels with the item,
            // because chosen() must return the name that chosenDevice() compares.
            item->setData(Qt::UserRole, device.name);
            if (device.name == current)
                m_list->setCurrentItem(item);
        }
        // Without a match the first row is preselected; with no devices there is still no current
        // item and chosen() gives an empty string.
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

TScanRun::TScanRun(QWidget *owner) : m_owner(owner)
{
    // The device reports 0 to 100 for the step at hand, which is scaled into m_from..m_to: on the
    // second page the stretch is 100 to 200, so 50 percent puts the bar at 150.
    m_scanner.setHooks({[this](int percent) {
                            if (m_progress && !m_progress->wasCanceled())
                                m_progress->setValue(m_from + (m_to - m_from) * percent / 100);
                        },
                        [this] { return m_progress && m_progress->wasCanceled(); }});
}

TScanRun::~TScanRun()
{
    // A run that FindDevices() refused never set m_active, so its end does not release the claim
    // of the run that is still going.
    if (m_active)
        g_runActive = false;
}

const std::vector<orv::scan::ScanDevice> &TScanRun::devices() const
{
    return m_devices;
}

void TScanRun::showStep(const QString &label, int from, int to)
{
    if (!m_progress) {
        m_progress = std::make_unique<QProgressDialog>(m_owner);
        m_progress->setObjectName(QStringLiteral("ScanProgress"));
        m_progress->setWindowTitle(QStringLiteral("Scanning"));
        m_progress->setWindowModality(Qt::ApplicationModal);
        // Left on, these two would reset and hide the window as soon as the bar reached its
        // maximum, which the last page does.
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setMinimumDuration(300);
        m_progress->setRange(0, 100);
    }
    m_progress->setLabelText(label);
    m_progress->setValue(from);
    m_from = from;
    m_to = to;
}

bool TScanRun::FindDevices()
{
    // A second search by the same object keeps its claim; exchange() returns the former value, so
    // true means that another object holds it.
    if (!m_active) {
        if (g_runActive.exchange(true))
            return false; // a scan is already running from another screen
        m_active = true;
    }
    showStep(QStringLiteral("Looking for scanners..."), 0, 0);
    try {
        m_devices = m_scanner.devices();
    } catch (...) {
        m_progress->hide();
        throw;
    }
    m_progress->hide();
    // Tested before the empty list, so that a cancelled search does not claim that no scanner is
    // installed.
    if (m_scanner.cancelled())
        return false;
    if (m_devices.empty()) {
        orv::Messages().messageDlg(kNoScannerMessage, orv::MsgDlgType::Error, orv::mbOK, 0);
        return false;
    }
    return true;
}

QString TScanRun::chosenDevice() const
{
    // The kept name counts only while that device is in the list; the preference itself is not
    // changed by falling back to the first one.
    const QString kept = ReadUserPrefString(kScannerPref, QString());
    for (const auto &device : m_devices)
        if (device.name == kept)
            return kept;
    return m_devices.empty() ? QString() : m_devices.front().name;
}

bool TScanRun::PickDevice()
{
    TSelectScannerDialog dialog(m_owner, m_devices, chosenDevice());
    if (orv::controls::ShowModal(dialog) != QDialog::Accepted || dialog.chosen().isEmpty())
        return false;
    WriteUserPrefString(kScannerPref, dialog.chosen());
    return true;
}

std::vector<QImage> TScanRun::Acquire(const orv::scan::ScanSettings &settings, int pages, int *dotsPerInch)
{
    std::vector<QImage> acquired;
    if (pages <= 0 || m_devices.empty())
        return acquired;
    try {
        showStep(QStringLiteral("Connecting to the scanner..."), 0, 0);
        m_scanner.open(chosenDevice());
        m_scanner.apply(settings);
        const bool feeder = m_scanner.feedsDocuments();
        // Asked before scanning: after a scan that did not end with a picture the device
        // may take its time to stop, and nothing then waits for it.
        const int dpi = qRound(m_scanner.value(QStringLiteral("resolution")).toDouble());
        if (m_scanner.cancelled()) {
            m_progress->hide();
            return {};
        }
        // Each page owns 100 units of the bar: three pages give 0 to 300.
        m_progress->setRange(0, 100 * pages);
        for (int page = 0; page < pages; ++page) {
            if (page > 0 && !feeder) {
                m_progress->hide();
                const int answer = orv::Messages().messageDlg(
                    QStringLiteral("Place page %1 of %2 on the scanner, then press OK.").arg(page + 1).arg(pages),
                    orv::MsgDlgType::Confirmation, orv::mbOK | orv::mbCancel, 0);
                // Cancel here also drops the pages already scanned, as an empty result is how
                // callers see a cancelled run.
                if (answer != orv::mrOk)
                    return {};
                m_progress->show();
            }
            showStep(QStringLiteral("Scanning page %1 of %2...").arg(page + 1).arg(pages), 100 * page, 100 * (page + 1));
            QImage picture;
            const ScanResult result = m_scanner.acquire(picture);
            if (result == ScanResult::Cancelled) {
                m_progress->hide();
                return {};
            }
            // An empty feeder is an error on the first page only: with five pages asked for and
            // three sheets loaded, three pictures are returned.
            if (result == ScanResult::NoDocuments) {
                if (acquired.empty())
                    throw EScanError(QStringLiteral("There is no paper in the scanner's document feeder."));
                break; // the feeder ran out: the document ends here
            }
            acquired.push_back(picture);
        }
        // Reached only when the loop ends normally; after a cancel or a failure the caller's
        // variable keeps its value.
        if (dotsPerInch)
            *dotsPerInch = dpi;
    } catch (...) {
        m_progress->hide();
        throw;
    }
    m_progress->hide();
    return acquired;
}
