/*
 * Turns a path into a running plug-in module and reads its description. load() finds the library,
 * opens it, runs its entry function and takes the factory, undoing the finished steps in reverse
 * when one fails. The destructor runs the same sequence backwards. Class descriptions come from
 * the richest interface that answers and end in one common ClassInfo, whatever the source.
 */
#include "audio/vst/vst3/module.h"

#include "audio/vst/vst3/strings.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace kvn::vst3 {

namespace {
#if defined(__x86_64__)
constexpr const char* kArchFolder = "x86_64-linux";
#elif defined(__aarch64__)
constexpr const char* kArchFolder = "aarch64-linux";
#elif defined(__i386__)
constexpr const char* kArchFolder = "i386-linux";
#else
#error "No VST3 bundle folder name for this architecture"
#endif

// A plug-in's class count is its own word: more than this is nonsense.
constexpr int32 kMostClasses = 4096;

// For plain structs that a plug-in fills in: a field it leaves alone then reads as zero or empty
// text instead of stray memory. T must be trivially copyable, as its bytes are overwritten.
template <class T>
T zeroed()
{
    T value;
    std::memset(&value, 0, sizeof value);
    return value;
}

// Empty parts are dropped: "Fx||Delay" gives "Fx" and "Delay", because the second bar lies exactly
// at start. A text without bars gives one part, an empty text none.
std::vector<std::string> splitBars(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t bar = text.find('|', start);
        if (bar == std::string::npos)
            bar = text.size();
        if (bar > start)
            parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    return parts;
}

// For PClassInfo this exact overload is preferred over the template below, which would not compile
// for it because the later fields are missing.
void fillFrom(ClassInfo& c, const PClassInfo& info)
{
    c.id = uidOf(info.cid);
    c.cardinality = info.cardinality;
    c.category = textOf(info.category);
    c.name = textOf(info.name);
}

// PClassInfo2 and PClassInfoW: the same fields, texts of either width.
template <class Info>
void fillFrom(ClassInfo& c, const Info& info)
{
    c.id = uidOf(info.cid);
    c.cardinality = info.cardinality;
    c.category = textOf(info.category);
    c.name = textOf(info.name);
    c.classFlags = info.classFlags;
    c.subCategories = splitBars(textOf(info.subCategories));
    c.vendor = textOf(info.vendor);
    c.version = textOf(info.version);
    c.sdkVersion = textOf(info.sdkVersion);
}

// dlerror() clears its text when read, so it is called once and the result kept.
std::string dlText(const std::string& fallback)
{
    const char* text = dlerror();
    return text && *text ? std::string(text) : fallback;
}
}  // namespace

std::string ClassInfo::subCategoriesText() const
{
    std::string text;
    for (const std::string& part : subCategories) {
        if (!text.empty())
            text += '|';
        text += part;
    }
    return text;
}

std::string Module::libraryOf(const std::string& path, std::string& error)
{
    // An empty result means failure to load(), so each empty return sets error first.
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists()) {
        error = "No module at " + path;
        return {};
    }
    if (!info.isDir())
        return path;
    QString stem = info.fileName();
    // Removes the 5 characters of the suffix, in either case. On x86_64, a folder /p/Echo.vst3
    // leads to /p/Echo.vst3/Contents/x86_64-linux/Echo.so; a folder without the suffix uses its
    // whole name.
    if (stem.endsWith(QLatin1String(".vst3"), Qt::CaseInsensitive))
        stem.chop(5);
    const QString library = info.filePath() + QStringLiteral("/Contents/") + QLatin1String(kArchFolder) +
                            QLatin1Char('/') + stem + QStringLiteral(".so");
    if (!QFileInfo(library).isFile()) {
        error = "The bundle has no library " + library.toStdString();
        return {};
    }
    return library.toStdString();
}

