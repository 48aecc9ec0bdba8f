/*
 * Keeps with an input the address a caller from elsewhere gave it, and tells whether an address is
 * that one.
 */
#include "model/page_caller.h"

#include "model/input_source.h"
#include "model/input_source_fields.h"

namespace kvn {

void namePage(InputSource& source, const std::string& address, bool fromElsewhere)
{
    if (fromElsewhere)
        source.namedElsewhere = address;
    else
        source.namedElsewhere.reset();
}

void nameShownPage(InputSource& source, bool fromElsewhere)
{
    namePage(source, inputAddress(source).value_or(std::string()), fromElsewhere);
}

bool namedElsewhere(const InputSource& source, const std::string& address)
{
    // The match is exact, so a different address does not count.
    return source.namedElsewhere && *source.namedElsewhere == address;
}

}  // namespace kvn
