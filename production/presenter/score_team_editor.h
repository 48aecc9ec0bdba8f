#pragma once
// The controls that edit one scoreboard team: name, short name, colour, text
// colour and logo. The editor does not know where the team lives: it reads
// it through a getter and sends every change through an editor function, so
// the settings tab writes the store and the Add Input page its own record.
// GUI thread.
#include "production/presenter/score_model.h"

#include <QIcon>
#include <QString>

#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kvn::presenter {

// One change of a team, applied by whoever owns it.
using TeamChange = std::function<void(Team&)>;

struct TeamEditor {
    QGroupBox* box = nullptr;  // the caller places it; Qt parenting owns it then
    QLineEdit* nameEdit = nullptr;
    QLineEdit* shortNameEdit = nullptr;
    QLineEdit* logoEdit = nullptr;
    QPushButton* colourButton = nullptr;
    QPushButton* textColourButton = nullptr;
    // Fills the controls from the getter, leaving a focused line edit alone.
    std::function<void()> refresh;
};

// Built with the getter's team already shown.
TeamEditor teamEditor(const QString& title, std::function<Team()> get,
                      std::function<void(const TeamChange&)> edit);

// A 54 x 24 swatch button; a click opens the colour dialog (titled `title`)
// and hands a chosen colour to `set` as "#RRGGBB".
QPushButton* makeColourButton(const QString& title, std::function<QString()> get,
                              std::function<void(const QString&)> set);

// 36 x 14: the colour (black when the text is none) outlined in #707070.
QIcon colourSwatch(const QString& colour);

// The text a chosen colour is stored as: "#RRGGBB", upper case.
QString storedColourText(const QColor& colour);

}  // namespace kvn::presenter
