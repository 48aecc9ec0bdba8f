/*
 * Describes what a module contains and creates objects from it. A host gets the factory from the
 * exported entry point, walks the classes by index, and passes a chosen class id to
 * createInstance. Newer factory interfaces extend the older ones and must be asked for by iid,
 * since a module may implement just the first. The info structs are filled by separately built
 * code, so their sizes are pinned by assertions.
 */
#pragma once
// The plug-in factory of a module: its information, its classes, and the
// instances it creates. A module exports GetPluginFactory (see module.h).
#include "audio/vst/vst3/unknown.h"

namespace kvn::vst3 {

struct PFactoryInfo {
    // Single bits that may be combined; bit 2 has no name here, so the values are not consecutive.
    enum FactoryFlags : int32 {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,
    };
    char8 vendor[64];
    char8 url[256];
    char8 email[128];
    int32 flags;
};
static_assert(sizeof(PFactoryInfo) == 452);

struct PClassInfo {
    // The largest int32, used as a cardinality that sets no practical limit on instances.
    static constexpr int32 kManyInstances = 0x7FFFFFFF;
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
};
// 16 bytes of id + 4 + 32 + 64 = 116, without padding.
static_assert(sizeof(PClassInfo) == 116);

// Starts with the same fields at the same offsets as PClassInfo, then adds 4 + 128 + 3 * 64 = 324
// bytes, which gives 440.
struct PClassInfo2 {
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
    uint32 classFlags;
    char8 subCategories[128];  // "|" between sub-categories
    char8 vendor[64];
    char8 version[64];
    char8 sdkVersion[64];
};
static_assert(sizeof(PClassInfo2) == 440);

// Texts of 64 units take 128 bytes here, but category and subCategories stay 8-bit, so the size is
// 16 + 4 + 32 + 128 + 4 + 128 + 3 * 128 = 696.
struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char16 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};
static_assert(sizeof(PClassInfoW) == 696);

class IPluginFactory : public FUnknown {
public:
    using Parent = FUnknown;
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    // Both ids are passed as pointers to their 16 raw bytes, not as readable text, and may contain
    // zero bytes; string functions must not be used on them.
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;

    static constexpr Uid iid = makeIid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

class IPluginFactory2 : public IPluginFactory {
public:
    using Parent = IPluginFactory;
    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

    static constexpr Uid iid = makeIid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    using Parent = IPluginFactory2;
    virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;

    static constexpr Uid iid = makeIid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

// Class categories.
inline constexpr const char* kVstAudioEffectClass = "Audio Module Class";
inline constexpr const char* kVstComponentControllerClass = "Component Controller Class";

// The module's entry points (extern "C" in the module).
using GetFactoryProc = IPluginFactory* (*)();
using ModuleEntryProc = bool (*)(void* sharedLibraryHandle);
using ModuleExitProc = bool (*)();

}  // namespace kvn::vst3
