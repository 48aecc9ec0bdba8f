/*
 * Creates the window set on the first call, from the module and the texts made of its table, and
 * returns that same object on later calls.
 */
#include "tests/sixth_service/standin/standin_windows.h"

#include "meetings/common/windows/module_ui.h"
#include "tests/sixth_service/standin/standin_module.h"

namespace kvn::standin {

meeting::ModuleUi& standinUi()
{
    static meeting::ModuleUi ui(standinModule(), meeting::standardWindowTexts(standinModule().table()));
    return ui;
}

}  // namespace kvn::standin
