#pragma once
// Which Python interpreter the custom inputs start. Nothing is cached:
// every call decides anew. GUI thread (reads the settings).
#include <QString>

namespace kvn::custom {

// The operator's choice ("custom" settings member "python") when it names
// an existing file, else the own environment, else the search; empty when
// there is none.
QString pythonExecutable();
// The own base interpreter, then "python3" and "python" on PATH.
QString findSystemPython();
// data + "python-env/bin/python3" when it exists, else empty.
QString pythonEnvPath();
QString pythonEnvFolder();
// data + "python-base/bin/python3", whether or not it exists.
QString pythonBasePath();

}  // namespace kvn::custom
