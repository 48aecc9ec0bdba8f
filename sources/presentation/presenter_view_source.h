#pragma once
// The Presenter View input: a speaker's screen for one presentation input
// (slide counter, deck title, clock, progress bar, the current and next
// slide and the notes) in one of six layouts. It follows the deck named by
// "deck" in its params and redraws only when what it shows changed (once a
// second with the clock on). GUI thread; the only lock it takes is the
// followed deck's, inside PresentationSource's calls.
#include "model/json.h"
#include "sources/source.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <span>
#include <string>

namespace kvn {

class EngineHost;
class Store;

inline constexpr char kPresenterViewType[] = "PresenterView";

enum class PresenterLayout { SlidesNotes, CurrentNotes, CurrentNext, Notes, Next, Current };

struct PresenterLayoutRow {
    PresenterLayout layout;
    const char* value;     // in the params
    const char* menuText;  // in the "Presenter View" menu
};
std::span<const PresenterLayoutRow> presenterLayouts();
// The layout a params value names; any other value draws as SlidesNotes.
PresenterLayout presenterLayout(const std::string& value);

struct PresenterNotesSize {
    const char* name;
    int pixels;
};
std::span<const PresenterNotesSize> presenterNotesSizes();

// The params of a Presenter View input, defaults for what is missing or of
// another type; notesSize clamped to 16..140.
struct PresenterParams {
    std::string deck;
    std::string layout = "SlidesNotes";
    int notesSize = 44;
    bool clock = true;
};
PresenterParams presenterParams(const InputState& input);

// The areas below the header at 1080p; an empty rectangle is not drawn.
struct PresenterBoxes {
    QRect now, next, notes;
};
PresenterBoxes presenterBoxes(PresenterLayout layout);

// The notes font size: from `start` down in steps of 2 while the text,
// wrapped to the box's width, is taller than the box and the size is at
// least 19.
int fitNotesSize(const QString& text, const QSize& box, int start);

// Everything one picture shows.
struct PresenterFrame {
    PresenterLayout layout = PresenterLayout::SlidesNotes;
    int notesSize = 44;
    QString clockText;    // empty: no clock
    bool deckExists = false;
    QString title;        // of the followed input
    bool hasSource = false;  // a running presentation source
    int index = -1;       // the current slide; -1 while loading
    int count = 0;
    std::function<QImage(int slide, QSize size)> slide;  // fitted to size; null when none
    std::function<QString(int slide)> notes;
};
// The 1920x1080 picture of a frame.
QImage drawPresenterView(const PresenterFrame& frame);

class PresenterViewSource final : public Source {
public:
    PresenterViewSource(const InputState& input, EngineHost& host);
    ~PresenterViewSource() override;

    void start() override {}
    void tick(double nowMs, const InputState& input) override;
    void apply(const InputState& input) override;

    std::string deck;
    std::string layout = "SlidesNotes";
    int notesSize = 44;
    bool clock = true;
    std::string lastSignature;

private:
    EngineHost& host_;
};

// Sets params[name] of the input with that key (nothing when it is gone) by
// a structural patch; the running source follows through apply.
void setPresenterParam(Store& store, const std::string& inputKey, const std::string& name, const Json& value);

}  // namespace kvn
