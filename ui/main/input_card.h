#pragma once
// One input's card in the input list: a header with the number, the title
// and a close button, coloured by tally; the live picture; two rows of small
// buttons (overlays 1-8, GO, Cut, loop, play, Audio, PTZ, large preview,
// settings); a stripe in the category colour; and beside a Mix input a panel
// that switches the Mix input's own mix. Built full or collapsed (a narrow
// strip with the number and the title), never changing form: the list makes
// a new card when the form must change. The card owns no show data: it reads
// the store by the input's key and acts through the engine. GUI thread only.
#include "ui/main/card_overlay.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPainter;
class QVBoxLayout;

namespace kvn {

class Btn;
class Engine;
class MonitorView;
class Store;
struct InputState;
struct ModuleContext;

class InputCard : public QWidget {
    Q_OBJECT
public:
    // The card of `engine`'s input `key`; `context` (which must outlive the
    // card) holds what other modules plug into it.
    InputCard(const std::string& key, int size, QWidget* parent, Engine& engine, const ModuleContext& context);
    ~InputCard() override;

    void buildFull();
    void refresh();
    QString tallyRole(const InputState& input) const;
    void clickAction();
    void startDrag();
    // The menus (card_menus.cpp), run modally at a screen position.
    void thumbMenu(const QPoint& globalPos);
    void gearMenu(const QPoint& globalPos);
    void mixTransitionMenu(const QPoint& globalPos);
    // Shows or hides the PTZ pad under the picture, built on first use
    // (ptz_pad.cpp).
    void togglePtzPad();
    // The status drawn over the live picture (card_overlay.cpp); the
    // picture rectangle is ignored: the overlay covers the whole view.
    void paintOverlay(QPainter& painter, const QRect& picture);
    static void paintBadges(QPainter& painter, const QRect& r, const InputTileBadges::Info& info, int left,
                            int rightMargin);

    // The heights of a card `size` wide: the picture, and the whole full card.
    static int pictureHeight(int size);
    static int fullHeight(int size, bool basic);

    std::string key;
    int size;
    bool collapsedForm = false;
    bool dropHighlight = false;
    QWidget* header = nullptr;
    QLabel* numberLabel = nullptr;
    QLabel* titleLabel = nullptr;
    Btn* closeButton = nullptr;
    MonitorView* view = nullptr;      // null where live pictures cannot be shown
    QWidget* picture = nullptr;  // the view, or a black place standing for it
    std::vector<Btn*> overlayButtons;
    Btn* goButton = nullptr;
    Btn* cutButton = nullptr;
    Btn* loopButton = nullptr;
    Btn* playButton = nullptr;
    Btn* audioButton = nullptr;
    Btn* previewButton = nullptr;
    Btn* settingsButton = nullptr;
    QWidget* secondRow = nullptr;
    QWidget* mixPanel = nullptr;
    Btn* ptzButton = nullptr;
    QWidget* ptzPad = nullptr;
    QVBoxLayout* column = nullptr;
    QPoint pressPos;
    bool viewArmed = false;
    bool headerArmed = false;
    QString tallyText;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Made in their rows: moving a styled widget to another parent styles
    // it again, which was half of a card's making.
    Btn* smallButton(QWidget* row, const QString& text, const QString& icon, const QString& toolTip, int width);
    // A row of the four overlay buttons from `firstOverlay`, to which the
    // card adds its own buttons (addToRow).
    QWidget* buildRow(int firstOverlay);
    static void addToRow(QWidget* row, Btn* button);
    void buildMixPanel();
    void fillMixCombo(QComboBox* combo, const std::optional<std::string>& selected);
    void runFunction(const char* name);
    void setCollapsed(bool on);
    bool dragFarEnough(const QPoint& at) const;

    Engine& engine_;
    Store& store_;
    const ModuleContext& context_;
    QComboBox* mixPreview_ = nullptr;
    QComboBox* mixActive_ = nullptr;
};

}  // namespace kvn
