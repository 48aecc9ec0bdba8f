#pragma once
// The upper part of the main window: the Preview monitor on the left, the
// Output monitor on the right, each with a coloured header (and the place of
// its transport row), and the centre column of switching controls between
// them or in a row below them. It follows the show in the store and keeps
// both pictures at the production's aspect, as large as the panel allows.
// GUI thread only.
#include <QLabel>
#include <QWidget>

#include <vector>

class QGridLayout;
class QVBoxLayout;

namespace kvn {

class Btn;
class Engine;
class MonitorView;
class MasterMeter;
class TransportBar;
class SplitBtn;
class TBar;
class Store;
struct ModuleContext;

// The number and title of the input on one monitor, over the monitor's colour.
class MonitorHeader : public QWidget {
    Q_OBJECT
public:
    MonitorHeader(bool isPreview, QWidget* parent);
    ~MonitorHeader() override;

    // Number 0 or less shows no number; the title is plain text.
    void setInput(int number, const QString& title);

    QLabel* numberLabel;
    QLabel* titleLabel;
    bool isPreview;
    QColor labelColour;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void styleNumber();
};

class MonitorsPanel : public QWidget {
    Q_OBJECT
public:
    // The monitors of `engine`; `context` (which must outlive the panel)
    // holds the modules' monitor overlays and browser hooks.
    MonitorsPanel(QWidget* parent, Engine& engine, const ModuleContext& context);
    ~MonitorsPanel() override;

    void refresh();
    bool centreAtBottom() const;
    QRect centreRect() const;
    void applyCentreLayout();
    void updateMinimumSize();
    void layoutMonitors();
    void placeMeters();

    QString appliedPosition;
    bool appliedVisible = true;
    MonitorHeader* previewHeader;
    MonitorHeader* outputHeader;
    MonitorView* previewView = nullptr;  // null where live pictures cannot be shown
    MonitorView* outputView = nullptr;
    QWidget* previewColumn;
    QWidget* outputColumn;
    QWidget* centreColumn;
    Btn* quickPlayButton;
    Btn* cutButton;
    Btn* ftbButton;
    std::vector<SplitBtn*> transitionButtons;
    std::vector<Btn*> overlayButtons;
    QGridLayout* overlayGrid;
    TBar* tbar;
    MasterMeter* masterMeter = nullptr;
    MasterMeter* centreMeter = nullptr;
    TransportBar* previewTransport = nullptr;
    TransportBar* outputTransport = nullptr;

Q_SIGNALS:
    void centreMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildColumn(bool isPreview);
    void buildCentre();
    void showTransitionMenu(int index, const QPoint& at);

    Engine& engine_;
    Store& store_;
    const ModuleContext& context_;
    QVBoxLayout* centreLayout_ = nullptr;
};

}  // namespace kvn
