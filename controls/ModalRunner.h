#pragma once
// Shows the controls' own modal dialogs (calculators, calendar). Tests replace the runner
// to work the dialog and close it without a modal loop.

#include <QDialog>

#include <functional>

namespace orv::controls {

using ModalRunner = std::function<int(QDialog &dialog)>;

// Returns the previous runner; an empty runner restores QDialog::exec.
ModalRunner SetModalRunner(ModalRunner runner);
int ShowModal(QDialog &dialog);

// Puts `runner` in place for the lifetime of the object and then the previous one back.
class ScopedModalRunner {
public:
    explicit ScopedModalRunner(ModalRunner runner) : m_previous(SetModalRunner(std::move(runner))) {}
    ~ScopedModalRunner() { SetModalRunner(std::move(m_previous)); }
    ScopedModalRunner(const ScopedModalRunner &) = delete;
    ScopedModalRunner &operator=(const ScopedModalRunner &) = delete;

private:
    ModalRunner m_previous;
};

} // namespace orv::controls
