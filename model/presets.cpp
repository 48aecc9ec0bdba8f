#include "model/presets.h"

#include "model/folders.h"
#include "model/function_registry.h"
#include "model/last_preset_writer.h"
#include "model/preset_document.h"
#include "model/preset_formats.h"
#include "model/preset_host.h"
#include "model/production_defaults.h"
#include "model/program_trust.h"
#include "model/store.h"
#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace kvn {

namespace {

constexpr int kAutosaveMs = 1500;
constexpr int kPeriodicMs = 60000;
constexpr size_t kMaxRecent = 10;

std::string pathText(const QString& path) { return path.toStdString(); }

bool isBundlePath(const QString& path) { return path.endsWith(".kavrz", Qt::CaseInsensitive); }

// The whole file, refused past the preset size limit.
std::string readPresetFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to open " + pathText(path));
    if (file.size() > kMaxPresetBytes)
        throw std::runtime_error("Unable to open " + pathText(path) + ": larger than " +
                                 std::to_string(kMaxPresetBytes >> 20) + " MiB");
    return file.readAll().toStdString();
}

ReadPreset readPresetText(const QString& path, const std::string& text)
{
    try {
        return readPresetDocument(text);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("Unable to open " + pathText(path) + ": " + e.what());
    }
}

}  // namespace

Presets::Presets(Store& store) : store_(store)
{
    writer_ = std::make_unique<LastPresetWriter>([this](const LastWrite& result) {
        QMetaObject::invokeMethod(this, [this, result] { lastWritten(result); }, Qt::QueuedConnection);
    });
    autosaveTimer_.setSingleShot(true);
    autosaveTimer_.setInterval(kAutosaveMs);
    periodicTimer_.setInterval(kPeriodicMs);
    connect(&autosaveTimer_, &QTimer::timeout, this, [this] { queueLastWrite(false); });
    // Rewritten while unsaved even without a new change, so that last.kavr
    // never lags far behind what a crash would lose.
    connect(&periodicTimer_, &QTimer::timeout, this, [this] {
        if (store_.state.unsaved && store_.revision() != 0)
            queueLastWrite(true);
    });
}

// The writer first: its last report is posted while this object still stands.
Presets::~Presets() { writer_.reset(); }

Presets& Presets::instance()
{
    static Presets presets(Store::instance());
    return presets;
}

void Presets::setHost(PresetHost* host) { host_ = host; }

void Presets::init(FunctionRegistry* functions)
{
    if (initialised_)
        return;
    initialised_ = true;
    if (functions)
        functions->add("Preset", this->functions());
    else
        qWarning("presets: no function registry; OpenPreset, SavePreset and LastPreset are not reachable");
    connect(&store_, &Store::changed, this, &Presets::armAutosave);
    periodicTimer_.start();
}

void Presets::armAutosave()
{
    // Not restarted: last.kavr follows the first unsaved change by the delay,
    // however many come after it.
    if (store_.revision() != lastSavedRevision_ && !autosaveTimer_.isActive())
        autosaveTimer_.start();
}

PresetOpened Presets::open(const QString& path, bool isLast)
{
    const PresetFormat* format = isLast ? nullptr : findPresetFormat(path);
    ReadPreset read;
    std::string text;
    if (format) {
        read.show = format->read(path);
        read.held = heldPrograms(read.show);
    } else {
        text = isBundlePath(path) ? readBundle(path) : readPresetFile(path);
        read = readPresetText(path, text);
    }
    // A file the user allowed before opens as it did then (a bundle by the
    // preset document it carries, not by all its media).
    const std::string fingerprint =
        read.held == 0 ? std::string() : format ? fileFingerprint(path) : textFingerprint(text);
    if (read.held > 0 && trustedFile(store_, fingerprint))
        read.held -= releasePrograms(read.show);

    ProductionState& show = read.show;
    if (!isLast) {
        show.presetPath = path.toStdString();
        show.presetName = QFileInfo(path).completeBaseName().toStdString();
        show.unsaved = false;
    } else if (show.presetPath && !show.presetPath->empty() &&
               QFileInfo(QString::fromStdString(*show.presetPath)).isFile()) {
        show.presetName = QFileInfo(QString::fromStdString(*show.presetPath)).completeBaseName().toStdString();
        show.unsaved = read.unsaved;
    } else {
        show.presetPath.reset();
        show.presetName = "Last Preset";
        show.unsaved = false;
    }
    replaceState(std::move(show));
    heldFingerprint_ = read.held > 0 ? fingerprint : std::string();
    heldFileName_ = QFileInfo(path).fileName().toStdString();
    if (!isLast)
        addRecent(path);
    const PresetOpened opened{.held = read.held, .lostSecrets = std::move(read.lostSecrets)};
    tell(opened);
    return opened;
}

int Presets::allowHeldPrograms()
{
    if (heldPrograms(store_.state) == 0)
        return 0;
    int started = 0;
    store_.patch([&](ProductionState& show) { started = releasePrograms(show); }, true);
    trustFile(store_, heldFingerprint_, heldFileName_);
    heldFingerprint_.clear();
    qInfo("presets: the user allowed %d held program(s) of %s", started, heldFileName_.c_str());
    return started;
}

void Presets::tell(const PresetOpened& opened)
{
    const std::string notice = opened.notice();
    if (notice.empty())
        return;
    qWarning("presets: %s", notice.c_str());
    if (host_)
        host_->answer(notice);
    Q_EMIT openedWithNotice(QString::fromStdString(notice));
}

