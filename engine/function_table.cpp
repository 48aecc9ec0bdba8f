/*
 * Wraps a name table in one family step: a hit runs its entry, a miss returns false.
 */
#include "engine/function_table.h"

namespace kvn {

void registerFunctionTable(int order, const FunctionTable& table)
{
    registerFunctionFamily(order, [&table](FunctionContext& context) {
        const auto step = table.find(context.name);
        if (step == table.end())
            return false;
        step->second(context);
        return true;
    });
}

}  // namespace kvn
