#pragma once
// The pictures of the main window's tool buttons and of the claim tree's document kinds.
// Each is the desktop icon theme's picture of its freedesktop name where the theme has
// one (the program falls back on the Adwaita theme), else a picture drawn here, so that
// every button shows a picture whatever is installed.

#include <QIcon>
#include <QPixmap>

// The picture of a tool button by its object name ("SBClaim", ...); null for an unknown
// name.
QIcon ToolButtonPicture(const QString &buttonName);
// Only the drawn picture of the button (what shows when the theme has none).
QIcon DrawnToolButtonPicture(const QString &buttonName);
// The 16-pixel picture of a claim tree section of document kind `kind` (that of its
// new-document button; kind 0: the claim's data); a null pixmap for a kind without one.
QPixmap DocumentKindPicture(int kind);
