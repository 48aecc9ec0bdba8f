// The controller panel's small dialogs: Import Clips, the play menu, Play
// by ID and Flight Length, and the one way every replay control runs a
// Replay function (straight to the replay engine, failures as a toast).
#include "replay/ui/replay_dialogs.h"

#include "model/api_error.h"
#include "model/function_call.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "ui/windows/message_boxes.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QStringList>

namespace kvn {

namespace {

// Null both when the engine has no store and when the store has no replay source, so callers make
// one null check for the two cases.
const ReplaySource* currentConfig()
{
    const Store* store = ReplayEngine::instance().store();
    return store ? replayConfig(*store) : nullptr;
}

// The selected events, else the event of the table's last row.
std::vector<int> idsToPlay(int lastRowId)
{
    // The engine's selection wins; the last row counts only when nothing is selected. With nothing
    // selected and lastRowId 12 the result is {12}; with lastRowId 0 it stays empty.
    std::vector<int> ids = ReplayEngine::instance().selectedIds();
    if (ids.empty() && lastRowId > 0)
        ids.push_back(lastRowId);
    return ids;
}

// The selection is read when this runs, not when the menu was built, while lastRowId is the value
// the menu was opened with.
void playSelected(int lastRowId, bool allAngles)
{
    const ReplaySource* config = currentConfig();
    if (!config)
        return;
    ReplayEngine::instance().playEvents(idsToPlay(lastRowId), config->autoTransition, allAngles);
}

}  // namespace

void runReplayFunction(const std::string& name, const QString& value)
{
    // Only ApiError becomes a toast; an exception of another type leaves this function and reaches
    // the caller.
    try {
        ReplayEngine::instance().handle(name, makeFunctionCall(name, {}, value.toStdString()));
    } catch (const ApiError& error) {
        showToast(QString::fromUtf8(error.what()), 2500);
    }
}

void importClips(QWidget* parent)
{
    // Checked before the file dialog opens, so nobody picks files that have no replay input to go
    // to.
    if (!currentConfig()) {
        showToast(QStringLiteral("Add an Instant Replay input first"), 2500);
        return;
    }
    const QStringList files = QFileDialog::getOpenFileNames(
        parent, QStringLiteral("Import Clips"), QDir::homePath(),
        QStringLiteral("Video (*.mp4 *.mov *.m4v *.mkv *.avi *.mxf *.ts *.mts *.m2ts *.mpg *.mpeg *.webm *.wmv "
                       "*.flv);;All files (*)"));
    // Cancelling gives an empty list and imports nothing. Several files travel as one value:
    // /a.mp4 and /b.mov become "/a.mp4|/b.mov".
    if (!files.isEmpty())
        runReplayFunction("ReplayImportClip", files.join(QLatin1Char('|')));
}

void showPlayMenu(QWidget* button, int lastRowId)
{
    // The menu lives on the stack, and exec below blocks until it closes. The actions belong to
    // it, so they and their connections end with this call.
    QMenu menu(button);
    QObject::connect(menu.addAction(QStringLiteral("Play All")), &QAction::triggered, &menu,
                     [] { runReplayFunction("ReplayPlayAllEvents"); });
    QObject::connect(menu.addAction(QStringLiteral("Play Selected")), &QAction::triggered, &menu,
                     [lastRowId] { playSelected(lastRowId, false); });
    QObject::connect(menu.addAction(QStringLiteral("Play Each Angle of Selected")), &QAction::triggered, &menu,
                     [lastRowId] { playSelected(lastRowId, true); });
    QObject::connect(menu.addAction(QStringLiteral("Play by ID")), &QAction::triggered, &menu,
                     [button] { askPlayById(button); });
    menu.exec(button ? button->mapToGlobal(button->rect().bottomLeft()) : QCursor::pos());
}

void askPlayById(QWidget* parent)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, QStringLiteral("Play by ID"),
                                               QStringLiteral("Event IDs (comma separated):"), QLineEdit::Normal,
                                               QString(), &ok);
    // Cancel and a blank entry both do nothing. Trimming serves only this test; the text is passed
    // on as typed.
    if (ok && !text.trimmed().isEmpty())
        runReplayFunction("ReplayPlayEventsByID", text);
}

void askFlightLength(QWidget* parent, const std::vector<int>& ids)
{
    // The ids serve only to find the starting value. It is copied into a plain double before the
    // dialog opens, so no pointer into the store is used once the dialog's event loop has run.
    const ReplaySource* config = currentConfig();
    const ReplayEvent* first = config && !ids.empty() ? replayEventById(*config, ids.front()) : nullptr;
    // An event without a length of its own, an unknown id or an empty list starts the dialog at
    // 3.0 seconds.
    const double start = first && first->flySeconds > 0 ? first->flySeconds : 3.0;
    bool ok = false;
    // Accepts 0 to 20 with one decimal, in steps of 1. The result is written with a point whatever
    // the locale, as in "2.5", and a 0 is sent as "0", which is not an empty value.
    const double seconds = QInputDialog::getDouble(parent, QStringLiteral("Flight Length"),
                                                   QStringLiteral("Seconds (0 = the preset's):"), start, 0, 20, 1,
                                                   &ok, Qt::WindowFlags(), 1);
    if (ok)
        runReplayFunction("ReplaySetSelectedEventFlySeconds", QString::number(seconds, 'g', 6));
}

}  // namespace kvn
