#pragma once
// The Streaming Settings window: named profiles of five stream slots, the
// editor of the slot shown (platform, destination, server, key, picture,
// quality, encoder), and the streams' Start and Stop with their state. It
// edits a copy of the streaming section, written back (with the show's
// destinations) on "Save and Close" and before every start or stop;
// closing it otherwise drops the edits. Streams start and stop only
// through "StartStreaming" and "StopStreaming". One window at most
// (outputs/windows/recording_windows.h). GUI thread.
#include "model/streaming_settings.h"
#include "outputs/windows/streaming_rules.h"
#include "ui/windows/window.h"

#include <QFrame>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvn {

class Btn;
class Engine;
class Outputs;

// One stream's row: a frame that runs its callback on a left click.
class StreamRow : public QFrame {
    Q_OBJECT
public:
    StreamRow(std::function<void()> onClick, QWidget* parent);
    ~StreamRow() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> onClick_;
};

class StreamingSettingsWin : public Window {
    Q_OBJECT
public:
    StreamingSettingsWin(Engine& engine, Outputs& outputs, QWidget* parent);
    ~StreamingSettingsWin() override;

    // Shows the current profile and stream in every control.
    void refresh();
    // The working profiles into the settings, the current profile's
    // destinations and name into the show.
    void save();
    // "Add": asks a name; "Delete": asks before removing the current profile.
    void addProfile();
    void deleteProfile();
    // A copy of the current profile under `name` (trimmed); false with the
    // warning when the name is empty or taken (letter case aside).
    bool addProfileNamed(const QString& name);
    // Removes the current profile unless it is the last one (then warns).
    bool removeCurrentProfile();
    void selectProfile(int index);
    void selectStream(int slot);

    // --- Destinations ---
    void setDestination(const std::string& name);
    void choosePlatform(int row);
    bool isStreamReady(const StreamingDestination& destination) const;

    // --- Picture and quality ---
    StreamingQualitySettings effectiveQuality(int slot) const;
    StreamFigures streamFigures(int slot) const;
    void fillQualityList(bool vertical, const std::string& name);
    // Applies an edit of (quality record, quality name) to the current slot.
    void editQuality(const std::function<void(StreamingQualitySettings&, std::string&)>& edit);
    void useOwnQuality();
    void openQualityDialog();

    // --- Status ---
    void updateStatus();
    void updateRows();
    // Saves, then runs `name` for `slot` (-1: every stream); a failure is
    // shown in the "Kavren Error" box.
    void runStreamingFunction(const std::string& name, int slot);

    const std::vector<StreamingProfile>& profiles() const { return profiles_; }
    int currentProfile() const { return profile_; }
    int currentStream() const { return stream_; }

private:
    StreamingProfile& profile() { return profiles_[size_t(profile_)]; }
    const StreamingProfile& profile() const { return profiles_[size_t(profile_)]; }
    StreamingDestination& slot() { return profile().destinations[size_t(stream_)]; }
    void buildEditor(QGridLayout* form);
    void showDestination();
    void showQuality();
    void showApplication();
    bool running(int slot) const;
    // On air only once connected (model/outputs_status.h).
    StreamLink link(int slot) const;

    struct Row {
        StreamRow* frame = nullptr;
        QLabel* name = nullptr;
        QLabel* status = nullptr;
        Btn* start = nullptr;
    };

    Engine& engine_;
    Outputs& outputs_;
    std::vector<StreamingProfile> profiles_;
    int profile_ = 0;
    int stream_ = 0;
    bool loading_ = false;
    QTimer timer_;

    QComboBox* profileList_ = nullptr;
    QGroupBox* editor_ = nullptr;
    std::vector<Row> rows_;
    std::vector<Btn*> platforms_;
    QComboBox* destination_ = nullptr;
    QLineEdit* server_ = nullptr;
    QLineEdit* key_ = nullptr;
    QPushButton* showKey_ = nullptr;
    QLabel* platformHint_ = nullptr;
    QComboBox* picture_ = nullptr;
    QComboBox* pictureFrom_ = nullptr;
    QLabel* pictureHint_ = nullptr;
    QCheckBox* useStream1_ = nullptr;
    QComboBox* quality_ = nullptr;
    QPushButton* gear_ = nullptr;
    QLabel* qualityHint_ = nullptr;
    QComboBox* application_ = nullptr;
    QCheckBox* hwEncoder_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* summary_ = nullptr;
    Btn* startAll_ = nullptr;
};

// The Advanced dialog: user name, password (both as typed) and user agent
// of `destination`; true on OK.
bool editStreamAdvanced(QWidget* parent, StreamingDestination& destination);
// The Streaming Quality dialog: every field of a quality; on Save the
// record and its name are replaced and the answer is true.
bool editStreamingQuality(QWidget* parent, StreamingQualitySettings& quality, std::string& name);
// The "Video Bit Rates" text as kbit/s: not a number or below 1 gives
// 2500; at least 50.
int videoKbpsOf(const QString& text);

}  // namespace kvn
