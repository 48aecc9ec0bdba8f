#pragma once
// The test harness's script object: what a JavaScript test file started with
// --eval sees as "kvn". It calls named functions, reads and patches the
// show and the settings, reaches the registries modules fill (web routes,
// test hooks, dialogs, settings tabs, Add Input pages, windows) and answers
// or captures modal windows through deferred actions. Created by the runner
// for one evaluation with the script engine as its parent, over the engine
// start-up handed the harness; everything runs on the GUI thread.
#include <QObject>
#include <QString>
#include <QUrl>

#include <vector>

class QJSEngine;
class QWidget;

namespace kvn {

class Engine;

class TestApi : public QObject {
    Q_OBJECT

public:
    // A script object of `scriptEngine` over `engine`, which outlives it.
    TestApi(QJSEngine* scriptEngine, Engine& engine);
    ~TestApi() override;

    // Start-up, just before the event loop: unless both paths are empty,
    // evaluates the script once the program is up (harness/program_up.h:
    // its window shown, frames rendered), then after max(waitMs, 0) saves
    // the snapshot of `mainWindow` (a bare main window when null) and quits
    // when asked. Functions named "__…" reach the network API meanwhile.
    static void start(Engine& engine, QWidget* mainWindow, const QString& snapshot, const QString& eval, int waitMs,
                      bool quitAfterSnapshot);
    // What the start's timer runs: the evaluation, then the snapshot step.
    static void runEval(Engine& engine, QWidget* mainWindow, const QString& snapshot, const QString& eval,
                        int waitMs, bool quitAfterSnapshot);
    // Evaluates `code` in a fresh script engine with a fresh script object
    // over `engine`: the completion value as text, or "ERROR " and the
    // error's text.
    static QString evaluate(Engine& engine, const QString& code, const QString& fileName);
    // The first visible top-level window whose title contains `title`
    // (case-sensitive); for an empty title the first visible main window.
    static QWidget* findWindow(const QString& title);

    // --- Waiting and deferred actions (lines "[later]", "[modal]", "[popup]", "[log]") ---
    Q_INVOKABLE void sleep(int ms);
    Q_INVOKABLE void later(int ms, const QString& code);
    // Evaluates `step` once the expression `ready` is true, testing it every
    // 50 ms in whichever event loop turns (a modal window's own too); after
    // `ms` without it, logs "[later] timed out: " and `ready` and evaluates
    // `otherwise` instead. For answering a window a call is about to open.
    Q_INVOKABLE void when(const QString& ready, const QString& step, const QString& otherwise, int ms);
    Q_INVOKABLE void captureModal(const QString& png, int delayMs);
    Q_INVOKABLE void captureModalTab(const QString& png, int delayMs, const QString& tab);
    Q_INVOKABLE void captureModalAfterClick(const QString& png, int delayMs, const QString& button, int waitMs);
    // Clicks the button whose text contains `button` (else closes the
    // window) in the first modal window with such a button shown from now
    // on, once the deferred steps due before `delayMs` have run; at
    // `delayMs` at the latest in whichever modal window is up then
    // (harness/modal_answers.h).
    Q_INVOKABLE void answerModal(const QString& button, int delayMs);
    // The answers armed by answerModal and not given yet.
    Q_INVOKABLE int modalAnswersLeft();
    // After `delayMs`, and once a menu is up (waiting for it up to 10 s),
    // saves it as `png` (unless empty; a menu's rectangle and its entries'
    // on the screen, with their texts and enabled states, and the main
    // window's client area as "window", go beside it as JSON, .png replaced
    // by .json), closes it and triggers `action`.
    Q_INVOKABLE void capturePopup(const QString& png, int delayMs, const QString& action = QString());
    Q_INVOKABLE void requestQuit(const QString& how);
    Q_INVOKABLE void log(const QString& s);

