#pragma once
// What a module below the engine (sources/, audio/) may ask of the process
// engine: the frame rate and counter, input references, running a function,
// the running sources and the mix configuration. The engine implements it
// and fills the program context's slot when start-up makes the engine;
// tests hand a module init a host over an engine of their own. GUI thread.
#include "model/caller.h"

#include <cstdint>
#include <functional>
#include <string>

class QObject;

namespace kvn {

class AudioTapHost;
class Source;
class Store;
struct FunctionCall;
struct InputSource;
struct InputState;

class EngineHost {
public:
    virtual ~EngineHost() = default;

    // The store the engine runs the show of.
    virtual Store& store() = 0;
    // The engine object: the context of connections that live as long as the
    // engine, and the target of calls queued to the GUI thread.
    virtual QObject* context() = 0;

    // Frames per second; 29.97 until the engine sets the show's rate.
    virtual double frameRate() const = 0;
    // 0 at start, one more at the start of every tick, before the sources tick.
    virtual std::int64_t frameCounter() const = 0;

    // An Input parameter (number, key, title, "preview", "output", ...);
    // null when nothing matches.
    virtual InputState* resolveInput(const std::string& text, bool emptyMeansPreview) = 0;
    // Runs a named function; a failure is logged, its text stored in `error`
    // when given, and gives false.
    virtual bool tryExecute(const FunctionCall& call, std::string* error) = 0;
    // The running source of an input (through a virtual input), or null.
    virtual Source* sourceFor(const std::string& key) = 0;
    // Reconciles the running sources with the show's inputs.
    virtual void syncSources() = 0;
    // Appends a new input of the type (its defaults, `init` last) as the
    // engine's input list does; gives its key, empty when the host adds none.
    virtual std::string addInput(const std::string& type, const InputSource& source, const std::string& title,
                                 const std::function<void(InputState&)>& init)
    {
        (void)type, (void)source, (void)title, (void)init;
        return {};
    }
    // Hands the audio engine a mix configuration built from the show.
    virtual void applyMixConfig() = 0;
    // Where the outermost function call under way came from (app/call_gate.h);
    // this user's window between calls.
    virtual Caller caller() const { return {}; }

    // The audio engine's taps (audio/virtual_cables.h); null when the engine
    // has no audio engine.
    virtual AudioTapHost* audioTaps() { return nullptr; }
    // Installs the engine's input view hook through view names: `viewName`
    // gives the source name of the view shown beneath an input ("Output 1",
    // "Preview"), or an empty text for none; the engine resolves the name
    // at every tick. It replaces what the hook held.
    using InputViewNames = std::function<std::string(const InputState&)>;
    virtual void setInputViewNames(InputViewNames viewName) { (void)viewName; }
};

}  // namespace kvn
