#pragma once
// The process-wide cache of loaded VST3 modules, by module path (compared
// byte by byte), and the one host application object every plug-in gets as
// its context. A module stays loaded while an instance or the cache holds
// it; only releaseUnusedModules evicts (what is still loaded at exit stays
// loaded: no module's exit runs during the program's static destruction).
// GUI thread.
#include <memory>
#include <string>

namespace kvn::vst3 {
class HostApplication;
class Module;
}  // namespace kvn::vst3

namespace kvn::vst {

// The cached module, else the module loaded now (its factory given the host
// application as its host context) and cached. Null on failure, with the
// loader's description, or "Could not load " and the path, in `error`.
std::shared_ptr<vst3::Module> loadModule(const std::string& path, std::string* error);

// Unloads every cached module nobody else holds.
void releaseUnusedModules();

// Created on first use, never destroyed; its name is "Kavren" and its
// reference counting does nothing.
vst3::HostApplication& hostApplication();

}  // namespace kvn::vst
