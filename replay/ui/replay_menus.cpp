// The event table's context menu: cut, copy and paste through the replay
// clipboard, duplicate, move or copy to a list, fly-throughs, remove. It
// acts on the selection as it was when the menu opened.
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "replay/ui/replay_event_edits.h"
#include "replay/ui/replay_panel.h"

#include <QMenu>
#include <QStringList>
#include <QTableWidget>

namespace kvn {

// Builds the menu afresh on each call and shows it modally. The configuration pointer serves only
// to fill the menu; the actions carry ids, names and indexes by value and look the configuration
// up again when chosen, since it may change while the menu is open.
void ReplayPanel::contextMenu(const QPoint& position)
{
    const ReplaySource* replay = replayConfig(store_);
    if (!replay)
        return;
    const std::vector<int> selected = replay_.selectedIds();
    const bool any = !selected.empty();
    const int row = table_->rowAt(position.y());
    // A click below the last row gives -1, an id that pasteEventsEdit is expected not to find, so
    // both pastes then append at the end.
    const int target = row >= 0 && row < int(rowIds_.size()) ? rowIds_[row] : -1;
    const bool pasteable = !replayClipboard().empty();

    QMenu menu(this);
    // Connecting with the panel as context ends the connection with the panel; the menu owns the
    // action itself.
    auto entry = [&](QMenu& into, const QString& text, bool enabled, auto action) {
        QAction* item = into.addAction(text);
        item->setEnabled(enabled);
        connect(item, &QAction::triggered, this, action);
    };
    auto copy = [this, selected] {
        if (const ReplaySource* now = replayConfig(store_))
            copyEventsToClipboard(*now, selected);
    };
    // The target is the row under the pointer, not the selection. The edit counts as structural
    // (`true`) because it adds events.
    auto paste = [this, target](bool before) {
        replay_.editCfg([&](ReplaySource& r) { pasteEventsEdit(r, target, before); }, true);
    };
    // The copy has to come first: it finds the events by id in the configuration, where they no
    // longer are after the delete.
    entry(menu, QStringLiteral("Cut"), any, [this, copy] {
        copy();
        run("ReplayDeleteSelectedEvent");
    });
    entry(menu, QStringLiteral("Copy"), any, copy);
    entry(menu, QStringLiteral("Paste Before"), pasteable, [paste] { paste(true); });
    entry(menu, QStringLiteral("Paste"), pasteable, [paste] { paste(false); });
    entry(menu, QStringLiteral("Duplicate"), any, [this] { run("ReplayDuplicateSelectedEvent"); });
    menu.addSeparator();
    for (const auto& [title, function] : {std::pair{QStringLiteral("Move To..."), "ReplayMoveSelectedEvent"},
                                          std::pair{QStringLiteral("Copy To..."), "ReplayCopySelectedEvent"}}) {
        QMenu* lists = menu.addMenu(title);
        lists->setEnabled(any);
        for (int i = 0; i < kReplayLists; ++i) {
            const bool named = i < int(replay->eventNames.size()) && !replay->eventNames[i].empty();
            // The label counts from 1 but the value passed is the index from 0: an unnamed first
            // list reads "1" and sends "0".
            entry(*lists, named ? QString::fromStdString(replay->eventNames[i]) : QString::number(i + 1), true,
                  [this, function = std::string(function), i] { run(function, QString::number(i)); });
        }
    }
    menu.addSeparator();
    QMenu* fly = menu.addMenu(QStringLiteral("Fly-through"));
    // Disabling the submenu covers its entries, which is why they are added as enabled below.
    fly->setEnabled(any);
    for (const FlyPreset& preset : replay->fly.presets) {
        QStringList cameras;
        for (int camera : preset.cameras)
            cameras << QString::number(camera);
        const QString name = QString::fromStdString(preset.name);
        // A preset "Goal" over cameras 1, 2 and 3 reads "Goal  (1-2-3)". Both arguments go into
        // one arg call, so a "%2" inside a name is not replaced.
        entry(*fly, QStringLiteral("%1  (%2)").arg(name, cameras.join(QLatin1Char('-'))), true,
              [this, name] { run("ReplaySetSelectedEventFly", name); });
    }
    if (replay->fly.presets.empty())
        fly->addAction(QStringLiteral("No fly-throughs yet (Configure Instant Replay \u25B8 Fly-throughs)"))->setEnabled(false);
    entry(*fly, QStringLiteral("None"), true, [this] { run("ReplaySetSelectedEventFly", QStringLiteral("None")); });
    fly->addSeparator();
    entry(*fly, QStringLiteral("Freeze Here (current replay position)"), true,
          [this] { run("ReplaySetSelectedEventFlyPoint"); });
    entry(*fly, QStringLiteral("Flight Length..."), true, [this, selected] { askFlightLengthOf(selected); });
    entry(*fly, QStringLiteral("Render Again"), true, [this] { run("ReplayRenderSelectedEventFly"); });
    menu.addSeparator();
    entry(menu, QStringLiteral("Remove"), any, [this] { run("ReplayDeleteSelectedEvent"); });
    // The position is in the viewport's coordinates, as rowAt above takes it, so the viewport also
    // maps it to the screen. exec returns once the menu has closed.
    menu.exec(table_->viewport()->mapToGlobal(position));
}

}  // namespace kvn
