#include "model/input_state.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(InputState, key, number, type, title, source, state, position, duration, loop, rate, markIn, markOut,
           selectedIndex, category, aspect, mouseClickAction, goAction, goShortcut, deinterlace, sharpen, mirror,
           flattenLayers, autoPlay, autoRestart, autoPause, collapsed, colourAdjust, colourKey, colourCorrection,
           effects, positionMain, layers, triggers, audio, gt, list, mix, tallyNumber, comPort, ptz, filters,
           frameDelay, hasAudio, hasVideo, width, height, fps, error, interlaced, virtualOf, mixAuto, mask,
           audioSourceChannels, userBlank)

}  // namespace kvn
