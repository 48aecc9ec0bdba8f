#pragma once
// Production templates: nine show skeletons, each one input per role (a
// placeholder unless an existing input is bound to the role), one Colour
// background per Multi-Box layout with the role inputs in its boxes, and a
// lower third, a "Starting Soon" clock or a scoreboard where the program
// has them. Reached by "QuickSetup" and the Quick Setup window. GUI thread.
#include <string>
#include <vector>

namespace kvn {

class Engine;
class SourceRegistry;
struct FunctionCall;

struct TemplateLayout {
    std::string name;        // the title of its background input
    std::string layout;      // a layout of the Multi-Box catalogue
    std::vector<int> boxes;  // role indices in box order
};

struct ProductionTemplate {
    std::string name;  // shown, and what QuickSetup matches by its beginning
    std::string description;
    std::vector<std::string> roles;  // role i gets palette colour i
    std::vector<TemplateLayout> layouts;
    bool lowerThird = false;
    bool countdown = false;
    bool scoreboard = false;
};

// The nine templates, in the order QuickSetup tries them and the window lists them.
const std::vector<ProductionTemplate>& productionTemplates();

// The first template whose name begins with `value`, compared without
// case; null for an empty value or none.
const ProductionTemplate* findTemplate(const std::string& value);

// Adds the template's inputs to the show (never clears it): role i uses
// bindings[i] when it is a non-empty key, else a new placeholder; then the
// layout inputs when `makeLayouts`, the title and graphics inputs when
// `addTitles` (those whose kind `sources` can make). The first role goes
// to Preview.
void buildTemplate(Engine& engine, const SourceRegistry* sources, const ProductionTemplate& production,
                   const std::vector<std::string>& bindings, bool makeLayouts, bool addTitles);

// The lower third's title template: the first whose name or category
// mentions "lower" or "name", else the first; empty without a title catalogue.
std::string lowerThirdTemplateId();

// "QuickSetup": Value = a template name's beginning, optionally followed by
// "|" and the inputs (number, title or key) for its roles, separated by
// commas. Throws ApiError "Unknown template: <Value>" or "Input not found: <text>".
void handleQuickSetup(Engine& engine, const SourceRegistry* sources, const FunctionCall& call);

}  // namespace kvn