std::shared_ptr<Module> Module::load(const std::string& path, std::string& error)
{
    const std::string library = libraryOf(path, error);
    if (library.empty())
        return nullptr;
    // Discards any earlier error text, so that a message reported below belongs to this attempt.
    dlerror();
    // RTLD_LOCAL keeps the module's symbols out of the lookup for other libraries, as every module
    // exports the same entry names.
    void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        error = dlText("Could not open " + library);
        return nullptr;
    }
    auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
    if (!getFactory) {
        dlclose(handle);
        error = "The module exports no GetPluginFactory: " + library;
        return nullptr;
    }
    auto entry = reinterpret_cast<ModuleEntryProc>(dlsym(handle, "ModuleEntry"));
    auto exit = reinterpret_cast<ModuleExitProc>(dlsym(handle, "ModuleExit"));
    // A module without ModuleEntry is accepted. When the entry function fails, ModuleExit is not
    // called, since nothing was successfully entered.
    if (entry && !entry(handle)) {
        dlclose(handle);
        error = "The module's ModuleEntry failed: " + library;
        return nullptr;
    }
    IPluginFactory* factory = getFactory();
    if (!factory) {
        // The entry function has succeeded or is absent by now, so leaving needs ModuleExit before
        // the library is closed.
        if (exit)
            exit();
        dlclose(handle);
        error = "The module gave no plug-in factory: " + library;
        return nullptr;
    }
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<Module> module(new Module);
    module->path_ = path;
    module->handle_ = handle;
    module->exit_ = exit;
    // GetPluginFactory hands out a reference of its own.
    module->factory_ = Ref<IPluginFactory>::adopt(factory);
    return module;
}

Module::~Module()
{
    // Releasing the factory runs code in the library, so it must come before ModuleExit and
    // dlclose. Left to the member's own destructor, it would happen after the library is closed.
    // Objects created by the factory have to be gone before this point too.
    factory_.reset();
    if (exit_)
        exit_();
    if (handle_)
        dlclose(handle_);
}

FactoryInfo Module::factoryInfo() const
{
    auto info = zeroed<PFactoryInfo>();
    // A factory that refuses gives an empty FactoryInfo, which looks the same as one with blank
    // fields.
    if (factory_->getFactoryInfo(&info) != kResultOk)
        return {};
    return {textOf(info.vendor), textOf(info.url), textOf(info.email), info.flags};
}

std::vector<ClassInfo> Module::classInfos() const
{
    const Ref<IPluginFactory3> factory3 = query<IPluginFactory3>(factory_.get());
    const Ref<IPluginFactory2> factory2 = query<IPluginFactory2>(factory_.get());
    // A negative count simply skips the loop.
    const int32 count = std::min(factory_->countClasses(), kMostClasses);
    std::vector<ClassInfo> classes;
    for (int32 i = 0; i < count; ++i) {
        ClassInfo c;
        // The choice is made anew for each class: if factory 3 fails for one index, factory 2 and
        // then 1 are tried for it. A class that none describes is left out, so positions in the
        // result can differ from factory indexes; identify classes by id.
        if (auto w = zeroed<PClassInfoW>(); factory3 && factory3->getClassInfoUnicode(i, &w) == kResultOk)
            fillFrom(c, w);
        else if (auto two = zeroed<PClassInfo2>(); factory2 && factory2->getClassInfo2(i, &two) == kResultOk)
            fillFrom(c, two);
        else if (auto one = zeroed<PClassInfo>(); factory_->getClassInfo(i, &one) == kResultOk)
            fillFrom(c, one);
        else
            continue;
        classes.push_back(std::move(c));
    }
    return classes;
}

bool Module::setHostContext(FUnknown* context) const
{
    const Ref<IPluginFactory3> factory3 = query<IPluginFactory3>(factory_.get());
    // False also when factory 3 exists but refuses the context.
    return factory3 && factory3->setHostContext(context) == kResultOk;
}

}  // namespace kvn::vst3