    // --- Functions, state and registries ---
    Q_INVOKABLE QString exec(const QString& fn, const QString& input = QString(), const QString& value = QString());
    Q_INVOKABLE QString execJson(const QString& fn, const QString& paramsJson);
    Q_INVOKABLE QString state();
    Q_INVOKABLE QString settings();
    // The function catalogue as the registrations the dispatcher runs give
    // it: a compact JSON array of {"name", "category", "description",
    // "params"} (the call parameters the step reads, in their order), in
    // catalogue order.
    Q_INVOKABLE QString functions();
    Q_INVOKABLE QString route(const QString& segment, const QString& path = QString());
    Q_INVOKABLE QString hook(const QString& name, const QString& arg = QString());
    Q_INVOKABLE QString dialogs();
    Q_INVOKABLE QString readFile(const QString& path);
    Q_INVOKABLE bool fileExists(const QString& path);
    // The folder as the user chose it in a folder field of Kavren's own
    // windows (model/chosen_folders.h): a Replay input may record there.
    Q_INVOKABLE void chooseFolder(const QString& folder);
    // Writes `text` (UTF-8) to `path` as a whole: a peer watching for the
    // file never reads half of it. Whether it was written.
    Q_INVOKABLE bool writeFile(const QString& path, const QString& text);
    // The JavaScript a VB.NET script text becomes.
    Q_INVOKABLE QString vbToJs(const QString& vb);

    // --- Patching the show and the settings (JSON Merge Patch) ---
    Q_INVOKABLE QString addInput(const QString& type, const QString& sourceJson = QStringLiteral("{}"));
    Q_INVOKABLE void patchInput(const QString& key, const QString& js);
    Q_INVOKABLE void updateState(const QString& js);
    Q_INVOKABLE void updateSettings(const QString& js);

    // --- Reading windows (window_reading.cpp) ---
    // Rectangles are "x,y,w,h" in the top-level window's client area;
    // nothing found gives an empty text, false or a fixed text.
    Q_INVOKABLE QString windows();
    Q_INVOKABLE QString activeWindow();
    Q_INVOKABLE bool activate(const QString& title);
    Q_INVOKABLE QString windowParent(const QString& title);
    Q_INVOKABLE QString widgetTexts(const QString& title);
    // What the visible labels show, one a line ("QLabel: " and it), the
    // window's own when it is a label (a toast): a label read as plain text
    // shows its text, one read as rich text the words of its document
    // (made here without reading any picture or sheet the markup names).
    Q_INVOKABLE QString shownTexts(const QString& title);
    Q_INVOKABLE QString dumpWidgets(const QString& title, int maxDepth = 6);
    Q_INVOKABLE QString widgetRects(const QString& title, const QString& className);
    Q_INVOKABLE QString widgetRect(const QString& title, const QString& className);
    Q_INVOKABLE QString widgetProperty(const QString& title, const QString& name, const QString& prop);
    Q_INVOKABLE QString listItems(const QString& title);
    // "x,y" of the middle of the first visible list item (or tree row, by its
    // first column) with that text, in the window's coordinates; empty when
    // there is none.
    Q_INVOKABLE QString listItemAt(const QString& title, const QString& text);
    // The first visible table's rows (else a tree's top-level rows): cells
    // joined by " ¦ ", rows by newlines, a selected row marked "*".
    Q_INVOKABLE QString tableRows(const QString& title);
    // The texts of the rows each visible item view shows under its root
    // (a file dialog's folder as its model has read it so far), joined by
    // "|", views by "||".
    Q_INVOKABLE QString viewRows(const QString& title);
    Q_INVOKABLE QString statusText();
    // The tool tip a help event at (x, y) shows: what its label shows, as
    // shownTexts reads it; empty for none.
    Q_INVOKABLE QString tooltipAt(const QString& title, int x, int y, const QString& png = QString());
    Q_INVOKABLE QString focusClass(const QString& title);
    Q_INVOKABLE QString tipButtons(const QString& title, const QString& tip);
    // The same for the visible buttons whose text, less its "&" marks, is `text`.
    Q_INVOKABLE QString textButtons(const QString& title, const QString& text);
    Q_INVOKABLE bool snapshotWindow(const QString& title, const QString& png);
    Q_INVOKABLE bool selectTab(const QString& title, const QString& tab);
    Q_INVOKABLE QString inputMenu(const QString& key, const QString& path);
    Q_INVOKABLE void closeWindows();
    Q_INVOKABLE QString resizeMain(int w, int h);
    // The window `title` resized to w x h: its size after the layout, "WxH".
    Q_INVOKABLE QString resizeWindow(const QString& title, int w, int h);
    Q_INVOKABLE void minimizeMain(bool on);
    Q_INVOKABLE void textsLater(const QString& title, int ms);

