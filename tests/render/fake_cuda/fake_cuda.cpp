// A stand-in CUDA driver ("libcuda.so.1") for machines without an NVIDIA
// card: the ten entry points the OpenGL back end binds, over host memory.
// Device memory is host memory handed out by cuMemAllocPitch_v2 (pitches
// rounded up to 256 bytes, as a card would); every copy must stay inside
// one allocation. A registered texture's "array" is the texture itself, read
// with glGetTexImage and written with glTexSubImage2D in the caller's
// current context. The context is the one this library offers; every call
// but the two releases needs it pushed on the calling thread.
//
// For the tests, beside the driver's own entry points:
//   kvnFakeCudaContext()          the context to push
//   kvnFakeCudaFail(name, after)  that entry point succeeds `after` more
//                                 times, then fails (after < 0: never fails)
//   kvnFakeCudaCalls(name)        calls made so far
//   kvnFakeCudaLive(what)         "allocations", "resources", "mapped"
//   kvnFakeCudaCopies(src, dst)   2D copies made from one memory type to another
// KVN_FAKE_CUDA_FAIL=name,name   makes those entry points always fail;
// KVN_FAKE_CUDA_LOG=path         writes the counts there when the process ends.
// Built with KVN_FAKE_CUDA_WITHOUT_FREE the library lacks cuMemFree_v2.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using Result = int;
// Has to stay 0: the entry points test the result of enter() as a condition and return whatever is
// not zero.
constexpr Result kSuccess = 0;
constexpr Result kInvalidValue = 1;
constexpr Result kOutOfMemory = 2;
constexpr Result kInvalidContext = 201;
constexpr Result kAlreadyMapped = 208;
constexpr Result kNotMapped = 211;
constexpr Result kInvalidHandle = 400;
constexpr Result kUnknown = 999;

// Tested as a bit in a resource's flags; with it set, writeRows refuses the texture as a
// destination.
constexpr unsigned kReadOnly = 1;
constexpr std::size_t kPitchAlign = 256;

// Callers pass these as plain numbers, both in Copy2D and to kvnFakeCudaCopies, so the values are
// part of the interface.
enum MemoryType : int { kHost = 1, kDevice = 2, kArray = 3 };

// Read straight from the caller's memory, so the order and types of the fields must match what the
// caller fills in. Of the host, device and array fields only the one chosen by the memory type is
// used.
struct Copy2D {
    std::size_t srcXInBytes, srcY;
    MemoryType srcMemoryType;
    const void* srcHost;
    unsigned long long srcDevice;
    void* srcArray;
    std::size_t srcPitch;
    std::size_t dstXInBytes, dstY;
    MemoryType dstMemoryType;
    void* dstHost;
    unsigned long long dstDevice;
    void* dstArray;
    std::size_t dstPitch;
    std::size_t WidthInBytes, Height;
};

struct FakeContext {
    int tag = 0x4355;  // never read: the address is the handle
};

// Its address is the handle given to the caller. State::resources decides whether a handle is
// valid, and handles from outside are looked up there before they are dereferenced.
struct Resource {
    GLuint texture = 0;
    unsigned flags = 0;
    bool mapped = false;
};

struct Failure {
    int after = -1;  // successes left before failing; -1: never fails
};

// The mutex guards everything here and is held for the whole of each call. The context stacks are
// not here, as every thread has its own.
struct State {
    std::mutex mutex;
    FakeContext context;
    // Ordered by address, which inside() needs to find the block below a pointer.
    std::map<std::uintptr_t, std::size_t> allocations;  // base -> size
    std::set<Resource*> resources;
    std::map<std::string, Failure> failures;
    std::map<std::string, long> calls;
    std::map<std::pair<int, int>, long> copies;
    bool environmentRead = false;
};

// Never deleted on purpose: Report's destructor reads it while the process ends, when a static
// object created on first use could already be gone.
State& state()
{
    static State* s = new State;  // outlives every caller
    return *s;
}

// A context pushed on one thread is not current on another, so a caller that changes threads
// without pushing gets kInvalidContext.
thread_local std::vector<void*> contextStack;

