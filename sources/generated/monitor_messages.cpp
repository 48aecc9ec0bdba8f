// Messages from the director to the sound engineer: one per Audio Monitor
// input, in memory only, set and cleared through two named functions that
// the menu and the settings tab's panel run through the engine.
#include "app/engine_host.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/generated/kind_registration.h"
#include "sources/generated/monitor.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <mutex>

namespace kvn::gen {
namespace {

// The mutex guards the map. Both functions that touch it hold the lock for their whole access, and
// readers get a copy, not a reference into the map.
struct MessageStore {
    std::mutex mutex;
    std::map<std::string, MonitorMessage> messages;  // by input key
};

// One store for the whole process, created on first use; the language makes that first use
// thread-safe.
MessageStore& messageStore()
{
    static MessageStore store;
    return store;
}

// The keys a call names: its Input, or every Audio Monitor when it has none.
std::vector<std::string> targetsOf(EngineHost& host, const FunctionCall& call)
{
    const std::string reference = call.param("Input");
    if (!reference.empty()) {
        // A named input has to exist and be an Audio Monitor. Either failure throws before a
        // message is touched.
        const InputState* input = host.resolveInput(reference, false);
        if (!input)
            throw ApiError("Input not found");
        if (!isAudioMonitor(*input))
            throw ApiError("Input is not an Audio Monitor");
        return {input->key};
    }
    std::vector<std::string> keys;
    for (const InputState& input : host.store().state.inputs) {
        if (isAudioMonitor(input))
            keys.push_back(input.key);
    }
    // Without this a call that reaches no monitor would look like a success.
    if (keys.empty())
        throw ApiError("No Audio Monitor input");
    return keys;
}

// Expects milliseconds since the epoch in the form setMonitorMessage stores, and shows them in
// local time.
QString timeOf(std::int64_t since)
{
    return QDateTime::fromMSecsSinceEpoch(since).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

void refreshMessageStatus(EngineHost& host, const std::string& key, QLabel* label)
{
    // The hide time is read from the input's parameters on each refresh, so a changed setting
    // shows up at the next tick. If the input is gone it stays 0, meaning no limit.
    double hide = 0;
    if (const InputState* input = host.store().inputByKey(key))
        hide = paramNumber(parseParams(monitorSchema(), paramsOf(*input)), "messageSeconds", 0);
    const MonitorMessage message = messageFor(key, hide);
    label->setText(message.text.isEmpty() ? QStringLiteral("No message on screen.")
                                          : QStringLiteral("On screen since ") + timeOf(message.since) +
                                                QStringLiteral(": ") + message.text);
}

}  // namespace

// Blank text removes the entry, so the map holds no empty messages. A new text replaces the old
// one and restarts its time, even if the words are the same.
void setMonitorMessage(const std::string& inputKey, const QString& text)
{
    const QString trimmed = text.trimmed();
    MessageStore& store = messageStore();
    std::lock_guard lock(store.mutex);
    if (trimmed.isEmpty())
        store.messages.erase(inputKey);
    else
        store.messages[inputKey] = {trimmed, QDateTime::currentMSecsSinceEpoch()};
}

MonitorMessage messageFor(const std::string& inputKey, double hideSeconds)
{
    MessageStore& store = messageStore();
    std::lock_guard lock(store.mutex);
    const auto found = store.messages.find(inputKey);
    if (found == store.messages.end())
        return {};
    // With 5 seconds a message is returned up to an age of 5000 ms and no longer from 5001 ms. The
    // entry itself stays in the map, so setting the limit back to 0 makes it visible again.
    if (hideSeconds > 0 && double(QDateTime::currentMSecsSinceEpoch() - found->second.since) > hideSeconds * 1000)
        return {};
    return found->second;
}

namespace {

// The message a row leaves: Value, or none.
enum class MessageChange { Set, Clear };

// One row per named function; runMonitorFunction handles them all and tells them apart by
// `change`.
struct MonitorFunction {
    const char* name;
    const char* help;
    MessageChange change;
    FunctionParams params;
};

// sendMonitorMessage calls these functions by name, so a renamed row has to be renamed there as
// well.
const MonitorFunction kMonitorFunctions[] = {
    {"AudioMonitorMessage",
     "Show a message on an Audio Monitor (the sound engineer's screen): Value = text. Without Input: every Audio "
     "Monitor.",
     MessageChange::Set,
     {FunctionParam::Input, FunctionParam::Value}},
    {"AudioMonitorClearMessage", "Remove the message from an Audio Monitor (without Input: from every one).",
     MessageChange::Clear,
     {FunctionParam::Input}},
};

void runMonitorFunction(EngineHost& host, const MonitorFunction& function, const FunctionCall& call)
{
    // All targets are settled first. If targetsOf throws, no monitor has been changed.
    const std::vector<std::string> keys = targetsOf(host, call);
    // A Clear row passes an empty string, which setMonitorMessage takes as removal. A Set row
    // whose Value is blank ends the same way.
    const QString text =
        function.change == MessageChange::Set ? QString::fromStdString(call.param("Value")) : QString();
    for (const std::string& key : keys)
        setMonitorMessage(key, text);
}

}  // namespace

std::vector<FunctionRegistration> monitorFunctions(EngineHost& host)
{
    return kindFunctions(host, kMonitorFunctions, &runMonitorFunction);
}

// The menu and the panel come through here instead of calling setMonitorMessage, so their messages
// take the same route as any other function call. An error opens a message box, so call this from
// the GUI thread.
void sendMonitorMessage(EngineHost* host, const std::string& inputKey, const QString& text)
{
    if (!host)
        return;
    const std::string function = text.trimmed().isEmpty() ? "AudioMonitorClearMessage" : "AudioMonitorMessage";
    std::string error;
    if (!host->tryExecute(makeFunctionCall(function, inputKey, text.toStdString()), &error))
        QMessageBox::warning(nullptr, QStringLiteral("Kavren"), QString::fromStdString(error));
}

// Adds the message row, status line and hint to the tab's layout. The lambdas keep a reference to
// the host, which must outlive the page; the key is copied.
void messagePanel(EngineHost& host, const std::string& key, QVBoxLayout* layout, QWidget* page)
{
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("monMsg"));
    // The selector names this frame, so the border and background do not spread to the widgets
    // inside it.
    frame->setStyleSheet(QStringLiteral("#monMsg{background:#F3F3F3;border:1px solid #C8C8C8;}"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(QStringLiteral("Message to the sound engineer (shown on this monitor)"));
    auto* send = new QPushButton(QStringLiteral("Send"));
    auto* clear = new QPushButton(QStringLiteral("Clear"));
    row->addWidget(new QLabel(QStringLiteral("Message")));
    row->addWidget(edit, 1);
    row->addWidget(send);
    row->addWidget(clear);
    column->addLayout(row);
    auto* status = new QLabel;
    status->setWordWrap(true);
    status->setStyleSheet(QStringLiteral("color:#555;background:transparent;"));
    column->addWidget(status);
    auto* hint = new QLabel(QStringLiteral(
        "On the engineer's screen: Settings \u25B8 Outputs \u25B8 Output 2-4 = this input, or a Fullscreen / External "
        "output. Shortcut and API functions: AudioMonitorMessage (Value = text), AudioMonitorClearMessage."));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#777;background:transparent;"));
    column->addWidget(hint);
    // The layouts hand the widgets over to their parents, so nothing here is deleted by hand.
    layout->addWidget(frame);

    QObject::connect(send, &QPushButton::clicked, frame, [&host, key, edit] {
        // An empty field has to stop here: sendMonitorMessage would read it as a clear, and Send
        // would wipe the message on screen.
        if (edit->text().trimmed().isEmpty())
            return;
        sendMonitorMessage(&host, key, edit->text());
        edit->clear();
    });
    // Return goes through the button's click, so it gets the same blank check and the same
    // emptying of the field.
    QObject::connect(edit, &QLineEdit::returnPressed, send, &QPushButton::click);
    QObject::connect(clear, &QPushButton::clicked, frame, [&host, key] { sendMonitorMessage(&host, key, QString()); });
    // Fills the label at once; otherwise it would stay empty until the first tick.
    refreshMessageStatus(host, key, status);
    // The status is polled because a message can run out with time or be changed by a function
    // call, and neither sends a signal to this panel. The timer belongs to the page, and the
    // connection ends with the label, so no tick reaches a deleted widget.
    auto* timer = new QTimer(page);
    QObject::connect(timer, &QTimer::timeout, status,
                     [&host, key, status] { refreshMessageStatus(host, key, status); });
    timer->start(500);
}

}  // namespace kvn::gen
