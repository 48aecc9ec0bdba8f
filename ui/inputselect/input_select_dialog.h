#pragma once
// The dialog itself, for its pages and tests: the kind list on the left
// (favourites, then the categories), the kind's page on the right, the
// "Number" field and OK and Cancel below. Add mode (empty key) adds inputs;
// Change mode replaces the type and source of the input with the key. A page
// is built the first time its kind is shown and registers its collector,
// which OK calls. GUI thread.
#include "model/input_source.h"
#include "ui/windows/window.h"

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QListWidget;
class QPoint;
class QSpinBox;
class QStackedWidget;

namespace kvn {

class Engine;
struct InputState;

// One input a page asks for. An empty title lets the engine derive one;
// `customise` runs on the new record before it is stored.
struct InputSpec {
    std::string type;
    InputSource source;
    std::string title;
    std::function<void(InputState&)> customise;
    bool openEditor = false;  // open the Title Editor of the resulting input
};

// A page's result: the inputs to make, or none with the reason in `error`.
using Collector = std::function<std::vector<InputSpec>(QString& error)>;

struct KindEntry {
    QString name;
    QString icon;
};

class InputSelect : public Window {
    Q_OBJECT
public:
    InputSelect(Engine& engine, const QString& kind, const std::string& key);
    ~InputSelect() override;

    // The list again from the kinds, the stored favourites and hidden kinds
    // and "Show Hidden Types"; then `kind` (empty: the current one) is selected.
    void rebuildList(const QString& kind);
    // The kind item of that name, else the first kind item, else none.
    void selectKind(const QString& kind);
    void showPage(int row);
    void kindMenu(const QPoint& at);
    // The page of `kind`, which registers its collector (page_dispatch.cpp).
    QWidget* build(const QString& kind);
    void ok();

    // The context menu's actions.
    void toggleFavourite(const QString& kind);
    void toggleHidden(const QString& kind);
    void setShowHidden(bool on, const QString& kind);

    // The current kind item's text; "Video" when there is none.
    QString currentKind() const;

    Engine& engine;
    const std::string key;  // empty in Add mode
    QListWidget* list = nullptr;
    QStackedWidget* stack = nullptr;
    QSpinBox* number = nullptr;
    std::map<QString, QWidget*> pages;
    std::vector<KindEntry> kinds;
    bool showHidden = false;
    std::map<QString, Collector> collectors;
    bool changed = false;  // OK changed the input (Change mode)

private:
    void addInputs(std::vector<InputSpec> wantedInputs);
    void changeTo(const InputSpec& wanted);
};

}  // namespace kvn
