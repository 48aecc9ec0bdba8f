#pragma once
// The Audio Mixer's per-machine preferences, the object "audioMixer" in the
// settings' `ext` ("stripSize": "Compact" or "Large"; "collapsed": Master
// and bus strip names to booleans), and the bus facts the panel and its
// strips share. A preference object that is not an object reads as empty,
// a "collapsed" that is not an object collapses nothing. GUI thread.
#include "model/json.h"

#include <QString>

#include <string>

namespace kvn {

class Store;
struct AppSettings;

// A copy of ext "audioMixer" when it is an object, else an empty object.
Json mixerPrefs(const AppSettings& settings);
// Sets `key` of the preferences to `value` and stores them back through
// patchSettings (which announces the change at once and saves later).
void setMixerPref(Store& store, const std::string& key, const Json& value);
// The boolean under the strip name in "collapsed"; false for anything else.
bool stripCollapsedPref(const AppSettings& settings, const std::string& stripName);

// "stripSize", "Compact" when missing or not a text.
QString mixerStripSize(const AppSettings& settings);
void setMixerStripSize(Store& store, const QString& size);
// 1.35 for exactly "Large", else 1.
double mixerScale(const QString& stripSize);
// x at `scale`, rounded to the nearest integer, halves away from zero.
int scaled(double x, double scale);

// The bus of the letter (B to G; any other letter reads bus A) plays on a
// device: its output device is neither empty nor "None".
bool busHasOutput(const AppSettings& settings, char letter);
// Show-all is on and more than three of the buses A to G play on a device.
bool twoRowBusButtons(const AppSettings& settings);

}  // namespace kvn
