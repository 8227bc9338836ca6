#pragma once
// The text dialog that the text and label tools and double-click editing open. The
// dialog screens register the real one; without it a plain input question through the
// message service stands in (so the surface works, and tests can answer it).

#include <QString>

#include <functional>

class QWidget;

namespace orv::sketch {

struct TKRTextDialogRequest {
    QString Text;
    int Angle = 0;
    bool ShowRotate = true; // the label tool hides the rotate button
};

// Shows the dialog on `request`; true when it closed with OK, with the text and angle
// chosen written back into `request`.
using TKRTextDialogHook = std::function<bool(QWidget *parent, TKRTextDialogRequest &request)>;

void SetTextDialogHook(TKRTextDialogHook hook);
bool RunTextDialog(QWidget *parent, TKRTextDialogRequest &request);

} // namespace orv::sketch
