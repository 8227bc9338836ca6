#include "appcore/DocumentForms.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FakeCover : public TOrvaneReportForm {
public:
    explicit FakeCover(int id) : documentId(id) {}
    void PrintDocument() override {}
    int documentId;
};

TEST(DocumentForms, ARegisteredFormIsMadeAndAnyOtherIsAPlaceholder)
{
    RegisterDocumentForm(QStringLiteral("TECoverForm"),
                         [](const DocumentFormRequest &r) -> TOrvaneReportForm * { return new FakeCover(r.documentId); });
    DocumentFormRequest request;
    request.documentId = 1001;
    request.readOnly = true;
    std::unique_ptr<TOrvaneReportForm> cover(CreateDocumentForm(QStringLiteral("TECoverForm"), QStringLiteral("Building Estimate"), request));
    auto *fake = dynamic_cast<FakeCover *>(cover.get());
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->documentId, 1001);
    EXPECT_EQ(cover->objectName(), "TECoverForm");
    EXPECT_TRUE(cover->bReadOnly());

    request.readOnly = false;
    std::unique_ptr<TOrvaneReportForm> loss(CreateDocumentForm(QStringLiteral("TForm_LossInf"), QStringLiteral("Loss Information"), request));
    auto *placeholder = dynamic_cast<TPlaceholderDocumentForm *>(loss.get());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(loss->objectName(), "TForm_LossInf");
    EXPECT_EQ(placeholder->findChild<QLabel *>(QStringLiteral("DocumentNameLabel"))->text(), "Loss Information");
    EXPECT_EQ(placeholder->findChild<QLabel *>(QStringLiteral("NotAvailableLabel"))->text(),
              "The screen of this document is not available in this version.");

    RegisterDocumentForm(QStringLiteral("TECoverForm"), {});
    EXPECT_FALSE(IsDocumentFormRegistered(QStringLiteral("TECoverForm")));
}

} // namespace
