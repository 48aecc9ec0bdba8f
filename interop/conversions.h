#pragma once
// The vendor's value conventions and ours: linear gains against fader
// percentages and dB, signed ARGB numbers and colour names against "#RRGGBB",
// transition numbers, frame durations in 100 ns units with an interlaced
// flag, backslash paths, Windows audio devices and channel-pair indices.
// Pure functions: no state, never throw, any input gives a defined result.
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace kvn::vmixio {

double dbToGain(double db);                 // 0 at -100 dB or below
double gainToDb(double gain, double floor);
double volumeToGain(double volume);         // (volume / 100)^4, no upper clamp
double gainToVolume(double gain);

// The text's red, green and blue under alpha, as a sign-extended 32-bit ARGB.
std::int64_t colourToArgb(const QString& colour, int alpha);
QString argbToColour(std::int64_t argb, int* alpha = nullptr);
// "#RRGGBB" of a colour text or name; "#FFFFFF" for anything else.
QString colourFromVmix(const QString& colour);

int effectNumber(const std::string& name);  // 0 ("Fade") when unknown
std::string effectName(int number);         // empty when unknown

std::string frameRateFromVmix(const QString& duration, bool interlaced);
QString frameRateToVmix(const std::string& format, bool* interlaced = nullptr);

QString fileNameOf(const QString& path);
QString nativePath(const QString& path);

// "Default Windows Playback Device" is "default"; "None" and "Enabled" pass.
// Other names return false and leave id as it was.
bool audioDeviceFromVmix(const QString& name, QString& id);
QString audioDeviceToVmix(const QString& id);
// Index n of a channel pair as "2n+1 + 2n+2".
QString channelPairText(const QString& index);
// "X:..." whose drive root is not on this machine.
bool isMissingDrivePath(const QString& path);
// Whether a drive root ("C:\") exists. Linux has no drive letters ("C:\" is
// an ordinary file name here), so the default says no; tests replace it.
void setDriveRootCheck(std::function<bool(const QString& root)> check);

}  // namespace kvn::vmixio
