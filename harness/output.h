#pragma once
// The harness's messages to its driver: one tagged line each on standard
// output ("[eval] 2", "[snapshot] out.png ok"), UTF-8, flushed at once so
// that a parent reading a pipe sees every line as it comes.
#include <QString>
#include <functional>

namespace kvn::harness {

void printLine(const QString& line);

// Tests take the lines here instead; an empty sink restores standard output.
void setLineSink(std::function<void(const QString& line)> sink);

}  // namespace kvn::harness
