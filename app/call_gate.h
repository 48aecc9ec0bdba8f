#pragma once
// The one gate of every function call from outside the main window: the web
// API and the web pages' routes, the TCP API, OSC, macros, the scheduler and
// the rundown, user scripts, the button deck, shortcuts, the automation and
// the inputs' triggers.
// Each way in is one row of a table (call_gate.cpp): the LAN rule it
// follows and whether it has a login. Every outside call then meets the
// same checks: the harness's internal "__" functions, the functions only
// this computer's own controls may run (FunctionReach::LocalOnly), the
// enhanced-security list, and for the ways in that reach past this user
// (the network's) the files a call names (FunctionRegistration::files):
// none read in a private folder (model/chosen_folders.h, inPrivateFolder),
// none written but in the recording folder, a folder chosen in this
// program's windows or the function's own, never a private or system one
// (writePlaceFromElsewhere). Stored actions (macros, the scheduler, the
// rundown, scripts, the button deck, shortcuts, the automation, triggers)
// name no private file either, nor write into a system folder; one that a
// caller from elsewhere stored (Caller::storedFrom, model/stored_by.h) is
// judged for its files as that caller's way in. Calls of the main window, its dialogs, the
// command palette and the test harness itself (CallOrigin::Local) pass.
// Engine::execute(call, source) applies it; the network APIs ask it before
// they hand a call over.
#include "model/caller.h"

#include <optional>
#include <string>
#include <string_view>

namespace kvn {

struct AppSettings;
struct FileUse;
struct FunctionCall;
struct WriteFolders;
class WriteSetters;
enum class WritePlace : std::uint8_t;

// "HTTP", "OSC", "macro", ... for messages.
std::string_view callOriginName(CallOrigin origin);

// Why a client at source.peer may not use its way in at all (the web
// settings' LAN-only rule for HTTP, the web pages and OSC, the TCP API's
// own); nullopt when it may, no peer is known or the way in's own list
// named it. Any thread.
std::optional<std::string> peerRefusal(const Caller& source, const AppSettings& settings);

// While the web password is lost (WebSettings::passwordLost: it did not
// open for this user), why `source` may neither call nor read through its
// way in: every way in that reaches past this user refuses all but this
// user's own program, as no login can be checked ("Unauthorized: …");
// nullopt otherwise. Any thread.
std::optional<std::string> lostPasswordRefusal(const Caller& source, const AppSettings& settings);

// Why `call` may not run from `source`, as the text the caller answers;
// nullopt when it may. In order: a lost web password, the way in's login and LAN rule, the
// harness-only "__" functions ("Function not found: <name>"), the
// LocalOnly functions, the enhanced-security list ("Function not
// available with enhanced security enabled"), and the files the call would
// read or write (fileUseRefusal, on the folders of writeFolders: the
// settings' as `setters` say who set them). GUI thread (it reads the
// function registry).
std::optional<std::string> callRefusal(const FunctionCall& call, const Caller& source, const AppSettings& settings,
                                       const WriteSetters& setters);

// Why `source` may not have an input read `file` (a path or an address,
// model/chosen_folders.h, namesPrivateFile), naming it as `shown`: an
// address the address reader refuses, from any way in, with the reader's
// text (model/input_address.h); a file in a private folder asked by a way
// in that reaches past this user and not by this user's own program;
// nullopt when it may. callRefusal asks it of
// every file a function's FilesUsed reads; a step that finds the file only
// as it runs (a title's picture beside the title's file) asks it itself.
// Any thread.
std::optional<std::string> privateFileRefusal(const Caller& source, std::string_view file, std::string_view shown);

// Why `source` may not have the call read or write `use`: a read as
// privateFileRefusal, a write from a way in that reaches past this user
// and not by this user's own program anywhere but where
// writePlaceFromElsewhere allows (the file's writer judges it again as a
// file, app/write_judge.h) ("Forbidden: <file> lies in a hidden,
// private or system folder, …", "Forbidden: <file> lies outside the
// recording folder …"); nullopt when it may. GUI thread (it reads the
// settings' folders).
std::optional<std::string> fileUseRefusal(const Caller& source, const WriteFolders& folders, const FileUse& use);

// Whether the writes of `source` are judged at all: a way in that reaches
// past this user, not this user's own program.
bool writesJudged(const Caller& source);
// The refusal of a write of `source` that lies where `place` says, named
// `shown` (and the function's own folder `ownFolder`) in the text; nullopt
// for an allowed place, or a stored action's write outside the folders.
std::optional<std::string> writePlaceRefusal(const Caller& source, WritePlace place, std::string_view shown,
                                             std::string_view ownFolder = {});

// The harness sets this while it runs; the "__" functions are reachable
// from outside only then. Any thread.
void setHarnessRunning(bool running);
bool harnessRunning();

// The largest table of service addresses that a test names in an
// environment variable, honoured only while the harness runs.
inline constexpr std::int64_t kMaxTableBytes = 1 << 20;

}  // namespace kvn
