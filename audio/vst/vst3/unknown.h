#pragma once
// The ground of the VST3 binary interfaces as the x86-64 Linux ABI lays them
// out: the scalar types, the result codes, interface ids and FUnknown.
// Interfaces are C++ classes of pure virtual functions in the order the
// interface reference gives; the vtable layout of the compiler is the ABI.
// There are no virtual destructors: objects end through release(). The
// records' sizes in that ABI are pinned beside them.
//
// Interface ids: an id is written as four 32-bit words (l1, l2, l3, l4).
// Outside Windows its 16 bytes in memory are those words' bytes, most
// significant first, so the 32 hexadecimal digits of the words read the
// bytes in memory order (Windows stores the first word and the two halves
// of the second little-endian, which gives the same digits through its GUID
// fields). Every id here is made by makeIid from the reference's words.
#include <array>
#include <cstdint>
#include <cstring>

namespace kvn::vst3 {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

using tresult = int32;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using String128 = TChar[128];
using CString = const char8*;
using FIDString = const char8*;
using TUID = char[16];

// Result codes outside Windows (where they are the COM HRESULTs).
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = 0;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;

// 16 id bytes in memory order; data() is what a TUID parameter takes.
using Uid = std::array<char, 16>;

constexpr Uid makeIid(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
{
    Uid id{};
    const uint32 words[4] = {l1, l2, l3, l4};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            id[w * 4 + b] = static_cast<char>((words[w] >> (24 - 8 * b)) & 0xFF);
    return id;
}

inline bool sameUid(const char* a, const Uid& b) { return a && std::memcmp(a, b.data(), 16) == 0; }

inline Uid uidOf(const char* bytes)
{
    Uid id{};
    if (bytes)
        std::memcpy(id.data(), bytes, 16);
    return id;
}

class FUnknown {
public:
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

    static constexpr Uid iid = makeIid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

// The base of components and controllers: the host context arrives here.
class IPluginBase : public FUnknown {
public:
    using Parent = FUnknown;
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;

    static constexpr Uid iid = makeIid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

}  // namespace kvn::vst3
