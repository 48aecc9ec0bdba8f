// The main window's feature modules, registered before main; the registry
// starts them in ascending priority whatever the order here.
#include "app/module_registry.h"

namespace kvn {

KVN_MODULE(5, nativedialogs)
KVN_MODULE(75, quickedit)
KVN_MODULE(70, uifunctions)
KVN_MODULE(70, savestatus)

}  // namespace kvn