std::string PresetOpened::notice() const
{
    std::string text;
    if (held > 0)
        text = std::to_string(held) + (held == 1 ? " input that starts a program is" : " inputs that start programs are") +
               " held: the preset was not saved on this computer by this user. Allow " +
               (held == 1 ? "it" : "them") +
               " in Kavren's own window (command palette: AllowPresetProcesses) once you trust the preset.";
    if (!lostSecrets.empty()) {
        text += text.empty() ? "" : " ";
        text += "Sealed by another user or on another computer, these are empty and need entering again:";
        for (std::size_t i = 0; i < lostSecrets.size(); ++i)
            text += (i ? ", " : " ") + lostSecrets[i];
        text += ".";
    }
    return text;
}

void Presets::save(const QString& path)
{
    if (isBundlePath(path)) {
        writeBundle(path);
    } else if (const PresetFormat* format = findPresetFormat(path)) {
        format->write(path, store_.state);
    } else {
        QString error;
        bool written = false;
        try {
            removeStaleTemporaries(path);
            written = writePrivateFile(path, QByteArray::fromStdString(document(store_.state)), &error);
        } catch (const std::exception& e) {  // a text of the show that is not UTF-8
            error = e.what();
        }
        if (!written) {
            qWarning("presets: %s not saved: %s", qPrintable(path), qPrintable(error));
            throw std::runtime_error("Unable to save " + pathText(path));
        }
    }
    const std::string name = QFileInfo(path).completeBaseName().toStdString();
    store_.patch(
        [&](ProductionState& s) {
            s.presetPath = path.toStdString();
            s.presetName = name;
            s.unsaved = false;
        },
        /*structural*/ false);
    addRecent(path);
}

void Presets::newPreset()
{
    ProductionState show = defaultProductionState();
    show.applySettings(store_.settings);
    replaceState(std::move(show));
}

void Presets::replaceState(ProductionState show)
{
    if (host_ && store_.state.outputsStatus.recording)
        host_->tryExecute(makeFunctionCall("StopRecording"));
    if (host_)
        host_->stopAllSources();
    const UiState& ui = store_.state.ui;
    show.ui.audioMixerVisible = ui.audioMixerVisible;
    show.ui.replayVisible = ui.replayVisible;
    show.ui.bottomTab = ui.bottomTab;
    store_.state = std::move(show);
    store_.advanceRevision();
    store_.touch();
    if (host_) {
        host_->syncSources();
        host_->applyMixConfig();
    }
    Q_EMIT loaded();
}

QString Presets::lastPath() { return dataFolder() + "/last.kavr"; }

void Presets::queueLastWrite(bool evenIfWritten)
{
    const std::uint64_t revision = store_.revision();
    if (queuedTicket_ != 0 ? revision == queuedRevision_ : !evenIfWritten && revision == lastSavedRevision_)
        return;
    queuedRevision_ = revision;
    queuedTicket_ = writer_->submit(heldInputs_.empty() ? store_.state : lastShow(), store_.state.unsaved,
                                    lastPath(), revision);
}

void Presets::writeLastInBackground()
{
    queueLastWrite(false);
}

void Presets::lastWritten(const LastWrite& result)
{
    if (result.written)
        lastSavedRevision_ = std::max(lastSavedRevision_, result.revision);
    else
        qWarning("last.kavr: not written: %s", qPrintable(result.error));
    // A later show may still be waiting; the last report frees the queue,
    // and after a failure the next change queues the show again.
    if (result.ticket == queuedTicket_)
        queuedTicket_ = 0;
}

bool Presets::writeLast()
{
    writer_->cancelAndWait();
    queuedTicket_ = 0;
    QString error;
    bool written = false;
    try {
        removeStaleTemporaries(lastPath());
        const std::string text = heldInputs_.empty() ? document(store_.state, store_.state.unsaved)
                                                     : document(lastShow(), store_.state.unsaved);
        written = writePrivateFile(lastPath(), QByteArray::fromStdString(text), &error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!written) {
        // The revision still differs, so the next change arms the autosave again.
        qWarning("last.kavr: not written: %s", qPrintable(error));
        return false;
    }
    lastSavedRevision_ = store_.revision();
    return true;
}

ProductionState Presets::lastShow() const
{
    ProductionState show = store_.state;
    for (const InputState& held : heldInputs_)
        for (InputState& input : show.inputs)
            if (input.key == held.key) {
                const int number = input.number;
                input = held;
                input.number = number;
            }
    return show;
}

void Presets::holdSavedInput(const InputState& asSaved)
{
    releaseSavedInput(asSaved.key);
    heldInputs_.push_back(asSaved);
}

void Presets::releaseSavedInput(const std::string& key)
{
    std::erase_if(heldInputs_, [&](const InputState& held) { return held.key == key; });
}

void Presets::saveLastIfChanged()
{
    if (store_.revision() != lastSavedRevision_)
        writeLast();
}

void Presets::addRecent(const QString& path)
{
    const std::string entry = path.toStdString();
    store_.patchSettings([&](AppSettings& settings) {
        std::vector<std::string>& recent = settings.recentPresets;
        std::erase(recent, entry);
        recent.insert(recent.begin(), entry);
        if (recent.size() > kMaxRecent)
            recent.resize(kMaxRecent);
    });
}

void Presets::setAutosaveDelay(int ms) { autosaveTimer_.setInterval(ms); }

void Presets::setPeriodicInterval(int ms) { periodicTimer_.setInterval(ms); }

}  // namespace kvn
