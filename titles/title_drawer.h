#pragma once
// A title source's drawer: the GUI thread hands over what to draw (a copy
// of the title state with its field texts already resolved), one of the
// drawing threads the titles share draws it into one of the drawer's
// pooled images and hands the picture on, from that thread, to the input's
// feed; one drawing of a drawer at a time, in the order asked. A request not begun yet is
// replaced by a newer one, so a slow title skips pictures instead of
// queueing them; nothing waits for a drawing but finish() and the
// destructor (the title source ends off the GUI thread for that).
#include "model/title_state.h"
#include "sources/video_frame.h"
#include "titles/templates.h"

#include <QDateTime>
#include <QSize>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace kvn {
struct DataSource;
}

namespace kvn::titles {

// What one picture of a title draws. The state and the fields' texts are
// shared by the pictures drawn while they stay the same, so that a title
// of long texts is not copied at each tick; the clock's part of the texts
// (the countdown, date placeholders) is made as it is drawn.
struct TitleDrawing {
    std::shared_ptr<const TitleState> state;  // null: none, as an empty one
    TplPtr tpl;                               // null: the fallback template
    // Each field's text before the clock (boundTexts), in the order of state->fields.
    std::shared_ptr<const std::vector<std::string>> texts;
    QDateTime wallClock;  // for the date placeholders
    QSize size;
    double timeMs = 0;
    double progress = 1;
    double seconds = 0;  // the ticker's
};

// GUI thread: each field's text but for the clock: empty when it is hidden,
// a bound field's cell among `sources`, else its value.
std::vector<std::string> boundTexts(const TitleState& state, const std::vector<DataSource>& sources);
// Any thread: what the field at `index` of the drawing shows: the
// countdown's on the first text field (empty while it blinks off), the
// date placeholders of a text field at the drawing's wall clock.
std::string shownText(const TitleDrawing& drawing, std::size_t index);
// How often the date placeholders of `texts` change what they show: 0
// never (none), 1 each second, 1000 each millisecond ("fff").
int datePlaceholderRate(const TitleState& state, const std::vector<std::string>& texts);
// Any thread: draws the title with its template and resolved texts; what
// the template throws ends the drawing quietly. `stop`, once set, ends a
// layer document's drawing at its next layer.
void drawTitle(QPainter& painter, const TitleDrawing& drawing, const std::atomic<bool>* stop = nullptr);

// Runs `work` on one of the drawing threads the titles share, which keep
// the fonts they loaded (a template's preview). Any thread.
void drawBeside(std::function<void()> work);

class TitleDrawer {
public:
    // A drawing thread: the picture drawn, premultiplied BGRA.
    using Deliver = std::function<void(FramePtr)>;

    explicit TitleDrawer(Deliver deliver);
    TitleDrawer(const TitleDrawer&) = delete;
    TitleDrawer& operator=(const TitleDrawer&) = delete;
    // Ends a drawing in progress at its next layer and waits for it; nothing
    // is delivered after it.
    ~TitleDrawer();

    // Any thread: the next picture to draw, replacing one still waiting.
    void draw(TitleDrawing drawing);
    // Returns once every drawing handed over is drawn and delivered.
    void finish();
    // Pictures drawn so far.
    std::int64_t drawn() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;  // shared with a drawing thread while queued
};

}  // namespace kvn::titles
