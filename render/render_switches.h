#pragma once
// The render thread's environment switches, as functions of the variable's
// value (null when unset).
namespace kvn {

// KVN_RENDER_THREAD: a render thread runs unless the value is exactly "0".
bool renderThreadSwitch(const char* value);
// KVN_RENDER_PRIORITY: time-critical unless the value is exactly "abovenormal".
bool timeCriticalSwitch(const char* value);
// KVN_GL_POLL: 1 ms polling of frames in flight unless the value is exactly "0".
bool glPollSwitch(const char* value);

// The switches as this process has them, read once.
bool renderTraceOn();  // KVN_RENDER_TRACE set to anything
bool glPollingOn();

}  // namespace kvn
