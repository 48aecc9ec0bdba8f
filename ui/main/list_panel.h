#pragma once
// The List panel, a page of the main window's bottom panel: it follows one
// List input (the chosen one, else the first), shows its items with the one
// that plays marked, and edits and drives them through store patches and
// engine calls. It keeps nothing of the show but the chosen key and two
// signatures that spare rebuilding what did not change; its rows are a model
// over the store (ui/main/list_items_model.h), so that a list of any length
// costs the rows on screen. GUI thread only.
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QListView;
class QWidget;

namespace kvn {

class Btn;
class Engine;
class ListItemsModel;
struct InputState;
struct ListItem;
struct ListState;

struct ListPanelState {
    Engine* engine = nullptr;
    std::string chosenKey;
    std::string chooserSignature;
    // The followed input's key and number of items as the rows were last
    // laid out: the rows are laid out again only when either changes (and
    // repainted from the store otherwise), never by a walk of the items.
    std::string itemsSignature;
    QComboBox* chooser = nullptr;
    QWidget* panel = nullptr;
    QListView* itemsView = nullptr;
    ListItemsModel* itemsModel = nullptr;
    Btn* shuffleButton = nullptr;
    Btn* loopButton = nullptr;

    // The chosen List input, else the first one (which becomes the chosen
    // one); null when the show has none.
    InputState* currentInput();
    // A structural patch of the chosen input's list, created empty when the
    // input has none; nothing when the input is gone.
    void patchList(const std::function<void(ListState&)>& edit);
    // Chooser, items and toggles in line with the show.
    void refresh();
};

// Builds the panel over `engine`'s List inputs.
QWidget* createListPanel(QWidget* parent, Engine& engine);
// The panel's state, for tests and the main window; null for other widgets.
std::shared_ptr<ListPanelState> listPanelState(QWidget* panel);

// One enabled item without title per path, in order.
void appendListFiles(const QStringList& paths, ListState& list);
// Exchanges two items whole (path, enabled flag and title).
void swapListItems(ListItem& a, ListItem& b);

}  // namespace kvn
