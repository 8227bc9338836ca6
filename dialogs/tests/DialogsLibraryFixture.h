#pragma once
// The dialogs library under test, reached as the programs reach it: the built KRT_Dlgs.so
// loaded by the programs' own loader (foundation/DialogsLibrary.h) from the program
// folder, over a data root with the forms library and the template tables. Each dialog
// the library shows is shown (offscreen) and worked by the test's script; a dialog the
// script leaves open is cancelled.

#include "controls/ModalRunner.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DialogsLibrary.h"
#include "foundation/Schemas.h"
#include "foundation/TemplateTables.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <initializer_list>
#include <utility>

class DialogsLibraryFixture : public ::testing::Test {
protected:
    using RowValues = std::initializer_list<std::pair<const char *, QVariant>>;

    orv::test::TempDir dir;
    QString root;
    orv::ScopedMessageRecorder rec;
    // Works the dialog the library shows.
    std::function<void(QDialog &)> script;
    // The dialogs shown, whether each was still open when its script ended, and whether
    // the library was loaded while it was shown.
    QStringList dialogsRun;
    QList<bool> leftOpen;
    bool loadedWhileShown = false;

    void SetUp() override
    {
        // A folder name in mixed case: the library must use the alias's folder as it is.
        root = dir.file(QStringLiteral("DataRoot"));
        QDir().mkpath(root);
        orv::test::pointDataRootAt(root);
        SetProgramDir(builtLibraryFolder());
        CurrentUserID = 7;
        CurrentAccessLevel = 5;
        for (const char *name : {"ZFORMGRP.DB", "ZFORMS.DB"}) {
            orv::db::Table t(root, QLatin1String(name));
            MakeRootTable(t, true);
        }
        for (const char *name : {"Form_TmplGrp.db", "Form_TmplItm.db"})
            orv::db::createTable(root, QLatin1String(name),
                                 templateLayout(*findTemplateTable(TemplatePlace::Root, QLatin1String(name))));
        m_previousRunner = orv::controls::SetModalRunner([this](QDialog &d) {
            dialogsRun << d.objectName();
            loadedWhileShown = libraryLoaded();
            d.show();
            if (script)
                script(d);
            leftOpen << d.isVisible();
            if (d.isVisible())
                d.reject();
            return d.result();
        });
    }
    void TearDown() override
    {
        orv::controls::SetModalRunner(m_previousRunner);
        SetProgramDir(QString());
        CurrentUserID = -1;
        CurrentAccessLevel = 0;
        orv::test::pointDataRootAt(QString());
    }

    static QString builtLibraryFolder() { return QFileInfo(QStringLiteral(ORV_DIALOGS_LIBRARY)).absolutePath(); }
    // Whether the dialogs library is in the process now.
    static bool libraryLoaded()
    {
        void *handle = dlopen(QFile::encodeName(QStringLiteral(ORV_DIALOGS_LIBRARY)).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            return false;
        dlclose(handle);
        return true;
    }

    void addRow(const char *table, RowValues values)
    {
        orv::db::Table t(root, QLatin1String(table));
        t.open();
        t.append();
        for (const auto &[name, value] : values)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }
    // The rows of a table of the data root, each as "value|value|..." of `fields`.
    QStringList rows(const char *table, std::initializer_list<const char *> fields) const
    {
        orv::db::Table t(root, QLatin1String(table));
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next()) {
            QStringList values;
            for (const char *field : fields)
                values << t.fieldByName(QLatin1String(field))->asString();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

private:
    orv::controls::ModalRunner m_previousRunner;
};
