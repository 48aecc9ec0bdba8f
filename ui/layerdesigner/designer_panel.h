#pragma once
// The Layer Designer's tool row: mode, the selected layer's box in output
// pixels (X, Y, W, H), its border, snapping, Rotate 90, Lock, Undo and Redo.
// refresh() fills the controls from the show with their signals ignored;
// each control's handler edits the selected layers through the canvas's
// apply and records one history step. GUI thread only.
#include <QColor>
#include <QObject>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QSpinBox;
class QWidget;

namespace kvn {

class Btn;
class DesignerHistory;
class Store;
struct LayerState;

namespace designer {
class Canvas;
}

class DesignerPanel : public QObject {
    Q_OBJECT
public:
    // Builds the row into `row`; `window` is closed when the input goes.
    DesignerPanel(Store& store, std::string inputKey, QWidget* window, designer::Canvas& canvas,
                  DesignerHistory& history, QHBoxLayout* row);
    ~DesignerPanel() override;

    void refresh();
    // Runs `edit` on every selected layer of a copy of the input's layers
    // (locked ones too), writes it and records one step.
    void applyToSelection(const std::function<void(LayerState&)>& edit);
    // All selected layers locked unless all are, then unlocked; saved in the show.
    void toggleLock();
    void undo();
    void redo();

private:
    QSpinBox* addSpin(QHBoxLayout* row, const QString& label, int minimum, int maximum);
    void typedBox();
    void chooseColour();

    Store& store_;
    const std::string inputKey_;
    QWidget* window_;
    designer::Canvas& canvas_;
    DesignerHistory& history_;
    bool syncing_ = false;
    QColor colour_ = Qt::white;

    QComboBox* mode_ = nullptr;
    QWidget* positionRow_ = nullptr;
    QWidget* borderRow_ = nullptr;
    QSpinBox* x_ = nullptr;
    QSpinBox* y_ = nullptr;
    QSpinBox* w_ = nullptr;
    QSpinBox* h_ = nullptr;
    QCheckBox* border_ = nullptr;
    QSpinBox* thickness_ = nullptr;
    QSpinBox* radius_ = nullptr;
    QPushButton* colourButton_ = nullptr;
    QCheckBox* snap_ = nullptr;
    Btn* rotate_ = nullptr;
    Btn* lock_ = nullptr;
    Btn* undo_ = nullptr;
    Btn* redo_ = nullptr;
};

}  // namespace kvn
