// Reading a LeakSanitizer report, for the leak filter of the sanitizer build
// (leak_filter.cpp). Plain C++: it is linked into every program of that build.
#pragma once

#include <string>
#include <string_view>

namespace kvn::sanitizer {

struct LeakVerdict {
    bool fails = true;       // a leak the build must report (or a report it cannot read)
    int ignoredRecords = 0;  // records left out as blocks of run-time generated code
    long ignoredBytes = 0;
    std::string report;      // the report itself, from its "====" line to its SUMMARY
    std::string rest;        // whatever else reached stderr while the check ran
};

// Mesa's llvmpipe leaves a few small blocks behind that its shader code,
// compiled at run time, allocated (some point at each other, some at
// nothing). That code keeps no frame pointers and is unmapped by exit, so
// the report shows them as leaks, indirect or direct, whose stack ends at
// one nameless frame right after the allocator, put down to "<unknown
// module>" or to whatever was mapped at that address later; no suppression
// can name them. Only such records are left out: our own code always has
// named frames, so every other record, a leak with a named frame (ours, a
// library's) or with callers after the nameless one, fails the check.
LeakVerdict judgeLeakReport(std::string_view text);

}  // namespace kvn::sanitizer
