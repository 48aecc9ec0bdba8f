#pragma once
// The stand-in module's windows: the shared meeting windows with the
// texts made of its words. GUI thread.
namespace kvn::meeting {
struct ModuleUi;
}

namespace kvn::standin {

meeting::ModuleUi& standinUi();

}  // namespace kvn::standin
