#pragma once
#include <functional>
#include <memory>
#include <string>

namespace kvn {

struct InputState;
class Source;

using SourceFactory = std::function<std::unique_ptr<Source>(const InputState&)>;

// Input types that modules add at init, by exact type name. Filled on the GUI
// thread during start-up and read afterwards without locks.
class SourceRegistry {
public:
    // Inserts or replaces the factory of `type`.
    static void add(const std::string& type, SourceFactory factory);
    // The factory of `type`, or null.
    static const SourceFactory* find(const std::string& type);
};

}  // namespace kvn
