// The exports of the dialogs library KRT_Dlgs. Each call makes one form, shows it modally
// and frees it, also when something fails; nothing is kept between calls, so the programs
// may load and unload the library as often as they like. Only plain integers (and one
// reserved pointer) cross the boundary, and no exception does: a failure is shown here.

#include "controls/ModalRunner.h"
#include "dialogs/Form_Edit_PhotoComments.h"
#include "dialogs/Form_Template_Create.h"
#include "dialogs/Form_Template_Select.h"
#include "platform/core/MessageService.h"

#include <QApplication>

#include <cstdint>

namespace {

// Runs one export's dialog; gives `failed` when there is no application to show it in or
// when the dialog fails.
template <typename Result, typename Dialog> Result RunDialog(Result failed, Dialog &&dialog)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return failed;
    try {
        return dialog();
    } catch (const orv::Exception &failure) {
        krt::ShowFailure(failure);
    } catch (const std::exception &failure) {
        orv::Messages().messageDlg(QString::fromUtf8(failure.what()), orv::MsgDlgType::Error, orv::mbOK);
    } catch (...) {
    }
    return failed;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) std::int32_t Select_Forms_Template(std::int32_t userId,
                                                                           std::int32_t accessLevel)
{
    return RunDialog<std::int32_t>(-1, [&]() -> std::int32_t {
        TFrm_Tmpl_Select form(userId, accessLevel);
        form.FormShow();
        if (orv::controls::ShowModal(form) != QDialog::Accepted)
            return -1;
        return form.SelectedUID();
    });
}

__attribute__((visibility("default"))) void Create_Forms_Template(std::int32_t userId, std::int32_t accessLevel,
                                                                  void *reserved)
{
    (void)reserved;
    RunDialog<int>(0, [&] {
        TFrm_Tmpl_Create form(userId, accessLevel);
        form.FormShow();
        orv::controls::ShowModal(form);
        return 0;
    });
}

__attribute__((visibility("default"))) void Edit_Photo_Comments()
{
    RunDialog<int>(0, [] {
        TFrm_Edt_PhotoComments form;
        if (form.FormShow())
            orv::controls::ShowModal(form);
        return 0;
    });
}

} // extern "C"
