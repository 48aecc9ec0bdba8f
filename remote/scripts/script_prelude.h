#pragma once
// The run-time helpers every script's engine evaluates before the script:
// .NET-like types, VB functions and the script objects over "__api".
#include <QString>

namespace kvn {

// The prelude's JavaScript text (a resource of this library).
const QString& scriptPrelude();

}  // namespace kvn
