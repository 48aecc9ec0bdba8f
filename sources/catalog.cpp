#include "sources/catalog.h"

#include "app/module_context.h"

namespace kvn {

namespace {
// Module inits reach the catalogue through their context.
[[maybe_unused]] const bool catalogInContext = [] {
    programContext().catalog = &Catalog::instance();
    return true;
}();
}  // namespace

Catalog& Catalog::instance()
{
    static Catalog catalog;
    return catalog;
}

}  // namespace kvn
