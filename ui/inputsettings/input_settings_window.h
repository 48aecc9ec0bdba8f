#pragma once
// The Input Settings window: one modeless window per input key, with a
// header (the input's title and "Change"), a column of tabs whose pages are
// built when first shown (General, the tabs modules register, Advanced) and
// a strip with the input's live picture under them, lower on a screen too
// low for the whole window.
//
// The edit and refresh contract every page keeps: a control's handler
// changes the input only through edit() (a structural store patch on the
// input found again by key, or a named function); the page repaints its
// controls only in the refreshers it registers with onRefresh(), which
// refresh() runs after every coalesced store change. A refresher sets values
// without their signals (or through the kit's guarded setters) and leaves
// alone a control the user is working in, so nothing it sets comes back as
// an edit. GUI thread only.
#include "ui/windows/window.h"

#include <functional>
#include <string>
#include <vector>

class QGroupBox;
class QImage;
class QPoint;
class QLabel;
class QPainter;
class QRect;
class QShowEvent;
class QSlider;

namespace kvn {

class Engine;
class MonitorView;
class InputSettingsTabRegistry;
struct InputState;

class InputSettingsWindow : public TabbedWindow {
    Q_OBJECT
public:
    // Opens the window of the input with `key` (or raises the open one) and
    // shows the tab titled `tab` when it is not empty; nothing when `engine`'s
    // show has no such input. `tabs` adds the modules' tabs (may be null).
    static void open(Engine& engine, const InputSettingsTabRegistry* tabs, const std::string& key,
                     const QString& tab, QWidget* parent = nullptr);
    // The open (shown) window of the input, or null.
    static InputSettingsWindow* find(const std::string& key);

    InputSettingsWindow(Engine& engine, const InputSettingsTabRegistry* tabs, const std::string& key,
                        QWidget* parent);
    ~InputSettingsWindow() override;

    // A patch of this window's input, found again by key inside it; the
    // show's inputs stay as they are when it is gone.
    void edit(const std::function<void(InputState&)>& change, bool structural = true);
    void onRefresh(std::function<void(const InputState&)> refresher);
    // Closes the window when its input is gone; else sets the titles and
    // runs every refresher with the input.
    void refresh();
    // The window's input in the store, or null.
    InputState* input() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    const std::string inputKey;
    // The header picture's colour-pick mode: the Colour Key tab switches it,
    // the next click on the picture ends it (storing the clicked colour).
    bool pickingKeyColour = false;
    // Switches pick mode; the header picture shows or drops its frame at once.
    void setPickingKeyColour(bool on);
    // Sees the mouse presses on the widgets a page watches (the window is
    // their event filter); the presses always go on to their widget.
    std::function<bool(QObject*)> pressHandler;
    // The record the Position tab edits: 0 the input's own, n layer n. The
    // Layers tab's Edit sets it and runs onPositionLayer (the Position
    // tab's, once built) before showing that tab.
    int positionLayer = 0;
    std::function<void()> onPositionLayer;

    // The layers file of this input (two-space indent, keys ascending),
    // through a temporary file; a failed write warns "Unable to save …".
    void exportLayers();
    // Reads a layers file into the first ten slots in one edit; a file that
    // does not read warns "Unable to import layers: …" and changes nothing.
    void importLayers();

protected:
    // Enter commits the field being typed in and presses no button: the
    // window's buttons (Change, Reset, Apply) act only when clicked.
    void keyPressEvent(QKeyEvent* event) override;
    // The first showing sets the picture strip's height for the height the
    // window got on its screen.
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader(const InputState* input);
    QWidget* buildPreviewStrip();
    QWidget* buildGeneral();
    QWidget* buildSource();
    void buildMediaSection(QGroupBox* box);
    void buildListEditor(QGroupBox* box);
    void buildColourSection(QGroupBox* box);
    void buildPictureSection(QGroupBox* box);
    void buildTitleSection(QGroupBox* box);
    void buildWebPageSection(QGroupBox* box);
    void buildStreamSection(QGroupBox* box);
    void buildCaptureSection(QGroupBox* box);
    void buildVideoDelaySection(QGroupBox* box);
    void buildCallSection(QGroupBox* box);
    void buildReplayNote(QGroupBox* box);
    void buildBlankNote(QGroupBox* box);
    QWidget* buildColourAdjust();
    QWidget* buildColourKey();
    QWidget* buildMask();
    QWidget* buildColourCorrection();
    void openColourPreset();
    void saveColourPreset();
    QWidget* buildEffects();
    QWidget* buildPosition();
    QWidget* buildLayers();
    QWidget* buildTriggers();
    QWidget* buildTally();
    QWidget* buildPtz();
    QWidget* buildAdvanced();
    void copySettingsFrom();
    void changeSource();
    void paintViewOverlay(QPainter& painter, const QRect& rect);
    // On a click on the header picture: ends pick mode and, for a click on
    // the picture itself, keys the clicked colour.
    void pickKeyColour(const QPoint& click);
    // The input's own picture, at 160 x 90 when `small`, else at its size,
    // handed to `done` once the render thread read it; an image without
    // pixels when there is none.
    void readInputPicture(bool small, std::function<void(const QImage&)> done);

    Engine& engine_;
    std::vector<std::function<void(const InputState&)>> refreshers_;
    QLabel* titleLabel_ = nullptr;
    MonitorView* view_ = nullptr;
    QWidget* previewStrip_ = nullptr;
    QSlider* stripSlider_ = nullptr;
    bool stripFitted_ = false;
};

}  // namespace kvn
