#include "model/outputs_status.h"

#include "model/json_fields.h"
#include "model/outputs_status_pin.h"

namespace kvn {

bool& outputsStatusPinned()
{
    static bool pinned = false;
    return pinned;
}

void to_json(Json& j, const OutputsStatus& r)
{
    j = Json::object();
    KVN_FOR_EACH(KVN_WRITE_MEMBER, recording, recordingStart, external, streaming, streamingStart, multiCorder,
                 playList, playListIndex, fullscreen, srt, streamingDown, srtConnected, ndiOff, omtOff,
                 fullscreenOn)
}

}  // namespace kvn
