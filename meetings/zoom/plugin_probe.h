#pragma once
// Where the Zoom plug-in is and what it carries. The probe runs the plug-in
// with "--caps" (it prints {"plugin": version, "sdk": version} and ends) on
// a worker thread, never on the GUI thread: a probe that does not end
// within 5 s is killed and counts as not found. Results are kept by
// executable path; a new path, or forgetPluginCaps, runs the probe again.
// GUI thread, except where said.
#include <QByteArray>
#include <functional>
#include <string>

namespace kvn::zoom {

struct PluginCaps {
    bool found = false;  // the plug-in ran and its probe ended in time
    std::string plugin;  // its version (may be empty)
    std::string sdk;     // the Zoom Meeting SDK's version; empty: only simulated meetings
};

// What a probe that ended says: found, with the versions of the one JSON
// object it printed (each when it is a string). Any thread.
PluginCaps probeAnswer(const QByteArray& output);

// The plug-in to start: KVN_ZOOM_PLUGIN when it names a file, else
// "kvnzoom.exe" in <data folder>/plugins/zoom, else in <program folder>/zoom;
// empty when there is none. Any thread.
std::string pluginPath();

// The probe's result for the current path. While the path's probe is still
// running (or was just started by this call) the result is not found and
// probePending() is true; `probed` callbacks follow when it ends.
PluginCaps pluginCaps();
bool probePending();
// Runs `done` on the GUI thread with the result for the current path, at
// once when it is known, else when its probe ends.
void whenProbed(std::function<void(const PluginCaps&)> done);
// Forgets the results: the next pluginCaps probes again; the meeting
// service is told that the plug-in changed.
void forgetPluginCaps();
// Called (GUI thread) whenever a probe ended; one listener (the service).
void setProbeListener(std::function<void()> listener);
// Ends a running probe (its plug-in killed) and waits for its thread: the
// program is ending.
void shutdownPluginProbe();

// The time a probe may take before its plug-in is killed (tests shorten it).
void setProbeTimeout(int ms);

}  // namespace kvn::zoom
