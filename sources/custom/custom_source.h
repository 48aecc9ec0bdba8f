#pragma once
// The running source of an input of type "Custom": a Python script,
// started in a child process by the input's worker, computes its picture
// and sound. The GUI-thread side lives here: settings, frame pacing,
// presses and reloads, the placeholder picture and the status line.
#include "model/json.h"
#include "sources/source.h"

#include <QString>

#include <memory>
#include <string>
#include <utility>

namespace kvn {
class SourceRegistry;
}

namespace kvn::custom {

struct Shared;
struct Status;

class CustomSource : public Source {
public:
    explicit CustomSource(const InputState& input);
    ~CustomSource() override;

    void start() override;
    void tick(double nowMs, const InputState& input) override;
    void apply(const InputState& input) override;

    // A button's press reaches the script with the next frame.
    void press(const std::string& control);
    // Loads the script again in a new child.
    void reload();

    std::shared_ptr<Shared> shared() const;
    // The Python child's process id, 0 without one (any thread).
    qint64 childPid() const;

private:
    void reportSize(int width, int height);

    struct Impl;
    std::unique_ptr<Impl> d;
};

// The input type "Custom" and its factory; also routes presses and reloads
// to the running sources.
void registerSource(SourceRegistry& sources);
// The running source of the input when it is a custom one, else null.
CustomSource* customSourceFor(const std::string& key);

// The processing size: the production size ("outputSize") divided by the
// "size" parameter, rounded down to even numbers, at least 16.
std::pair<int, int> processingSize(const Json& params);
// "Running — 1920×1080, 30.0 fps, …", "Error: …", "Starting…".
QString statusText(const Status& status);

}  // namespace kvn::custom