// Counts the call and says whether it must fail (mutex held).
bool failsNow(State& s, const char* name)
{
    // Read once, at the first counted call. A name listed there replaces a switch set earlier
    // through kvnFakeCudaFail, while one set later replaces the listed one.
    if (!s.environmentRead) {
        s.environmentRead = true;
        if (const char* list = std::getenv("KVN_FAKE_CUDA_FAIL")) {
            std::string names(list);
            std::size_t at = 0;
            while (at <= names.size()) {
                // Without a further comma find() returns npos and the minimum turns that into the
                // end of the string. For "a,,b" the ends are 1, 2 and 4; the empty name in the
                // middle is skipped, and at = 5 ends the loop.
                const std::size_t end = std::min(names.find(',', at), names.size());
                if (end > at)
                    s.failures[names.substr(at, end - at)].after = 0;
                at = end + 1;
            }
        }
    }
    // Counted before the decision, so calls that fail are in the count as well.
    ++s.calls[name];
    auto it = s.failures.find(name);
    if (it == s.failures.end() || it->second.after < 0)
        return false;
    // With `after` at 1 this call takes it to 0 and succeeds, and the next one fails. It then
    // stays at 0, so the calls go on failing until the switch is changed.
    if (it->second.after > 0) {
        --it->second.after;
        return false;
    }
    return true;
}

// Only the top of the thread's stack counts.
bool current(State& s)
{
    return !contextStack.empty() && contextStack.back() == &s.context;
}

// The start of every entry point (mutex held): counted, then failed when
// switched to, or when it needs the context and the thread has none.
Result enter(State& s, const char* name, bool needsContext)
{
    // A switched failure comes before the context check and has its own code, kUnknown, so the
    // call fails that way even on a thread with no context.
    if (failsNow(s, name))
        return kUnknown;
    return needsContext && !current(s) ? kInvalidContext : kSuccess;
}

// The range lies inside one allocation (mutex held).
bool inside(const State& s, unsigned long long pointer, std::size_t bytes)
{
    const auto at = std::uintptr_t(pointer);
    // upper_bound gives the first block that starts above the pointer, so the one before it is the
    // only block that can hold it. For a block of 7 rows of 256 bytes, 1792 in all, a range of 262
    // bytes from offset 1280 ends at 1542 and fits.
    auto it = s.allocations.upper_bound(at);
    if (it == s.allocations.begin())
        return false;
    --it;
    return at >= it->first && at + bytes <= it->first + it->second;
}

struct TexelLayout {
    GLenum format;
    GLenum type;
    std::size_t bytes;
};

// The formats a copy can handle; a texture of another format makes the copy fail with
// kInvalidValue. `bytes` is the size of one texel over all its channels.
bool layoutOf(GLint internalFormat, TexelLayout& layout)
{
    switch (internalFormat) {
    case GL_R8: layout = {GL_RED, GL_UNSIGNED_BYTE, 1}; return true;
    case GL_RG8: layout = {GL_RG, GL_UNSIGNED_BYTE, 2}; return true;
    case GL_RGBA8: layout = {GL_RGBA, GL_UNSIGNED_BYTE, 4}; return true;
    case GL_R16: layout = {GL_RED, GL_UNSIGNED_SHORT, 2}; return true;
    case GL_RG16: layout = {GL_RG, GL_UNSIGNED_SHORT, 4}; return true;
    default: return false;
    }
}

// The GL state the copies touch, put back afterwards.
class SavedGlState {
public:
    // Has to be created before describeTexture, which changes the texture binding saved here. The
    // GL context is the caller's own, so whatever a copy changes would show up in the caller's
    // drawing.
    SavedGlState()
    {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack_);
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlign_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlign_);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpackRow_);
        // With a pixel buffer bound, GL would take the pointers passed to glGetTexImage and
        // glTexSubImage2D as offsets into that buffer.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        // Rows must be packed without gaps. At the default alignment of 4, a row of 6 one-byte
        // texels would take 8 bytes and the read would run past the end of the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    ~SavedGlState()
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(texture_));
        glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(pack_));
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpack_));
        glPixelStorei(GL_PACK_ALIGNMENT, packAlign_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlign_);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRow_);
    }

private:
    GLint texture_ = 0, pack_ = 0, unpack_ = 0, packAlign_ = 4, unpackAlign_ = 4, unpackRow_ = 0;
};

// The texture's size and layout (texture bound).
bool describeTexture(GLuint texture, GLint& width, GLint& height, TexelLayout& layout)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    // This and the callers' sizes start at 0, so a query that GL rejects leaves values which the
    // test below turns down. The texture stays bound for the caller's transfer.
    GLint internalFormat = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    // The program's own GL errors stay where they are: only the answers are judged.
    return width > 0 && height > 0 && layoutOf(internalFormat, layout);
}

