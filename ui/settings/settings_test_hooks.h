#pragma once
// Test hooks that drive the Settings window's controls by object name, as
// the operator would (pick an item, type into a field, click a button, ask
// whether a row shows), and a fake renderer provider until the device
// modules come. GUI thread.
namespace kvn {

class TestHookRegistry;

// "settings.combo", "settings.pick", "settings.type", "settings.clickNamed",
// "settings.visible", "settings.setValue", "settings.checkItem" and
// "settings.fakeRenderer".
void addControlTestHooks(TestHookRegistry& hooks);

}  // namespace kvn
