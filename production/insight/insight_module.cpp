// Module "insight": the loudness meter, then the as-run log, so that every
// loudness registration comes before the as-run ones.
#include "app/module_registry.h"
#include "production/insight/insight.h"
#include "production/insight/loudness.h"

KVN_MODULE(88, insight)

void kvn_module_init_insight(const kvn::ModuleContext& context)
{
    kvn::insight::initLoudness(context);
    kvn::insight::initAsRun(context);
}
