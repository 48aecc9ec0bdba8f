/*
 * Gives KVN_RECORD the field names of the machine settings structs, ending with AppSettings, which
 * gathers the sections. A field added to a struct in the header has to be added to its list here
 * as well; otherwise operator== compares it while the record does not know it.
 */
#include "model/app_settings.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(DisplaySettings, theme, previewColour, outputColour, frameRate, outputSize, aspect, fullscreen,
           inputSize)

KVN_RECORD(TransitionDisplay, quickPlay, transitions24, ftb, overlay, tbar, productionClocks, position, visible)

KVN_RECORD(SlideDefaults, effect, effectMs)

KVN_RECORD(OptionsSettings, language, startAdvanced, startFullscreen, startMaximised, startExternal, startSrt,
           rememberWindow, confirmOutputs, confirmInputClose, autoPlayWithTransition, autoRestartWithTransition,
           autoPauseAfterTransition, transitionDisplay, quickPlayTransition, quickPlayDuration, ftbDuration,
           quickPlayOnPreviewClick, viscaOverNdi, triggersOnTbar, controlSurface, controllerPnP,
           dataSourcesGlobal, multipleInstances, confirmExit, videoControlsUnderOutput, photosSlides,
           presentationSlides, netMonitor, netMonitorMinutes, netTestServer)

KVN_RECORD(WindowGeometry, x, y, width, height, maximized)

KVN_RECORD(VstSettings, folders)

AppSettings::AppSettings() : ext(Json::object()) {}

// The fields of `audio` and `audioOutputs` are listed in model/audio_settings.cpp, so a new one
// goes there.
KVN_RECORD(AppSettings, display, outputs, options, performance, decoders, recording, external, audio,
           audioOutputs, web, tally, shortcuts, activators, scripts, alerts, streaming, multiCorder, ffmpegPath,
           window, recentPresets, showAdvanced, vst, ext)

}  // namespace kvn
