// Module "insight": the as-run log (and, later, the loudness service).
#include "app/module_registry.h"
#include "production/insight/insight.h"

KVN_MODULE(88, insight)

void kvn_module_init_insight(const kvn::ModuleContext& context)
{
    kvn::insight::initAsRun(context);
}
