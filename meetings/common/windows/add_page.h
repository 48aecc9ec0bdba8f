#pragma once
// A meeting module's page of the Add Input dialog: a link field with Paste
// Link and two notes. OK adds one module input carrying the module's
// meeting; with a new link (or a stored one while idle) the meeting is
// joined 300 ms later, without any link the Setup window opens 400 ms
// later, once the dialog has added the input. GUI thread.
#include "app/input_pages.h"

#include <QPointer>
#include <vector>

class QLineEdit;
class QWidget;

namespace kvn::meeting {

struct ModuleUi;

// The page (no parent); sets `maker` to makeInputs over its link field.
QWidget* buildAddPage(ModuleUi& ui, InputPageMaker& maker);
// The one new input, or none with the module's not-a-link text in `error`
// when the field holds text without a link. A field that is gone counts
// as empty.
std::vector<NewInput> makeInputs(ModuleUi& ui, const QPointer<QLineEdit>& linkField, QString& error);

}  // namespace kvn::meeting
