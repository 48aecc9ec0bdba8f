/*
 * Builds the camera pad of an input card and turns its buttons into engine function calls. A table
 * gives each button's place and its press and release functions; bindPtzButton wires these, so a
 * camera moves while the button is held. The pad is made on the first toggle and afterwards only
 * shown or hidden.
 */
#include "ui/main/ptz_pad.h"

#include "engine/engine.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/main/input_card.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace kvn {

namespace {

struct PadButton {
    int row;
    int column;
    const char* text;
    const char* press;    // null: the home button
    const char* release;
    const char* toolTip;  // null: none
};

// The direction block, the home button in its middle, and zoom in and out
// beyond a gap in column 3.
constexpr PadButton kPadButtons[] = {
    {0, 0, "↖", "PTZMoveUpLeft", "PTZMoveStop", nullptr},
    {0, 1, "↑", "PTZMoveUp", "PTZMoveStop", nullptr},
    {0, 2, "↗", "PTZMoveUpRight", "PTZMoveStop", nullptr},
    {1, 0, "←", "PTZMoveLeft", "PTZMoveStop", nullptr},
    {1, 1, "•", nullptr, nullptr, "Home"},
    {1, 2, "→", "PTZMoveRight", "PTZMoveStop", nullptr},
    {2, 0, "↙", "PTZMoveDownLeft", "PTZMoveStop", nullptr},
    {2, 1, "↓", "PTZMoveDown", "PTZMoveStop", nullptr},
    {2, 2, "↘", "PTZMoveDownRight", "PTZMoveStop", nullptr},
    {0, 4, "+", "PTZZoomIn", "PTZZoomStop", "Zoom in"},
    {2, 4, "−", "PTZZoomOut", "PTZZoomStop", "Zoom out"},
};

}  // namespace

void bindPtzButton(QAbstractButton* button, const std::string& pressFunction, const std::string& releaseFunction,
                   const std::string& key, Engine& engine)
{
    // The input is looked up by key at each press, so a changed speed applies at once and a
    // removed input falls back to 0.5. The speed travels as text, 0.5 as "0.5". The engine is held
    // by reference and must outlive the button.
    QObject::connect(button, &QAbstractButton::pressed, button, [&engine, key, pressFunction] {
        const InputState* input = engine.store().inputByKey(key);
        const double speed = input && input->ptz ? input->ptz->speed : 0.5;
        engine.tryExecute(makeFunctionCall(pressFunction, key, QString::number(speed, 'g', 6).toStdString()));
    });
    QObject::connect(button, &QAbstractButton::released, button,
                     [&engine, key, releaseFunction] { engine.tryExecute(makeFunctionCall(releaseFunction, key)); });
}

void InputCard::togglePtzPad()
{
    if (!column)
        return;  // a collapsed card has no pad
    if (!ptzPad) {
        ptzPad = new QWidget(column->parentWidget());
        ptzPad->setObjectName(QStringLiteral("ptzPad"));
        auto* grid = new QGridLayout(ptzPad);
        grid->setContentsMargins(0, 2, 0, 2);
        grid->setSpacing(2);
        // Column 3 holds no button; its 6 pixels set zoom apart from the directions.
        grid->setColumnMinimumWidth(3, 6);
        for (const PadButton& pad : kPadButtons) {
            auto* button = new Btn(QString::fromUtf8(pad.text),
                                   pad.toolTip ? QString::fromUtf8(pad.toolTip) : QString(), ptzPad);
            button->setFixedHeight(24);
            grid->addWidget(button, pad.row, pad.column);
            if (pad.press) {
                bindPtzButton(button, pad.press, pad.release, key, engine_);
            } else {
                // Lets the lambda hold the engine and a copy of the key rather than the card.
                Engine& engine = engine_;
                connect(button, &QPushButton::clicked, button,
                        [&engine, key = key] { engine.tryExecute(makeFunctionCall("PTZHome", key)); });
            }
        }
        column->addWidget(ptzPad);
        // Starts hidden so that the toggle below shows it the first time.
        ptzPad->hide();
    }
    // Asks whether the pad would show if the card did; isVisible() would say no whenever the card
    // itself is hidden.
    const bool show = !ptzPad->isVisibleTo(this);
    ptzPad->setVisible(show);
    if (ptzButton)
        ptzButton->setOn(show);
    if (QWidget* parent = parentWidget()) {
        // The list flows again around the taller or shorter card.
        adjustSize();
        parent->updateGeometry();
        if (parent->layout())
            parent->layout()->invalidate();
    }
}

}  // namespace kvn
