#pragma once
// The Scoreboard Controller's window class, shared by its construction
// (score_window.cpp) and its live view and keys (score_window_view.cpp).
// Internal to the presenter. GUI thread.
#include "ui/windows/window.h"

#include <array>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTimer;
class QWidget;

namespace kvn {
class Btn;
class Engine;
class MonitorView;
class Store;
}  // namespace kvn

namespace kvn::presenter {

class Scoreboards;
struct ScoreParams;
struct SportPreset;

class ScoreController : public Window {
public:
    ScoreController(Engine& engine, Scoreboards& boards);
    ~ScoreController() override;

    // A key naming no Scoreboard input is ignored; an empty one is taken
    // (the reload then picks the first Scoreboard).
    void setInput(const std::string& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Counter {
        QWidget* row = nullptr;
        QLabel* value = nullptr;
        QLabel* caption = nullptr;
    };
    enum class Arrangement { None, Two, Four };
    struct Side {
        QFrame* frame = nullptr;
        QLabel* name = nullptr;
        QLabel* score = nullptr;
        QLabel* subLine = nullptr;
        std::array<Counter, 4> counters;  // fouls, timeouts, penalties, sets
        std::array<Btn*, 4> buttons{};    // +1, +2, +3, −1
        QGridLayout* grid = nullptr;
        Arrangement arrangement = Arrangement::None;
    };

    // Construction (score_window.cpp).
    QWidget* buildSide(Side& side, bool home);
    QWidget* buildCentre();
    void addScoreboard();
    void resetGame();
    void setTime();
    // Sends the function with the controlled input as Input, then the status
    // refresh; the window takes the keys back either way.
    void send(const std::string& function, const std::string& value = {});
    Store& store() const;

    // The live view (score_window_view.cpp).
    void reload();
    void refreshSide(Side& side, const ScoreParams& params, const SportPreset& preset, bool home);
    void refreshStatus();

    Engine& engine_;
    Scoreboards& boards_;
    std::string inputKey_;
    QComboBox* inputChooser_ = nullptr;
    QComboBox* sportChooser_ = nullptr;
    QComboBox* layoutChooser_ = nullptr;
    QLabel* info_ = nullptr;
    MonitorView* preview_ = nullptr;
    Side home_;
    Side away_;
    QLabel* clockCaption_ = nullptr;
    QLabel* clock_ = nullptr;
    QWidget* clockGroup_ = nullptr;
    Btn* startButton_ = nullptr;
    QLineEdit* timeEntry_ = nullptr;
    QLabel* period_ = nullptr;
    QWidget* shotGroup_ = nullptr;
    QLabel* shot_ = nullptr;
    Btn* shotFull_ = nullptr;
    Btn* shotShort_ = nullptr;
    QLabel* possessionCaption_ = nullptr;
    std::array<Btn*, 3> possession_{};  // Home, None, Away
    QWidget* addedGroup_ = nullptr;
    QLabel* added_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
};

}  // namespace kvn::presenter
