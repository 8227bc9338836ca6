#pragma once
// An e-mail message printed as a report page: sender, recipients, copies, attachments,
// date and subject as a header block, two rules, then the body.

namespace orv::net {
class MailMessage;
}
namespace orv::report {
class ReportCanvas;
}

// Prints `message` on the running report. Attachments are listed by their stored names
// (the full path of a file being sent, the bare name of one received).
void PrintEmailMessage(orv::report::ReportCanvas &report, const orv::net::MailMessage &message);
