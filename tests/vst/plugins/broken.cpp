// Modules whose entry points fail, built with KVN_BROKEN: 1 exports no
// GetPluginFactory, 2 has a ModuleEntry that returns false, 3 gives a null
// factory.
namespace kvn::vst3 {
class IPluginFactory;
}

extern "C" {
#if KVN_BROKEN == 1
__attribute__((visibility("default"))) int NotAFactory() { return 0; }
#else
__attribute__((visibility("default"))) bool ModuleEntry(void*) { return KVN_BROKEN != 2; }
__attribute__((visibility("default"))) bool ModuleExit() { return true; }
__attribute__((visibility("default"))) kvn::vst3::IPluginFactory* GetPluginFactory() { return nullptr; }
#endif
}
