#pragma once
// A VST3 module loaded into this process: a bundle folder
// "<name>.vst3/Contents/<arch>-linux/<name>.so" or a plain shared library,
// opened with ModuleEntry, described through its plug-in factory and closed
// with ModuleExit when the last holder lets go. Any thread, one at a time.
#include "audio/vst/vst3/factory.h"
#include "audio/vst/vst3/ref.h"

#include <memory>
#include <string>
#include <vector>

namespace kvn::vst3 {

struct FactoryInfo {
    std::string vendor;
    std::string url;
    std::string email;
    int32 flags = 0;
};

// One class as the richest factory interface the module offers describes
// it (factory 3, else 2, else 1; what factory 1 lacks stays empty).
struct ClassInfo {
    Uid id{};
    std::string category;
    std::string name;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
    std::vector<std::string> subCategories;
    int32 cardinality = 0;
    uint32 classFlags = 0;

    std::string subCategoriesText() const;  // joined with "|"
};

class Module {
public:
    // The module or null with a description in `error`.
    static std::shared_ptr<Module> load(const std::string& path, std::string& error);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& path() const { return path_; }
    IPluginFactory* factory() const { return factory_.get(); }
    FactoryInfo factoryInfo() const;
    std::vector<ClassInfo> classInfos() const;
    // Factory 3's host context; false when the factory has none.
    bool setHostContext(FUnknown* context) const;

    // The shared library of a module path: the bundle's library for this
    // architecture, or the path itself when it is a file. Empty with a
    // description in `error` when a bundle has none.
    static std::string libraryOf(const std::string& path, std::string& error);

private:
    Module() = default;
    std::string path_;
    void* handle_ = nullptr;
    ModuleExitProc exit_ = nullptr;
    Ref<IPluginFactory> factory_;
};

}  // namespace kvn::vst3
