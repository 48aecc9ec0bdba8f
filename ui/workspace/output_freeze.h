#pragma once
// The output freeze and stills of module "workspace_freeze": FreezeOutput
// saves the Output picture as a PNG in the data folder's "freeze" folder,
// shows it through the freeze input (an Image input), cuts the main mix to
// it once it has a picture and takes overlays 1 to 8 off air, so that the
// audience sees no change; UnfreezeOutput cuts back and brings the overlays
// back. SnapshotToInput saves the picture of the Output, the Preview or an
// input in "Kavren Stills" of the Documents folder and adds it as an Image
// input. GUI thread: the render thread reads the pictures and a reader
// writes them; each call answers once that is done (model/later_reply).
#include "ui/workspace/freeze_state.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QPainter;
class QRectF;

namespace kvn {
class Engine;
class LaterReply;
struct ViewKind;
}

namespace kvn::workspace {

class WorkspaceClock;

class OutputFreeze : public QObject {
public:
    // Follows the store's changes (the freeze ends when its input goes off air).
    OutputFreeze(Engine& engine, WorkspaceClock& clock, QObject* parent);
    ~OutputFreeze() override;

    // Does nothing (null) while frozen or while a freeze reads, saves or
    // waits for its picture. Throws ApiError "No Output picture to freeze"
    // (nothing on the Output); the reply fails with "Unable to save <path>";
    // nothing has changed then. The reply succeeds once the freeze input
    // is made; the cut follows when it has its picture.
    std::shared_ptr<LaterReply> freeze();
    // Does nothing unless frozen.
    void unfreeze();
    void toggle();
    // The reply succeeds once the still's Image input is added. Throws
    // ApiError "Input not found: <what>" or "Nothing to capture"; the reply
    // fails when the still cannot be saved; nothing is added then.
    std::shared_ptr<LaterReply> snapshotToInput(const std::string& what);

    const FreezeState& state() const { return state_; }
    // A freeze reads or saves its picture, or waits for its input to show it.
    bool busy() const { return grabbing_ || state_.pending; }
    // The "❄ FROZEN" badge at the Output monitor's top right while frozen.
    void paintBadge(QPainter& painter, const QRectF& picture, bool isOutput) const;

    // Polls the input's source every 20 ms and runs `action` once it has a
    // picture, or after 76 waits (about 1.5 s) whether or not it came.
    void whenInputHasPicture(const std::string& key, std::function<void()> action, int attempt = 0);

private:
    // "" or "Output": the composited programme; "Preview"; else the input
    // the engine's resolver finds (its own picture). None when the view has
    // nothing to show. Throws ApiError "Input not found: <what>".
    std::optional<ViewKind> viewToGrab(const std::string& what);
    void grabLater(const ViewKind& view, std::function<void(const QImage&)> done);
    void startFreeze(FreezeState next, const QString& path);
    bool inputHasPicture(const std::string& key) const;
    void completeFreeze();
    void endPendingFreeze(const QString& why);

    Engine& engine_;
    WorkspaceClock& clock_;
    FreezeState state_;
    bool grabbing_ = false;
};

}  // namespace kvn::workspace
