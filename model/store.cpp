#include "model/store.h"

#include "model/default_settings.h"
#include "model/folders.h"
#include "model/input_reference.h"
#include "model/text.h"
#include "model/production_defaults.h"
#include "model/settings_judge.h"

#include <QThreadPool>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace kvn {

namespace {

constexpr int kSettingsSaveMs = 400;

}  // namespace

Store::Store()
    : state(defaultProductionState()), settings(defaultSettings(documentsFolder().toStdString()))
{
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(kSettingsSaveMs);
    connect(&saveTimer_, &QTimer::timeout, this, [this] { saveBeside(); });
    writer_ = std::make_unique<QThreadPool>();
    writer_->setMaxThreadCount(1);
}

Store::~Store() { writer_->waitForDone(); }

Store& Store::instance()
{
    static Store store;
    return store;
}

void Store::patch(const std::function<void(ProductionState&)>& edit, bool structural)
{
    ++edits_;  // first: an edit that throws may have changed part of the show
    edit(state);
    if (structural) {
        ++revision_;
        state.unsaved = true;
    }
    scheduleChanged();
}

std::vector<std::string> Store::patchSettings(const std::function<void(AppSettings&)>& edit)
{
    return patchSettings(edit, asker_);
}

std::vector<std::string> Store::patchSettings(const std::function<void(AppSettings&)>& edit, const Caller& asker)
{
    const WebSettings web = settings.web;
    std::vector<std::string> left;
    if (mayChangeGuardedSettings(asker)) {
        edit(settings);
        // A password set again, whatever its value, is known again; unless
        // the edit brought a password that did not open with it (an import).
        if (settings.web.password != web.password && settings.web.unopenedPassword == web.unopenedPassword)
            settings.web.unopenedPassword.clear();
    } else {
        const GuardedSettings before(settings);
        try {
            edit(settings);
        } catch (...) {
            before.keepIn(settings);
            throw;
        }
        left = before.keepIn(settings);
        if (!left.empty())
            qWarning("settings: %s", leftAsTheyAre(left).c_str());
    }
    // Servers held off after a start without usable settings come back
    // once their settings are set again.
    if (settings.web != web && serversHeld(settings))
        settings.ext.editObject().erase(kServersHeldKey);
    ++serial_;
    Q_EMIT settingsChanged();
    scheduleChanged();
    // Not restarted: a burst of edits is written once, the delay after its first.
    if (!saveTimer_.isActive())
        saveTimer_.start();
    return left;
}

Store::Asking::Asking(Store& store, const Caller& asker) : store_(store), outer_(std::exchange(store.asker_, asker)) {}

Store::Asking::~Asking() { store_.asker_ = outer_; }

void Store::touch() { scheduleChanged(); }

void Store::scheduleChanged()
{
    ++serial_;
    if (changedPending_)
        return;
    changedPending_ = true;
    QTimer::singleShot(0, this, [this] {
        changedPending_ = false;  // first, so that a listener's patch queues the next turn's emission
        Q_EMIT changed();
    });
}

SettingsRead Store::load()
{
    const SettingsRead result =
        readSettingsFile(settingsPath(), documentsFolder().toStdString(), settings, &settingsNotice_);
    state.applySettings(settings);
    return result;
}

namespace {

bool writeReported(const QString& path, const AppSettings& settings, SaveReports& reports)
{
    QString error;
    if (!writeSettingsFile(path, settings, &error)) {
        reports.failed(SavedDocument::Settings, ("Unable to save " + path + ": " + error).toStdString());
        return false;
    }
    reports.succeeded(SavedDocument::Settings);
    return true;
}

}  // namespace

bool Store::save()
{
    saveTimer_.stop();
    writer_->waitForDone();
    return writeReported(settingsPath(), settings, saveReports);
}

void Store::saveBeside()
{
    writer_->start([copy = settings, path = settingsPath(), reports = &saveReports] {
        writeReported(path, copy, *reports);
    });
}

QString Store::settingsPath() { return dataFolder() + "/settings.json"; }

InputState* Store::findInput(std::string_view reference)
{
    const int index = findInputReference(state.inputs, reference);
    return index < 0 ? nullptr : &state.inputs[size_t(index)];
}

const InputState* Store::findInput(std::string_view reference) const
{
    return const_cast<Store*>(this)->findInput(reference);
}

InputState* Store::inputByKey(std::string_view key)
{
    const int index = inputIndex(key);
    return index < 0 ? nullptr : &state.inputs[size_t(index)];
}

const InputState* Store::inputByKey(std::string_view key) const
{
    return const_cast<Store*>(this)->inputByKey(key);
}

int Store::inputIndex(std::string_view key) const
{
    const auto it = std::find_if(state.inputs.begin(), state.inputs.end(),
                                 [&](const InputState& input) { return input.key == key; });
    return it == state.inputs.end() ? -1 : int(it - state.inputs.begin());
}

void Store::renumberInputs()
{
    for (size_t i = 0; i < state.inputs.size(); ++i)
        state.inputs[i].number = int(i) + 1;
}

void Store::setSettingsSaveDelay(int ms) { saveTimer_.setInterval(ms); }

}  // namespace kvn
