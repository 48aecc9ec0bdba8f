#pragma once
// The rows of the Triggers Manager: every input's triggers in one table,
// and the one write it makes, a trigger's enabled flag. GUI thread.
#include <QStringList>

#include <string>
#include <vector>

namespace kvn {

class Store;

struct TriggerRows {
    std::vector<QStringList> rows;  // "On" (empty), Source Input, Trigger, Function, Input, Duration, Delay, Value, Mix
    std::vector<bool> enabled;
    std::vector<std::string> keys;  // the owning input of each row
    std::vector<int> indexes;       // the trigger's place in that input's list
};
TriggerRows triggerRows(const Store& store);

// One structural patch that sets the flag of trigger `index` of the input
// with `key`; a removed input or a shorter list changes nothing.
void setTriggerEnabled(Store& store, const std::string& key, int index, bool enabled);

}  // namespace kvn
