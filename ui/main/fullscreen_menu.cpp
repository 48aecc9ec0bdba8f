/*
 * Builds the fullscreen menu anew at each opening and runs it until it closes. Every listed output
 * gets a row of buttons and a refresher that brings the row up to date. The refreshers run once
 * before the menu shows and again on each store signal, so rows follow changes made here or
 * elsewhere. The buttons only ask the engine or patch the settings; their own texts change through
 * the refreshers. The naming rule works on plain display data, apart from Qt's screen objects.
 */
#include "ui/main/fullscreen_menu.h"

#include "app/output_probes.h"
#include "engine/engine.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/main/main_window.h"
#include "ui/main/top_bar.h"
#include "ui/main/view_menu.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QWidgetAction>
#include <algorithm>

namespace kvn {

namespace {

constexpr int kFullscreenOutputs = 4;

bool hasNoDisplay(const std::string& display)
{
    return display.empty() || display == "None";
}

void runFullscreenFunction(Engine& engine, const char* name, const QString& value = QString())
{
    engine.tryExecute(makeFunctionCall(name, {}, value.toStdString()));
}

// -1 stands for no screen, and indexOf gives the same for a screen that is not in the list.
int screenIndex(QScreen* screen, const QList<QScreen*>& screens)
{
    return screen ? static_cast<int>(screens.indexOf(screen)) : -1;
}

QString sourceText(const Store& store, int i)
{
    const auto& outputs = store.settings.display.fullscreen;
    const QString source = i < static_cast<int>(outputs.size()) ? QString::fromStdString(outputs[i].source) : QString();
    return source + QStringLiteral("  ▾");
}

void setFullscreenSetting(Store& store, int i, const std::function<void(FullscreenSettings&)>& edit)
{
    // The index is checked against the settings being patched, since the list may have changed
    // after the menu was built. If the output is gone, the edit does not run.
    store.patchSettings([&](AppSettings& settings) {
        if (i < static_cast<int>(settings.display.fullscreen.size()))
            edit(settings.display.fullscreen[i]);
    });
}

// One output's row; its refresher is appended to `refreshers`.
QWidget* fullscreenRow(QMenu& menu, Engine& engine, const OutputProbes* probes, int i,
                       std::vector<std::function<void()>>& refreshers)
{
    // The lambdas below hold references to the store, engine and menu. The row is the context of
    // their connections and a child of the menu, so they end with it.
    Store& store = engine.store();
    auto* row = new QWidget(&menu);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(3);

    auto* onOff = new Btn(fullscreenLabel(store, probes, i), QStringLiteral("Turn this Fullscreen on or off"), row);
    onOff->setObjectName(QStringLiteral("fullscreen%1").arg(i + 1));
    onOff->setMinimumWidth(190);
    onOff->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding-left:8px;}"));
    // The engine function counts outputs from 1, the code here from 0.
    QObject::connect(onOff, &QPushButton::clicked, row, [&engine, i] { runFullscreenFunction(engine, "Fullscreen", QString::number(i + 1)); });
    layout->addWidget(onOff, 1);

    auto* source = new Btn(sourceText(store, i), QStringLiteral("What this Fullscreen shows"), row);
    source->setMinimumWidth(110);
    QObject::connect(source, &QPushButton::clicked, row, [&store, i, source] {
        QMenu views;
        // Read at the click and not when the row was built, so the list starts from the source set
        // now.
        const auto& outputs = store.settings.display.fullscreen;
        const QString current = i < static_cast<int>(outputs.size()) ? QString::fromStdString(outputs[i].source)
                                                                      : QString();
        fillViewMenu(&views, current,
                     [&store, i](const QString& value) {
                         setFullscreenSetting(store, i,
                                              [&](FullscreenSettings& out) { out.source = value.toStdString(); });
                     },
                     true, store.state.inputs);
        // Opens under the button and blocks until a choice is made or the list closes, which keeps
        // the local menu alive for its callback.
        views.exec(source->mapToGlobal(QPoint(0, source->height())));
    });
    layout->addWidget(source);

    auto* rename = new Btn(QStringLiteral("✎"), QStringLiteral("Rename"), row);
    rename->setFixedWidth(26);
    QObject::connect(rename, &QPushButton::clicked, row, [&store, i, &menu] {
        const auto& outputs = store.settings.display.fullscreen;
        const QString name = i < static_cast<int>(outputs.size()) ? QString::fromStdString(outputs[i].name) : QString();
        bool ok = false;
        const QString entered =
            QInputDialog::getText(&menu, QStringLiteral("Rename Fullscreen"),
                                  QStringLiteral("Name of F%1 (empty: the display's name)").arg(i + 1),
                                  QLineEdit::Normal, name, &ok);
        // Cancelling changes nothing. An empty text confirmed with OK is stored, and the label
        // then falls back to the display's name.
        if (ok)
            setFullscreenSetting(store, i,
                                 [&](FullscreenSettings& out) { out.name = entered.trimmed().toStdString(); });
    });
    layout->addWidget(rename);

    // A widget action lets the menu hold a whole row of buttons in place of a plain item, and it
    // takes ownership of the row.
    auto* action = new QWidgetAction(&menu);
    action->setDefaultWidget(row);
    menu.addAction(action);

