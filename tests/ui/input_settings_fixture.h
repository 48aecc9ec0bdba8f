#pragma once
// What the Input Settings window's tests share: the program's store with an
// engine that is not started, emptied of inputs first; windows opened and
// settled through the event loop, and closed again at the end.
#include "app/input_settings_tabs.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/kit/labels.h"
#include "ui/kit/settings_widgets.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

namespace kvn {

class InputSettingsFixture : public ::testing::Test {
protected:
    InputSettingsFixture() { store().patch([](ProductionState& show) { show.inputs.clear(); }, false); }
    ~InputSettingsFixture() override
    {
        for (InputState& input : store().state.inputs)
            if (InputSettingsWindow* window = InputSettingsWindow::find(input.key))
                window->close();
        settle();
    }
    static Engine& engine() { return Engine::instance(); }
    static Store& store() { return engine().store(); }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    InputSettingsWindow* open(const std::string& key, const QString& tab = {})
    {
        InputSettingsWindow::open(engine(), &tabs, key, tab);
        settle();
        return InputSettingsWindow::find(key);
    }
    template <typename T>
    static T* withText(QWidget* root, const QString& text)
    {
        for (T* widget : root->findChildren<T*>())
            if (widget->text() == text)
                return widget;
        return nullptr;
    }

    InputSettingsTabRegistry tabs;
};

// The pages of Colour inputs: inputs added by title, found again by key,
// and a page's slider box by its caption.
class ColourInputPages : public InputSettingsFixture {
protected:
    std::string add(const std::string& title)
    {
        return engine().inputList().addInput("Colour", InputSource{}, title).key;
    }
    InputState& in(const std::string& key) { return *store().inputByKey(key); }
    static SliderBox* slider(QWidget* root, const QString& caption)
    {
        for (SliderBox* box : root->findChildren<SliderBox*>())
            if (box->caption->text() == caption)
                return box;
        ADD_FAILURE() << "no slider " << caption.toStdString();
        return nullptr;
    }
};

}  // namespace kvn