    // --- Input simulation (input_simulation.cpp) ---
    // Events go straight to the widget at a window point or with the focus.
    Q_INVOKABLE bool click(const QString& title, const QString& text);
    Q_INVOKABLE bool clickButton(const QString& title, const QString& button);
    Q_INVOKABLE bool clickTip(const QString& title, const QString& tip);
    Q_INVOKABLE bool clickTableRow(const QString& title, int row, const QString& modifiers = QString());
    // action: press, release, click, dblclick, right, move, or menu (the
    // context menu request a right click makes).
    Q_INVOKABLE QString mouse(const QString& title, int x, int y, const QString& action,
                              const QString& modifiers = QString());
    Q_INVOKABLE QString drag(const QString& title, int x0, int y0, int x1, int y1, int steps = 8);
    Q_INVOKABLE QString wheel(const QString& title, int x, int y, int delta, const QString& modifiers = QString(),
                              bool sideways = false);
    Q_INVOKABLE bool key(const QString& title, const QString& keyName, const QString& modifiers = QString());
    // Into the line edit holding `current`, else into such a multi-line text
    // box; then Return, "stay" (the focus stays there) or anything else (the
    // focus moves on, as with Tab).
    Q_INVOKABLE bool typeInto(const QString& title, const QString& current, const QString& text,
                              const QString& andThen = QStringLiteral("return"));
    Q_INVOKABLE bool setFocusTo(const QString& title, const QString& name, int n = 0);
    Q_INVOKABLE bool pickCombo(const QString& title, int n, int item);
    // The items of the `n`-th visible combo box, joined by "|", the current one marked "*".
    Q_INVOKABLE QString comboItems(const QString& title, int n);
    Q_INVOKABLE bool popupCombo(const QString& title, int n, const QString& png);
    Q_INVOKABLE bool holdCloseButton(const QString& title, int ms);
    Q_INVOKABLE void keyLater(const QString& title, const QString& keyName, const QString& modifiers, int ms);
    Q_INVOKABLE void clickLater(const QString& title, const QString& text, int ms);
    Q_INVOKABLE void setClipboard(const QString& text);
    Q_INVOKABLE QString clipboard();
    // "shift", "ctrl", "alt", "meta" joined by "+", any letter case.
    static Qt::KeyboardModifiers parseModifiers(const QString& text);
    // The left button is held since a "press" of mouse().
    bool buttonHeld = false;

    // --- Pixel and sound probes (pixel_probes.cpp) ---
    // Points are "x,y" joined by ";"; colours "r,g,b", 0,0,0 outside the picture.
    Q_INVOKABLE bool saveOutput(const QString& png);
    Q_INVOKABLE bool savePreview(const QString& png);
    Q_INVOKABLE QString outputPixels(const QString& pointsArg);
    Q_INVOKABLE QString viewPixels(const QString& source, const QString& pointsArg, const QString& png = QString());
    // The window's picture as the screen would show it, saved to `png` when one is named.
    Q_INVOKABLE QString windowPixels(const QString& title, const QString& pointsArg, const QString& png = QString());
    Q_INVOKABLE bool saveView(const QString& source, const QString& png);
    Q_INVOKABLE void watchView(const QString& source, bool on);
    Q_INVOKABLE bool grabScreen(int x, int y, int w, int h, const QString& png);
    Q_INVOKABLE QString meters();
    Q_INVOKABLE QString postMeters(const QString& key);
    Q_INVOKABLE QString channelMeters(const QString& key, int count = 0);
    // An input's source statistics and latest picture as compact JSON; "{}" for none.
    // "serial" counts the pictures its feed took, "passedOver" those the renderer never showed.
    Q_INVOKABLE QString sourceStats(const QString& key);

