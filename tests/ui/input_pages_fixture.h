#pragma once
// What the tests of the Add Input dialog's pages share: an engine of their
// own (not started) over an empty show, a page by kind, its collector's
// answer, and a control found by its text.
#include "engine/engine.h"
#include "engine/simulated_frame_clock.h"
#include "model/store.h"
#include "ui/inputselect/input_select_dialog.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace kvn::test {

template <typename Control>
Control* named(QWidget* page, const QString& text)
{
    for (Control* control : page->findChildren<Control*>())
        if (control->text() == text)
            return control;
    return nullptr;
}

class InputPagesTest : public ::testing::Test {
protected:
    InputPagesTest()
    {
        store.state.inputs.clear();
        engine = std::make_unique<Engine>(store, std::make_unique<SimulatedFrameClock>());
    }
    static QWidget* page(InputSelect& dialog, const QString& kind)
    {
        dialog.selectKind(kind);
        return dialog.pages.at(kind);
    }
    static std::vector<InputSpec> collect(InputSelect& dialog, QString& error)
    {
        error.clear();
        return dialog.collectors.at(dialog.currentKind())(error);
    }

    Store store;
    std::unique_ptr<Engine> engine;
};

}  // namespace kvn::test
