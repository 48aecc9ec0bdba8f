// Saving a show beside the GUI thread: the show is copied as it stands, its
// file written on the saves' one thread (a bundle copies every media file),
// and the outcome comes back to the GUI thread, where the show becomes the
// file's.
#include "model/presets.h"

#include "model/preset_formats.h"
#include "model/program_trust.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>

#include <memory>

namespace kvn {

namespace {

std::function<GuiStep(const ProductionState&)> bundleWriter(const HeldFile& file, const QString& path)
{
    return [file, path](const ProductionState& show) {
        Presets::writeBundleOf(show, file, path);
        return GuiStep();
    };
}

}  // namespace

void Presets::saveBeside(const QString& path, Saved done) { saveBeside(holdNow(path), path, std::move(done)); }

void Presets::saveBeside(const HeldFile& file, const QString& path, Saved done, SecretsWritten secrets)
{
    Writer write;
    // Our own files seal the show's secrets for this user, whoever asked.
    if (isBundlePath(path)) {
        write = bundleWriter(file, path);
    } else if (const PresetFormat* format = findPresetFormat(path)) {
        // What the format reads of the program is taken here, on the GUI
        // thread. Its files carry no maker mark: one written here with
        // nothing held is trusted by the fingerprint of what was written.
        write = [this, file, path, writeFormat = format->writer(secrets)](const ProductionState& show) {
            const PresetFormatWritten written = writeFormatFile(writeFormat, file, path, show);
            const std::string fingerprint =
                vouchesFor(show) ? textFingerprint(written.bytes.toStdString()) : std::string();
            return GuiStep([this, step = written.written, fingerprint, path] {
                if (step)
                    step();
                trustFile(store_, fingerprint, QFileInfo(path).fileName().toStdString());
            });
        };
    } else {
        write = [file, path](const ProductionState& show) {
            writeDocumentFile(show, file, path);
            return GuiStep();
        };
    }
    writeBeside(path, true, std::move(write), std::move(done));
}

void Presets::writeBundleBeside(const QString& path, Saved done)
{
    writeBeside(path, false, bundleWriter(holdNow(path), path), std::move(done));
}

void Presets::writeBeside(const QString& path, bool adopt, Writer write, Saved done)
{
    auto show = std::make_shared<const ProductionState>(store_.state);
    const std::uint64_t revision = store_.revision();
    const std::uint64_t generation = showGeneration_;
    // The destructor waits for the saves, and a posted outcome goes with
    // this object.
    saves_->start([owner = this, show, path, adopt, revision, generation, write = std::move(write),
                   done = std::move(done)] {
        std::string error;
        GuiStep after;
        try {
            after = write(*show);
        } catch (const std::exception& e) {
            error = e.what();
        }
        QMetaObject::invokeMethod(
            owner,
            [owner, path, adopt, revision, generation, error, after, done] {
                if (!error.empty()) {
                    owner->store_.saveReports.failed(SavedDocument::Preset, error);
                    done(&error);
                    return;
                }
                owner->store_.saveReports.succeeded(SavedDocument::Preset);
                if (after)
                    after();
                // A show opened meanwhile is not the one in the file.
                if (adopt && generation == owner->showGeneration_)
                    owner->saved(path, revision);
                done(nullptr);
            },
            Qt::QueuedConnection);
    });
}

void Presets::finishSaves()
{
    waitForSaves();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void Presets::waitForSaves() { saves_->waitForDone(); }

}  // namespace kvn
