// The Source panel of a web page input: the address and the page's
// history through the browser functions, its window to interact with, and
// the page size and style sheet, which reach the input only through Apply.
#include "engine/engine.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/kit/settings_widgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace kvn {

void InputSettingsWindow::buildWebPageSection(QGroupBox* box)
{
    // As the cast is unchecked, the group box must already have a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(box->layout());
    auto* url = new QLineEdit(box);
    auto* navigate = new QPushButton(QStringLiteral("Navigate"), box);
    auto* urlRow = hbox();
    urlRow->addWidget(rowLabel(QStringLiteral("URL"), 70));
    urlRow->addWidget(url, 1);
    urlRow->addWidget(navigate);
    layout->addLayout(urlRow);

    // One history button: its caption, the function it calls and an optional tool tip, null when
    // there is none. A further button needs just another entry in the table below, provided its
    // function takes the input key alone.
    struct PageButton {
        const char* text;
        const char* function;
        const char* toolTip;
    };
    constexpr PageButton kPageButtons[] = {
        {"Back", "BrowserBack", nullptr},
        {"Forward", "BrowserForward", nullptr},
        {"Reload", "BrowserReload", nullptr},
        {"Interact", "BrowserInteract", "Open the page in a window to click / type into it"},
    };
    auto* history = hbox();
    history->addSpacing(76);
    for (const PageButton& entry : kPageButtons) {
        auto* button = new QPushButton(QString::fromUtf8(entry.text), box);
        if (entry.toolTip)
            button->setToolTip(QString::fromUtf8(entry.toolTip));
        history->addWidget(button);
        // The function name is captured as a pointer to a string literal, which lives as long as
        // the program. Capturing the entry by reference would leave the handler with a dangling
        // reference once this method returns, as the table is local.
        connect(button, &QPushButton::clicked, this,
                [this, function = entry.function] { engine_.tryExecute(makeFunctionCall(function, inputKey)); });
    }
    history->addStretch(1);
    layout->addLayout(history);

    auto* width = new QSpinBox(box);
    // The ranges also apply to what is loaded: a stored width of 10 appears as 16, and the next
    // Apply then stores 16.
    width->setRange(16, 7680);
    auto* height = new QSpinBox(box);
    height->setRange(16, 4320);
    auto* sizeRow = hbox();
    sizeRow->addWidget(rowLabel(QStringLiteral("Width"), 70));
    sizeRow->addWidget(width);
    sizeRow->addWidget(new QLabel(QStringLiteral("Height"), box));
    sizeRow->addWidget(height);
    sizeRow->addStretch(1);
    layout->addLayout(sizeRow);

    auto* css = new QPlainTextEdit(box);
    css->setMaximumHeight(70);
    auto* apply = new QPushButton(QStringLiteral("Apply"), box);
    auto* cssRow = hbox();
    cssRow->addWidget(rowLabel(QStringLiteral("CSS"), 70));
    cssRow->addWidget(css, 1);
    cssRow->addWidget(apply);
    layout->addLayout(cssRow);

    // The address is read when the handler runs, and spaces around it are cut off. The button and
    // the Enter key share this one handler. Nothing is written to the settings here; the field
    // follows the input at a later refresh, once it has lost the focus.
    const auto go = [this, url] {
        engine_.tryExecute(makeFunctionCall("BrowserNavigate", inputKey, url->text().trimmed().toStdString()));
    };
    connect(navigate, &QPushButton::clicked, this, go);
    connect(url, &QLineEdit::returnPressed, this, go);
    connect(apply, &QPushButton::clicked, this, [this, width, height, css] {
        // The widgets are read first and their values captured by copy, so the edit function
        // itself works on plain values and the input only.
        edit([w = width->value(), h = height->value(), sheet = css->toPlainText().toStdString()](InputState& in) {
            // Existing browser settings are changed in place, which keeps any other members they
            // have; an input without them gets a default set first.
            BrowserSettings& page = in.source.browser ? *in.source.browser : in.source.browser.emplace();
            page.width = w;
            page.height = h;
            page.css = sheet;
        });
    });

    // The size and the style sheet are loaded once: what the user types
    // there stays until Apply stores it.
    auto loaded = std::make_shared<bool>(false);
    // The flag is shared because this function outlives the method and cannot change a variable it
    // has captured by copy.
    onRefresh([=](const InputState& in) {
        // The web page module keeps the page's address in the path; a url
        // (a preset's) comes first.
        if (!hasEditFocus(url))
            showText(url, QString::fromStdString(in.source.url.value_or(in.source.path.value_or(""))));
        // The address above follows the input on every refresh, but the rest runs on the first one
        // only. Without this return each refresh would throw away a size or style sheet that is
        // typed but not yet applied.
        if (*loaded)
            return;
        *loaded = true;
        // An input without browser settings shows the defaults; they are not stored until Apply is
        // pressed.
        const BrowserSettings page = in.source.browser.value_or(BrowserSettings{});
        const QSignalBlocker blockWidth(width), blockHeight(height), blockCss(css);
        width->setValue(page.width);
        height->setValue(page.height);
        css->setPlainText(QString::fromStdString(page.css));
    });
}

}  // namespace kvn
