// The PTZ tab: how the input's camera is steered, a pad that moves it while
// a button is held, the speed, a connection check, PTZ virtual inputs and
// the camera's tally lamp; for digital steering a view of the whole frame
// with the part the input shows. Every move goes out as a PTZ function.
#include "engine/engine.h"
#include "model/store.h"
#include "model/function_call.h"
#include "model/input_records.h"
#include "model/input_state.h"
#include "model/store.h"
#include "render/view_kind.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/ptz_rules.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/kit/settings_widgets.h"
#include "ui/monitor/monitor_view.h"
#include "ui/windows/message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace kvn {

namespace {

// One button of the pads: its grid cell, its caption, and the functions sent when it goes down and
// when it comes up.
struct PtzPadKey {
    int row;
    int column;
    const char* text;
    const char* press;  // null: the home button, on click
    const char* release;
};
// Each direction shares one stop function, so a release needs no knowledge of which way the camera
// was moving.
constexpr PtzPadKey kPtzMovePad[] = {
    {0, 0, "↖", "PTZMoveUpLeft", "PTZMoveStop"},   {0, 1, "↑", "PTZMoveUp", "PTZMoveStop"},
    {0, 2, "↗", "PTZMoveUpRight", "PTZMoveStop"},  {1, 0, "←", "PTZMoveLeft", "PTZMoveStop"},
    {1, 1, "•", nullptr, nullptr},                 {1, 2, "→", "PTZMoveRight", "PTZMoveStop"},
    {2, 0, "↙", "PTZMoveDownLeft", "PTZMoveStop"}, {2, 1, "↓", "PTZMoveDown", "PTZMoveStop"},
    {2, 2, "↘", "PTZMoveDownRight", "PTZMoveStop"},
};
// Row and column stay 0 here because the zoom buttons go into a vertical layout, which takes them
// in array order.
constexpr PtzPadKey kPtzZoomPad[] = {{0, 0, "+", "PTZZoomIn", "PTZZoomStop"}, {0, 0, "-", "PTZZoomOut", "PTZZoomStop"}};

// The stop owed for a held button. It is sent on release, and also when the
// page is hidden (another tab, the window closing) or destroyed while the
// button is still down, so the camera never keeps moving.
class HeldMove : public QObject {
public:
    // As a child of the page it is destroyed together with it, and as the page's event filter it
    // sees the page's Hide event. It holds the engine by reference, so the engine must outlive the
    // page.
    HeldMove(Engine& engine, std::string key, QWidget* page) : QObject(page), engine_(engine), key_(std::move(key))
    {
        page->installEventFilter(this);
    }
    // Pays a stop still owed when the page goes away under a held button; with nothing owed it
    // sends nothing.
    ~HeldMove() override { stop(); }

    void press(const char* move, const char* stopFunction, const QString& speed)
    {
        // At most one stop is owed at a time. If a zoom is still held when a move starts,
        // PTZZoomStop goes out first; otherwise the next line would overwrite it and the zoom
        // would run on.
        stop();
        // Only the pointer is kept, so the name must stay alive until the stop is sent. The pad
        // tables pass string literals, which live as long as the program.
        owed_ = stopFunction;
        engine_.tryExecute(makeFunctionCall(move, key_, speed.toStdString()));
    }
    void stop()
    {
        if (!owed_)
            return;
        // The debt is cleared before the call goes out, so hiding the page and then releasing the
        // button sends one stop, and a stop() reached from inside the call finds nothing to do.
        const char* function = std::exchange(owed_, nullptr);
        engine_.tryExecute(makeFunctionCall(function, key_));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            stop();
        // The event is only watched; returning false lets the page handle it as usual.
        return false;
    }

private:
    Engine& engine_;
    std::string key_;
    const char* owed_ = nullptr;
};

QPushButton* ptzPadButton(const PtzPadKey& entry, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(entry.text), parent);
    button->setFixedSize(40, 34);
    return button;
}

}  // namespace

