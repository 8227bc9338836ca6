#pragma once
// The wait window of a long report output, shown for the lifetime of the guard.

#include "platform/core/MessageService.h"

namespace orv::report {

class ReportWait {
public:
    explicit ReportWait(const QString &text) { Messages().beginWait(text); }
    ~ReportWait() { Messages().endWait(); }
    ReportWait(const ReportWait &) = delete;
    ReportWait &operator=(const ReportWait &) = delete;
    void setText(const QString &text) { Messages().setWaitText(text); }
};

} // namespace orv::report