// Rows of the source, gathered packed (mutex held).
Result readRows(State& s, const Copy2D& c, std::vector<unsigned char>& rows)
{
    // First half of a copy: whatever the source, its rows end up w bytes apart, so writeRows can
    // serve every destination without knowing where they came from.
    const std::size_t w = c.WidthInBytes, h = c.Height;
    rows.resize(w * h);
    if (c.srcMemoryType == kArray) {
        auto* resource = static_cast<Resource*>(c.srcArray);
        // The lookup comes first, so a handle that was already unregistered is refused without
        // being read.
        if (!s.resources.count(resource) || !resource->mapped)
            return kInvalidHandle;
        const SavedGlState saved;
        GLint tw = 0, th = 0;
        TexelLayout layout{};
        if (!describeTexture(resource->texture, tw, th, layout) || w > std::size_t(tw) * layout.bytes ||
            h > std::size_t(th))
            return kInvalidValue;
        // glGetTexImage returns the whole level, so it needs room for the full texture even when
        // fewer rows or bytes are wanted; the loop then takes the first w bytes of the first h
        // rows.
        std::vector<unsigned char> all(std::size_t(tw) * std::size_t(th) * layout.bytes);
        glGetTexImage(GL_TEXTURE_2D, 0, layout.format, layout.type, all.data());
        for (std::size_t y = 0; y < h; ++y)
            std::memcpy(rows.data() + y * w, all.data() + y * std::size_t(tw) * layout.bytes, w);
        return kSuccess;
    }
    // With one row the pitch is never stepped over, so it may be smaller than the width.
    if (c.srcPitch < w && h > 1)
        return kInvalidValue;
    // The last row needs its w bytes and not a full pitch: 5 rows of 6 bytes at a pitch of 256
    // span 4 * 256 + 6 = 1030. Zero rows are handled apart, since h - 1 would wrap around.
    const std::size_t span = h ? (h - 1) * c.srcPitch + w : 0;
    const unsigned char* from = nullptr;
    if (c.srcMemoryType == kDevice) {
        if (!inside(s, c.srcDevice, span))
            return kInvalidValue;
        from = reinterpret_cast<const unsigned char*>(std::uintptr_t(c.srcDevice));
    } else if (c.srcMemoryType == kHost && c.srcHost) {
        // Host memory is not in the table, so nothing but null can be refused here and the caller
        // answers for the size.
        from = static_cast<const unsigned char*>(c.srcHost);
    } else {
        return kInvalidValue;
    }
    for (std::size_t y = 0; y < h; ++y)
        std::memcpy(rows.data() + y * w, from + y * c.srcPitch, w);
    return kSuccess;
}

// The packed rows into the destination (mutex held).
Result writeRows(State& s, const Copy2D& c, const std::vector<unsigned char>& rows)
{
    const std::size_t w = c.WidthInBytes, h = c.Height;
    if (c.dstMemoryType == kArray) {
        auto* resource = static_cast<Resource*>(c.dstArray);
        // A texture can be written only while registered, mapped and not read-only.
        if (!s.resources.count(resource) || !resource->mapped || (resource->flags & kReadOnly))
            return kInvalidValue;
        const SavedGlState saved;
        GLint tw = 0, th = 0;
        TexelLayout layout{};
        // The width must be whole texels because GL counts in texels: 20 bytes of RGBA8 are 5,
        // while 18 bytes are refused.
        if (!describeTexture(resource->texture, tw, th, layout) || w % layout.bytes != 0 ||
            w > std::size_t(tw) * layout.bytes || h > std::size_t(th))
            return kInvalidValue;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(w / layout.bytes), GLsizei(h), layout.format, layout.type,
                        rows.data());
        return kSuccess;
    }
    if (c.dstPitch < w && h > 1)
        return kInvalidValue;
    // The same reckoning as for the source, now over the bytes to be written.
    const std::size_t span = h ? (h - 1) * c.dstPitch + w : 0;
    unsigned char* to = nullptr;
    if (c.dstMemoryType == kDevice) {
        if (!inside(s, c.dstDevice, span))
            return kInvalidValue;
        to = reinterpret_cast<unsigned char*>(std::uintptr_t(c.dstDevice));
    } else if (c.dstMemoryType == kHost && c.dstHost) {
        to = static_cast<unsigned char*>(c.dstHost);
    } else {
        return kInvalidValue;
    }
    // The bytes between the width and the pitch of each row keep what they held.
    for (std::size_t y = 0; y < h; ++y)
        std::memcpy(to + y * c.dstPitch, rows.data() + y * w, w);
    return kSuccess;
}

