#pragma once
// The equaliser editor's graph: the strip's live spectra before and after
// the equaliser, each band's response and the whole equaliser's, and a
// numbered handle per band that the mouse adds, drags, reshapes, switches
// and deletes. It holds the editor's working copy of the settings and
// reports each change through `changed`. Responses come from the audio
// engine's own filter functions, so the curve is what the mix applies.
// The spectra are read every 33 ms while visible with meters. GUI thread;
// the scopes are written by the mix thread and read without a lock.
#include "model/eq_settings.h"
#include "ui/audiomixer/eq_bands.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPainter;
class QTimer;

namespace kvn {

struct StripMeters;

class EqGraph : public QWidget {
    Q_OBJECT
public:
    explicit EqGraph(QWidget* parent = nullptr);
    ~EqGraph() override;

    void setSettings(const EqSettings& settings);
    const EqSettings& settings() const { return settings_; }
    // May be null: no spectra.
    void setMeters(std::shared_ptr<StripMeters> meters);
    int selected() const { return selected_; }
    void setSelected(int index) { selected_ = index; }
    int hovered() const { return hovered_; }
    double range() const { return range_; }
    void setRange(double range);
    bool showPre = true;
    bool showPost = true;
    // The spectra as the last tick read them (dB per bin).
    void setSpectra(std::vector<float> pre, std::vector<float> post);

    EqGeometry geometry() const;
    double freqToX(double hz) const { return geometry().freqToX(hz); }
    double xToFreq(double x) const { return geometry().xToFreq(x); }
    double dbToY(double db) const { return geometry().dbToY(db); }
    double yToDb(double y) const { return geometry().yToDb(y); }
    QPointF handlePos(const EqBand& band) const { return geometry().handlePos(band); }
    int hitTest(QPointF point) const { return geometry().hitTest(settings_, point); }

    // The operations of the mouse and the menu, each with its repaint and signals.
    void selectBand(int index);
    void addBand(QPointF point);  // selects and starts dragging the new band
    void setBandTypeAt(int index, const std::string& type);
    void setBandSlopeAt(int index, int slope);
    void setBandEnabledAt(int index, bool enabled);
    void deleteBand(int index);
    void endDrag() { dragged_ = -1; }
    int dragged() const { return dragged_; }

    // One paint at the widget's size.
    void paintGraph(QPainter& painter) const;
    // One spectrum tick (what the timer runs): nothing while hidden or without meters.
    void tick();

Q_SIGNALS:
    void changed(const kvn::EqSettings& s);
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool validBand(int index) const { return index >= 0 && index < int(settings_.bands.size()); }
    void emitChanged();
    // Applies `apply` to a valid band, repaints and emits `changed`; false
    // for a stale index.
    bool changeBand(int index, const std::function<void(EqBand&)>& apply);

    EqSettings settings_;
    std::shared_ptr<StripMeters> meters_;
    int selected_ = -1;
    int dragged_ = -1;
    int hovered_ = -1;
    QPointF lastPointer_;
    double range_ = 24;
    std::vector<float> preSpectrum_;
    std::vector<float> postSpectrum_;
    QTimer* timer_;
};

// The graph's context menu for `band` (−1: empty space), opened at `at`: on
// empty space "Add Band Here", the spectrum switches and "Display Range"; on
// a band its types, "Slope" for a cut, "Enabled" and "Delete Band". Selecting
// the band is the caller's. The caller owns the menu.
QMenu* buildEqMenu(EqGraph& graph, int band, QPointF at);

}  // namespace kvn
