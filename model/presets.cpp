#include "model/presets.h"

#include "model/bounded_file.h"
#include "model/call_passwords.h"
#include "model/folders.h"
#include "model/function_registry.h"
#include "model/input_kinds.h"
#include "model/later_reply.h"
#include "model/last_preset_writer.h"
#include "model/page_caller.h"
#include "model/preset_document.h"
#include "model/preset_formats.h"
#include "model/preset_host.h"
#include "model/preset_states.h"
#include "model/production_defaults.h"
#include "model/program_trust.h"
#include "model/store.h"
#include "model/stored_actions.h"
#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <stdexcept>
#include <sys/stat.h>

namespace kvn {

namespace {

constexpr int kAutosaveMs = 1500;
constexpr int kPeriodicMs = 60000;
constexpr size_t kMaxRecent = 10;

std::string pathText(const QString& path) { return path.toStdString(); }

ReadPreset readPresetText(const QString& path, std::string_view text, bool isLast)
{
    try {
        return readPresetDocument(text, isLast ? statesFolderBeside(path) : QString(), QFileInfo(path).absolutePath());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("Unable to open " + pathText(path) + ": " + e.what());
    }
}

// The file a read of the Last Preset found at its path, so that only that
// file is set aside: a write of the show that landed meanwhile is the
// Last Preset's new content.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino};
}

// A Last Preset that does not open is kept aside before anything is
// written in its place (the next write of the show would replace it); the
// error then says where it is.
std::string keptAside(const QString& path, const FileIdentity& read, const std::string& error)
{
    if (!read.exists || identityOf(path) != read)
        return error;
    // Each show that did not open is kept: a second crash start with a
    // damaged Last Preset leaves the first one where it was.
    const QString kept = setAsideAsBad(path, EarlierBad::Kept);
    if (kept.isEmpty()) {
        qWarning("last.kavr: could not keep the file that does not open as %s.bad", qPrintable(path));
        return error + "; it could not be kept aside";
    }
    qWarning("last.kavr: kept the file that does not open as %s", qPrintable(kept));
    return error + "; the file is kept as " + pathText(kept);
}

}  // namespace

