/*
 * Holds one runner for the whole program; ShowModal passes the dialog to it when it is set and
 * otherwise calls exec on the dialog.
 */
#include "controls/ModalRunner.h"

namespace orv::controls {

namespace {

ModalRunner &runner()
{
    static ModalRunner current;
    return current;
}

} // namespace

ModalRunner SetModalRunner(ModalRunner next)
{
    ModalRunner previous = std::move(runner());
    // Assigned straight after the move, since a moved-from std::function has no defined content.
    runner() = std::move(next);
    return previous;
}

int ShowModal(QDialog &dialog)
{
    if (runner())
        return runner()(dialog);
    return dialog.exec();
}

} // namespace orv::controls
