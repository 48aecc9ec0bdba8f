/*
 * Builds the camera control window and turns each change of its controls into one text command.
 * All controls end in send, which puts the selected camera in front of the command and has the
 * outcome shown in the status label. Sliders go through a short timer first, so a drag does not
 * send at every step; the other controls send at once. The open window, its selector and its label
 * are kept in one static Open, which sendCameraControl uses to send on behalf of callers outside.
 * Starting values are set without sending anything.
 */
#include "devices/sdi/ui/camera_control_window.h"
#include "devices/sdi/camera_control.h"
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/ui/sdi_ui_helpers.h"
#include "model/store.h"
#include "ui/main/main_window.h"
#include "ui/windows/window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace kvn::sdiui {

namespace {

constexpr int kCameras = 20;
constexpr int kSteps = 1000;
constexpr int kCoalesceMs = 60;
constexpr int kShutterSpeeds[] = {24, 25, 30, 48, 50, 60, 100, 120, 250, 500, 1000, 2000};

// One row of the slider table: the range and starting value in the command's own units, the
// decimals to show, and the text that goes before the number.
struct SliderKind {
    const char* label;
    const char* command;
    double min, max, value;
    int decimals;
    const char* prefix;
};
// Where a command takes several values, the prefix fixes the leading ones and the slider moves
// only the last. Lift at 0.05 goes out as "0,0,0,0.050".
constexpr SliderKind kSliders[] = {
    {"Iris", "Iris", 0, 1, 0.5, 2, ""},
    {"Focus", "Focus", 0, 1, 0.5, 2, ""},
    {"Zoom", "Zoom", 0, 1, 0, 2, ""},
    {"Gain (dB)", "Gain", -12, 36, 0, 0, ""},
    {"Master black (lift)", "Lift", -0.5, 0.5, 0, 2, "0,0,0,"},
    {"Gamma", "Gamma", -1, 1, 0, 2, "0,0,0,"},
    {"Video gain", "ColorGain", 0, 4, 1, 2, "1,1,1,"},
    {"Contrast", "Contrast", 0, 2, 1, 2, "0.5,"},
    {"Saturation", "ColorAdjust", 0, 2, 1, 2, "0,"},
    {"Tally brightness", "TallyBrightness", 0, 1, 1, 2, ""},
};

// The value stands before the command here, in the member order of CameraButton; both are strings,
// so the compiler would not notice a swap.
const CameraButton kButtons[] = {
    {"", "AutoFocus", QStringLiteral("Auto Focus")},
    {"", "AutoIris", QStringLiteral("Auto Iris")},
    {"", "AutoWhiteBalance", QStringLiteral("Auto White Balance")},
    {"10", "ColorBars", QStringLiteral("Bars 10 s")},
    {"0", "ColorBars", QStringLiteral("Bars Off")},
    {"", "ColorReset", QStringLiteral("Reset Colour")},
};

// The QPointer turns null when the window is deleted, but camera and status are plain pointers to
// its children. Check window before using either.
struct Open {
    QPointer<Window> window;
    QComboBox* camera = nullptr;
    QLabel* status = nullptr;
};
Open& open()
{
    static Open current;
    return current;
}

void send(QComboBox* camera, QLabel* status, const std::string& command, const std::string& value)
{
    // The selector's data, not its label, names the camera: "All" or the number. Camera 3 with
    // Iris at half gives "3 Iris 0.500". Without a value there is no trailing blank.
    std::string text = camera->currentData().toString().toStdString() + " " + command;
    if (!value.empty())
        text += " " + value;
    runAndShow("DeckLinkCameraControl", text, status);
}

double sliderValue(const SliderRow& row)
{
    // Maps 0..1000 onto min..max. Gain at step 250 is -12 + 250 * 48 / 1000 = 0 dB.
    return row.min + row.slider->value() * (row.max - row.min) / kSteps;
}

QString cameraLabel(int number)
{
    QString text = QStringLiteral("Camera %1").arg(number);
    const Store& show = store();
    // Several inputs can carry the same camera number, and each is added to the label. The title
    // goes in with the last arg call, so a percent sign in it is not taken for a placeholder.
    for (const InputState& input : show.state.inputs)
        if (sdi::cameraNumberOf(show, input.key) == number)
            text += QStringLiteral(" \u2014 %1 %2").arg(input.number).arg(QString::fromStdString(input.title));
    return text;
}

}  // namespace

