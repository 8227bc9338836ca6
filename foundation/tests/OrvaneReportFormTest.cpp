/*
 * Checks that a report form's read-only flag disables the form together with its child widgets and
 * can be undone, and that a form which overrides only printing returns false from CloseDocument.
 */
#include "foundation/OrvaneReportForm.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class PlainDocument : public TOrvaneReportForm {
public:
    PlainDocument() { edit = new QLineEdit(this); }
    void PrintDocument() override {}
    QLineEdit *edit;
};

TEST(OrvaneReportForm, ReadOnlyDisablesTheWholeDocumentAndBack)
{
    PlainDocument doc;
    EXPECT_FALSE(doc.bReadOnly());
    doc.setBReadOnly(true);
    // Setting the same value twice must still let a single reset enable the form again.
    doc.setBReadOnly(true);
    EXPECT_TRUE(doc.bReadOnly());
    EXPECT_FALSE(doc.isEnabled());
    EXPECT_FALSE(doc.edit->isEnabled());
    // The property is a published one, so forms can set it by name.
    doc.setProperty("bReadOnly", false);
    EXPECT_FALSE(doc.bReadOnly());
    EXPECT_TRUE(doc.edit->isEnabled());
}

TEST(OrvaneReportForm, ADocumentWithNothingToFinishSaysSo)
{
    PlainDocument doc;
    doc.DeleteKeyPressed();
    EXPECT_FALSE(doc.CloseDocument());
}

} // namespace
