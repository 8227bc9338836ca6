/*
 * Checks how advisory text reaches a text view: valid RTF arrives with its bold run intact, while
 * unreadable RTF and plain words are shown unchanged.
 */
#include "settlement/AuditMsg_Form.h"

#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

TEST(AdvisoryText, RtfAdvisoriesShowWithTheirFormatsOthersAsText)
{
    QTextEdit view;
    ShowAdvisoryText(&view, QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard {\\b Flood} advisory\\par}"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("Flood advisory"));
    EXPECT_EQ(view.document()->begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    // The group stays unclosed, so the raw text appears, markup included.
    ShowAdvisoryText(&view, QStringLiteral("{\\rtf1 broken"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("{\\rtf1 broken"));
    ShowAdvisoryText(&view, QStringLiteral("plain words"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("plain words"));
}

} // namespace
