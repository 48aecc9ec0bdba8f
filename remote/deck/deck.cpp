/*
 * Runs a configurable grid of buttons: a press sends the button's steps to the host as function
 * calls, and the same records are rendered as JSON for remote views. init comes first, as it
 * brings the host's callbacks and loads the stored deck. From then on `config` is the live deck,
 * `savedJson` the text it was last kept as and `rev` the number by which views notice a change.
 * Edits are made in `config` and finished by commit; a settings signal leads to reload, which
 * ignores text equal to `savedJson`. Steps may press further buttons, so press counts its nesting.
 */
#include "remote/deck/deck.h"

#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "model/transition_records.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <cctype>

namespace kvn {
namespace {

constexpr int kToastMs = 2500;
// runActions recognises this failure by comparing the whole text, so it has to come back through
// the host's execute unchanged.
constexpr const char* kTooDeep = "Deck: buttons press each other too deeply";
const QColor kDefaultFace(0x29, 0x30, 0x38);
const QColor kDarkLit(0xB8, 0x86, 0x0B);

std::string lowerAscii(std::string text)
{
    // tolower is undefined for negative values, hence the unsigned char: bytes of UTF-8 text can
    // be negative as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Line breaks as blanks, lower case: how label searches compare.
std::string searchForm(std::string text)
{
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return lowerAscii(std::move(text));
}

// Accepts blanks followed by digits to the end: " 12" gives 12, while "", "+3", "-1" and "2nd" are
// refused. `value` is left alone on false.
bool wholeDecimal(std::string_view text, int& value)
{
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at == text.size() || !std::all_of(text.begin() + std::ptrdiff_t(at), text.end(),
                                          [](unsigned char c) { return std::isdigit(c); }))
        return false;
    // Digits alone may still exceed an int; leadingInt then gives nothing.
    const std::optional<int> read = leadingInt(text);
    if (!read)
        return false;
    value = *read;
    return true;
}

std::string colourHex(const QColor& colour) { return colour.name(QColor::HexRgb).toLower().toStdString(); }

}  // namespace

Deck::Deck(QObject* parent) : QObject(parent) {}

Deck& Deck::instance()
{
    // The application object owns the deck and deletes it, while this pointer stays set, so the
    // deck must not be used after that object is gone.
    static Deck* deck = new Deck(QCoreApplication::instance());
    return *deck;
}

void Deck::init(DeckHost host)
{
    host_ = std::move(host);
    // Loading comes before the connection, so a settings change made by load itself does not run
    // reload. The direct connection later runs reload inside the emitting call.
    load();
    if (host_.store)
        connect(host_.store, &Store::settingsChanged, this, &Deck::reload, Qt::DirectConnection);
}

// Replaces the deck with the stored one without emitting changed. When nothing is stored or it has
// no pages, the default deck takes its place and is written back at once.
void Deck::load()
{
    const Json stored = host_.store ? settingsExt(*host_.store, "deck") : Json();
    DeckConfig read;
    try {
        read = deckFromJson(stored);
    } catch (const std::exception&) {
        read = {};
    }
    // Asked before normaliseDeck, which fills an empty page list and would hide the case.
    const bool noPages = read.pages.empty();
    normaliseDeck(read);
    config = std::move(read);
    savedJson = dumpJson(deckToJson(config));
    ++rev;
    if (noPages)
        store(config);
}

// Takes over a deck that was changed in the settings by another road. A value that is no object or
// cannot be read leaves the current deck, `rev` and the views as they are.
void Deck::reload()
{
    if (!host_.store)
        return;
    const Json stored = settingsExt(*host_.store, "deck");
    if (!stored.is_object())
        return;
    try {
        const std::string text = dumpJson(stored);
        // Settings signals also come for other settings and for the deck's own writes; equal text
        // means there is nothing to take over, so `rev` stays and no view is told.
        if (text == savedJson)
            return;
        DeckConfig read = deckFromJson(stored);
        normaliseDeck(read);
        const std::string normal = dumpJson(deckToJson(read));
        if (const std::string past = pastKeptDeck(read, normal); !past.empty()) {
            qWarning().noquote() << QString::fromStdString(past) + QStringLiteral("; the deck stays as it was");
            // The current deck is written over the refused one, so that settings and memory agree
            // again.
            store(config);
            return;
        }
        config = std::move(read);
        // Set before store: a settings signal raised by that write runs reload again at once, and
        // the equal text ends it there.
        savedJson = normal;
        // Normalising may have changed the deck, such as 0 rows becoming 1, and then the corrected
        // form is written back.
        if (normal != text)
            store(config);
    } catch (const std::exception&) {
        return;  // unreadable: keep what we had
    }
    ++rev;
    Q_EMIT changed();
}

void Deck::store(const DeckConfig& value)
{
    if (host_.store)
        setSettingsExt(*host_.store, "deck", deckToJson(value));
}

// Every edit of `config` ends here. A deck past the limits is replaced by the last kept one, and
// `rev` still rises, so that views which already showed the refused edit read the deck again.
void Deck::commit()
{
    normaliseDeck(config);
    std::string text = dumpJson(deckToJson(config));
    if (const std::string past = pastKeptDeck(config, text); !past.empty()) {
        // The change is undone: the deck as it was last kept.
        qWarning().noquote() << QString::fromStdString(past);
        if (host_.toast)
            host_.toast(QString::fromStdString(past), 4000);
        // `savedJson` is text that load, reload or commit wrote from a normalised deck, so it can
        // be parsed back without a check of its form.
        config = deckFromJson(parseJson(savedJson));
        normaliseDeck(config);
        text = savedJson;
    }
    savedJson = std::move(text);
    ++rev;
    store(config);
    Q_EMIT changed();
}

// An index out of range goes to the nearest page. The current page is part of the stored deck, so
// turning it is a full commit; staying on the same page writes nothing.
void Deck::setPage(int index)
{
    if (config.pages.empty())
        normaliseDeck(config);
    index = std::clamp(index, 0, int(config.pages.size()) - 1);
    if (index == config.page)
        return;
    config.page = index;
    commit();
}

// Clamps where button returns null: -1 gives the first page. The reference ends when `config` is
// replaced, as reload and a refused commit do.
DeckPage& Deck::page(int index)
{
    if (config.pages.empty())
        normaliseDeck(config);
    return config.pages[std::size_t(std::clamp(index, 0, int(config.pages.size()) - 1))];
}

DeckButton* Deck::button(int page, int index)
{
    if (page < 0 || index < 0 || page >= int(config.pages.size()))
        return nullptr;
    std::vector<DeckButton>& buttons = config.pages[std::size_t(page)].buttons;
    return index < int(buttons.size()) ? &buttons[std::size_t(index)] : nullptr;
}

// Returns the failures of the steps run before the first wait; an empty list therefore does not
// cover later steps, whose failures become toasts. The depth starts at 0, so eight nested presses
// run and the ninth is refused.
std::vector<std::string> Deck::press(int page, int index)
{
    const DeckButton* pressedButton = button(page, index);
    if (!pressedButton)
        return {"No such button"};
    // A button whose steps press itself would recurse without end.
    if (pressDepth_ >= kDeckMaxPressDepth)
        return {kTooDeep};
    Q_EMIT pressed(page, index);
    const QString label = labelText(*pressedButton);
    // Steps and label are copied because a step may change or replace `config`, and with it the
    // button pointed to.
    std::vector<DeckAction> steps = pressedButton->actions;
    std::vector<std::string> errors;
    ++pressDepth_;
    try {
        runActions(std::move(steps), 0, label, &errors, false);
    } catch (...) {
        // The count has to fall on a throw too, or each failure would use up one level of nesting
        // for good.
        --pressDepth_;
        throw;
    }
    --pressDepth_;
    return errors;
}

// Runs the steps in order and splits the run at each wait. With delays 0, 500, 0 the first step
// runs at once and the timer is armed for index 1; half a second later steps 1 and 2 run. The GUI
// thread is never held up by a wait.
void Deck::runActions(std::vector<DeckAction> actions, int start, const QString& label,
                      std::vector<std::string>* errors, bool resumed)
{
    for (int j = std::max(0, start); j < int(actions.size()); ++j) {
        const DeckAction& step = actions[std::size_t(j)];
        // The step a timer resumes at has had its wait; without this test it would arm the timer
        // again and never run.
        if (step.delay > 0 && !(resumed && j == start)) {
            // Nothing cancels a waiting run: it holds its own copy of the steps.
            // The deck lives as long as the application object.
            QTimer::singleShot(step.delay, this, [this, actions, j, label] {
                // The list of errors belongs to a caller that has long returned by now, so null is
                // passed and failures are toasts.
                runActions(actions, j, label, nullptr, true);
            });
            return;
        }
        // Tested after the wait, so a step without a function still works as a pause.
        if (step.function.empty())
            continue;
        std::string error;
        const bool ran = host_.execute ? host_.execute(makeFunctionCall(step.function, step.input, step.value), &error)
                                       : (error = "Kavren is not running", false);
        // A failed step does not end the run: it is reported below and the next one follows.
        if (ran)
            continue;
        // The depth failure reaches the outer presses as it stands.
        const std::string message = error == kTooDeep ? error : step.function + ": " + error;
        if (errors)
            errors->push_back(message);
        else if (host_.toast)
            host_.toast(QStringLiteral("Button Deck · %1 · %2").arg(label.simplified(), QString::fromStdString(message)),
                        kToastMs);
    }
}

// An empty reference is answered here and never reaches the host, so a button without one names no
// input.
const InputState* Deck::resolve(const std::string& reference) const
{
    return reference.empty() || !host_.resolveInput ? nullptr : host_.resolveInput(reference);
}

// Fills {title} and {number} from the button's tally input or, without a tally, from the first
// step that names an input. With tally "3" and no such input, "{number}\n{title}" becomes "3": the
// number falls back to the reference, the title to nothing, and the line break is trimmed.
QString Deck::labelText(const DeckButton& button) const
{
    if (button.label.find('{') == std::string::npos)
        return QString::fromStdString(button.label);
    std::string reference = button.tally;
    if (reference.empty())
        for (const DeckAction& step : button.actions)
            if (!step.input.empty()) {
                reference = step.input;
                break;
            }
    const InputState* input = resolve(reference);
    QString text = QString::fromStdString(button.label);
    text.replace(QStringLiteral("{title}"), input ? QString::fromStdString(input->title) : QString());
    text.replace(QStringLiteral("{number}"),
                 input ? QString::number(input->number) : QString::fromStdString(reference));
    return text.trimmed();
}

// Tells whether the state the button watches holds now. Names that are not known, and inputs that
// do not resolve, leave it dark.
bool Deck::isLit(const DeckButton& button) const
{
    const std::string& state = button.state;
    if (state.empty() || !host_.store)
        return false;
    const ProductionState& show = host_.store->state;
    const OutputsStatus& outputs = show.outputsStatus;
    if (state == "Recording")
        return outputs.recording;
    // One running stream is enough.
    if (state == "Streaming")
        return std::find(outputs.streaming.begin(), outputs.streaming.end(), true) != outputs.streaming.end();
    if (state == "External")
        return outputs.external;
    if (state == "MultiCorder")
        return outputs.multiCorder;
    if (state == "FadeToBlack")
        return show.fadeToBlack;
    if (state == "Fullscreen")
        return outputs.fullscreen;
    if (state == "PlayList")
        return outputs.playList;
    if (state.size() >= 7 && state.starts_with("Overlay")) {
        int n = 0;
        // The cap keeps a long run of digits within an int: at most 1000000 * 10 + 9 is computed
        // before it is cut again. "Overlay" without a number gives 0 and is refused below.
        for (std::size_t at = 7; at < state.size() && std::isdigit(static_cast<unsigned char>(state[at])); ++at)
            n = std::min(n * 10 + (state[at] - '0'), 1000000);
        if (n < 1 || n > int(show.overlays.size()))
            return false;
        const OverlayState& channel = show.overlays[std::size_t(n - 1)];
        if (overlayPhase(channel) == OverlayPhase::Off || !channel.input)
            return false;
        // Without a stateInput, whatever input the channel shows lights the button; the tally
        // input is not used in its place here, unlike for the Input states below.
        if (button.stateInput.empty())
            return true;
        const InputState* input = resolve(button.stateInput);
        return input && input->key == *channel.input;
    }
    if (!isInputState(state))
        return false;
    const InputState* input = resolve(button.stateInput.empty() ? button.tally : button.stateInput);
    if (!input)
        return false;
    if (state == "InputAudio")
        return !input->audio.muted;
    if (state == "InputPlaying")
        return input->state == "Running";
    if (state == "InputSolo")
        return input->audio.solo;
    if (state == "InputProgram")
        return host_.onProgram && host_.onProgram(input->key);
    if (state == "InputPreview")
        return host_.onPreview && host_.onPreview(input->key);
    return false;
}

// Without a colour of its own, a face of lightness 70 or more is brightened by half: #404B56 has
// 75. A darker one such as #4A1C1C, with 51, would hardly stand out and takes the fixed amber
// instead.
QColor Deck::litColour(const DeckButton& button)
{
    if (!button.lit.empty())
        return QColor(QString::fromStdString(button.lit));
    QColor face(QString::fromStdString(button.bg));
    if (!face.isValid())
        face = kDefaultFace;
    return face.lightness() >= 70 ? face.lighter(150) : kDarkLit;
}

int Deck::tallyOf(const DeckButton& button) const
{
    const InputState* input = resolve(button.tally);
    if (!input)
        return 0;
    // Program is asked first, so an input that is on both counts as Program.
    if (host_.onProgram && host_.onProgram(input->key))
        return 1;
    if (host_.onPreview && host_.onPreview(input->key))
        return 2;
    return 0;
}

// Sends what a view needs to draw, with labels filled in and lit colours worked out; the steps
// stay here. The page is counted from 1, while `config.page` counts from 0.
Json Deck::configJson() const
{
    Json pages = Json::array();
    for (const DeckPage& page : config.pages) {
        Json buttons = Json::array();
        for (const DeckButton& each : page.buttons) {
            if (each.empty()) {
                // An empty button keeps its place in the list, as a press names a button by its
                // position.
                buttons.push_back({{"empty", true}});
                continue;
            }
            buttons.push_back({{"label", labelText(each).toStdString()},
                               {"bg", each.bg},
                               {"fg", each.fg},
                               {"lit", colourHex(litColour(each))},
                               {"fontSize", each.fontSize}});
        }
        pages.push_back({{"name", page.name}, {"rows", page.rows}, {"cols", page.cols}, {"buttons", buttons}});
    }
    return {{"rev", rev}, {"page", config.page + 1}, {"pages", pages}};
}

const std::string& Deck::configText() const
{
    bool live = false;
    for (const DeckPage& page : config.pages)
        for (const DeckButton& each : page.buttons)
            live = live || (!each.empty() && each.label.find('{') != std::string::npos);
    // Without a placeholder in some label the stamp stays 0, so changes of the show do not cause a
    // rebuild. The reference returned holds the text only until a later call builds it anew.
    const std::uint64_t serial = live && host_.store ? host_.store->serial() : 0;
    if (configCache_.text.empty() || configCache_.rev != rev || configCache_.showSerial != serial)
        configCache_ = {.rev = rev, .showSerial = serial, .text = configJson().dump()};
    return configCache_.text;
}

// The three lists run in step with the page's buttons, empty ones included. A page out of range
// gives empty lists, and "page" in the reply is the deck's current page, not the one asked for.
Json Deck::stateJson(int page) const
{
    Json tally = Json::array();
    Json lit = Json::array();
    Json labels = Json::array();
    if (page >= 0 && page < int(config.pages.size()))
        for (const DeckButton& each : config.pages[std::size_t(page)].buttons) {
            tally.push_back(tallyOf(each));
            lit.push_back(isLit(each));
            labels.push_back(labelText(each).toStdString());
        }
    return {{"rev", rev}, {"page", config.page + 1}, {"tally", tally}, {"lit", lit}, {"labels", labels}};
}

bool Deck::handleFunction(const std::string& name, const FunctionCall& call)
{
    if (name == "DeckPress")
        deckPress(call.value());
    else if (name == "DeckPage")
        deckPage(call.value());
    else
        return false;
    return true;
}

void Deck::deckPress(const std::string& value)
{
    int pageIndex = -1;
    int buttonIndex = -1;
    std::string pageText;
    std::string buttonText;
    // "2,5" gives page index 1 and button index 4. When either side is no number from 1 up, both
    // indexes stay -1 and the whole value is searched as a label, so labels may hold commas.
    if (const std::size_t comma = value.find(','); comma != std::string::npos) {
        pageText = value.substr(0, comma);
        buttonText = value.substr(comma + 1);
        const std::optional<int> pageNumber = leadingInt(pageText);
        const std::optional<int> buttonNumber = leadingInt(buttonText);
        if (pageNumber && buttonNumber && *pageNumber >= 1 && *buttonNumber >= 1) {
            pageIndex = *pageNumber - 1;
            buttonIndex = *buttonNumber - 1;
        }
    }
    if (pageIndex < 0) {
        // Line breaks compare as blanks, so "all overlays off" finds the button labelled
        // "ALL\nOVERLAYS OFF".
        const std::string wanted = searchForm(value);
        if (wanted.empty())
            throw ApiError("DeckPress: Value = page,button or a button label");
        const int count = int(config.pages.size());
        for (int k = 0; k < count && pageIndex < 0; ++k) {
            // The search starts on the current page and wraps: on the second of three pages the
            // order is 1, 2, 0. Of equal labels the one on the current page is pressed.
            const int p = (config.page + k) % count;
            const std::vector<DeckButton>& buttons = config.pages[std::size_t(p)].buttons;
            for (int b = 0; b < int(buttons.size()); ++b) {
                const DeckButton& each = buttons[std::size_t(b)];
                if (each.empty())
                    continue;
                // Matches the label as written, placeholders included, or as it is shown now.
                if (searchForm(each.label) == wanted || searchForm(labelText(each).toStdString()) == wanted) {
                    pageIndex = p;
                    buttonIndex = b;
                    break;
                }
            }
        }
        if (pageIndex < 0)
            throw ApiError("DeckPress: no button labelled \"" + value + "\"");
        pageText = std::to_string(pageIndex + 1);
        buttonText = std::to_string(buttonIndex + 1);
    } else if (!button(pageIndex, buttonIndex)) {
        throw ApiError("DeckPress: no button " + buttonText + " on page " + pageText);
    }
    const std::vector<std::string> errors = press(pageIndex, buttonIndex);
    // The caller gets the first failure only, though the steps after it have run as well.
    if (!errors.empty())
        throw ApiError(errors.front());
}

void Deck::deckPage(const std::string& value)
{
    const std::string wanted = lowerAscii(value);
    const int count = int(config.pages.size());
    int index = -1;
    if (count > 0 && wanted == "next") {
        index = (config.page + 1) % count;
    } else if (count > 0 && (wanted == "previous" || wanted == "prev")) {
        // Adding `count` keeps the remainder from going negative: from page 0 of 3, (0 + 3 - 1) %
        // 3 is 2, the last page.
        index = (config.page + count - 1) % count;
    } else {
        int number = 0;
        // A number from 1 up is the page's place. 0 gives index -1 and so goes on to the names, of
        // which the last equal one is taken.
        if (wholeDecimal(value, number))
            index = number - 1;
        if (index < 0)
            for (int p = 0; p < count; ++p)
                if (lowerAscii(config.pages[std::size_t(p)].name) == wanted)
                    index = p;
        if (index < 0 || index >= count)
            throw ApiError("DeckPage: no page " + value);
    }
    setPage(index);
}

}  // namespace kvn
