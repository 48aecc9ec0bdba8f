/*
 * Gives the SDI windows one shared engine pointer, two styled widgets, a runner that turns a
 * function call's outcome into label text, and a formatter that turns the output status document
 * into lines. setEngine must come before whatever reaches the engine or its store; the widget and
 * text makers work without it. Status flows one way: refreshOutputStatus takes the frame rate from
 * the pacer, fetches the document and hands it to outputStatusText, which needs no engine and
 * tolerates missing or mistyped members.
 */
#include "devices/sdi/ui/sdi_ui_helpers.h"
#include "devices/sdi/data/output_clock.h"
#include "devices/sdi/data/sdi_documents.h"
#include "engine/engine.h"
#include "engine/frame_pacer.h"
#include "model/function_call.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>

#include <exception>
#include <nlohmann/json.hpp>

namespace kvn::sdiui {

namespace {

// Not owned here. engine() and store() dereference it unchecked, so setEngine must have stored a
// live engine first.
Engine* theEngine = nullptr;

// True only for a member that is a boolean and set; a missing, null or numeric one reads as false.
bool capsFlag(const Json& object, const char* key)
{
    if (!object.is_object())
        return false;
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

void setEngine(Engine* engine) { theEngine = engine; }
Engine& engine() { return *theEngine; }
Store& store() { return theEngine->store(); }

QLabel* helpLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#666;"));
    return label;
}

QPlainTextEdit* logView(int height)
{
    auto* view = new QPlainTextEdit;
    view->setReadOnly(true);
    view->setMinimumHeight(height);
    view->setMaximumHeight(height * 2);
    view->setStyleSheet(QStringLiteral("QPlainTextEdit{background:#0A0F14;color:#C8D0D8;font-family:Menlo,Consolas,"
                                       "monospace;font-size:11px;}"));
    return view;
}

QString jsonText(const Json& value, const char* key)
{
    if (!value.is_object())
        return {};
    const auto it = value.find(key);
    if (it == value.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

void runAndShow(const std::string& function, const std::string& value, QLabel* status, const std::string& input)
{
    // "Sent" means no more than that execute returned without throwing. Exceptions not derived
    // from std::exception pass on to the caller.
    try {
        engine().execute(makeFunctionCall(function, input, value));
    } catch (const std::exception& e) {
        if (status) {
            status->setStyleSheet(QStringLiteral("color:#B00020;"));
            status->setText(QString::fromUtf8(e.what()));
        }
        return;
    }
    if (status) {
        status->setStyleSheet(QStringLiteral("color:#0A7A0A;"));
        QString text = QStringLiteral("Sent: ") + QString::fromStdString(function);
        if (!value.empty())
            text += QLatin1Char(' ') + QString::fromStdString(value);
        status->setText(text);
    }
}

QString outputStatusText(const Json& status)
{
    QStringList lines;
    // For a status that is no object both sides are the same end iterator, so the loop is skipped
    // and the "none running" text results.
    const auto outputs = status.is_object() ? status.find("outputs") : status.end();
    if (outputs != status.end() && outputs->is_array()) {
        for (const Json& o : *outputs) {
            if (!o.is_object())
                continue;
            // Without "caps" every capability reads as false: packets "not supported", no 10-bit
            // note, and the HDR note shown.
            const Json caps = o.contains("caps") ? o["caps"] : Json::object();
            QStringList packets;
            if (const auto p = o.find("packets"); p != o.end() && p->is_object())
                for (const auto& [key, count] : p->items())
                    packets << QStringLiteral("%1\u00D7%2")
                                   .arg(QString::fromStdString(key))
                                   .arg(count.is_number() ? count.get<std::uint64_t>() : 0);
            // The capability is tested before the counts, so "none yet" means a card that can send
            // packets but has no count so far. A key K counted 120 times shows as K×120.
            const QString packetText = capsFlag(caps, "ancillary")
                                           ? (packets.isEmpty() ? QStringLiteral("none yet") : packets.join(QLatin1Char(' ')))
                                           : QStringLiteral("not supported");
            QString timecode = jsonText(o, "timecode");
            if (timecode.isEmpty())
                timecode = QStringLiteral("off");
            const auto external = o.find("external");
            // A missing or non-integer number counts as 1, and 1 is not shown: 1 gives "External",
            // 2 gives "External 2".
            const long long number = external != o.end() && external->is_number_integer() ? external->get<long long>() : 1;
            const QString numberText = number > 1 ? QStringLiteral(" %1").arg(number) : QString();
            // One arg() call with all six texts replaces the markers in a single pass, so a "%2"
            // inside a device name stays as it is.
            lines << QStringLiteral("External%1 %2: timecode %3, packets %4%5%6")
                         .arg(numberText, jsonText(o, "device"), timecode, packetText,
                              capsFlag(caps, "tenBitFrames") ? QStringLiteral(", 10-bit frames") : QString(),
                              capsFlag(caps, "hdrMetadata") ? QString() : QStringLiteral(", no HDR metadata"));
        }
    }
    if (lines.isEmpty())
        return QStringLiteral("No DeckLink output running (External with a DeckLink renderer).");
    return lines.join(QLatin1Char('\n'));
}

void refreshOutputStatus(QLabel* timecode, QLabel* status)
{
    // Read once, so that the big timecode and the status lines are worked out for the same frame
    // rate.
    const double fps = engine().pacer().frameRate();
    const std::string text = sdi::outputTimecodeText(fps);
    timecode->setText(text.empty() ? QStringLiteral("\u2014") : QString::fromStdString(text));
    status->setText(outputStatusText(sdi::statusJson(store(), fps)));
}

}  // namespace kvn::sdiui
