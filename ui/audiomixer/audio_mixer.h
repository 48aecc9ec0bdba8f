#pragma once
// The Audio Mixer panel: a wrapping, vertically scrolling area of strips in
// two sections, OUTPUTS (Master and each bus routed to a device) and INPUTS
// (each input with sound shown in the mixer). It follows the store: after a
// change it rebuilds only when the layout key (what strips there are and how
// they look) changed, reusing uncollapsed input strips and output strips
// collapsed as before while the strip size stays, and refreshes every strip. Its first build is whole; later ones
// make the missing output strips and place the reused strips at once, and
// build a few new input strips at once, more a
// slice per event-loop turn (ui/kit/sliced_build.h), `strips()` holding,
// in order, those built so far. The main
// window keeps one docked; its detach button opens a second one in a window
// of its own. GUI thread.
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;

namespace kvn {

class Engine;
class FlowLayout;
class SlicedBuild;
class Strip;
class VTab;
struct SliceLimits;

// What the panel opens of other windows; an empty one does nothing.
struct MixerLinks {
    std::function<void()> detach;          // the docked panel's detach button
    std::function<void()> toggleRecorder;  // the menu's "Audio Recorder…"
};

class AudioMixer : public QWidget {
    Q_OBJECT
public:
    AudioMixer(Engine& engine, bool detached, QWidget* parent, MixerLinks links = {});
    ~AudioMixer() override;

    void rebuild();
    void fitContents();
    // Whether strips are still to be built or dropped ones to be deleted.
    bool building() const;
    void setSliceLimits(const SliceLimits& limits);

    const std::vector<Strip*>& strips() const { return strips_; }
    const QString& layoutKey() const { return layoutKey_; }
    const QString& prefixKey() const { return prefixKey_; }
    int preferredWidth() const { return preferredWidth_; }
    bool outputsVisible() const { return outputsVisible_; }
    bool inputsVisible() const { return inputsVisible_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* container() const { return container_; }
    FlowLayout* flow() const { return flow_; }
    // The OUTPUTS and INPUTS tabs' clicks.
    void toggleOutputs();
    void toggleInputs();

Q_SIGNALS:
    void preferredWidthChanged(int width);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString currentPrefixKey() const;
    QString currentLayoutKey(const QString& prefix) const;
    struct Entry;
    VTab* makeTab(const QString& text, bool open, const QString& hideTip, const QString& showTip, bool outputs);
    bool buildNext();
    void place();
    void announceWidth();

    Engine& engine_;
    bool detached_;
    MixerLinks links_;
    QScrollArea* scroll_ = nullptr;
    QWidget* container_ = nullptr;
    FlowLayout* flow_ = nullptr;
    std::vector<Strip*> strips_;
    std::vector<Entry> entries_;
    std::size_t unbuilt_ = 0;  // no entry before it lacks its widget
    QString layoutKey_;
    QString prefixKey_;
    bool outputsVisible_ = true;
    bool inputsVisible_ = true;
    QString stripSize_;
    QString builtSize_;  // of the strips in the flow
    double scale_ = 1;
    int preferredWidth_ = 0;
    SlicedBuild* builder_;
};

}  // namespace kvn