const char* typeName(int type)
{
    switch (type) {
    case kHost: return "host";
    case kDevice: return "device";
    case kArray: return "array";
    default: return "other";
    }
}

// The counts, when the process ends, for the scripts that judge a run.
struct Report {
    // The destructor of the global object below writes the file, so the counts include calls made
    // late in the shutdown.
    ~Report()
    {
        const char* path = std::getenv("KVN_FAKE_CUDA_LOG");
        // An unset or empty variable means no report.
        if (!path || !*path)
            return;
        State& s = state();
        std::lock_guard lock(s.mutex);
        FILE* f = std::fopen(path, "w");
        if (!f)
            return;
        for (const auto& [name, count] : s.calls)
            std::fprintf(f, "%s %ld\n", name.c_str(), count);
        for (const auto& [types, count] : s.copies)
            std::fprintf(f, "copy %s->%s %ld\n", typeName(types.first), typeName(types.second), count);
        // What was never released by now shows up here as a count above 0.
        std::fprintf(f, "live allocations %zu\nlive resources %zu\n", s.allocations.size(), s.resources.size());
        std::fclose(f);
    }
} report;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* kvnFakeCudaContext()
{
    return &state().context;
}

__attribute__((visibility("default"))) void kvnFakeCudaFail(const char* name, int after)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.failures[name].after = after;
}

__attribute__((visibility("default"))) long kvnFakeCudaCalls(const char* name)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Looked up without creating an entry, so asking about a function that was never called does
    // not put it in the report.
    const auto it = s.calls.find(name);
    return it != s.calls.end() ? it->second : 0;
}

__attribute__((visibility("default"))) long kvnFakeCudaLive(const char* what)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (std::strcmp(what, "allocations") == 0)
        return long(s.allocations.size());
    if (std::strcmp(what, "resources") == 0)
        return long(s.resources.size());
    // Whatever is not one of the two names above is answered with the number of mapped resources.
    long mapped = 0;
    for (const Resource* r : s.resources)
        mapped += r->mapped ? 1 : 0;
    return mapped;
}

__attribute__((visibility("default"))) long kvnFakeCudaCopies(int source, int destination)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Copies that failed are not included, as cuMemcpy2D_v2 counts a pair only after the write.
    const auto it = s.copies.find({source, destination});
    return it != s.copies.end() ? it->second : 0;
}

__attribute__((visibility("default"))) Result cuCtxPushCurrent_v2(void* context)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (const Result r = enter(s, "cuCtxPushCurrent_v2", false))
        return r;
    // The call is counted even when the context is refused; the stack is left as it was.
    if (context != &s.context)
        return kInvalidContext;
    contextStack.push_back(context);
    return kSuccess;
}

__attribute__((visibility("default"))) Result cuCtxPopCurrent_v2(void** context)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (const Result r = enter(s, "cuCtxPopCurrent_v2", false))
        return r;
    if (contextStack.empty())
        return kInvalidContext;
    // The caller may pass null when the popped context is of no interest.
    if (context)
        *context = contextStack.back();
    contextStack.pop_back();
    return kSuccess;
}

__attribute__((visibility("default"))) Result cuGraphicsGLRegisterImage(void** resource, GLuint texture,
                                                                        GLenum target, unsigned flags)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (const Result r = enter(s, "cuGraphicsGLRegisterImage", true))
        return r;
    // glIsTexture needs the caller's GL context to be current, and it denies a name that was
    // generated but never bound.
    if (!resource || target != GL_TEXTURE_2D || !glIsTexture(texture))
        return kInvalidValue;
    // Owned by the set from here on and deleted in cuGraphicsUnregisterResource.
    auto* r = new Resource{texture, flags, false};
    s.resources.insert(r);
    *resource = r;
    return kSuccess;
}

__attribute__((visibility("default"))) Result cuGraphicsUnregisterResource(void* resource)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Needs no current context, so a resource can be released even when the push failed.
    if (const Result r = enter(s, "cuGraphicsUnregisterResource", false))
        return r;
    auto* r = static_cast<Resource*>(resource);
    // Erased first, and deleted only if it was there: a second unregister of the same handle gets
    // kInvalidHandle and does not delete twice.
    if (!s.resources.erase(r))
        return kInvalidHandle;
    delete r;
    return kSuccess;
}

