/*
 * Exercises the document form registry from registration to failure. A factory registered under a
 * class name receives the request, and the form it makes gets its object name and read-only state.
 * Registering an empty factory under the same name takes the entry away again, so a later create
 * call must throw a silent exception, log one critical message and show the user nothing.
 */
#include "appcore/DocumentForms.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QtMessageHandler>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FakeCover : public TOrvaneReportForm {
public:
    explicit FakeCover(int id) : documentId(id) {}
    void PrintDocument() override {}
    int documentId;
};

QStringList loggedCriticals;

// Qt calls this for every log message while it is installed; only critical ones are kept, so other
// output cannot upset the count checked below.
void recordCritical(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtCriticalMsg)
        loggedCriticals << text;
}

TEST(DocumentForms, ARegisteredFormIsMadeAndAnUnregisteredOneIsAProgrammingError)
{
    RegisterDocumentForm(QStringLiteral("TECoverForm"),
                         [](const DocumentFormRequest &r) -> TOrvaneReportForm * { return new FakeCover(r.documentId); });
    DocumentFormRequest request;
    request.documentId = 1001;
    request.readOnly = true;
    std::unique_ptr<TOrvaneReportForm> cover(CreateDocumentForm(QStringLiteral("TECoverForm"), request));
    // The cast yields null for a wrong type as well as for no form, and the assertion stops the
    // test before the pointer is used.
    auto *fake = dynamic_cast<FakeCover *>(cover.get());
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->documentId, 1001);
    EXPECT_EQ(cover->objectName(), "TECoverForm");
    EXPECT_TRUE(cover->bReadOnly());

    // Both programs register every form the claim view opens: a class without one is the
    // program's fault, logged and not shown to the user; the command stops quietly.
    RegisterDocumentForm(QStringLiteral("TECoverForm"), {});
    EXPECT_FALSE(IsDocumentFormRegistered(QStringLiteral("TECoverForm")));
    orv::ScopedMessageRecorder rec;
    loggedCriticals.clear();
    // The previous handler is kept so that it can go back once the call has thrown.
    const QtMessageHandler previous = qInstallMessageHandler(recordCritical);
    try {
        CreateDocumentForm(QStringLiteral("TECoverForm"), request);
        ADD_FAILURE() << "an unregistered form was made";
    } catch (const orv::Exception &e) {
        EXPECT_TRUE(e.isSilent());
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(rec->texts().isEmpty());
    ASSERT_EQ(loggedCriticals.size(), 1);
    EXPECT_TRUE(loggedCriticals.first().contains(QStringLiteral("TECoverForm")));
}

} // namespace