    // --- Render and frame probes (render_probes.cpp) ---
    // Times in milliseconds; numbers in fixed point with a full stop.
    Q_INVOKABLE double rendererDropped(const QString& key);
    Q_INVOKABLE QString rendererDroppedParts(const QString& key);
    Q_INVOKABLE double frameQueueSavable(const QString& key);
    Q_INVOKABLE void frameGapsStart();
    Q_INVOKABLE QString frameGaps();
    Q_INVOKABLE QString frameGapsList(double minMs);
    // "largest,count,wait,own,ran": the largest gap less the time the GUI
    // thread waited for a processor within it (the scheduler's share on a
    // machine with more runnable threads than processors), that wait, the
    // first frame to the last counted so (ms; a gap at least the usual
    // one), and the most the GUI thread ran on a processor in one gap (its
    // own work, whatever it waited on besides).
    Q_INVOKABLE QString frameGapsOwn();
    Q_INVOKABLE void renderGapsStart();
    Q_INVOKABLE QString renderGaps();
    Q_INVOKABLE QString renderGapsList(double minMs);
    Q_INVOKABLE double renderClock();
    Q_INVOKABLE QString captureNowStats(int frames, int w = 1920, int h = 1080);
    Q_INVOKABLE QString renderLog(double seconds);
    Q_INVOKABLE void stallRender(int ms);
    Q_INVOKABLE void blockGui(int ms);
    Q_INVOKABLE double fps();
    // Output frames the engine has not rendered in time since it started.
    Q_INVOKABLE int outputDropped();

    // --- Device lists and tool drivers (tool_drivers.cpp) ---
    Q_INVOKABLE QString omtSources();
    Q_INVOKABLE QString syphonServers();
    Q_INVOKABLE QString syphonOutputs();
    Q_INVOKABLE QString outputsState();
    Q_INVOKABLE QString alert();
    Q_INVOKABLE void openDialog(const QString& name);
    Q_INVOKABLE void openDialogAsync(const QString& name);
    // Opens or raises the Settings window at the page of that id or title.
    Q_INVOKABLE void openSettings(const QString& tab);
    // The Audio Settings window of a strip key, passed on unchanged.
    Q_INVOKABLE void openAudioSettings(const QString& target);
    // The settings window of the input with `key` on the tab titled `tab`;
    // nothing for an unknown key.
    Q_INVOKABLE void openInputSettings(const QString& key, const QString& tab = QString());
    // The Colour Chart Match window's test hook of the input `key`: its
    // compact JSON reply, unchanged.
    Q_INVOKABLE QString colourMatch(const QString& key, const QString& cmd);
    // The updater: the offered version, a silent check, the update dialog (deferred).
    Q_INVOKABLE QString updateAvailable();
    Q_INVOKABLE void checkUpdate();
    Q_INVOKABLE void openUpdate();
    // The Add/Change Input dialog: Add mode run from the event loop (the
    // script goes on while it is open), shown without waiting, pictured
    // ("<kind>" or "<kind>#<tab>"), and Change mode without the question.
    Q_INVOKABLE void openInputSelect(const QString& kind = QString());
    Q_INVOKABLE void openInputSelectModeless(const QString& kind);
    Q_INVOKABLE bool snapshotInputSelect(const QString& kind, const QString& png);
    Q_INVOKABLE void changeInputModeless(const QString& key);
    // Posts the Tools menu, its left edge at x 400 and its bottom at y 900;
    // it opens once the script yields.
    Q_INVOKABLE void openToolsMenu();
    // Paths joined by "|"; the number opened.
    Q_INVOKABLE int openFiles(const QString& pathsJoined);
    // Web addresses and local folders the program opens from now on are
    // listed, not browsed.
    Q_INVOKABLE void captureUrls();
    Q_INVOKABLE void urlOpened(const QUrl& u);
    Q_INVOKABLE QString openedUrls();
    // Gives the captured schemes back to the desktop; the destructor calls it.
    void releaseUrlCapture();

    // --- Device lists (device_lists.cpp) ---
    // Every camera as [{"formats", "id", "name"}].
    Q_INVOKABLE QString cameras();
    // The device index an input would open: `devices` is a JSON array of
    // [id, name] pairs, `taken` a JSON array of ids; -1 for none, -2 for
    // malformed arguments.
    Q_INVOKABLE int pickCamera(const QString& devices, const QString& id, const QString& label, const QString& taken);

private:
    Engine& engine_;
    std::vector<double> frameTimes_;  // ms since frameGapsStart, one per engine frame
    std::vector<double> frameWaits_;  // the GUI thread's run-queue wait then (ms), -1 unknown
    std::vector<double> frameRuns_;   // the GUI thread's time on a processor then (ms), -1 unknown
};

}  // namespace kvn
