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

#include <QSize>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace kvn {
struct DataSource;
}

namespace kvn::titles {

struct TitleDrawing {
    TitleState state;
    TplPtr tpl;                      // null: the fallback template
    std::vector<std::string> texts;  // each field's text, in the order of state.fields
    QSize size;
    double timeMs = 0;
    double progress = 1;
    double seconds = 0;  // the ticker's
};

// GUI thread: the text each field shows at timeMs (a bound field's cell
// among `sources`; the countdown's empty while it blinks off).
std::vector<std::string> fieldTexts(const TitleState& state, double timeMs, const std::vector<DataSource>& sources);
// Any thread: draws the title with its template and resolved texts; what
// the template throws ends the drawing quietly.
void drawTitle(QPainter& painter, const TitleDrawing& drawing);

class TitleDrawer {
public:
    // A drawing thread: the picture drawn, premultiplied BGRA.
    using Deliver = std::function<void(FramePtr)>;

    explicit TitleDrawer(Deliver deliver);
    TitleDrawer(const TitleDrawer&) = delete;
    TitleDrawer& operator=(const TitleDrawer&) = delete;
    // Waits for a drawing in progress; nothing is delivered after it.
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
