#pragma once
// The page set-up that the address book and the appointment book share: half-inch margins
// with room for the footer, the common footer with the page number and the form tag, and a
// 0.7 inch box across the page holding three captioned lines. Afterwards the top margin
// lies below the box.

#include <QString>

namespace orv::report {
class ReportCanvas;
}

struct PracticePageHeader {
    QString labels[3];
    QString values[3];
};

// `page` is the number of the page being started; `formTag` ("PB-1/") is printed before
// the program's version.
void PrintPracticePageHeader(orv::report::ReportCanvas &report, int page, const QString &formTag,
                             const PracticePageHeader &header);
// The signed-on user's name as CONTROL.DB has it.
QString CurrentUserNameText();
// Today in the short date format.
QString TodayText();
