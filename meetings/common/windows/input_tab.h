#pragma once
// A meeting module's tab of the Input Settings window: the input's status
// and its own choices (participant, video type, resolution, audio), with
// the Setup and Manager buttons. Only the operator's choices write; the
// refresh runs every 500 ms, and redraws when windowStamp moved unless the
// participant list is open under the pointer. GUI thread.
#include <cstdint>
#include <string>

class QComboBox;
class QGridLayout;
class QLabel;
class QWidget;

namespace kvn::meeting {

struct ModuleUi;

struct InputTab {
    std::uint64_t stamp = ~std::uint64_t(0);  // the first refresh always draws
    std::string key;
    QLabel* status = nullptr;
    QComboBox* participant = nullptr;
    QComboBox* videoType = nullptr;
    QComboBox* resolution = nullptr;
    QComboBox* audio = nullptr;
};

// A light input page laid out on a grid (margins 14, 12, 14, 12; spacing
// 10 across, 8 down), every meeting module's, the Zoom one's too; `grid`
// receives its layout.
QWidget* lightGridPage(QGridLayout*& grid);
// The tab (no parent) for the input with `inputKey`.
QWidget* buildInputTab(ModuleUi& ui, const std::string& inputKey);
void refreshInputTab(const ModuleUi& ui, InputTab& tab);

}  // namespace kvn::meeting
