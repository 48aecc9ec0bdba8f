#pragma once
// The Rundown window's shared state (one record every handler of the
// window holds) and its segments table: filling the cells in place, the
// live columns and transport state, the cell edits and the list commands.
// Private to the window's files. GUI thread.
#include <QString>

#include <memory>
#include <string>

class QLineEdit;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace kvn {
class Btn;
class Store;
class Window;
}  // namespace kvn

namespace kvn::showctl {

class LiveDisplay;
class Rundown;
class SegmentEditor;
struct Segment;

struct RundownTable {
    RundownTable(Rundown& rundown, Store& store, Window* window) : rundown(rundown), store(store), window(window) {}

    Rundown& rundown;
    Store& store;
    Window* window;
    QTableWidget* table = nullptr;
    LiveDisplay* live = nullptr;
    SegmentEditor* editor = nullptr;
    Btn *start = nullptr, *stop = nullptr, *reset = nullptr, *previous = nullptr, *go = nullptr, *less = nullptr,
        *more = nullptr, *remove = nullptr;
    QLineEdit* showName = nullptr;

    bool filling = false;          // the refreshes are writing cells
    bool deferredRefresh = false;  // a refresh waits for the cell editor to close
    std::string selectedId;
    std::string inputsSig;

    void buildTable();
    // Wires the table's signals to handlers that share `self`.
    void connectTable(const std::shared_ptr<RundownTable>& self);
    // Rewrites every row in place (only what differs); skipped while a cell
    // editor is open and made up for when it closes.
    void refreshTable();
    // Status, on-air mark, start and actual times, and the transport state.
    void refreshLive();
    void refreshTableSoon();
    void refreshEditor();
    // The call through the engine; a failure's text as a toast.
    void runFunction(const char* function, const std::string& value);
    void insertSegment(int index, const Segment* source);
    void removeSelected();
    void moveSelected(int step);
    void cellChanged(QTableWidgetItem* item);
    void showSegmentMenu(const QPoint& at);
};

}  // namespace kvn::showctl
