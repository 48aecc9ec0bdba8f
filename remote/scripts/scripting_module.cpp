// Module "scripting": the five Script functions, the quit hook and the
// harness's view of the script log and the running names.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "remote/scripts/script_text.h"
#include "remote/scripts/scripting.h"
#include "remote/scripts/vb/translate_vbnet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace kvn {

namespace {

std::string joinedLog()
{
    return Scripting::instance().logLines().join(QLatin1Char('\n')).toStdString();
}

// One name per line in the table's sorted order, or an empty string when nothing runs.
std::string joinedNames()
{
    std::string out;
    for (const std::string& name : Scripting::instance().runningNames())
        out += (out.empty() ? "" : "\n") + name;
    return out;
}

}  // namespace

KVN_MODULE(41, scripting)

void kvn_module_init_scripting(const ModuleContext& context)
{
    Scripting::init();
    // Set during module init, so that VB.NET scripts started afterwards are translated and not
    // evaluated as they stand.
    setVbTranslator(translateVbNet);
    // The function registry is optional. Without it the quit hook, the translator and the test
    // hooks are still set up.
    if (context.functions) {
        std::vector<FunctionRegistration> functions;
        // All names share one callback, and handle finds the row again by c.name. Its result can
        // be ignored because the names come from the same table.
        for (const std::string& name : Scripting::functionNames())
            functions.push_back({.name = name,
                                 .category = "Scripting",
                                 .params = {FunctionParam::Value},
                                 .run = [](FunctionContext& c) { Scripting::instance().handle(c.name, c.call); }});
        context.functions->add("Scripting", std::move(functions));
    }
    context.testHooks.add({"scriptLog", [](const std::string&) { return joinedLog(); }});
    context.testHooks.add({"scriptClearLog", [](const std::string&) {
                               Scripting::instance().clearLog();
                               return std::string();
                           }});
    context.testHooks.add({"scriptRunning", [](const std::string&) { return joinedNames(); }});
    // The process's threads as the system counts them; with a name, those
    // of that name only ("kvn-script": the scripts' own, "kvn-media": the media readers).
    context.testHooks.add({"threadCount", [](const std::string& name) {
                               // Linux keeps one directory per thread here. Where the path does
                               // not exist the list is empty and the count is 0.
                               const QDir tasks(QStringLiteral("/proc/self/task"));
                               const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
                               if (name.empty())
                                   return std::to_string(ids.size());
                               int named = 0;
                               for (const QString& id : ids) {
                                   QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
                                   // A thread may end between the listing and this open, and is
                                   // then not counted. The file ends in a line break, hence the
                                   // trimming. Linux cuts thread names to 15 characters, so a
                                   // longer name would not match.
                                   if (comm.open(QIODevice::ReadOnly) &&
                                       comm.readAll().trimmed() == QByteArray::fromStdString(name))
                                       ++named;
                               }
                               return std::to_string(named);
                           }});
}

void Scripting::init()
{
    // The first call of instance() creates the object and so ties it to the calling thread, to
    // which the queued calls are later delivered.
    Scripting& scripting = instance();
    // Needs the application object to exist already, otherwise no quit hook is connected.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &scripting, [&scripting] { scripting.shutdown(); });
}

}  // namespace kvn
