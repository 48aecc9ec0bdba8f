#include "model/program_trust.h"

#include "model/input_kinds.h"
#include "model/production_state.h"
#include "model/settings_ext.h"
#include "platform/seal.h"

#include <QCryptographicHash>
#include <nlohmann/json.hpp>
#include <QFile>
#include <nlohmann/json.hpp>
#include <algorithm>

namespace kvn {

namespace {

constexpr const char* kTrustKey = "presetTrust";

bool startsProgram(const Json& input)
{
    const auto type = input.find("type");
    return type != input.end() && type->is_string() && inputKind(type->get_ref<const std::string&>()).startsProgram;
}

bool startsProgram(const InputState& input) { return inputKind(input.type).startsProgram; }

std::string fingerprintOf(const Json& entry)
{
    const auto it = entry.is_object() ? entry.find("sha256") : entry.end();
    return entry.is_object() && it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string programsDigest(const Json& show)
{
    const auto inputs = show.is_object() ? show.find("inputs") : show.end();
    if (!show.is_object() || inputs == show.end() || !inputs->is_array())
        return {};
    Json programs = Json::array();
    for (const Json& input : *inputs)
        if (input.is_object() && startsProgram(input))
            programs.push_back({input.at("type"), input.contains("source") ? input.at("source") : Json()});
    if (programs.empty())
        return {};
    const std::string text = programs.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

std::optional<std::string> makerMark(const Json& show)
{
    const std::string digest = programsDigest(show);
    if (digest.empty())
        return std::nullopt;
    return sealText(digest);
}

bool madeHere(const Json& show, const Json* mark)
{
    const std::string digest = programsDigest(show);
    if (digest.empty())
        return true;
    if (!mark || !mark->is_string() || !isSealedText(mark->get_ref<const std::string&>()))
        return false;
    bool failed = false;
    const std::string opened = unsealText(mark->get_ref<const std::string&>(), &failed);
    return !failed && opened == digest;
}

int holdPrograms(ProductionState& show)
{
    int held = 0;
    for (InputState& input : show.inputs)
        if (startsProgram(input)) {
            input.programHeld = true;
            ++held;
        }
    return held;
}

int releasePrograms(ProductionState& show)
{
    int released = 0;
    for (InputState& input : show.inputs)
        if (input.programHeld) {
            input.programHeld = false;
            ++released;
        }
    return released;
}

int heldPrograms(const ProductionState& show)
{
    return int(std::count_if(show.inputs.begin(), show.inputs.end(), [](const InputState& i) { return i.programHeld; }));
}

std::string textFingerprint(std::string_view text)
{
    return QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string fileFingerprint(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex().toStdString();
}

bool trustedFile(const Store& store, const std::string& fingerprint)
{
    const Json list = settingsExt(store, kTrustKey);
    if (fingerprint.empty() || !list.is_array())
        return false;
    return std::any_of(list.begin(), list.end(), [&](const Json& entry) { return fingerprintOf(entry) == fingerprint; });
}

void trustFile(Store& store, const std::string& fingerprint, const std::string& name)
{
    if (fingerprint.empty())
        return;
    Json kept = Json::array({Json{{"sha256", fingerprint}, {"name", name}}});
    const Json list = settingsExt(store, kTrustKey);
    if (list.is_array())
        for (const Json& entry : list)
            if (!fingerprintOf(entry).empty() && fingerprintOf(entry) != fingerprint && kept.size() < kMaxTrustedFiles)
                kept.push_back(entry);
    setSettingsExt(store, kTrustKey, kept);
}

}  // namespace kvn