Presets::Presets(Store& store) : store_(store), saves_(std::make_shared<QThreadPool>())
{
    saves_->setMaxThreadCount(1);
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

// The writers first: their last reports are posted while this object still stands.
Presets::~Presets()
{
    saves_->waitForDone();
    writer_.reset();
}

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

// A file as read beside the GUI thread, before anything of the show changed.
struct Presets::FileRead {
    ReadPreset read;
    std::string fingerprint;  // of the file, when it holds programs
    GuiStep installed;        // the format's step after the show is in place
    bool othersFile = false;  // another account's file: what it sets is from elsewhere
};

Presets::FileRead Presets::readFile(const QString& path, bool isLast, const PresetFormatReader& reader)
{
    if (!isLast)
        return readWhole(path, false, reader);
    const FileIdentity found = identityOf(path);
    try {
        return readWhole(path, true, reader);
    } catch (const std::exception& e) {
        throw std::runtime_error(keptAside(path, found, e.what()));
    }
}

Presets::FileRead Presets::readWhole(const QString& path, bool isLast, const PresetFormatReader& reader)
{
    FileRead result;
    ReadPreset& read = result.read;
    // The file's bytes are read once and parsed where they lie.
    QByteArray bytes;
    std::string bundled;
    std::string_view text;
    if (reader) {
        PresetFormatRead formatRead = reader(path);
        read.show = std::move(formatRead.show);
        // Another format's file never carries this user's mark.
        read.held = holdPrograms(read.show);
        result.installed = std::move(formatRead.installed);
        result.othersFile = formatRead.othersFile;
    } else {
        if (isBundlePath(path)) {
            bundled = readBundle(path, &result.othersFile);
            text = bundled;
        } else {
            bytes = readBoundedFile(path, kMaxPresetBytes, &result.othersFile);
            text = std::string_view(bytes.constData(), std::size_t(bytes.size()));
        }
        read = readPresetText(path, text, isLast);
    }
    // Whatever format read it: a show past the cap would stall the frame clock.
    if (read.show.inputs.size() > kMostShowInputs)
        throw std::runtime_error("Unable to open " + pathText(path) + ": " + tooManyInputsText(read.show.inputs.size()));
    // A file the user allowed before opens as it did then (a bundle by the
    // preset document it carries, not by all its media).
    if (read.held.total() > 0)
        result.fingerprint = reader ? fileFingerprint(path) : textFingerprint(text);
    return result;
}

PresetFormatReader Presets::readerFor(const QString& path, bool isLast)
{
    const PresetFormat* format = isLast ? nullptr : findPresetFormat(path);
    return format && format->reader ? format->reader() : PresetFormatReader();
}

PresetOpened Presets::open(const QString& path, bool isLast)
{
    return install(path, isLast, readFile(path, isLast, readerFor(path, isLast)), Caller{});
}

void Presets::openBeside(const QString& path, bool isLast, Opened done, const Caller& opener)
{
    const std::uint64_t ticket = ++openTicket_;
    // Nothing is written to last.kavr while it is read: a file that does
    // not open is set aside first.
    if (isLast)
        ++lastReads_;
    besideGui([self = QPointer<Presets>(this), path, isLast, ticket, reader = readerFor(path, isLast),
               saves = saves_, done = std::move(done), opener]() -> GuiStep {
        saves->waitForDone();  // a save asked for before this open is in its file first
        auto read = std::make_shared<std::optional<FileRead>>();
        std::string error;
        try {
            read->emplace(readFile(path, isLast, reader));
        } catch (const std::exception& e) {
            error = e.what();
        }
        return [self, path, isLast, ticket, read, error, done, opener] {
            if (!self)
                return;
            if (isLast) {
                --self->lastReads_;
                self->armAutosave();  // what waited for the read
            }
            // A later open stands: this one installs nothing.
            if (ticket != self->openTicket_) {
                const std::string superseded = "Unable to open " + pathText(path) + ": another preset was opened meanwhile";
                done(&superseded, {});
                return;
            }
            if (!*read) {
                done(&error, {});
                return;
            }
            try {
                const PresetOpened opened = self->install(path, isLast, std::move(**read), opener);
                done(nullptr, opened);
            } catch (const std::exception& e) {
                const std::string failed = e.what();
                done(&failed, {});
            }
        };
    });
}

PresetOpened Presets::install(const QString& path, bool isLast, FileRead file, const Caller& reader)
{
    // What another account's file sets is that account's, whoever opened it.
    const Caller opener = fileSetter(reader, file.othersFile);
    ReadPreset& read = file.read;
    if (read.held.total() > 0 && trustedFile(store_, file.fingerprint))
        releasePrograms(read.show);
    // A slot the scan resolves inside the VST folders loads what the user
    // installed, whoever made the preset.
    // Opened from elsewhere, or held as made elsewhere (before a slot the
    // scan resolves is let go): its pages, as those a caller from elsewhere
    // names, keep nothing of the operator's. A page the show kept as named
    // from elsewhere stays so.
    if (pastThisUser(opener) || heldPrograms(read.show).total() > 0)
        for (InputState& input : read.show.inputs)
            if (inputKind(input.type).role == InputRole::WebPage)
                nameShownPage(input.source, true);
    if (host_)
        releaseScannedSlots(read.show, [this](const PluginSlot& slot) { return host_->pluginSlotLoadsAsScanned(slot); });
    read.held = heldPrograms(read.show);
    // Its triggers, events, segments and local shortcuts and scripts run
    // as its opener from elsewhere, whatever the file says of them.
    markStoredActions(read.show, opener);
    // A call open to every guest is this user's choice alone, made in the window.
    const int callPasswords =
        pastThisUser(opener)
            ? giveCallPasswords(read.show, opener.origin == CallOrigin::OthersFile ? kGivenForOthersFile : kGivenForElsewhere)
            : 0;
    const std::set<std::string> placesBefore = writtenPlaces(store_.settings, store_.state);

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
    if (file.installed) {
        // The settings the file carries are asked by its opener.
        const Store::Asking asking(store_, opener);
        file.installed();
    }
    store_.writeSetters.recordNew(placesBefore, writtenPlaces(store_.settings, store_.state), opener);
    heldFingerprint_ = read.held.total() > 0 ? file.fingerprint : std::string();
    heldFileName_ = QFileInfo(path).fileName().toStdString();
    if (!isLast)
        addRecent(path);
    const PresetOpened opened{
        .held = read.held, .lostSecrets = std::move(read.lostSecrets), .callPasswords = callPasswords};
    tell(opened);
    return opened;
}

HeldItems Presets::allowHeldPrograms()
{
    if (heldPrograms(store_.state).total() == 0)
        return {};
    HeldItems released;
    store_.patch([&](ProductionState& show) { released = releasePrograms(show); }, true);
    trustFile(store_, heldFingerprint_, heldFileName_);
    heldFingerprint_.clear();
    qInfo("presets: the user allowed %s of %s", released.text().c_str(), heldFileName_.c_str());
    return released;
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
    if (const int n = held.total(); n > 0)
        text = held.text() + (n == 1 ? " is" : " are") +
               " held: " + kHeldBecause + ". Allow " + (n == 1 ? "it" : "them") + " in Kavren's own window (" +
               kHowToAllow + ") once you trust the preset.";
    if (!lostSecrets.empty()) {
        text += text.empty() ? "" : " ";
        text += "Sealed by another user or on another computer, these are empty and need entering again:";
        for (std::size_t i = 0; i < lostSecrets.size(); ++i)
            text += (i ? ", " : " ") + lostSecrets[i];
        text += ".";
    }
    if (callPasswords > 0) {
        text += text.empty() ? "" : " ";
        text += callPasswords == 1 ? "1 Video Call input without a password was given a random one"
                                   : std::to_string(callPasswords) +
                                         " Video Call inputs without a password were given random ones";
        text += " (the Call Manager shows the guest links).";
    }
    return text;
}

bool Presets::isBundlePath(const QString& path) { return path.endsWith(".kavrz", Qt::CaseInsensitive); }

void Presets::save(const QString& path)
{
    const HeldFile file = holdNow(path);
    try {
        if (isBundlePath(path))
            writeBundleOf(store_.state, file, path);
        else if (const PresetFormat* format = findPresetFormat(path)) {
            const PresetFormatWritten written = writeFormatFile(format->writer(SecretsWritten::Kept), file, path, store_.state);
            if (written.written)
                written.written();
            if (vouchesFor(store_.state))
                trustFile(store_, textFingerprint(written.bytes.toStdString()), QFileInfo(path).fileName().toStdString());
        } else
            writeDocumentFile(store_.state, file, path);
    } catch (const std::exception& e) {
        store_.saveReports.failed(SavedDocument::Preset, e.what());
        throw;
    }
    store_.saveReports.succeeded(SavedDocument::Preset);
    saved(path, store_.revision());
}

PresetFormatWritten Presets::writeFormatFile(const PresetFormatWriter& write, const HeldFile& file, const QString& path,
                                             const ProductionState& show)
{
    PresetFormatWritten made = write(path, show);
    QString error = "cannot create a temporary file beside " + path + ": " + file.why;
    if (!file.folder || !file.folder->writeWhole(file.name, made.bytes, 0600, &error))
        throw std::runtime_error("Unable to save " + pathText(path) + ": " + error.toStdString());
    return made;
}

void Presets::writeDocumentFile(const ProductionState& show, const HeldFile& file, const QString& path)
{
    QString error;
    bool written = false;
    try {
        const std::string text = document(show);
        if (!file.folder)
            error = "cannot create a temporary file beside " + path + ": " + file.why;
        else {
            file.folder->removeStaleTemporaries(file.name);
            written = file.folder->writeWhole(file.name, QByteArray::fromRawData(text.data(), qsizetype(text.size())),
                                              0600, &error);
        }
    } catch (const std::exception& e) {  // no document could be made of the show
        error = e.what();
    }
    if (!written) {
        qWarning("presets: %s not saved: %s", qPrintable(path), qPrintable(error));
        // The reason goes with it: a full disk is not the same fault as a
        // folder the operator may not write to.
        throw std::runtime_error("Unable to save " + pathText(path) + ": " + error.toStdString());
    }
}

void Presets::saved(const QString& path, std::uint64_t revision)
{
    const std::string name = QFileInfo(path).completeBaseName().toStdString();
    const bool unchanged = store_.revision() == revision;
    store_.patch(
        [&](ProductionState& s) {
            s.presetPath = path.toStdString();
            s.presetName = name;
            if (unchanged)
                s.unsaved = false;
        },
        /*structural*/ false);
    // last.kavr names the show's file and its mark: written again, or
    // reopening it after a quit would give an unnamed, unsaved show.
    store_.advanceRevision();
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
    ++showGeneration_;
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
    if (lastReads_ > 0)
        return;  // armed again once the read is done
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
    reportLast(result.written ? nullptr : &result.error);
    // A later show may still be waiting; the last report frees the queue,
    // and after a failure the next change queues the show again.
    if (result.ticket == queuedTicket_)
        queuedTicket_ = 0;
}

bool Presets::writeLast()
{
    if (lastReads_ > 0) {
        // The show is not the Last Preset's yet: the file stays as it is.
        qWarning("last.kavr: not written while it is being read");
        return false;
    }
    writer_->cancelAndWait();
    queuedTicket_ = 0;
    QString error;
    bool written = false;
    try {
        removeStaleTemporaries(lastPath());
        std::set<std::string> states;
        const std::string text = lastPresetText(heldInputs_.empty() ? store_.state : lastShow(), store_.state.unsaved,
                                                statesFolderBeside(lastPath()), states);
        written = writePrivateFile(lastPath(), QByteArray::fromRawData(text.data(), qsizetype(text.size())), &error);
        if (written)
            dropStatesBut(states, statesFolderBeside(lastPath()));
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!written) {
        // The revision still differs, so the next change arms the autosave again.
        qWarning("last.kavr: not written: %s", qPrintable(error));
        reportLast(&error);
        return false;
    }
    lastSavedRevision_ = store_.revision();
    reportLast(nullptr);
    return true;
}

void Presets::reportLast(const QString* error)
{
    if (error)
        store_.saveReports.failed(SavedDocument::LastPreset,
                                  ("Unable to save " + lastPath() + ": " + *error).toStdString());
    else
        store_.saveReports.succeeded(SavedDocument::LastPreset);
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
