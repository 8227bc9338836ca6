// The previewer program. With a file name it shows that saved print file; without one it
// shows the printout appended to its own program file, when it carries one; otherwise it
// opens empty, and "Open" chooses a file.
#include "appcore/Edition.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/report/AppendedPrintout.h"
#include "reports/MTPrev.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    orv::setApplicationTitle(QStringLiteral("ORVANE File Previewer"));
    TForm_MTPrev form;

    QString file;
    QTemporaryFile unpacked;
    if (app.arguments().size() > 1) {
        file = app.arguments().at(1);
    } else {
        try {
            if (const auto printout = orv::report::ReadAppendedPrintout(QCoreApplication::applicationFilePath())) {
                if (!unpacked.open() || unpacked.write(*printout) != printout->size() || !unpacked.flush())
                    throw orv::EFileError(QStringLiteral("The printout could not be unpacked: ") + unpacked.errorString());
                file = unpacked.fileName();
            }
        } catch (const orv::Exception &e) {
            orv::Messages().showException(e.message());
        }
    }
    if (!file.isEmpty() && !form.OpenFile(file) && qEnvironmentVariableIsSet("ORV_ZEVAVOZ_QUIT_AFTER_SHOW"))
        return 1;

    // Started by the tests: say how many pages are shown, then end.
    if (qEnvironmentVariableIsSet("ORV_ZEVAVOZ_QUIT_AFTER_SHOW"))
        QTimer::singleShot(0, &form, [&form] {
            std::printf("%d pages\n", form.preview()->pageCount());
            std::fflush(stdout);
            form.accept();
        });
    form.exec();
    return 0;
}
