#pragma once
// One channel strip of the Audio Mixer panel: an input's, the Master's
// (which carries the headphones too) or a bus's sound, with its fader,
// meter, mute, solo and bus buttons. Its controls run named functions; the
// strip patches the show itself only for the exclusive solo click and an
// input's collapse, and the settings only for the collapse of Master and bus
// strips and "Show all Bus Buttons". It shows the model when refreshed and
// never changes itself: a collapse toggle makes the panel build a new strip.
// An input that is gone leaves every control, menu and toggle doing nothing.
// GUI thread.
#include "model/stereo_level.h"

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QLabel;

namespace kvn {

class Btn;
class Engine;
class HBalance;
class Knob;
class Meter;
class Store;
class VFader;

class Strip : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Input, Master, Bus };

    // `name`: the input's key, "M", or the bus letter "A" to "G"; `scale`
    // 1 (Compact) or 1.35 (Large). The panel then builds and refreshes it.
    Strip(QWidget* parent, Engine& engine, Kind kind, std::string name, double scale);
    ~Strip() override;

    void build();
    void refresh();
    // The menu of buses C to G and "Show all Bus Buttons", below `anchor`.
    void busMenu(QWidget* anchor);

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    bool collapsed() const { return collapsed_; }
    double scale() const { return scale_; }
    int u(double x) const;

    // "Master"; the input's title (empty when gone); the letter and the bus's name.
    QString displayName() const;
    // "#000000" for inputs; the master's or bus's colour, "#006400" when empty.
    QString colour() const;
    // This frame's levels; (0, 0) when there are none.
    StereoLevel levels() const;
    // A fixed u(20) square button; an icon name draws the kit's icon. A
    // text longer than a letter ("Master") widens it to fit.
    Btn* makeButton(const QString& icon, const QString& toolTip, QWidget* parent, const QString& text);
    // The button `width` wide and `height` high, its text at `fontPx`.
    static void sizeButton(Btn* button, int width, int height, int fontPx);
    // The pen of a collapsed strip's texts.
    QColor collapsedTextColour() const;

    // The children refresh touches (null where the kind has none).
    QWidget* header = nullptr;
    QLabel* numberLabel = nullptr;
    QLabel* nameLabel = nullptr;
    // What the plug-in host says of the strip's plug-ins (one that stopped
    // answering, one held after a crash); hidden when nothing.
    QLabel* pluginNotice = nullptr;
    HBalance* balance = nullptr;
    VFader* fader = nullptr;
    Knob* headphonesLevel = nullptr;
    Meter* meter = nullptr;
    QWidget* busRow = nullptr;
    std::vector<Btn*> busButtons;
    // The buttons of the controls table, by their row in it.
    std::vector<std::pair<int, Btn*>> tableButtons;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildCollapsed();
    void buildExpanded();
    QWidget* buildButtonColumn(QWidget* parent);
    void buildBusRow();
    void refreshHeader();
    // The plug-in host's notices of this strip, one a line.
    QString pluginNotices() const;
    void refreshBusButtons();
    void toggleCollapsed();
    void runCall(const std::string& function, const std::string& input, const std::string& value) const;

    Engine& engine_;
    Kind kind_;
    std::string name_;
    double scale_;
    bool collapsed_;
    QString busButtonKey_;
};

// The left click on an input's solo: every input and bus unsoloed, then
// this input given the opposite of its solo before the click (one
// structural patch). Nothing for an input that is gone.
void exclusiveSolo(Store& store, const std::string& inputKey);

}  // namespace kvn
