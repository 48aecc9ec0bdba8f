#pragma once
// The EQ page's editor: "Enable EQ", the output gain and Reset above the
// graph, and a panel below it that edits the band selected in the graph.
// The working copy lives in the graph; every change, made in the graph or
// in these controls, goes to the graph's copy and then whole to the setter.
// The stored settings are read once, at construction; the loading flag keeps
// the editor's own filling of its controls from reaching the setter. GUI
// thread.
#include "model/eq_settings.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace kvn {

class EqGraph;
struct StripMeters;

class EqEditor : public QWidget {
    Q_OBJECT
public:
    using Getter = std::function<EqSettings()>;
    using Setter = std::function<void(const EqSettings&)>;

    EqEditor(Getter getter, Setter setter, std::shared_ptr<StripMeters> meters, QWidget* parent = nullptr);
    ~EqEditor() override;

    EqGraph* graph() const { return graph_; }
    // Shows the graph's selected band in the panel (or "No band selected").
    void refreshBand();

private:
    void changeSettings(const std::function<void(EqSettings&)>& apply);
    void changeBand(const std::function<void(EqBand&)>& apply);
    void clearSelection();

    Getter getter_;
    Setter setter_;
    EqGraph* graph_;
    QCheckBox* enable_;
    QComboBox* shape_;
    QComboBox* slope_;
    QDoubleSpinBox* freq_;
    QDoubleSpinBox* gain_;
    QDoubleSpinBox* q_;
    QDoubleSpinBox* output_;
    QCheckBox* on_;
    QPushButton* delete_;
    QPushButton* reset_;
    QLabel* bandLabel_;
    bool loading_ = false;
};

}  // namespace kvn
