// An input strip's bus buttons and the menu of buses C to G.
#include "ui/audiomixer/mixer_strip.h"

#include "engine/engine.h"
#include "model/app_settings.h"
#include "model/audio_bus_id.h"
#include "model/function_call.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/audiomixer/mixer_prefs.h"
#include "ui/kit/buttons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>

namespace kvn {

// Rebuilds the buttons only when their layout key changes, but sets their lit state on every call
// that finds the input. When the input is gone the buttons stay as they were.
void Strip::refreshBusButtons()
{
    const Store& store = engine_.store();
    const InputState* input = store.inputByKey(name_);
    if (!input)
        return;
    const AppSettings& settings = store.settings;
    const bool showAll = settings.audioOutputs.showAllBusButtons;
    const bool twoRows = twoRowBusButtons(settings);
    QString letters;
    for (const QChar letter : showAll ? QStringLiteral("MABCDEFG") : QStringLiteral("MAB")) {
        const char c = char(letter.unicode());
        const AudioBusId bus = AudioBusId::fromLetterOrMaster(c);
        // The Master is always listed. A bus needs an output or an existing send from this input,
        // so a send stays visible even when its bus has no output.
        if (bus.isMaster() || busHasOutput(settings, c) || input->audio.buses.to(bus))
            letters += letter;
    }
    // Two rows with the standard set and the letters M, A and B give "2stdMAB". The "all" or "std"
    // part matters even when the letters are equal, because the one-row tooltips differ between
    // the two.
    const QString key = (twoRows ? QStringLiteral("2") : QStringLiteral("1")) +
                        (showAll ? QStringLiteral("all") : QStringLiteral("std")) + letters;
    if (key != busButtonKey_) {
        busButtonKey_ = key;
        // Deferred deletion keeps a button alive when this refresh runs inside that button's own
        // signal.
        for (Btn* button : busButtons)
            button->deleteLater();
        busButtons.clear();
        // A widget accepts a new layout only once the old one is gone. On the first build there
        // may be none, and deleting null does nothing.
        delete busRow->layout();
        QGridLayout* grid = nullptr;
        QHBoxLayout* row = nullptr;
        if (twoRows) {
            grid = new QGridLayout(busRow);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setSpacing(u(2));
        } else {
            row = new QHBoxLayout(busRow);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(u(2));
        }
        // The Master reads as its name, not a letter beside the mute: in the
        // grid it takes two cells while the buses leave them (all seven
        // shown leave it one, and its letter).
        const bool masterWide = !twoRows || letters.size() < 8;
        // Counts grid cells, four to a row. With M, A, B and C the wide Master takes cells 0 and
        // 1, A and B take 2 and 3, and C starts the second row at cell 4. All eight letters at one
        // cell each fill both rows exactly.
        int cell = 0;
        for (int i = 0; i < letters.size(); ++i) {
            const QString letter = letters.mid(i, 1);
            const bool master = letter == QStringLiteral("M");
            const QString text = master && masterWide ? QStringLiteral("Master") : letter;
            Btn* button = nullptr;
            if (twoRows) {
                const int span = master && masterWide ? 2 : 1;
                button = new Btn(text, master ? QStringLiteral("Master") : QStringLiteral("Bus %1").arg(letter),
                                 busRow);
                // A wide Master also covers the gap between its two cells: 2 * u(20) + u(2), so
                // its right edge lines up with the button below.
                sizeButton(button, span * u(20) + (span - 1) * u(2), u(14), u(10));
                grid->addWidget(button, cell / 4, cell % 4, 1, span, Qt::AlignLeft | Qt::AlignTop);
                cell += span;
            } else {
                const QString tip = master    ? QStringLiteral("Master")
                                    : showAll ? QStringLiteral("Bus %1").arg(letter)
                                              : QStringLiteral("Bus %1. Right-click for buses C-G").arg(letter);
                button = makeButton(QString(), tip, busRow, text);
                row->addWidget(button);
            }
            // The letter is kept as a property because the Master's caption may be the whole word;
            // the state loop below reads it back.
            button->setProperty("bus", letter);
            button->show();
            const std::string value = letter.toStdString();
            connect(button, &QPushButton::clicked, this, [this, value] { runCall("AudioBus", name_, value); });
            connect(button, &Btn::rightClicked, this, [this, button] { busMenu(button); });
            busButtons.push_back(button);
        }
        if (row)
            row->addStretch(1);
    }
    // Runs for kept buttons too, since a changed send alone does not alter the key.
    for (Btn* button : busButtons) {
        const QString letter = button->property("bus").toString();
        button->setOn(input->audio.buses.to(AudioBusId::fromLetterOrMaster(char(letter[0].unicode()))));
    }
}

// Offers buses C to G whatever the one-row or two-row layout shows. The menu lives on the stack
// and exec() blocks until it closes, so the handlers, which have the menu as their context, cannot
// outlive it.
void Strip::busMenu(QWidget* anchor)
{
    Store& store = engine_.store();
    const InputState* input = store.inputByKey(name_);
    if (!input || !anchor)
        return;
    QMenu menu;
    Engine* engine = &engine_;
    const std::string key = name_;
    for (const AudioBusId bus : {AudioBusId::C, AudioBusId::D, AudioBusId::E, AudioBusId::F, AudioBusId::G}) {
        // Read once while the menu is filled: `input` is not touched again after exec() starts,
        // when the show may change.
        const bool member = input->audio.buses.to(bus);
        if (!member && !busHasOutput(store.settings, bus.letter()))
            continue;
        const std::string& busName = store.state.audio.bus(bus).name;
        QAction* action = menu.addAction(
            QStringLiteral("Bus %1%2")
                .arg(QChar::fromLatin1(bus.letter()))
                .arg(busName.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(busName))));
        action->setCheckable(true);
        action->setChecked(member);
        // The strip may be rebuilt while the menu is open: the action holds
        // what it needs by value.
        connect(action, &QAction::triggered, &menu, [engine, key, bus] {
            engine->tryExecute(makeFunctionCall("AudioBus", key, bus.letterText()));
        });
    }
    menu.addSeparator();
    QAction* showAll = menu.addAction(QStringLiteral("Show all Bus Buttons"));
    showAll->setCheckable(true);
    showAll->setChecked(store.settings.audioOutputs.showAllBusButtons);
    connect(showAll, &QAction::triggered, &menu, [&store](bool checked) {
        store.patchSettings([checked](AppSettings& settings) { settings.audioOutputs.showAllBusButtons = checked; });
    });
    // Opens at the button's lower left corner. The anchor is used only before the menu runs, so it
    // may be replaced meanwhile.
    menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

}  // namespace kvn
