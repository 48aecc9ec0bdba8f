#pragma once
// Input kinds that modules add to the Add Input dialog: each brings a page
// whose maker turns the operator's choices into new inputs. Filled by
// module inits on the GUI thread; readers never change the list.
#include "model/input_source.h"
#include "model/registry.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace kvn {

// One input to create; an empty title lets the engine derive one.
struct NewInput {
    std::string type;
    InputSource source;
    std::string title;
};

// What a page leaves for the dialog's OK: the inputs to add, or none with
// the reason in `error`.
using InputPageMaker = std::function<std::vector<NewInput>(QString& error)>;

struct InputPageEntry {
    QString title;                                   // the kind's name in the dialog
    QString icon;                                    // a name of the program's icon set; may be empty
    std::function<QWidget*(InputPageMaker&)> page;   // builds the page and stores its maker
    bool inAddMenu = false;                          // also in the main window's Add Input menu
    QString after;                                   // the built-in kind it follows; empty: after all
};

// Pages are named by their title (UTF-8).
inline std::string registryName(const InputPageEntry& entry) { return entry.title.toStdString(); }

// In registration order; a repeated title is listed again.
class InputPageRegistry : public Registry<InputPageEntry, OnDuplicate::KeepAll> {};

// The process-wide pages, created on first use.
InputPageRegistry& uiHookRegistry();

}  // namespace kvn
