/*
 * Carries out what a script asks for: work on the application's state is handed to the GUI thread
 * while the script's thread waits. An empty result from that hand-off means it was cancelled or
 * there is no application, and the method then checks whether the script has to end. Failures of
 * the work come back as values and become script errors on the script's own thread. Parsed XML
 * documents stay in this object under integer handles, so reading them needs no hand-off.
 */
#include "remote/scripts/script_api.h"

#include "engine/engine.h"
#include "model/function_call.h"
#include "model/later_reply.h"
#include "model/store.h"
#include "remote/scripts/gui_call.h"
#include "remote/state_xml.h"
#include "remote/xml_doc.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QJSValue>
#include <QThread>

#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <utility>

namespace kvn {

namespace {

constexpr int kMaxDocs = 24;
constexpr int kSleepStepMs = 10;
constexpr int kWaitStepMs = 20;

// A script object as a plain value (a map of names to values).
QVariant plain(const QVariant& value)
{
    // Converted on the script's thread, before any hand-off, because a QJSValue belongs to its
    // engine.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

bool isMap(const QVariant& value) { return value.metaType() == QMetaType::fromType<QVariantMap>(); }

// Text that is no number counts as 0, which waitForCompletion takes as no time limit.
double numberOf(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

QVariantList intList(const std::vector<int>& values)
{
    QVariantList out;
    for (const int value : values)
        out << value;
    return out;
}

}  // namespace

QString scriptValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull() || value.metaType() == QMetaType::fromType<std::nullptr_t>())
        return {};
    if (value.metaType() == QMetaType::fromType<double>() || value.metaType() == QMetaType::fromType<float>()) {
        const double number = value.toDouble();
        // Script numbers arrive as doubles, so 5.0 is written "5" and large whole numbers avoid
        // exponent form. The bound keeps the cast inside the range of qint64, about 9.22e18;
        // fractions, infinities and NaN take the general conversion below.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.2e18)
            return QString::number(qint64(number));
    }
    return value.toString();
}

ScriptApi::ScriptApi(std::shared_ptr<Scripting::Run> run, QJSEngine* engine) : run_(std::move(run)), engine_(engine) {}

ScriptApi::~ScriptApi() = default;

// Either this run's own flag or the cancelling of all GUI calls ends the script. The interrupt
// only takes hold once control is back in the engine, so a caller that gets true must return
// without further work.
bool ScriptApi::endIfStopped()
{
    if (!run_->stopped.load() && !scriptGuiCallsCancelled().load())
        return false;
    engine_->setInterrupted(true);
    return true;
}

void ScriptApi::Function(const QString& fn, const QVariant& a0In, const QVariant& b, const QVariant& c,
                         const QVariant& d, const QVariant& e, const QVariant& f)
{
    if (endIfStopped())
        return;
    const QVariant a0 = plain(a0In);
    const QVariantMap map = isMap(a0) ? a0.toMap() : QVariantMap();
    // Handled here and not by the engine's execute, since it polls for a long time and must block
    // only the script's thread.
    if (fn.compare(QLatin1String("WaitForCompletion"), Qt::CaseInsensitive) == 0) {
        // Arguments come either as one object or by position; by position the limit is the third
        // value after the name, as in ("WaitForCompletion", 2, null, 5000), which waits for input
        // 2 for at most 5 seconds.
        if (isMap(a0))
            waitForCompletion(scriptValueText(map.value(QStringLiteral("Input"))),
                              numberOf(scriptValueText(map.value(QStringLiteral("Duration")))));
        else
            waitForCompletion(scriptValueText(a0), numberOf(scriptValueText(plain(c))));
        return;
    }
    FunctionCall call;
    call.params["Function"] = fn.toStdString();
    // Values with empty text are left out, so an omitted argument sets no parameter at all rather
    // than an empty one.
    const auto put = [&call](const QString& name, const QVariant& value) {
        const QString text = scriptValueText(plain(value));
        if (!text.isEmpty())
            call.params[name.toStdString()] = text.toStdString();
    };
    if (isMap(a0)) {
        for (auto it = map.begin(); it != map.end(); ++it)
            put(it.key(), it.value());
    } else {
        const QVariant* values[] = {&a0, &b, &c, &d, &e, &f};
        const char* names[] = {"Input", "Value", "Duration", "SelectedName", "SelectedIndex", "Mix"};
        for (int i = 0; i < 6; ++i)
            put(QString::fromLatin1(names[i]), *values[i]);
    }
    // The work owns all it touches: once quit cancels the wait it may still run later.
    struct Ran {
        std::optional<std::string> failure;
        std::shared_ptr<LaterReply> later;  // a step that answers when its file is read
    };
    // Exceptions are caught on the GUI thread and carried back as text, because the script error
    // has to be raised on the engine's thread.
    auto ran = runOnGuiThread([call, caller = run_->caller]() -> Ran {
        Ran result;
        try {
            LaterScope scope;
            Engine::instance().execute(call, caller);
            result.later = scope.reply();
        } catch (const std::exception& error) {
            result.failure = std::string(error.what());
        }
        return result;
    });
    // The outer optional is empty when the wait was cancelled and nothing is known; the inner one
    // is empty on success and holds the error text on failure.
    std::optional<std::optional<std::string>> failure;
    if (ran && ran->later) {
        // This second wait is on the script's thread, leaving the GUI thread free to finish the
        // step.
        if (const auto outcome = ran->later->wait(std::numeric_limits<int>::max(), &scriptGuiCallsCancelled()))
            failure.emplace(outcome->ok ? std::nullopt : std::optional<std::string>(outcome->text));
    } else if (ran) {
        failure.emplace(std::move(ran->failure));
    }
    if (!failure) {
        endIfStopped();
        return;
    }
    if (*failure)
        engine_->throwError(QStringLiteral("API.Function %1: %2").arg(fn, QString::fromStdString(**failure)));
    else
        endIfStopped();
}

// Resolves the reference once, then polls that input by its key until it is completed, gone, seen
// to loop or out of time. None of these endings raises a script error; only an input not found at
// the start does.
void ScriptApi::waitForCompletion(const QString& input, double timeoutMs)
{
    const auto key = runOnGuiThread([ref = input.toStdString()]() -> std::optional<std::string> {
        const InputState* found = Engine::instance().resolveInput(ref, true);
        return found ? std::optional(found->key) : std::nullopt;
    });
    if (!key)
        return (void)endIfStopped();
    if (!*key) {
        engine_->throwError(QStringLiteral("WaitForCompletion: Input not found: %1").arg(input));
        return;
    }
    struct Progress {
        // Stays true when the lookup below finds no input, which ends the wait.
        bool gone = true;
        std::string state;
        double position = 0;
        double duration = 0;
    };
    QElapsedTimer timer;
    timer.start();
    double previous = -1;
    for (;;) {
        if (endIfStopped())
            return;
        const auto now = runOnGuiThread([k = **key] {
            Progress progress;
            if (const InputState* in = Store::instance().inputByKey(k))
                progress = {false, in->state, in->position, in->duration};
            return progress;
        });
        if (!now || now->gone || now->state == "Completed")
            return (void)endIfStopped();
        // A looping input may never be seen as "Completed", so a jump back from near the end
        // counts as the end. With a duration of 10000, going from 9800 to 100 passes both tests
        // (9800 > 600 and 9800 > 8500); a seek from 5000 to 100 fails the second and the wait goes
        // on.
        if (previous > 0 && now->duration > 0 && previous > now->position + 500 && previous > now->duration - 1500)
            return;  // it looped
        previous = now->position;
        // Zero or a negative limit waits without end. The state is read before the time is
        // checked, so even a tiny limit gets one look.
        if (timeoutMs > 0 && double(timer.elapsed()) >= timeoutMs)
            return;
        QThread::msleep(kWaitStepMs);
    }
}

QString ScriptApi::XML()
{
    const auto text = runOnGuiThread([] { return net::stateXmlText(); });
    if (!text) {
        endIfStopped();
        return {};
    }
    // The text is joined here, which keeps that work off the GUI thread.
    return QString::fromStdString(text->join());
}

// Sleeps in short slices so that a stop is noticed within about 10 ms: Sleep(25) takes roughly 10,
// 10 and 5. Measuring against one timer keeps late wake-ups from adding up.
void ScriptApi::Sleep(int ms)
{
    QElapsedTimer timer;
    timer.start();
    if (ms <= 0) {
        QThread::msleep(0);
        endIfStopped();
        return;
    }
    for (;;) {
        if (endIfStopped())
            return;
        const qint64 left = ms - timer.elapsed();
        if (left <= 0)
            break;
        QThread::msleep(ulong(std::min<qint64>(left, kSleepStepMs)));
    }
    endIfStopped();
}

void ScriptApi::print(const QString& s)
{
    // Queued without waiting, so printing never holds the script up; the lambda has its own copy
    // of the text.
    QMetaObject::invokeMethod(&Scripting::instance(), [s] { Scripting::instance().appendLog(s); },
                              Qt::QueuedConnection);
}

// Returns a snapshot that does not follow later changes. An unknown input gives an invalid
// variant, which the script sees as undefined; an input without title fields still has an empty
// "fields" object.
QVariant ScriptApi::findInput(const QString& ref)
{
    const auto found = runOnGuiThread([r = ref.toStdString()] {
        QVariant out;
        const InputState* in = Store::instance().findInput(r);
        if (!in)
            return out;
        QVariantMap fields;
        if (in->gt)
            for (const TitleField& field : in->gt->fields)
                fields.insert(QString::fromStdString(field.name), QString::fromStdString(field.value));
        out = QVariantMap{{QStringLiteral("Number"), in->number},
                          {QStringLiteral("Title"), QString::fromStdString(in->title)},
                          {QStringLiteral("Key"), QString::fromStdString(in->key)},
                          {QStringLiteral("State"), QString::fromStdString(in->state)},
                          {QStringLiteral("fields"), fields}};
        return out;
    });
    if (!found) {
        endIfStopped();
        return {};
    }
    return *found;
}

QString ScriptApi::dynamicValue(int n)
{
    const auto value = runOnGuiThread([n] {
        const std::vector<std::string>& values = Store::instance().state.dynamic.value;
        // Counted from 1, so n = 1 reads values[0]; any number outside the list gives empty text.
        // Check and read share one hand-off, so the list cannot change size between them.
        return n >= 1 && n <= int(values.size()) ? values[size_t(n - 1)] : std::string();
    });
    if (!value) {
        endIfStopped();
        return {};
    }
    return QString::fromStdString(*value);
}

int ScriptApi::xmlParse(const QString& xml)
{
    std::shared_ptr<const net::XmlDoc> parsed = net::XmlDoc::parse(xml.toStdString());
    if (!parsed)
        return 0;
    // Room is made before the new document goes in, so at most 24 are held. A script that parses
    // more finds earlier handles no longer known.
    while (int(docs_.size()) >= kMaxDocs)
        docs_.erase(docs_.begin());
    // Handles count up before use and are not handed out again, so a freed one does not come to
    // name a newer document.
    docs_[++lastHandle_] = std::move(parsed);
    return lastHandle_;
}

void ScriptApi::xmlFree(int h) { docs_.erase(h); }

// The shared pointer keeps the document alive for as long as the caller works on it.
std::shared_ptr<const net::XmlDoc> ScriptApi::doc(int h) const
{
    const auto it = docs_.find(h);
    return it == docs_.end() ? nullptr : it->second;
}

QVariant ScriptApi::xmlSelect(int h, int ctx, const QString& path)
{
    const auto document = doc(h);
    if (!document)
        return {};
    QVariantList out;
    try {
        for (const net::XmlSelection& item : document->select(ctx, path.toStdString())) {
            // Nodes go out as numbers, to be passed back as ctx or node, and other results as
            // text, so one list may hold both.
            if (item.handle >= 0)
                out << item.handle;
            else
                out << QString::fromStdString(item.text);
        }
    } catch (const std::exception& failure) {
        // A C++ exception must not travel through the engine's own frames, so a failing path
        // becomes a script error that quotes it.
        engine_->throwError(QStringLiteral("%1 in \"%2\"").arg(QString::fromStdString(failure.what()), path));
        return QVariantList();
    }
    return out;
}

QVariant ScriptApi::xmlInfo(int h, int node)
{
    const auto document = doc(h);
    if (!document)
        return {};
    QVariantList names;
    QVariantList values;
    // Names and values are parallel lists: the value at an index belongs to the name at the same
    // index.
    for (const auto& [name, value] : document->attributes(node)) {
        names << QString::fromStdString(name);
        values << QString::fromStdString(value);
    }
    return QVariantMap{{QStringLiteral("name"), QString::fromStdString(document->name(node))},
                       {QStringLiteral("names"), names},
                       {QStringLiteral("values"), values},
                       {QStringLiteral("parent"), document->parent(node)},
                       {QStringLiteral("children"), intList(document->children(node))}};
}

QVariant ScriptApi::xmlNodeText(int h, int node, int what)
{
    const auto document = doc(h);
    if (!document)
        return {};
    // With what = 0 the node's text is returned; 1 and all other values return its XML, differing
    // only in the flag passed on.
    const std::string text = what == 0 ? document->text(node) : document->xml(node, what == 1);
    return QString::fromStdString(text);
}

}  // namespace kvn