    // Holds plain pointers to the two buttons, so it must not run after the menu is destroyed.
    refreshers.push_back([&store, probes, i, onOff, source] {
        const std::vector<bool>& on = store.state.outputsStatus.fullscreenOn;
        // The status list may be shorter than the outputs; a missing entry shows as off.
        onOff->setOn(i < static_cast<int>(on.size()) && on[i]);
        const QString label = fullscreenLabel(store, probes, i);
        if (onOff->text() != label)
            onOff->setText(label);
        const QString shows = sourceText(store, i);
        if (source->text() != shows)
            source->setText(shows);
    });
    return row;
}

}  // namespace

// Finds the text in steps: the output's own name, then the display's name or model, then a
// numbered display, then "not set up". `taken` holds the screen index of each output, with -1 for
// none.
QString fullscreenLabelText(int i, const QString& name, int screen, const std::vector<DisplayInfo>& displays,
                            const std::vector<int>& taken)
{
    QString text = name;
    const int count = static_cast<int>(displays.size());
    if (screen >= 0 && screen < count && displays[screen].primary && count > 1) {
        // The output window keeps off the primary display: the first other
        // display no other output uses, else the first other display.
        int free = -1;
        int first = -1;
        // With displays 0 (primary), 1 and 2, output 0 on display 0 and `taken` {0, 1, -1, -1},
        // display 1 is first but used, so display 2 is named. If `taken` were {0, 1, 2, -1}, no
        // display would be free and the label would fall back to display 1.
        for (int s = 0; s < count; ++s) {
            if (displays[s].primary)
                continue;
            if (first < 0)
                first = s;
            bool used = false;
            // The output's own entry is left out, or it would block the display it already uses.
            for (int j = 0; j < static_cast<int>(taken.size()); ++j)
                used = used || (j != i && taken[j] == s);
            if (!used && free < 0)
                free = s;
        }
        screen = free >= 0 ? free : first;
    }
    if (text.isEmpty() && screen >= 0 && screen < count) {
        text = displays[screen].name;
        // The literal is two backslashes, the start of Windows device names such as \\.\DISPLAY1.
        // The model tells a user more, so it replaces such a name when known.
        if (text.startsWith(QStringLiteral("\\\\")) && !displays[screen].model.isEmpty())
            text = displays[screen].model;
        if (text.isEmpty())
            text = QStringLiteral("Display %1").arg(screen + 1);
    }
    if (text.isEmpty())
        text = QStringLiteral("not set up");
    return text;
}

QString fullscreenLabel(const Store& store, const OutputProbes* probes, int i)
{
    const auto& outputs = store.settings.display.fullscreen;
    QString text;
    // For an index outside the list the text stays empty, so only the F number is shown.
    if (i >= 0 && i < static_cast<int>(outputs.size())) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        std::vector<DisplayInfo> displays;
        // Filled in the order of `screens`, so one index serves both lists.
        for (QScreen* screen : screens)
            displays.push_back({screen->name(), screen->model(), screen == QGuiApplication::primaryScreen()});
        const auto& hook = hookOf(probes, kFullscreenScreen);
        std::vector<int> taken;
        // Without the hook every entry is -1, and an output without a name of its own then reads
        // "not set up".
        for (int j = 0; j < kFullscreenOutputs; ++j)
            taken.push_back(hook ? screenIndex(hook(j), screens) : -1);
        const int screen = hook ? screenIndex(hook(i), screens) : -1;
        text = fullscreenLabelText(i, QString::fromStdString(outputs[i].name), screen, displays, taken);
    }
    return QStringLiteral("F%1  %2").arg(i + 1).arg(text);
}

void showFullscreenMenu(Engine& engine, const OutputProbes* probes, const WindowOpeners* openers,
                        const QPoint& at)
{
    QMenu menu;
    std::vector<std::function<void()>> refreshers;
    Store& store = engine.store();
    const auto& outputs = store.settings.display.fullscreen;
    const int count = std::min(kFullscreenOutputs, static_cast<int>(outputs.size()));
    for (int i = 0; i < count; ++i) {
        // Skipped outputs do not shift the numbers: with output 2 unset and 3 set, the menu lists
        // F1 and F3. The set of rows is fixed here, so a display chosen while the menu is open
        // adds no row until the next opening.
        if (i > 0 && hasNoDisplay(outputs[i].display))
            continue;  // output 1 always has its row
        fullscreenRow(menu, engine, probes, i, refreshers);
    }
    const auto refreshAll = [&refreshers] {
        for (const auto& refresh : refreshers)
            refresh();
    };
    // Needed before the first showing, because building a row sets its texts but not its on state.
    refreshAll();
    // The on states are in the store's state and the names and sources in its settings, so the
    // rows listen to both signals.
    const QMetaObject::Connection changed = QObject::connect(&store, &Store::changed, &menu, refreshAll);
    const QMetaObject::Connection settings = QObject::connect(&store, &Store::settingsChanged, &menu, refreshAll);

    menu.addSeparator();
    menu.addAction(QStringLiteral("All On"), [&engine] { runFullscreenFunction(engine, "FullscreenOn"); });
    menu.addAction(QStringLiteral("All Off"), [&engine] { runFullscreenFunction(engine, "FullscreenOff"); });
    menu.addAction(QStringLiteral("Fullscreen Settings…"),
                   [openers] { openSettingsPage(openers, QStringLiteral("Display")); });
    menu.exec(at);
    // `refreshers` is declared after `menu` and so destroyed before it. The menu as context would
    // keep the connections alive past that point, so they are cut by hand.
    QObject::disconnect(changed);
    QObject::disconnect(settings);
}

}  // namespace kvn
