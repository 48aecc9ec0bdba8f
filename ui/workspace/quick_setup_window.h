#pragma once
// The Quick Setup window: the production templates as a gallery, for the
// chosen one a source per role (a new placeholder or an existing input),
// the options (layouts, titles, a new production first) and Create. One
// window at a time; GUI thread.
#include <QImage>

namespace kvn {

class Engine;
class SourceRegistry;
struct ProductionTemplate;

// The template's first layout at the default layout style, each box in the
// colour its role's placeholder gets, on #14191E.
QImage templateThumbnail(const ProductionTemplate& production, int width, int height);

// Opens the window, or raises the open one.
void openQuickSetup(Engine& engine, const SourceRegistry* sources);

}  // namespace kvn
