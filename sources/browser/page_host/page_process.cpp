// kavren-page-process: each process of the web engine a page host starts
// (its renderers, its display and network services), the engine's own
// process program but for two steps first: it makes itself not dumpable, so
// that no process of its user reads its memory or traces it (an exec makes
// a process dumpable again, so the engine's programs cannot inherit it),
// and it holds its own memory, and all it starts theirs, to a page
// process's budget (page_wire.h), soft and hard, which none of them can
// raise again. The page host names it to the engine (QTWEBENGINEPROCESS_PATH).
#include "sources/browser/page_budget.h"

#include <QCoreApplication>
#include <ctime>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <vector>

// The engine's own entry point and its time-zone overrides for sandboxed
// processes, as its process program links them.
namespace QtWebEngineCore {
int processMain(int argc, const char** argv);
}
namespace sandbox {
struct tm* localtime_override(const time_t* timep);
struct tm* localtime_r_override(const time_t* timep, struct tm* result);
}  // namespace sandbox

extern "C" {
struct tm* localtime(const time_t* timep) { return sandbox::localtime_override(timep); }
struct tm* localtime_r(const time_t* timep, struct tm* result) { return sandbox::localtime_r_override(timep, result); }
}

int main(int argc, const char** argv)
{
    ::prctl(PR_SET_DUMPABLE, 0);
    const rlimit most{rlim_t(kvn::kPageProcessMostBytes), rlim_t(kvn::kPageProcessMostBytes)};
    if (::setrlimit(RLIMIT_DATA, &most) != 0)
        return 127;
    // QCoreApplication keeps the arguments it is given: copies of its own.
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(const_cast<char*>(argv[i]));
    arguments.push_back(nullptr);
    int count = argc;
    QCoreApplication application(count, arguments.data());
    return QtWebEngineCore::processMain(argc, argv);
}
