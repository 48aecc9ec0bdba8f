#pragma once
// The Layer Designer: one modeless window per input that places the input's
// layers by mouse (the canvas over the input's live picture) and by numbers
// (the tool row), with an undo history of whole layer lists and the layer
// locks kept in the show's ext "layerLocks". Every edit goes into the show
// at once; the window follows every store change and closes when its input
// is removed. GUI thread only.
#include "ui/windows/window.h"

#include <QPointer>

#include <map>
#include <memory>
#include <string>

namespace kvn {

class DesignerHistory;
class DesignerPanel;
class Engine;

namespace designer {
class Canvas;
}

class DesignerWindow : public Window {
    Q_OBJECT
public:
    DesignerWindow(Engine& engine, const std::string& inputKey, QWidget* parent);
    ~DesignerWindow() override;

    designer::Canvas& canvas() const { return *canvas_; }
    DesignerPanel& panel() const { return *panel_; }
    DesignerHistory& history() const { return *history_; }

    const std::string inputKey;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    designer::Canvas* canvas_ = nullptr;
    std::unique_ptr<DesignerHistory> history_;
    DesignerPanel* panel_ = nullptr;
};

// The open designers by input key; a deleted window counts as absent.
std::map<std::string, QPointer<DesignerWindow>>& openDesigners();

// Opens the designer of the input with `inputKey`, or raises and activates
// its open window; nothing when no input has the key.
void openDesigner(Engine& engine, const std::string& inputKey);

}  // namespace kvn
