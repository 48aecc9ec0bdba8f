/*
 * Puts a live view of one input, a transparent editing canvas over it, a tool row and a key hint
 * into a single window. Mouse and arrow-key edits reach the store through the canvas, whose
 * callbacks then refresh the panel and record the history step; the store's change signal repaints
 * the canvas and refreshes the panel as well. A static map from input key to guarded pointer lets
 * an open window be found again: openDesigner fills it and the window's destructor takes its entry
 * out.
 */
#include "ui/layerdesigner/designer_window.h"

#include "engine/engine.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/layerdesigner/designer_history.h"
#include "ui/layerdesigner/designer_panel.h"
#include "ui/layerdesigner/layer_canvas.h"
#include "ui/layerdesigner/layer_geometry.h"
#include "ui/layerdesigner/layer_locks.h"
#include "ui/main/main_window.h"
#include "ui/monitor/monitor_view.h"

#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kvn {

namespace {

const QString kHint = QStringLiteral(
    "Click a layer to select it (Ctrl / ⌘ + click adds to the selection). Drag to move, drag a corner to resize "
    "(Shift = free). Crop mode: drag the corners, Alt + drag moves the picture inside the crop. Arrow keys nudge "
    "(Shift ×10).");

// The picture area: the input's view with the canvas over it, both filling it.
class PictureArea : public QWidget {
public:
    explicit PictureArea(QWidget* parent = nullptr) : QWidget(parent) { setMinimumSize(640, 360); }
    void fill(QWidget* below, QWidget* above)
    {
        below_ = below;
        above_ = above;
        // The canvas has to be the upper sibling, or the view would cover its outlines and take
        // its mouse events.
        above_->raise();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Both pointers are null until fill() has run, and a resize may come before that.
        for (QWidget* child : {below_, above_})
            if (child)
                child->setGeometry(rect());
    }

private:
    QWidget* below_ = nullptr;
    QWidget* above_ = nullptr;
};

QString titleOf(const InputState& input)
{
    return QStringLiteral("Layer Designer - ") + QString::fromStdString(input.title);
}

}  // namespace

std::map<std::string, QPointer<DesignerWindow>>& openDesigners()
{
    static std::map<std::string, QPointer<DesignerWindow>> windows;
    return windows;
}

void openDesigner(Engine& engine, const std::string& inputKey)
{
    if (!engine.store().inputByKey(inputKey))
        return;
    // The lookup inserts an empty entry for a new key. The reference stays good while the window
    // is built, as a std::map never moves its elements.
    QPointer<DesignerWindow>& entry = openDesigners()[inputKey];
    // A closed window waits for its deferred delete, which a nested event
    // loop does not run: it counts as gone.
    if (entry && entry->isVisible()) {
        entry->raise();
        entry->activateWindow();
        return;
    }
    entry = new DesignerWindow(engine, inputKey, MainWindow::instance());
    entry->show();
}

// The input must exist when this runs, since its title is read without a check; openDesigner tests
// for it first.
DesignerWindow::DesignerWindow(Engine& engine, const std::string& key, QWidget* parent)
    : Window(titleOf(*engine.store().inputByKey(key)), 1100, 760, parent, true), inputKey(key)
{
    Store& store = engine.store();
    setSizeGripEnabled(true);
    auto* tools = new QHBoxLayout;
    bodyLayout->addLayout(tools);

    auto* area = new PictureArea;
    auto* view = new MonitorView(ViewKind{ViewKind::Input, inputKey}, 1, engine, area);
    canvas_ = new designer::Canvas(store, inputKey, area);
    area->fill(view, canvas_);
    bodyLayout->addWidget(area, 1);
    auto* hint = new QLabel(kHint);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    bodyLayout->addWidget(hint);
    QPushButton* close = addButton(QStringLiteral("Close"), true, false);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    canvas_->locked = loadLayerLocks(store, inputKey);
    // Made before the panel, which takes it by reference.
    history_ = std::make_unique<DesignerHistory>(store, inputKey);
    panel_ = new DesignerPanel(store, inputKey, this, *canvas_, *history_, tools);
    canvas_->onCommit = [this] { history_->commit(); };
    canvas_->onChanged = [this] { panel_->refresh(); };
    connect(&store, &Store::changed, this, [this] {
        canvas_->update();
        panel_->refresh();
    });

    // Starts with the first visible layer selected: if layer 0 is hidden and layer 1 visible, the
    // selection is {1}. With no visible layer it stays empty.
    const std::vector<LayerState>& layers = store.inputByKey(inputKey)->layers;
    for (int i = 0; i < int(layers.size()); ++i)
        if (isVisibleLayer(layers[i])) {
            canvas_->selection = {i};
            break;
        }
    // Setting the selection directly does not run onChanged, so the panel is filled by hand.
    panel_->refresh();
}

DesignerWindow::~DesignerWindow()
{
    const auto entry = openDesigners().find(inputKey);
    // A reopened designer may already have replaced this window in the map; its entry must survive
    // the late deletion of the old one.
    if (entry != openDesigners().end() && (!entry->second || entry->second == this))
        openDesigners().erase(entry);
}

void DesignerWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter in a number box commits the number and leaves the window open
    // (the number boxes pass it on, and Close is the default button).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focus = focusWidget();
    // The focus may be on the box itself or on the line edit inside it, whose parent is the box.
    const bool inNumberBox = focus && (qobject_cast<QAbstractSpinBox*>(focus)
                                       || qobject_cast<QAbstractSpinBox*>(focus->parentWidget()));
    if (enter && inNumberBox) {
        event->accept();
        return;
    }
    Window::keyPressEvent(event);
}

}  // namespace kvn
