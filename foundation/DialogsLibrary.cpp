#include "foundation/DialogsLibrary.h"

#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>

#include <dlfcn.h>

namespace {

// The dialogs library for the length of one call: unloaded when the call ends, also when
// the call fails.
class DialogsLibrary {
public:
    DialogsLibrary()
    {
        // A full path is opened as that very file: the system's loader searches nowhere.
        m_handle = dlopen(QFile::encodeName(DialogsLibraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
    }
    ~DialogsLibrary()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    DialogsLibrary(const DialogsLibrary &) = delete;
    DialogsLibrary &operator=(const DialogsLibrary &) = delete;

    // The export `name`; null when the library or the export is missing.
    template <typename Function> Function *find(const char *name) const
    {
        return m_handle ? reinterpret_cast<Function *>(dlsym(m_handle, name)) : nullptr;
    }

private:
    void *m_handle = nullptr;
};

} // namespace

QString DialogsLibraryPath()
{
    return QFileInfo(QDir(ProgramDir()).filePath(QLatin1String(kDialogsLibraryFile))).absoluteFilePath();
}

void EditPhotoComments()
{
    const DialogsLibrary library;
    if (auto *edit = library.find<void()>("Edit_Photo_Comments"))
        edit();
}

void CreateFormsTemplate()
{
    const DialogsLibrary library;
    if (auto *create = library.find<void(std::int32_t, std::int32_t, void *)>("Create_Forms_Template"))
        create(CurrentUserID, CurrentAccessLevel, nullptr);
}

int SelectFormsTemplate()
{
    const DialogsLibrary library;
    if (auto *select = library.find<std::int32_t(std::int32_t, std::int32_t)>("Select_Forms_Template"))
        return select(CurrentUserID, CurrentAccessLevel);
    return -1;
}
