#pragma once
// Which plug-ins were running when the program last ended without quitting.
// A small file of fixed entries ("vst3-running" in the data folder) is
// mapped shared into memory, so what the last moment wrote reaches the file
// even when the process dies: every live plug-in instance has an entry that
// counts the calls into it under way, and a handler of the fatal signals
// marks the entry whose call the crashing thread was in, or whose module's
// code it was running. A clean quit removes the file; the next start reads
// what is left and holds those plug-ins (plugin_holds.h).
//
// Threads: open, close, add, setCode and remove on the GUI thread; Call and
// ThreadStack on any.
#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace kvn::vst {

// One entry an earlier run left.
struct CrashNote {
    std::string owner;
    std::string slotId;
    std::string uid;
    std::string name;
    int calls = 0;         // calls into it that were under way
    bool culprit = false;  // the fatal signal came from its call or its code
};

struct CrashNotes {
    bool signalled = false;  // the handler saw a fatal signal
    std::vector<CrashNote> entries;
};

// The notes of a journal file's bytes; none for anything that is no journal.
CrashNotes readCrashNotes(const QByteArray& bytes);

// The plug-ins to hold after that run: the culprits when the handler saw
// the crash (none when the crash was elsewhere), else, when the run ended
// unseen (killed), those inside a call then.
std::vector<CrashNote> pluginsToHold(const CrashNotes& notes);

class CrashJournal {
public:
    static CrashJournal& instance();

    // Reads what a run that did not quit left at `path`, then starts a fresh
    // journal there and installs the handlers. Nothing left: empty notes.
    CrashNotes open(const QString& path);
    // The program quits cleanly: the file goes (the mapping stays, for a
    // thread still inside a call that never returned).
    void close();

    // An entry for a live instance; -1 when the journal is not open or full.
    int add(const std::string& owner, const std::string& slotId, const std::string& uid, const std::string& name);
    // The address range of the code of the module library `library`, so a
    // crash on a thread of the plug-in's own is traced to it.
    void setCode(int entry, const std::string& library);
    void remove(int entry);

    // The calling thread is inside a call into the entry's plug-in while
    // this lives (entry -1: nothing more is noted). A few stores.
    class Call {
    public:
        explicit Call(int entry);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        int entry_;
        int previous_;
    };

    // An alternate signal stack for the calling thread while this lives, so
    // a plug-in that overflows the thread's stack is still noted.
    class ThreadStack {
    public:
        ThreadStack();
        ~ThreadStack();
        ThreadStack(const ThreadStack&) = delete;
        ThreadStack& operator=(const ThreadStack&) = delete;

    private:
        void* stack_ = nullptr;
    };

private:
    CrashJournal() = default;
    QString path_;
};

}  // namespace kvn::vst
