#pragma once
// The vertical splitter between the monitors and the lower part of the main
// window. The monitors may be dragged away completely: the handle then grows
// into a labelled grip ("Preview / Output") that brings them back on a double
// click at the height they had before. GUI thread only.
#include <QSplitter>
#include <QSplitterHandle>

namespace kvn {

class MonitorSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit MonitorSplitter(QWidget* parent = nullptr);
    ~MonitorSplitter() override;

    bool monitorsHidden() const;
    void rememberMonitorHeight();
    void updateHandle();
    void showMonitors();

    int monitorHeight = 0;

protected:
    QSplitterHandle* createHandle() override;
};

class MonitorSplitHandle : public QSplitterHandle {
    Q_OBJECT
public:
    MonitorSplitHandle(Qt::Orientation orientation, MonitorSplitter* splitter);
    ~MonitorSplitHandle() override;

    MonitorSplitter* owner;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kvn