void addSliderRow(QGridLayout* grid, QComboBox* camera, QLabel* status, const QString& label,
                  const std::string& command, double min, double max, double value, int decimals,
                  const std::string& prefix)
{
    // Both handlers below share this row, and it lives as long as their connections, which end
    // with the slider.
    auto row = std::make_shared<SliderRow>(SliderRow{decimals, min, max, new QSlider(Qt::Horizontal), camera, status,
                                                     command, prefix});
    row->slider->setRange(0, kSteps);
    // The inverse of sliderValue, which needs max to differ from min. It runs before valueChanged
    // is connected, so opening the window sends nothing.
    row->slider->setValue(int(std::lround((value - min) / (max - min) * kSteps)));
    auto* shown = new QLabel(QString::number(sliderValue(*row), 'f', decimals));
    shown->setMinimumWidth(60);
    // The timer is a child of the slider, so closing the window also drops a send that is still
    // waiting.
    auto* timer = new QTimer(row->slider);
    timer->setSingleShot(true);
    timer->setInterval(kCoalesceMs);
    QObject::connect(row->slider, &QSlider::valueChanged, row->slider, [row, shown, timer](int) {
        shown->setText(QString::number(sliderValue(*row), 'f', row->decimals));
        // A running timer is left alone, not restarted. A long drag therefore sends about every 60
        // ms instead of waiting for the hand to stop, and since the value is read at the timeout,
        // the last position still goes out.
        if (!timer->isActive())
            timer->start();
    });
    QObject::connect(timer, &QTimer::timeout, row->slider, [row] {
        char number[64];
        std::snprintf(number, sizeof number, "%.*f", row->decimals + 1, sliderValue(*row));
        send(row->camera, row->status, row->command, row->prefix + number);
    });
    // Appends below whatever the grid holds. An empty QGridLayout already reports one row, so the
    // first slider lands in row 1.
    const int r = grid->rowCount();
    grid->addWidget(new QLabel(label), r, 0);
    grid->addWidget(row->slider, r, 1);
    grid->addWidget(shown, r, 2);
}

void sendCameraControl(const std::string& command, const std::string& value)
{
    // Does nothing without a visible window, as the camera choice lives in its selector. The
    // visibility test also rules out a closed window that is not yet deleted.
    if (open().window && open().window->isVisible())
        send(open().camera, open().status, command, value);
}

