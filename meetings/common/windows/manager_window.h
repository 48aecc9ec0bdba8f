#pragma once
// A meeting module's Manager window: the meeting's status line, Connect or
// Leave and Mute Self, and the participants with their camera, microphone,
// screen share, connection or speaking state and the inputs showing each.
// A right click adds a participant as a new input or shows them on one.
// It polls every 300 ms and redraws only when windowStamp moved. One per
// module at a time; GUI thread.
#include <cstdint>
#include <string>

class QLabel;
class QPoint;
class QPushButton;
class QTreeWidget;

namespace kvn::meeting {

struct ModuleUi;

// What the refresh works on, shared by the window and its timer.
struct ManagerView {
    std::uint64_t stamp = 0;
    QLabel* status = nullptr;
    QPushButton* connect = nullptr;
    QPushButton* mute = nullptr;
    QTreeWidget* tree = nullptr;
};

// The participants tree's look and behaviour beside its columns: flat rows,
// a context menu of its own, the first column stretched, the dark style.
// Every meeting Manager, the Zoom one's too.
void styleParticipantTree(QTreeWidget* tree);
// Raises the open Manager, else builds and shows one.
void openManager(ModuleUi& ui);
// Redraws the view when the stamp moved.
void refreshManager(const ModuleUi& ui, ManagerView& view);
// The participant menu at `position` (the tree's viewport); nothing off a row.
void showParticipantMenu(ModuleUi& ui, QTreeWidget* tree, const QPoint& position);
// A new module input showing the participant named `name`, with the
// module's stored meeting.
void addParticipantInput(ModuleUi& ui, const std::string& name);

}  // namespace kvn::meeting
