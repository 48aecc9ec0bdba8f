/*
 * Keeps a table of live plug-in instances in a shared file mapping, where a signal handler can
 * mark the one at fault. open reads the earlier run's table, truncates the file, publishes the new
 * mapping and then installs the handlers. After that add fills a slot, setCode gives it a code
 * range, and Call counts calls and sets the thread's current entry. The handler tries that entry
 * first and falls back to the code ranges. readCrashNotes and pluginsToHold need only what was
 * read, not the mapping.
 */
#include "audio/vst/crash_journal.h"

#include "model/bounded_file.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace kvn::vst {

namespace {

// The file: a header, then kEntries entries of 256 bytes. Every field the
// signal handler writes is a byte or an aligned word of the shared mapping.
constexpr char kJournalMagic[8] = {'K', 'V', 'N', 'V', 'S', 'T', 'R', '1'};
constexpr std::uint32_t kEntries = 256;
// A full journal is 64 + 256 * 256 = 65600 bytes, well below this read limit.
constexpr qint64 kMostJournalBytes = 1 << 20;

struct Header {
    char magic[8];
    std::uint32_t entrySize;
    std::uint32_t entries;
    std::uint8_t signalled;
    std::uint8_t signal;
    std::uint8_t pad[46];
};
static_assert(sizeof(Header) == 64);

struct Entry {
    std::uint8_t used;
    std::uint8_t calls;
    std::uint8_t culprit;
    std::uint8_t pad[5];
    std::uint64_t codeLo;
    std::uint64_t codeHi;
    char text[232];  // owner, slot id, class id, name: joined by tabs, ended by a zero
};
// Both structs are the file format itself, so a changed size makes older files unreadable. Here
// pad brings codeLo to offset 8, which keeps the words aligned.
static_assert(sizeof(Entry) == 256);

struct Mapping {
    Header header;
    Entry entries[kEntries];
};

// Once set it does not go back to null: close() clears only journalOpen, so the handler and
// running Calls still have valid memory.
std::atomic<Mapping*> mapped{nullptr};
std::atomic<bool> journalOpen{false};
// The initial-exec model gives the variable a fixed place per thread, so reading it in the handler
// cannot trigger an allocation.
thread_local int currentEntry __attribute__((tls_model("initial-exec"))) = -1;

template <class T> std::atomic_ref<T> atomic(T& value) { return std::atomic_ref<T>(value); }

// Null for index -1, an index out of range or no mapping yet; callers then do nothing.
Entry* entryAt(int index)
{
    Mapping* m = mapped.load(std::memory_order_acquire);
    return m && index >= 0 && index < int(kEntries) ? &m->entries[index] : nullptr;
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
struct sigaction previousActions[NSIG];

std::uintptr_t faultingCode(void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return uc ? std::uintptr_t(uc->uc_mcontext.gregs[REG_RIP]) : 0;
#elif defined(__aarch64__)
    return uc ? std::uintptr_t(uc->uc_mcontext.pc) : 0;
#else
    (void)uc;
    // Zero turns off the search by code range, leaving only the current entry to go by.
    return 0;
#endif
}

// Async-signal-safe: stores into the mapping, then the signal goes on to
// what handled it before (the default ends the program as it would have).
extern "C" void onFatalSignal(int sig, siginfo_t* info, void* context)
{
    if (Mapping* m = mapped.load(std::memory_order_relaxed)) {
        bool found = false;
        // The used check skips an entry that was removed while a call was still under way.
        if (Entry* own = entryAt(currentEntry); own && atomic(own->used).load(std::memory_order_relaxed)) {
            own->culprit = 1;
            found = true;
        }
        // With the entry found, pc is 0 and the loop does not run. Otherwise every used entry
        // whose range holds pc is marked, so two instances of one library both become culprits.
        const std::uintptr_t pc = found ? 0 : faultingCode(context);
        for (std::uint32_t i = 0; pc && i < kEntries; ++i) {
            Entry& e = m->entries[i];
            if (atomic(e.used).load(std::memory_order_relaxed) && pc >= e.codeLo && pc < e.codeHi)
                e.culprit = 1;
        }
        m->header.signal = std::uint8_t(sig);
        m->header.signalled = 1;
    }
    struct sigaction previous = previousActions[sig];
    // An ignored signal would be dropped when sent again, so the default action takes its place
    // and ends the program.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)
        previous.sa_handler = SIG_DFL;
    sigaction(sig, &previous, nullptr);
    // A fault returns to the instruction, which faults again; a signal that
    // was sent (raise, abort) is sent again, delivered once this returns.
    if (info->si_code <= 0)
        raise(sig);
}

void installHandlers()
{
    // A second installation, as when the journal is opened again after close(), would save
    // onFatalSignal as its own previous action, and the handler would then pass the signal to
    // itself.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals)
        sigaction(sig, &action, &previousActions[sig]);
    static const CrashJournal::ThreadStack guiStack;  // the thread that opens the journal
}

// Tabs separate the fields, so none may contain one: "My\tSynth" is stored as "My Synth".
std::string field(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\0'; }, ' ');
    return text;
}

}  // namespace

CrashNotes readCrashNotes(const QByteArray& bytes)
{
    CrashNotes notes;
    if (bytes.size() < qsizetype(sizeof(Header)))
        return notes;
    Header header;
    std::memcpy(&header, bytes.constData(), sizeof header);
    // The header's count is checked against the real size before any entry is read. A count of 256
    // needs 65600 bytes, and a shorter file yields no notes.
    if (std::memcmp(header.magic, kJournalMagic, sizeof kJournalMagic) != 0 || header.entrySize != sizeof(Entry) ||
        header.entries > kEntries ||
        qsizetype(sizeof(Header) + std::size_t(header.entries) * sizeof(Entry)) > bytes.size())
        return notes;
    notes.signalled = header.signalled != 0;
    for (std::uint32_t i = 0; i < header.entries; ++i) {
        Entry entry;
        std::memcpy(&entry, bytes.constData() + sizeof(Header) + i * sizeof(Entry), sizeof entry);
        if (!entry.used)
            continue;
        // The bytes come from a file and may lack the closing zero, so the length is bounded by
        // the array.
        const std::string text(entry.text, strnlen(entry.text, sizeof entry.text));
        std::vector<std::string> parts;
        // Empty fields are kept: "a\t\tc\td" gives four parts, the second one empty.
        for (std::size_t from = 0;;) {
            const std::size_t tab = text.find('\t', from);
            parts.push_back(text.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        if (parts.size() != 4)
            continue;
        notes.entries.push_back({parts[0], parts[1], parts[2], parts[3], entry.calls, entry.culprit != 0});
    }
    return notes;
}

std::vector<CrashNote> pluginsToHold(const CrashNotes& notes)
{
    std::vector<CrashNote> held;
    for (const CrashNote& note : notes.entries)
        if (notes.signalled ? note.culprit : note.calls > 0)
            held.push_back(note);
    return held;
}

CrashJournal& CrashJournal::instance()
{
    static CrashJournal* const journal = new CrashJournal;  // a stuck thread may use it at exit
    return *journal;
}

CrashNotes CrashJournal::open(const QString& path)
{
    if (journalOpen.load())
        return {};
    CrashNotes left;
    // This must come before the open below, whose O_TRUNC empties the file.
    if (QFile::exists(path))
        if (const std::optional<QByteArray> bytes = tryReadBoundedFile(path, kMostJournalBytes))
            left = readCrashNotes(*bytes);
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return left;
    void* memory = MAP_FAILED;
    // The file grows with zeros, so all entries start unused. Without the growth, touching the
    // mapping would raise SIGBUS.
    if (::ftruncate(fd, sizeof(Mapping)) == 0)
        memory = ::mmap(nullptr, sizeof(Mapping), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED)
        return left;
    auto* m = static_cast<Mapping*>(memory);
    std::memcpy(m->header.magic, kJournalMagic, sizeof kJournalMagic);
    m->header.entrySize = sizeof(Entry);
    m->header.entries = kEntries;
    path_ = path;
    // Release order makes the finished header visible to whoever loads the pointer with acquire.
    mapped.store(m, std::memory_order_release);
    journalOpen.store(true);
    installHandlers();
    return left;
}

void CrashJournal::close()
{
    if (!journalOpen.exchange(false))
        return;
    ::unlink(QFile::encodeName(path_).constData());
}

int CrashJournal::add(const std::string& owner, const std::string& slotId, const std::string& uid,
                      const std::string& name)
{
    Mapping* m = mapped.load(std::memory_order_acquire);
    if (!m || !journalOpen.load())
        return -1;
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        Entry& e = m->entries[i];
        if (atomic(e.used).load(std::memory_order_acquire))
            continue;
        const std::string text = field(owner) + '\t' + field(slotId) + '\t' + field(uid) + '\t' + field(name);
        std::memset(e.text, 0, sizeof e.text);
        // At most 231 bytes are copied, so the last byte stays zero.
        std::memcpy(e.text, text.data(), std::min(text.size(), sizeof e.text - 1));
        e.calls = 0;
        e.culprit = 0;
        e.codeLo = e.codeHi = 0;
        // Set last, with release, so whoever sees the entry in use also sees its text and cleared
        // counters.
        atomic(e.used).store(1, std::memory_order_release);
        return int(i);
    }
    return -1;
}

void CrashJournal::setCode(int index, const std::string& library)
{
    Entry* e = entryAt(index);
    if (!e || library.empty())
        return;
    struct Range {
        // lo starts above hi, so a library that is not found, or has no executable segment, leaves
        // the entry's range at 0 to 0, which matches no address.
        const char* library;
        std::uintptr_t lo = UINTPTR_MAX;
        std::uintptr_t hi = 0;
    } range{library.c_str()};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* r = static_cast<Range*>(data);
            if (!info->dlpi_name || std::strcmp(info->dlpi_name, r->library) != 0)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X))
                    continue;
                // The range spans all executable segments. Loaded at 0x7000, a segment at 0x1000
                // of size 0x500 gives 0x8000 up to but not including 0x8500.
                r->lo = std::min<std::uintptr_t>(r->lo, info->dlpi_addr + segment.p_vaddr);
                r->hi = std::max<std::uintptr_t>(r->hi, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
            }
            return 1;
        },
        &range);
    if (range.lo < range.hi) {
        e->codeLo = range.lo;
        e->codeHi = range.hi;
    }
}

