#pragma once
// The windows of other subsystems that the main window's exchange commands open (the XML
// assignment dialog, the mapping export, the contents workbook, the handheld transfer
// window, the mail windows, the warehouse toolbox and its messages). Each subsystem
// registers its window under its class name when the program starts; a command whose
// window is not registered meets a programming error.

#include <QString>

#include <functional>

class QWidget;

// What a window reports back when it closes (the warehouse toolbox's flags).
struct TExchangeWindowResult {
    bool downloadedSharedFiles = false;
    bool newMessages = false;
};

using TExchangeWindowOpener = std::function<TExchangeWindowResult(QWidget *owner)>;

void RegisterExchangeWindow(const QString &className, TExchangeWindowOpener opener);
// The opener registered under `className`; empty when none is.
TExchangeWindowOpener FindExchangeWindow(const QString &className);
