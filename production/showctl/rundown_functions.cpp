// The "Rundown…" functions: each reads only its Value and runs one
// operation of the rundown; failures are the operation's ApiError texts.
#include "engine/function_context.h"
#include "app/write_judge.h"
#include "model/api_error.h"
#include "model/beside_gui.h"
#include "model/caller.h"
#include "model/later_reply.h"
#include "model/function_registry.h"
#include "model/preset_formats.h"
#include "model/text.h"
#include "production/showctl/rundown.h"
#include "production/showctl/rundown_csv.h"
#include "production/showctl/scheduler.h"
#include "production/showctl/showctl.h"

#include <QString>

#include <cmath>

namespace kvn::showctl {

namespace {

using enum FunctionParam;

// Serves as the error text of secondsValue, so it tells the caller the expected form.
constexpr const char* kSecondsHelp = "Value = seconds (e.g. 30 or -30)";
constexpr const char* kPathHelp = "Value = full path of the CSV file";

// "1,5" is 1.5 s; anything but one finite decimal number fails.
double secondsValue(const std::string& value)
{
    QString text = QString::fromStdString(value).trimmed();
    // A comma for thousands is not understood: "1,234.5" becomes "1.234.5" and fails.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        throw ApiError(kSecondsHelp);
    return seconds;
}

// Gives the trimmed path or throws, so import and export both settle the path before any file is
// touched.
std::string csvPath(const std::string& value)
{
    const std::string path(trimmed(value));
    if (path.empty())
        throw ApiError(kPathHelp);
    if (const std::string problem = csvPathProblem(path); !problem.empty())
        throw ApiError("Unable to use " + path + ": " + problem);
    return path;
}

using Operation = void (Rundown::*)();

// A function without a Value: its registered name, its help and the Rundown method it runs.
struct PlainRow {
    const char* name;
    const char* help;
    Operation run;
};

// A new operation without a Value needs just a row here; rundownFunctions turns the rows into
// registrations.
constexpr PlainRow kPlainRows[] = {
    {"RundownStart", "Start the show: the first segment goes on air (or resume after RundownStop).", &Rundown::start},
    {"RundownStop", "Stop (hold) the show and segment clocks; RundownStart resumes.", &Rundown::stop},
    {"RundownStartStop", "Toggle RundownStart / RundownStop.", &Rundown::startStop},
    {"RundownReset", "Reset the rundown: nothing on air, actual times cleared.", &Rundown::reset},
    {"RundownNext", "Go: put the next segment on air and run its actions (ends the show after the last one).",
     &Rundown::next},
    {"RundownPrevious", "Go back to the previous segment.", &Rundown::previous},
};

}  // namespace

// The registrations hold the rundown by reference, so it must outlive them.
std::vector<FunctionRegistration> rundownFunctions(Rundown& rundown)
{
    std::vector<FunctionRegistration> list;
    // The method pointer is copied into the lambda, which calls it on the captured rundown when
    // the function runs.
    for (const PlainRow& row : kPlainRows)
        list.push_back({.name = row.name, .help = row.help, .run = [&rundown, run = row.run](FunctionContext&) {
                            (rundown.*run)();
                        }});
    list.push_back({.name = "RundownSelect",
                    .help = "Put a segment on air. Value = 1-based segment number or segment name.",
                    .params = {Value},
                    .run = [&rundown](FunctionContext& c) { rundown.select(c.value); }});
    // A bad number throws in secondsValue before addTime is reached; a negative one takes time
    // away.
    list.push_back({.name = "RundownAddTime",
                    .help = "Add time to the segment on air. Value = seconds (e.g. 30 or -30).",
                    .params = {Value},
                    .run = [&rundown](FunctionContext& c) { rundown.addTime(secondsValue(c.value)); }});
    list.push_back({.name = "RundownImportCSV",
                    .help = "Replace the rundown with a CSV file. Value = full path.",
                    .params = {Value},
                    .run = [&rundown](FunctionContext& c) {
                        // Read beside the GUI thread; the call answers once the rundown has it.
                        std::shared_ptr<LaterReply> reply = answerLater();
                        // The captures are made during the call itself: a bad path throws here,
                        // and the caller is noted now since c may be gone by the time the reading
                        // runs. The lambda returned at the end is the step that changes the
                        // rundown, back on the GUI thread.
                        besideGui([&rundown, path = csvPath(c.value), reply, caller = c.engine.caller()]() -> GuiStep {
                            // Shared with the returned step, which outlives this lambda; both the
                            // reading and importRows put their reason here.
                            auto error = std::make_shared<std::string>();
                            bool othersFile = false;
                            auto rows = std::make_shared<std::optional<Rundown::CsvRows>>(
                                Rundown::readCsvRows(path, error.get(), &othersFile));
                            // The segments are their caller's, or the other account's whose file it is.
                            return [&rundown, reply, rows, error, storer = storerOf(fileSetter(caller, othersFile))] {
                                // An unread file or a refused import falls through to fail with
                                // the reason; otherwise the reply succeeds. One of the two must be
                                // called, as the answer to the function call waits for it.
                                if (*rows && rundown.importRows(**rows, false, error.get(), storer))
                                    return reply->succeed();
                                reply->fail(*error);
                            };
                        });
                    },
                    .files = [](const FunctionCall& call) { return filesRead({call.value()}); }});
    list.push_back({.name = "RundownExportCSV",
                    .help = "Export the rundown to a CSV file. Value = full path.",
                    .params = {Value},
                    .run = [&rundown](FunctionContext& c) {
                        std::string error;
                        const std::string path = csvPath(c.value);
                        // The file is held for the caller first and the export writes through that
                        // hold, not by opening the path again.
                        const HeldFile file = holdCallFile(c.engine.store(), c.engine.caller(),
                                                           {.access = FileAccess::Write, .path = path});
                        // Written for a caller past this user, the steps' secrets left out.
                        const SecretsWritten secrets =
                            pastThisUser(c.engine.caller()) ? SecretsWritten::LeftOut : SecretsWritten::Kept;
                        // The export runs within the call, so a failure can be thrown rather than
                        // sent through a later reply.
                        if (!rundown.exportCsv(file, path, secrets, &error))
                            throw ApiError(error);
                    },
                    .files = [](const FunctionCall& call) {
                        // Trimmed as csvPath does it, so the file declared is the file written;
                        // the path's rules are left to the run.
                        return std::vector<FileUse>{
                            {.access = FileAccess::Write, .path = std::string(trimmed(call.value()))}};
                    }});
    return list;
}

// The scheduler is held by reference too and must outlive the registrations.
std::vector<FunctionRegistration> schedulerFunctions(Scheduler& scheduler)
{
    // SchedulerOnOff reads the state when it runs, not when it is registered.
    return {
        {.name = "SchedulerOn",
         .help = "Enable the Scheduler (time-of-day events).",
         .run = [&scheduler](FunctionContext&) { scheduler.setEnabled(true); }},
        {.name = "SchedulerOff",
         .help = "Disable the Scheduler.",
         .run = [&scheduler](FunctionContext&) { scheduler.setEnabled(false); }},
        {.name = "SchedulerOnOff",
         .help = "Toggle the Scheduler on / off.",
         .run = [&scheduler](FunctionContext&) { scheduler.setEnabled(!scheduler.data().enabled); }},
        {.name = "SchedulerRunEvent",
         .help = "Run a scheduled event now. Value = 1-based event number or event note.",
         .params = {Value},
         .run = [&scheduler](FunctionContext& c) { scheduler.runByValue(c.value); }},
    };
}

}  // namespace kvn::showctl