void CrashJournal::remove(int index)
{
    if (Entry* e = entryAt(index))
        atomic(e->used).store(0, std::memory_order_release);
}

// Calls nest: if entry 3 is current and a Call for 5 begins, 5 is current until its destructor
// puts 3 back. Each must therefore end on the thread that made it, innermost first.
CrashJournal::Call::Call(int entry) : entry_(entry), previous_(currentEntry)
{
    if (entry >= 0)  // a call of no entry of its own stays inside the one around it
        currentEntry = entry;
    if (Entry* e = entryAt(entry_))
        atomic(e->calls).fetch_add(1, std::memory_order_relaxed);
}

CrashJournal::Call::~Call()
{
    if (Entry* e = entryAt(entry_))
        atomic(e->calls).fetch_sub(1, std::memory_order_relaxed);
    currentEntry = previous_;
}

// On failure stack_ stays null, the thread keeps the signal stack it had, and the destructor does
// nothing.
CrashJournal::ThreadStack::ThreadStack()
{
    constexpr std::size_t kSize = 128 * 1024;
    void* memory = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        ::munmap(memory, kSize);
        return;
    }
    stack_ = memory;
}

CrashJournal::ThreadStack::~ThreadStack()
{
    if (!stack_)
        return;
    // Disabled before the unmapping, or a later signal would run on memory that is gone. The
    // setting is per thread, so the same thread must destroy this object.
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    ::munmap(stack_, 128 * 1024);
}

}  // namespace kvn::vst
