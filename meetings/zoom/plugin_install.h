#pragma once
// Getting the Zoom plug-in: the package the Kavren server offers (from the
// updater's signed answer, kept for the run), whether it is newer than the
// installed plug-in, and the installation: the package's ZIP unpacked into
// "<data>/plugins/zoom.new" on a worker, swapped in for "<data>/plugins/zoom"
// on the GUI thread, and the new plug-in probed. GUI thread, except where said.
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <functional>

class QObject;

namespace kvn::zoom {

struct PluginCaps;

struct PluginOffer {
    QString version;
    QString url;
    QString sha256;  // lower case
    QString name;
    QString error;   // why there is no usable offer
    std::int64_t size = 0;
};

// The platform word of the request and of the answer's member.
inline constexpr char kPluginPlatform[] = "linux-x64";

// One exchange's outcome read as an offer: `status` 0 means no (signed)
// answer came and `error` says why. Any thread.
PluginOffer readPluginOffer(int status, const QJsonObject& answer, const QString& error);

// Asks the Kavren server; the answer is stored (a failed one too) and then
// handed to `done` (may be empty). Returns at once.
void fetchPluginOffer(std::function<void(const PluginOffer&)> done);
PluginOffer cachedPluginOffer();
bool pluginOfferFetched();  // an answer was stored in this run
int pluginOfferRevision();  // how many answers were stored in this run

// A plug-in is installed and the stored offer's version is greater.
bool pluginUpdateAvailable();

// The file a downloaded package is saved as: the offer's name after its
// last "/" or "\"; "Kavren-Zoom-Plugin.zip" when nothing usable is left.
QString packageFileName(const QString& offerName);

// What a package may unpack to: the plug-in with the Zoom Meeting SDK is
// about 300 MB in a few hundred files. Checked against the ZIP's directory
// before anything is written and again against what each entry really
// gives while it streams out, so a directory that lies cannot pass.
struct UnpackCaps {
    qint64 bytes = 0;  // all entries together
    int entries = 0;
};
inline constexpr UnpackCaps kPluginUnpackCaps{.bytes = qint64(2) << 30, .entries = 20000};

// Installs the package in the background; `done` runs on the GUI thread
// with "" once the new plug-in is in place and answers its probe, else the
// reason. When `context` is gone before the unpacking ends nothing is
// swapped and `done` never runs.
void install(const QString& package, QObject* context, std::function<void(const QString& error)> done);
// `heard` runs on the GUI thread, with the new probe's answer, after every
// installation that swapped a plug-in in (whichever window started it),
// as long as `context` exists: the windows that show the plug-in follow
// the installation instead of looking at its files.
void onPluginInstalled(QObject* context, std::function<void(const PluginCaps& caps)> heard);
// The unpacking into the staging folder; the error text, "" on success.
// Worker thread.
QString unpackPlugin(const QString& package, UnpackCaps caps = kPluginUnpackCaps);
// Stops the running plug-in and swaps the staging folder in; the installed
// folder is moved aside first and put back when the swap fails. The error
// text, "" on success (the probe of the new plug-in follows in `install`).
QString commitPlugin();

// The folder rename commitPlugin uses (tests make it fail); empty: the real one.
void setFolderRename(std::function<bool(const QString& from, const QString& to)> rename);
// Ends the offer workers' exchanges and waits for them (the program's end).
void stopPluginOfferRequests();

}  // namespace kvn::zoom
