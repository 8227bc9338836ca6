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

} // namespace orv::controls
