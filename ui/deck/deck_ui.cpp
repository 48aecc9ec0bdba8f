// The Button Deck's set-up in the user interface: the dialog "buttonDeck"
// and the functions that show the window and drive it from test scripts.
#include "ui/deck/deck_ui.h"

#include "app/module_context.h"
#include "app/module_registry.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "remote/deck/deck.h"
#include "ui/kit/buttons.h"
#include "ui/windows/window.h"

#include <QCoreApplication>
#include <QTimer>

namespace kvn {
namespace {

constexpr const char* kShowHide = "DeckShowHide";
constexpr const char* kEditor = "__DeckEditor";
constexpr const char* kEdit = "__DeckEdit";

void showOrHide(Deck& deck)
{
    // A window that exists but is hidden takes the other branch and is opened.
    if (QWidget* window = deckWindow(); window && window->isVisible())
        window->close();
    else
        openDeckWindow(deck);
}

// Not a number, or below 2: button 1.
int buttonNumber(const std::string& value)
{
    const std::optional<int> number = leadingInt(value);
    return number && *number >= 2 ? *number : 1;
}

void flipEdit()
{
    QWidget* window = deckWindow();
    if (!window)
        return;
    // The button is found by its caption, so a different caption in the window would leave this
    // function without effect. Without a window there is nothing to flip.
    for (Btn* button : window->findChildren<Btn*>())
        if (button->text() == QLatin1String("Edit"))
            button->setChecked(!button->isChecked());
}

}  // namespace

// Returns false for a name it does not know, so a caller can try elsewhere. True means that the
// step was queued, not that it has run.
bool handleDeckUiFunction(Deck& deck, const std::string& name, const FunctionCall& call)
{
    // The step outlives this call: it holds the deck by reference, so the deck must still exist
    // when the event loop gets to it. The button number is worked out at once, as call is only
    // borrowed, while the current page is read when the step runs. A value of "3" opens the button
    // with index 2.
    std::function<void()> step;
    if (name == kShowHide)
        step = [&deck] { showOrHide(deck); };
    else if (name == kEditor)
        step = [&deck, n = buttonNumber(call.value())] { openDeckButtonEditor(deck, deck.config.page, n - 1); };
    else if (name == kEdit)
        step = &flipEdit;
    else
        return false;
    // Never build a window inside the engine's dispatch.
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(step));
    return true;
}

void initDeckUi(const ModuleContext& context, Deck& deck)
{
    // Registered ahead of the check below, so the dialog is available without a function registry
    // too.
    context.dialogs.add({"buttonDeck", [&deck] { openDeckWindow(deck); }});
    if (!context.functions)
        return;
    // Captures the name as a bare pointer, which holds because the names passed in are string
    // literals that last for the whole run.
    const auto step = [&deck](const char* name) {
        return [&deck, name](const FunctionCall& call) { handleDeckUiFunction(deck, name, call); };
    };
    context.functions->add(
        "Remote", {{.name = kShowHide,
                    .category = "Remote",
                    .help = "Show or hide the Button Deck window.",
                    .runCall = step(kShowHide)},
                   {.name = kEditor, .params = {FunctionParam::Value}, .runCall = step(kEditor),
                    .role = FunctionRole::Hidden},
                   {.name = kEdit, .runCall = step(kEdit), .role = FunctionRole::Hidden}});
}

}  // namespace kvn
