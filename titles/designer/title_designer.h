/*
 * Declares a window that keeps one JSON document, the controls that show and change it, and what
 * is needed to go back to earlier states. Undo and redo are lists of whole snapshots beside the
 * live document, not lists of single changes. Document state and control pointers are public, so
 * code outside the class can read and write them directly; only the engine reference and some
 * building and refresh helpers are private.
 */
#pragma once
// The Title Designer window, private to titles/designer/: the document it
// edits, its file, selection, modified mark and edit history, the controls
// of its bars, layer list and properties panel. GUI thread.
#include "model/json.h"
#include "ui/windows/window.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

// Forward declarations are enough because the header only names pointers to these classes; a
// source that calls into one includes its own Qt header.
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;

namespace kvn {

class Engine;
class DesignCanvas;
namespace titles {
class Swatch;
}

// The platform's text of a key sequence such as "Ctrl+Shift+O".
QString nativeKeyText(const char* keys);

class TitleDesigner : public Window {
public:
    // A full copy of the document, so going back needs no replay of edits. The layer index travels
    // with it because an index has meaning only for the layer list it was taken from.
    struct Snapshot {
        Json doc;
        int selected = -1;
    };

    TitleDesigner(Engine& engine, const QString& path);
    ~TitleDesigner() override;

    // Files (designer_files.cpp).
    bool open(const QString& file);
    std::string save(const QString& file);  // the template id, empty when nothing was written
    std::string saveAs();
    std::string saveCurrent();
    void newTitle();
    void openDialog();
    void openLast();
    void openRecent(const QString& file);
    bool maybeSave();
    void addAsInput();
    void fileMenu(QWidget* anchor);
    void copyLayer(bool cut);
    void pasteLayers();

    // History and window (title_designer.cpp).
    void afterEdit(bool relist);
    void settle();
    void undoRedo(bool redo);
    void resetHistory();
    void syncWindow();
    void fillLayerList();
    void syncListSelection();
    void renameLayer(int index, const QString& name);
    void setPropertiesWidget(QWidget* widget);
    void addLayer(const std::string& type);
    void updateStatus();
    // Not const and returned by reference, so a caller can change layers in place.
    Json& layers();
    bool hasSelection() const;

    // Properties panel (layer_props.cpp).
    void buildProps();
    void setLayerProps(int index, const Json& patch);
    void syncGeometry();
    void syncColourRow(titles::Swatch* swatch, QLineEdit* hex, const char* key);

    // Editing commands (designer_commands.cpp).
    void editMenu(QWidget* anchor);
    // Hands the action back instead of taking the key itself. A std::function can be empty and
    // throws when called in that state, so test the result first.
    std::function<void()> keyAction(const QKeyEvent& event);
    void deleteLayer(int index);
    void duplicateLayer(int index);
    void moveLayer(int index, int offset);
    void nudge(double dx, double dy);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Read by tests through the window.
    const std::vector<Snapshot>& undoRecords() const { return undoStack; }
    DesignCanvas* designCanvas() const { return canvas; }

protected:
    // A QDialog can be left through a window close or through reject(), which Escape triggers, so
    // a rule about leaving the window has to hold on both paths.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void build();
    QWidget* buildTopBar();
    QWidget* buildSidePanel();
    QWidget* buildStatusBar();
    void toolButton(QLayout* row, const QString& icon, const QString& tip, std::function<void()> action,
                    QPushButton** out);
    void selectFromUser(int index);
    void fullRefresh();
    void topBarEdit(const std::function<void()>& change);
    void resetPanelMembers();
    QString baseDirOfPath() const;

    // A reference that is bound once and does not own the engine, so the engine must outlive the
    // window.
    Engine& engine_;

public:
    // Properties panel controls; null when their row is not shown.
    QLineEdit* layerNameEdit = nullptr;
    QSpinBox *xSpin = nullptr, *ySpin = nullptr, *wSpin = nullptr, *hSpin = nullptr;
    QSlider* rotationSlider = nullptr;
    QSpinBox* rotationSpin = nullptr;
    QSlider* opacitySlider = nullptr;
    QDoubleSpinBox* opacitySpin = nullptr;
    QPlainTextEdit* textEdit = nullptr;
    QLineEdit* tickerEdit = nullptr;
    QComboBox* fontBox = nullptr;
    QSpinBox* sizeSpin = nullptr;
    QComboBox* weightBox = nullptr;
    QCheckBox *italicCheck = nullptr, *wrapCheck = nullptr, *shrinkCheck = nullptr;
    titles::Swatch* colourSwatch = nullptr;
    QLineEdit* colourEdit = nullptr;
    QComboBox *alignBox = nullptr, *valignBox = nullptr;
    QSpinBox* speedSpin = nullptr;
    titles::Swatch *fillSwatch = nullptr, *strokeSwatch = nullptr;
    QLineEdit *fillEdit = nullptr, *strokeEdit = nullptr;
    QSpinBox *strokeWidthSpin = nullptr, *radiusSpin = nullptr;
    QLineEdit* srcEdit = nullptr;
    QComboBox* animationBox = nullptr;
    QDoubleSpinBox* delaySpin = nullptr;

    // The live document. The history stacks, settled and savedDoc are separate values, so writing
    // here does not alter them.
    Json doc;
    QString path;
    QString cursorText;
    bool modified = false;
    bool updating = false;
    // Starts at 0, which is already out of range for a document with no layers, so check the
    // bounds before indexing.
    int selected = 0;
    QTimer repaintTimer;
    // Both stacks hold the same record type, so a snapshot can move between them unchanged. Memory
    // use grows with document size times the number of records.
    std::vector<Snapshot> undoStack, redoStack;
    Snapshot settled;
    Json savedDoc;
    bool stepOpen = false;
    bool historyPaused = false;
    bool closing = false;
    // Like repaintTimer a member by value, so it is destroyed with the window and cannot fire
    // after it.
    QTimer settleTimer;

    DesignCanvas* canvas = nullptr;
    QLineEdit* nameEdit = nullptr;
    QComboBox* sizeBox = nullptr;
    QCheckBox* backgroundCheck = nullptr;
    titles::Swatch* backgroundSwatch = nullptr;
    QListWidget* layerList = nullptr;
    QScrollArea* propsArea = nullptr;
    QPushButton *deleteButton = nullptr, *forwardButton = nullptr, *backwardButton = nullptr,
                *duplicateButton = nullptr;
    QPushButton* lastButton = nullptr;
    QLabel *formatLabel = nullptr, *cursorLabel = nullptr, *selectionLabel = nullptr, *zoomLabel = nullptr;
};

}  // namespace kvn