void openCameraControl(int camera)
{
    // A closed window awaiting its deferred delete counts as gone.
    if (Window* window = open().window; window && window->isVisible()) {
        window->raise();
        window->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("Blackmagic Camera Control"), 560, 640, MainWindow::instance(), true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->hideFooter();
    QVBoxLayout* body = window->bodyLayout;

    auto* selector = new QComboBox;
    selector->addItem(QStringLiteral("All cameras"), QStringLiteral("All"));
    for (int n = 1; n <= kCameras; ++n)
        selector->addItem(cameraLabel(n), QString::number(n));
    // "All cameras" is item 0 and the cameras follow in order, so the index equals the camera
    // number. An entry added in front would break this.
    selector->setCurrentIndex(std::clamp(camera, 0, kCameras));
    auto* status = new QLabel;
    status->setObjectName(QStringLiteral("sdiCameraStatus"));
    status->setWordWrap(true);
    auto* cameraRow = new QHBoxLayout;
    cameraRow->setSpacing(8);
    cameraRow->addWidget(new QLabel(QStringLiteral("Camera")));
    cameraRow->addWidget(selector, 1);
    body->addLayout(cameraRow);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    for (const SliderKind& s : kSliders)
        addSliderRow(grid, selector, status, QString::fromUtf8(s.label), s.command, s.min, s.max, s.value, s.decimals,
                     s.prefix);
    auto* kelvin = new QSpinBox;
    kelvin->setRange(2500, 10000);
    kelvin->setSingleStep(100);
    kelvin->setValue(5600);
    kelvin->setSuffix(QStringLiteral(" K"));
    auto* tint = new QSpinBox;
    tint->setRange(-50, 50);
    tint->setValue(0);
    auto* balance = new QHBoxLayout;
    balance->setSpacing(6);
    balance->addWidget(kelvin);
    balance->addWidget(new QLabel(QStringLiteral("Tint")));
    balance->addWidget(tint);
    balance->addStretch();
    int r = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("White balance")), r, 0);
    grid->addLayout(balance, r, 1, 1, 2);
    // Temperature and tint travel in one command, so either box sends both, such as "5600,0".
    // editingFinished waits for Return or for the focus to leave, so half-typed numbers are not
    // sent.
    const auto whiteBalance = [selector, status, kelvin, tint] {
        send(selector, status, "WhiteBalance", std::to_string(kelvin->value()) + "," + std::to_string(tint->value()));
    };
    QObject::connect(kelvin, &QSpinBox::editingFinished, window, whiteBalance);
    QObject::connect(tint, &QSpinBox::editingFinished, window, whiteBalance);
    auto* shutter = new QComboBox;
    for (const int speed : kShutterSpeeds)
        shutter->addItem(QStringLiteral("1/%1").arg(speed), speed);
    // 50 has to stay in kShutterSpeeds; otherwise findData gives -1 and the box opens with nothing
    // selected.
    shutter->setCurrentIndex(shutter->findData(50));
    // activated comes only from the user, and also when the same speed is picked again, which
    // allows a repeat send.
    QObject::connect(shutter, &QComboBox::activated, window, [selector, status, shutter](int) {
        send(selector, status, "ShutterSpeed", std::to_string(shutter->currentData().toInt()));
    });
    r = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("Shutter")), r, 0);
    grid->addWidget(shutter, r, 1);
    body->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (const CameraButton& b : kButtons) {
        auto* button = new QPushButton(b.label);
        QObject::connect(button, &QPushButton::clicked, window,
                         [selector, status, b] { send(selector, status, b.command, b.value); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    body->addLayout(buttons);

    auto* anyRow = new QHBoxLayout;
    anyRow->setSpacing(6);
    auto* any = new QLineEdit;
    any->setObjectName(QStringLiteral("sdiCameraLine"));
    any->setPlaceholderText(
        QStringLiteral("Any parameter: e.g. ISO 800, ShutterAngle 18000, Lift 0,0,0.05,0, PTZPreset 2,1"));
    auto* sendAny = new QPushButton(QStringLiteral("Send"));
    anyRow->addWidget(any, 1);
    anyRow->addWidget(sendAny);
    body->addLayout(anyRow);
    QObject::connect(sendAny, &QPushButton::clicked, window, [selector, status, any] {
        const std::string text = any->text().trimmed().toStdString();
        // Only the first blank separates command and value: "Lift 0,0,0.05,0" becomes "Lift" and
        // "0,0,0.05,0". A line without a blank is a command with no value.
        const std::size_t space = text.find(' ');
        if (space == std::string::npos)
            send(selector, status, text, {});
        else
            send(selector, status, text.substr(0, space), text.substr(space + 1));
    });
    QObject::connect(any, &QLineEdit::returnPressed, sendAny, &QPushButton::click);

    QStringList names;
    for (const sdi::CameraParam& p : sdi::cameraParams())
        names << QString::fromStdString(p.name);
    body->addWidget(helpLabel(QStringLiteral("Parameters: ") + names.join(QStringLiteral(", ")) +
                              QStringLiteral(". The commands go out on every running DeckLink output (the cameras' "
                                             "program return); Settings \u25B8 DeckLink \u25B8 SDI Data \u25B8 Camera "
                                             "control must be on.")));
    body->addWidget(status);
    body->addStretch();
    // Has to follow the last button added, as findChildren sees only the buttons already in the
    // body.
    for (QPushButton* button : window->body->findChildren<QPushButton*>())
        button->setAutoDefault(false);  // Return in the parameter line sends it, nothing else
    // Replaces all three pointers together. If an earlier window still awaits deletion, its end no
    // longer touches this entry.
    open() = {window, selector, status};
    window->show();
}

}  // namespace kvn::sdiui
