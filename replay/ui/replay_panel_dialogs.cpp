// The controller panel's buttons that open the replay dialogs: Import,
// Export, Configure, the play options menu, Music without a music file and
// the fly-through's Flight Length.
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/replay_engine.h"
#include "replay/ui/replay_dialogs.h"
#include "replay/ui/replay_panel.h"

#include <QPushButton>

namespace kvn {

void ReplayPanel::connectDialogs()
{
    connect(importButton_, &QPushButton::clicked, this, [this] { importClips(this); });
    connect(exportButton_, &QPushButton::clicked, this, [this] { openReplayExport(this, false); });
    connect(configure_, &QPushButton::clicked, this, [this] { openReplaySettings(this); });
    connect(playOptions_, &QPushButton::clicked, this,
            [this] { showPlayMenu(playOptions_, rowIds_.empty() ? 0 : rowIds_.back()); });
    connect(music_, &QPushButton::clicked, this, [this] {
        const ReplaySource* replay = replayConfig(store_);
        if (replay && !replay->musicFile.empty())
            toggle(&ReplaySource::music);
        else
            openReplaySettings(this);
    });
}

void ReplayPanel::askFlightLengthOf(const std::vector<int>& ids) { askFlightLength(this, ids); }

}  // namespace kvn
