#pragma once
// The Data Sources window's view: what one open window shows and the
// widgets it shows it with. The window keeps no data of its own: every
// redraw reads the show, and the costly parts (the table preview, the
// bindings list) are rebuilt only when their signature changes. Shared by
// the window's handlers; GUI thread only.
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QTabBar;
class QTableWidget;
class QWidget;

namespace kvn {

class Btn;
class DataSources;
class Window;
struct DataSource;
struct InputState;

struct DataSourcesViewState {
    std::string selectedId;
    bool showBindings = true;
    std::string tableSignature;
    std::string bindingsSignature;
    std::string bindingsSourceId;
};

struct DataSourcesView {
    explicit DataSourcesView(DataSources& manager) : manager(manager) {}

    DataSources& manager;  // what the window shows and edits
    DataSourcesViewState state;

    QPointer<Window> window;
    QTabBar* tabs = nullptr;
    QWidget* sourcePanel = nullptr;
    QWidget* emptyState = nullptr;
    QComboBox* tableChoice = nullptr;
    QLabel* status = nullptr;
    Btn* noteAction = nullptr;
    Btn* bindingsToggle = nullptr;
    QTableWidget* preview = nullptr;
    QWidget* bindingsPanel = nullptr;
    QScrollArea* bindingsScroll = nullptr;
    Btn* autoNext = nullptr;
    QSpinBox* autoNextSeconds = nullptr;
    Btn* loop = nullptr;
    QLabel* rowLabel = nullptr;
    Btn* pause = nullptr;
    QSpinBox* reload = nullptr;
};

// The open window's view; null while no window is open.
std::shared_ptr<DataSourcesView> openDataSourcesView();

// The source the window shows; moves the choice to the first source when
// the chosen one is gone. Null when the show has no data sources.
const DataSource* currentSource(DataSourcesView& view);

// Brings every widget in line with the show.
void rebuildView(DataSourcesView& view);

// What the preview and the bindings list (of the Title inputs among
// `inputs`) show, as comparable texts.
std::string tableSignature(const DataSource& source);
std::string bindingsSignature(const DataSource& source, const std::vector<InputState>& inputs);

// The window's and the editor's grey and attention texts.
inline constexpr auto kGreyText = "color:#AEB4BA;";
inline constexpr auto kAttentionText = "color:#FFB300;font-weight:600;";

// Rows the preview shows at most.
inline constexpr int kPreviewRowLimit = 5000;

}  // namespace kvn
