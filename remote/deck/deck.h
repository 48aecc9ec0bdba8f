#pragma once
// The Button Deck: the one deck of the machine, its evaluation (labels, lit
// states, tally) and the press of a button with its timed steps. GUI thread.
#include "model/json.h"
#include "remote/deck/deck_records.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvn {

class Store;
struct FunctionCall;
struct InputState;

// What the deck asks of the program; the engine fills it at init.
struct DeckHost {
    Store* store = nullptr;
    // A function's Input resolution without the preview fallback.
    std::function<const InputState*(const std::string& reference)> resolveInput;
    std::function<bool(const std::string& key)> onProgram;
    std::function<bool(const std::string& key)> onPreview;
    // Runs a call (logging a failure): false with the error's text.
    std::function<bool(const FunctionCall& call, std::string* error)> execute;
    std::function<void(const QString& text, int ms)> toast;
};

// Presses nested through "DeckPress" deeper than this fail.
inline constexpr int kDeckMaxPressDepth = 8;

class Deck : public QObject {
    Q_OBJECT

public:
    explicit Deck(QObject* parent = nullptr);
    // Created on first use under the application object.
    static Deck& instance();

    // load, then follow the store's settings.
    void init(DeckHost host);
    void load();
    void reload();
    // Normalises, stores under "deck" and emits changed.
    void commit();
    void setPage(int index);
    DeckPage& page(int index);
    DeckButton* button(int page, int index);

    std::vector<std::string> press(int page, int index);
    // From `start`; a wait arms a timer that resumes at its step (`resumed`
    // skips that wait). Without `errors` failures are toasts.
    void runActions(std::vector<DeckAction> actions, int start, const QString& label,
                    std::vector<std::string>* errors, bool resumed);

    QString labelText(const DeckButton& button) const;
    bool isLit(const DeckButton& button) const;
    // The button's own lit colour, else one derived from its face.
    static QColor litColour(const DeckButton& button);
    int tallyOf(const DeckButton& button) const;  // 0 none, 1 Program, 2 Preview

    Json configJson() const;
    // configJson as text, built again only when the deck changed or, while a
    // label shows input values, when the show did (its change stamp).
    const std::string& configText() const;
    Json stateJson(int page) const;  // page 0-based

    // "DeckPress" and "DeckPage"; false for other names, failures thrown.
    bool handleFunction(const std::string& name, const FunctionCall& call);
    // The store the deck lives in (null before init).
    Store* store() const { return host_.store; }

    DeckConfig config;
    std::string savedJson;
    std::int64_t rev = 1;

Q_SIGNALS:
    void changed();
    void pressed(int page, int button);

private:
    const InputState* resolve(const std::string& reference) const;
    void store(const DeckConfig& value);
    void deckPress(const std::string& value);
    void deckPage(const std::string& value);

    DeckHost host_;
    int pressDepth_ = 0;
    struct ConfigCache {
        std::int64_t rev = 0;
        std::uint64_t showSerial = 0;
        std::string text;
    };
    mutable ConfigCache configCache_;
};

}  // namespace kvn
