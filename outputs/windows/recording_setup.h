#pragma once
// The Recording Setup dialog: the two recorders (source, format, file and
// the codec fields of the format) and, for both, the folder and the
// separate WAV file. It edits a copy of the settings' recording section and
// writes the whole section back in one settings patch on OK; Cancel and the
// close button leave the settings as they were. Modal, for one run. GUI
// thread.
#include "model/output_settings.h"
#include "ui/windows/window.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvn {

class Btn;
class ElidedLabel;
class Store;

class RecordingSetup : public Window {
    Q_OBJECT
public:
    RecordingSetup(Store& store, QWidget* parent);
    ~RecordingSetup() override;

    // Shows the selected recorder and builds its form anew.
    void rebuild();
    // A typed or chosen path: its folder (when it names one) becomes the
    // recording folder, its file name the selected recorder's; a path
    // without a file name is ignored.
    void setFilePath(const QString& path);
    // The Filename row's Save As dialog.
    void browse();
    // OK: the working copy replaces the settings' recording section.
    void apply();

    void selectRecorder(int index);
    void selectFormat(const std::string& format);
    void toggleWav();
    const RecordingSettings& working() const { return working_; }

private:
    RecorderSettings& recorder() { return working_.recorders[size_t(selected_)]; }
    bool pageEnabled() const;
    void addRows();
    QComboBox* choiceRow(const QString& label, std::span<const std::string_view> choices,
                         std::string RecorderSettings::*field, int width, bool reshapes);
    // The line under Filename: the folder is both recorders', and, once a
    // path moved it, that the other recorder moved with it.
    void showFolderNote();

    Store& store_;
    RecordingSettings working_;
    int selected_ = 0;
    Btn* recorderButtons_[2] = {};
    QCheckBox* enabled_ = nullptr;
    QComboBox* source_ = nullptr;
    std::vector<std::pair<QPushButton*, std::string>> formatButtons_;
    Btn* wavButton_ = nullptr;
    QWidget* page_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLineEdit* fileEdit_ = nullptr;
    ElidedLabel* folderNote_ = nullptr;
    int folderMovedBy_ = -1;  // the recorder whose path moved the folder in this window
};

// Runs the dialog over `store`'s settings; true when it ended with OK.
bool execRecordingSetup(Store& store, QWidget* parent);

}  // namespace kvn