QWidget* InputSettingsWindow::buildPtz()
{
    QVBoxLayout* page = nullptr;
    QWidget* widget = settingsPage(page);
    // One instance serves both pads, which is what lets a press on either pad settle a stop owed
    // by the other.
    auto* held = new HeldMove(engine_, inputKey, widget);

    auto* deviceType = new QComboBox(widget);
    // A string_view carries its own length and promises no terminating zero, so the size is passed
    // along.
    for (const std::string_view type : kPtzDeviceTypes)
        deviceType->addItem(QString::fromUtf8(type.data(), int(type.size())));
    auto* address = new QLineEdit(widget);
    address->setPlaceholderText(QStringLiteral("192.168.1.100:52381"));
    auto* connectButton = new QPushButton(QStringLiteral("Connect"), widget);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Device Type"), widget), 0, 0);
    grid->addWidget(deviceType, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Address"), widget), 1, 0);
    grid->addWidget(address, 1, 1);
    grid->addWidget(connectButton, 1, 2);
    grid->setColumnStretch(3, 1);

    auto* speed = new QSlider(Qt::Horizontal, widget);
    // The slider counts in hundredths: its 1 to 100 stands for a stored speed of 0.01 to 1.
    // Starting at 1 keeps a button from sending a speed of zero.
    speed->setRange(1, 100);
    speed->setValue(50);
    // Wires one button. An entry without a press function is the home button and acts once on
    // click; the others start on press and stop on release through the shared HeldMove.
    const auto pressable = [this, held, speed](QPushButton* button, const PtzPadKey& entry) {
        if (!entry.press) {
            connect(button, &QPushButton::clicked, this,
                    [this] { engine_.tryExecute(makeFunctionCall("PTZHome", inputKey)); });
            return;
        }
        // The speed is read at the moment of the press, so dragging the slider takes effect with
        // the next press. The entry is copied into the handler, since it is used long after the
        // loop has ended.
        connect(button, &QPushButton::pressed, this,
                [held, speed, entry] { held->press(entry.press, entry.release, ptzSpeedText(speed->value())); });
        connect(button, &QPushButton::released, this, [held] { held->stop(); });
    };
    auto* movePad = new QGridLayout;
    movePad->setSpacing(3);
    for (const PtzPadKey& entry : kPtzMovePad) {
        QPushButton* button = ptzPadButton(entry, widget);
        button->setStyleSheet(
            QStringLiteral("background:#404B56;color:#fff;border:1px solid #2A3038;font-size:16px;"));
        movePad->addWidget(button, entry.row, entry.column);
        pressable(button, entry);
    }
    auto* zoom = new QVBoxLayout;
    zoom->addWidget(new QLabel(QStringLiteral("Zoom"), widget));
    for (const PtzPadKey& entry : kPtzZoomPad) {
        QPushButton* button = ptzPadButton(entry, widget);
        zoom->addWidget(button);
        pressable(button, entry);
    }
    zoom->addStretch(1);
    auto* pads = hbox();
    pads->addLayout(movePad);
    pads->addSpacing(20);
    pads->addLayout(zoom);
    pads->addStretch(1);

    auto* speedRow = hbox();
    speedRow->addWidget(rowLabel(QStringLiteral("Speed"), 60));
    speedRow->addWidget(speed);
    speedRow->addStretch(1);
    auto* createVirtual = new QPushButton(QStringLiteral("Create Virtual Input"), widget);
    createVirtual->setToolTip(QStringLiteral("A new input of this camera at its current position (pan, tilt, zoom): "
                                             "put it in Preview or Output and the camera moves there"));
    auto* virtualRow = hbox();
    virtualRow->addWidget(createVirtual);
    virtualRow->addStretch(1);
    auto* tally = new QCheckBox(QStringLiteral("Tally"), widget);
    auto* thumbnail = new QCheckBox(QStringLiteral("Always show thumbnail in input preview"), widget);
    // The box cannot be clicked, but apply still reads it. It therefore hands back the value the
    // last refresh showed.
    thumbnail->setEnabled(false);
    thumbnail->setToolTip(QStringLiteral("Not available in Kavren yet: inputs always show the live picture"));

    auto* controls = new QVBoxLayout;
    controls->setSpacing(6);
    controls->addLayout(grid);
    controls->addLayout(pads);
    controls->addLayout(speedRow);
    controls->addLayout(virtualRow);
    controls->addWidget(tally);
    controls->addWidget(thumbnail);
    controls->addStretch(1);

    auto* frameLabel = new QLabel(QStringLiteral("Full frame"), widget);
    auto* frame = new MonitorView(ViewKind{.kind = ViewKind::Input, .name = inputKey, .number = 1}, 1, engine_, widget);
    frame->setFixedSize(320, 180);
    frame->background = QColor(QStringLiteral("#50545A"));
    // Runs at each paint and looks the input up again instead of keeping a pointer, so it draws
    // from the current state and draws nothing once the input is gone.
    frame->overlay = [this](QPainter& painter, const QRect& rect) {
        const InputState* in = input();
        if (!in)
            return;
        // An input that names another input as its camera is drawn with that camera's position. If
        // the key finds no input, its own position is used.
        if (in->ptz && !in->ptz->camera.empty())
            if (const InputState* camera = engine_.store().inputByKey(in->ptz->camera))
                in = camera;
        const std::optional<QRectF> shown = ptzShownRect(QRectF(rect), in->positionMain);
        if (!shown)
            return;
        QPainterPath outside;
        // With the odd-even rule the area inside both rectangles counts twice and stays unfilled,
        // so the dark tint covers just the part of the frame that is not shown.
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(QRectF(rect));
        outside.addRect(*shown);
        painter.fillPath(outside, QColor(0, 0, 0, 120));
        painter.setPen(QPen(QColor(QStringLiteral("#FF3030")), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        // A 2 pixel pen straddles the line it draws. Moving each edge in by 1 keeps the outline
        // within the shown part, so it is not cut off at the frame's border.
        painter.drawRect(shown->adjusted(1, 1, -1, -1));
    };
    auto* view = new QVBoxLayout;
    view->setSpacing(4);
    view->addWidget(frameLabel);
    view->addWidget(frame);
    view->addStretch(1);

    auto* row = hbox();
    row->addLayout(controls);
    row->addSpacing(24);
    row->addLayout(view);
    row->addStretch(1);
    page->addLayout(row, 1);

    // Stores all five settings together, whichever control changed. The widgets are read here and
    // the edit receives plain values, so the change itself does not depend on the widgets.
    const auto apply = [this, deviceType, address, speed, tally, thumbnail] {
        edit([type = deviceType->currentText().toStdString(), at = address->text().trimmed().toStdString(),
              value = speed->value() / 100.0, lamp = tally->isChecked(), thumb = thumbnail->isChecked()](InputState& in) {
            // The PTZ record is optional; the first edit creates it, and later ones change it in
            // place and keep its other fields.
            PtzState& ptz = in.ptz ? *in.ptz : in.ptz.emplace();
            ptz.deviceType = type;
            ptz.address = at;
            ptz.speed = value;
            ptz.tally = lamp;
            ptz.thumbnail = thumb;
        });
    };
    // activated comes from the user's choice alone, so the refresher can set the list without
    // starting an edit.
    connect(deviceType, &QComboBox::activated, this, apply);
    // Stores the speed once at the end of a drag instead of at each step on the way.
    connect(speed, &QSlider::sliderReleased, this, apply);
    // toggled also fires when code changes the box, so the refresher has to go through
    // showChecked, which blocks signals; otherwise a refresh would start an edit.
    connect(tally, &QCheckBox::toggled, this, apply);
    connect(createVirtual, &QPushButton::clicked, this,
            [this] { engine_.tryExecute(makeFunctionCall("PTZCreateVirtualInput", inputKey)); });
    // The settings are handed to edit before anything is sent. They are stored even when the
    // address check below ends with the warning.
    connect(connectButton, &QPushButton::clicked, this, [this, apply, deviceType, address] {
        apply();
        const QString type = deviceType->currentText();
        const QString at = address->text().trimmed();
        // Digital and NDI types have no camera address to reach, so an empty field is refused for
        // the network group alone.
        if (ptzGroup(type) == PtzGroup::Network && at.isEmpty()) {
            showWarning(QStringLiteral("Enter the address of the camera (IP or IP:port)."), QStringLiteral("PTZ"));
            return;
        }
        // A stop is a command that starts no movement, so connecting does not shift the picture.
        engine_.tryExecute(makeFunctionCall("PTZMoveStop", inputKey));
        showToast(ptzConnectedToast(type, at), 2500);
    });

    onRefresh([=](const InputState& in) {
        // From what the list shows before this refresh sets it.
        const QString shownType = deviceType->currentText();
        const bool digital = ptzGroup(shownType) == PtzGroup::Digital;
        // The full-frame view makes sense where the picture itself is cropped; for network and NDI
        // types it is hidden.
        frameLabel->setVisible(digital);
        frame->setVisible(digital);
        const QString placeholder = ptzAddressPlaceholder(shownType);
        if (address->placeholderText() != placeholder)
            address->setPlaceholderText(placeholder);
        // Without a record the controls keep what they show, so the choices made at construction
        // stand until the first edit.
        if (!in.ptz)
            return;
        const PtzState& ptz = *in.ptz;
        setComboData(deviceType, QString::fromStdString(ptz.deviceType));
        // A refresh while the user is typing would replace the half-typed address, so a focused
        // field is left alone.
        if (!hasEditFocus(address))
            showText(address, QString::fromStdString(ptz.address));
        showChecked(tally, ptz.tally);
        showChecked(thumbnail, ptz.thumbnail);
        // A slider in the user's hand is not moved. A speed that is not finite is skipped, since
        // rounding NaN to an integer has no defined result.
        if (!speed->isSliderDown() && std::isfinite(ptz.speed)) {
            // Rounds because the product can fall just short: 0.29 * 100 is slightly under 29 and
            // a plain cast would give 28. The clamp turns 0 into 1 and 5 into 100.
            const int value = int(std::lround(std::clamp(ptz.speed * 100, 1.0, 100.0)));
            if (speed->value() != value) {
                const QSignalBlocker blocker(speed);
                speed->setValue(value);
            }
        }
    });
    return widget;
}

}  // namespace kvn
