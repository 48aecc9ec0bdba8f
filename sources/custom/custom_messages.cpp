/*
 * Reads the host's lines into records. childMessage comes first and yields a JSON object or
 * nothing; the other readers expect such an object and pick out members by key. A member that is
 * missing or of the wrong JSON type becomes a default instead of an error, so a sloppy message
 * still gives a usable record.
 */
#include "sources/custom/custom_messages.h"
#include "model/json.h"

namespace kvn::custom {

namespace {

bool flagField(const Json& object, const char* key)
{
    const auto it = object.find(key);
    // Only a JSON true counts; 1 or "true" reads as false.
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

double numberField(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The member's text; `otherwise` when it is missing, not a text or empty
// (an empty label names no port).
std::string textOr(const Json& object, const char* key, const std::string& otherwise)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() && !it->get_ref<const std::string&>().empty() ? it->get<std::string>()
                                                                                                : otherwise;
}

}  // namespace

std::optional<Json> childMessage(std::string_view line)
{
    Json message = tryParseJson(line);
    if (message.is_discarded() || !message.is_object())
        return std::nullopt;
    return message;
}

std::string messageKind(const Json& message) { return stringField(message, "t"); }

std::optional<std::string> messageError(const Json& message)
{
    const auto it = message.find("err");
    // Presence alone makes an error: an empty string or a null still returns a value, not none.
    if (it == message.end())
        return std::nullopt;
    return it->is_string() ? it->get<std::string>() : dumpJson(*it, -1);
}

Greeting readGreeting(const Json& message)
{
    Greeting greeting;
    greeting.fatal = messageKind(message) == "fatal";
    if (greeting.fatal) {
        greeting.error = textOr(message, "err", "error");
        greeting.numpyMissing = stringField(message, "code") == "numpy";
    }
    // Read for a fatal greeting too, so the versions are kept whenever the host names them.
    greeting.python = stringField(message, "python");
    greeting.numpy = stringField(message, "numpy");
    return greeting;
}

Ready readReady(const Json& message)
{
    Ready ready;
    if (const auto it = message.find("ports"); it != message.end() && it->is_array())
        for (const Json& entry : *it) {
            if (!entry.is_object())
                continue;
            PortDef port{stringField(entry, "name"), textOr(entry, "kind", "video"), {}, true};
            // Set after construction because its fallback is the port's own name. The kind is
            // taken as given, without a check against the known ones.
            port.label = textOr(entry, "label", port.name);
            if (!port.name.empty())
                ready.ports.push_back(std::move(port));
        }
    if (const auto it = message.find("controls"); it != message.end() && it->is_array())
        for (const Json& entry : *it) {
            if (!entry.is_object())
                continue;
            ControlDef control = parseControlDef(entry, true);
            // The name is what a value is addressed by, so a control without one is dropped; other
            // gaps were already filled by parseControlDef.
            if (!control.name.empty())
                ready.controls.push_back(std::move(control));
        }
    // Only a string counts here, whereas readDone accepts an err of any type through messageError.
    ready.error = stringField(message, "err");
    return ready;
}

Done readDone(const Json& message)
{
    Done done;
    done.error = messageError(message);
    done.video = flagField(message, "video");
    done.premul = flagField(message, "premul");
    done.audio = flagField(message, "audio");
    // An empty object is treated as absent, so whoever reads the record need only test whether set
    // holds a value.
    if (const auto it = message.find("set"); it != message.end() && it->is_object() && !it->empty())
        done.set = *it;
    done.ms = numberField(message, "ms");
    return done;
}

}  // namespace kvn::custom
