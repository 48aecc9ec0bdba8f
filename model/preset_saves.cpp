// Saving a show beside the GUI thread: the show is copied as it stands, its
// file written on the saves' one thread (a bundle copies every media file),
// and the outcome comes back to the GUI thread, where the show becomes the
// file's.
#include "model/presets.h"

#include "model/preset_formats.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <memory>

namespace kvn {

void Presets::saveBeside(const QString& path, Saved done)
{
    const bool bundle = isBundlePath(path);
    // A module's format reads the program's settings as it writes.
    if (!bundle && findPresetFormat(path)) {
        try {
            save(path);
        } catch (const std::exception& e) {
            const std::string error = e.what();
            done(&error);
            return;
        }
        done(nullptr);
        return;
    }
    writeBeside(path, bundle, true, std::move(done));
}

void Presets::writeBundleBeside(const QString& path, Saved done)
{
    writeBeside(path, true, false, std::move(done));
}

void Presets::writeBeside(const QString& path, bool bundle, bool adopt, Saved done)
{
    auto show = std::make_shared<const ProductionState>(store_.state);
    const std::uint64_t revision = store_.revision();
    const std::uint64_t generation = showGeneration_;
    // The destructor waits for the saves, and a posted outcome goes with
    // this object.
    saves_->start([owner = this, show, path, bundle, adopt, revision, generation, done = std::move(done)] {
        std::string error;
        try {
            if (bundle)
                writeBundleOf(*show, path);
            else
                writeDocumentFile(*show, path);
        } catch (const std::exception& e) {
            error = e.what();
        }
        QMetaObject::invokeMethod(
            owner,
            [owner, path, adopt, revision, generation, error, done] {
                if (!error.empty()) {
                    done(&error);
                    return;
                }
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
