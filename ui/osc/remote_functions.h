#pragma once
// The module "remote"'s hidden functions, which drive the user interface
// for test scripts by a shortcut's keys, a window's title, a button's text
// and a line edit's placeholder. GUI thread.
#include <string>

namespace kvn {

struct FunctionCall;
struct ModuleContext;

// "__RemoteShortcut", "__RemoteClick" and "__RemoteSetText": true for these
// names; failures thrown as ApiError.
bool handleRemoteFunction(const std::string& name, const FunctionCall& call);
void registerRemoteFunctions(const ModuleContext& context);

}  // namespace kvn