__attribute__((visibility("default"))) Result cuGraphicsMapResources(unsigned count, void** resources, void*)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (const Result r = enter(s, "cuGraphicsMapResources", true))
        return r;
    // All handles are checked before the first is marked, so a failed call maps none of them: if
    // the second is already mapped, the first stays unmapped.
    for (unsigned i = 0; i < count; ++i) {
        auto* r = static_cast<Resource*>(resources[i]);
        if (!s.resources.count(r))
            return kInvalidHandle;
        if (r->mapped)
            return kAlreadyMapped;
    }
    for (unsigned i = 0; i < count; ++i)
        static_cast<Resource*>(resources[i])->mapped = true;
    return kSuccess;
}

__attribute__((visibility("default"))) Result cuGraphicsUnmapResources(unsigned count, void** resources, void*)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (const Result r = enter(s, "cuGraphicsUnmapResources", true))
        return r;
    // Checked in full before the change, as in mapping: one resource that is not mapped leaves the
    // others mapped.
    for (unsigned i = 0; i < count; ++i) {
        auto* r = static_cast<Resource*>(resources[i]);
        if (!s.resources.count(r))
            return kInvalidHandle;
        if (!r->mapped)
            return kNotMapped;
    }
    for (unsigned i = 0; i < count; ++i)
        static_cast<Resource*>(resources[i])->mapped = false;
    return kSuccess;
}

__attribute__((visibility("default"))) Result cuGraphicsSubResourceGetMappedArray(void** array, void* resource,
                                                                                  unsigned index, unsigned level)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (const Result r = enter(s, "cuGraphicsSubResourceGetMappedArray", true))
        return r;
    auto* r = static_cast<Resource*>(resource);
    // Plain 2D textures have one image here, so index and level must both be 0.
    if (!array || !s.resources.count(r) || index != 0 || level != 0)
        return kInvalidValue;
    // The array can be had only while mapped. The copies check that again, so an array kept beyond
    // the unmap is refused as well.
    if (!r->mapped)
        return kNotMapped;
    *array = r;  // the array is the texture
    return kSuccess;
}

__attribute__((visibility("default"))) Result cuMemcpy2D_v2(const Copy2D* copy)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (const Result r = enter(s, "cuMemcpy2D_v2", true))
        return r;
    // Offsets within source or destination are not supported. A caller reaches a later plane by
    // moving the device pointer, as with chroma at buffer + pitch * height.
    if (!copy || copy->srcXInBytes || copy->srcY || copy->dstXInBytes || copy->dstY)
        return kInvalidValue;
    std::vector<unsigned char> rows;
    // The source is read in full before anything is written, so a bad source leaves the
    // destination untouched.
    Result result = readRows(s, *copy, rows);
    if (result == kSuccess)
        result = writeRows(s, *copy, rows);
    if (result == kSuccess)
        ++s.copies[{copy->srcMemoryType, copy->dstMemoryType}];
    return result;
}

__attribute__((visibility("default"))) Result cuMemAllocPitch_v2(unsigned long long* pointer, std::size_t* pitch,
                                                                 std::size_t widthBytes, std::size_t rows,
                                                                 unsigned elementBytes)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (const Result r = enter(s, "cuMemAllocPitch_v2", true))
        return r;
    if (!pointer || !pitch || !widthBytes || !rows || (elementBytes != 4 && elementBytes != 8 && elementBytes != 16))
        return kInvalidValue;
    // Rounds up to the next multiple: 6 becomes 256, 256 stays 256, and 300 gives 555 / 256 = 2
    // steps, or 512.
    const std::size_t rowPitch = (widthBytes + kPitchAlign - 1) / kPitchAlign * kPitchAlign;
    // The memory starts out as zeros, and calloc returns null if the product of its arguments
    // overflows.
    void* memory = std::calloc(rows, rowPitch);
    if (!memory)
        return kOutOfMemory;
    // inside() and cuMemFree_v2 go by this entry. The size counts full pitches, so the padding of
    // the last row belongs to the block.
    s.allocations[std::uintptr_t(memory)] = rows * rowPitch;
    *pointer = std::uintptr_t(memory);
    *pitch = rowPitch;
    return kSuccess;
}

#ifndef KVN_FAKE_CUDA_WITHOUT_FREE
__attribute__((visibility("default"))) Result cuMemFree_v2(unsigned long long pointer)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Like the unregister, it works without a current context.
    if (const Result r = enter(s, "cuMemFree_v2", false))
        return r;
    // Only the start of a block is accepted: a pointer into the middle, or one already freed, is
    // not in the table and never reaches std::free.
    if (!s.allocations.erase(std::uintptr_t(pointer)))
        return kInvalidValue;
    std::free(reinterpret_cast<void*>(std::uintptr_t(pointer)));
    return kSuccess;
}
#endif

}  // extern "C"
