#include "ui/osc/remote_functions.h"

#include "app/module_context.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "ui/windows/message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QStringList>

namespace kvn {
namespace {

void activateShortcut(const QString& value)
{
    QWidget* main = mainWindow();
    const QKeySequence wanted = QKeySequence::fromString(value, QKeySequence::NativeText);
    QStringList names;
    if (main)
        for (QShortcut* shortcut : main->findChildren<QShortcut*>()) {
            names << shortcut->key().toString(QKeySequence::PortableText);
            if (shortcut->key() == wanted) {
                Q_EMIT shortcut->activated();
                return;
            }
        }
    throw ApiError(("No shortcut " + value + " (have: " + names.join(QStringLiteral(", ")) + ")").toStdString());
}

// The first visible window whose title holds parts[0] and that `act`
// finds its widget in.
template <class Act>
void inWindows(const QString& value, const QStringList& parts, Act act)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle().contains(parts[0]) && act(window))
            return;
    throw ApiError(("Not found: " + value).toStdString());
}

bool clickIn(QWidget* window, const QString& text)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text() == text) {
            button->click();
            return true;
        }
    return false;
}

bool setTextIn(QWidget* window, const QStringList& parts)
{
    if (parts.size() < 3)
        return false;
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        if (edit->isVisible() && edit->placeholderText() == parts[1]) {
            edit->setText(parts[2]);
            return true;
        }
    return false;
}

}  // namespace

bool handleRemoteFunction(const std::string& name, const FunctionCall& call)
{
    const QString value = QString::fromStdString(call.value());
    if (name == "__RemoteShortcut") {
        activateShortcut(value);
        return true;
    }
    if (name != "__RemoteClick" && name != "__RemoteSetText")
        return false;
    const QStringList parts = value.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        throw ApiError("Value = window|button");
    if (name == "__RemoteClick")
        inWindows(value, parts, [&](QWidget* window) { return clickIn(window, parts[1]); });
    else
        inWindows(value, parts, [&](QWidget* window) { return setTextIn(window, parts); });
    return true;
}

void registerRemoteFunctions(const ModuleContext& context)
{
    if (!context.functions)
        return;
    std::vector<FunctionRegistration> functions;
    for (const char* hidden : {"__RemoteShortcut", "__RemoteClick", "__RemoteSetText"})
        functions.push_back({.name = hidden,
                             .params = {FunctionParam::Value},
                             .runCall = [name = std::string(hidden)](const FunctionCall& call) {
                                 handleRemoteFunction(name, call);
                             },
                             .role = FunctionRole::Hidden});
    context.functions->add("Remote", std::move(functions));
}

}  // namespace kvn
