#pragma once
// The "Placeholder" input: a labelled slate that stands in for a source the
// show does not have yet (a guest, a camera arriving later). Its params
// hold {"role", "colour"}; its source draws the slate once per change of
// either, never per frame. The Add Input page "Placeholder" makes one, and
// production templates make one per unbound role. GUI thread.
#include "app/input_pages.h"

#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <string>

class QWidget;

namespace kvn {

class Engine;
class Source;
struct InputState;

// The kind's type name.
inline constexpr char kPlaceholderType[] = "Placeholder";

// The eight slate colours, "Colour 1" to "Colour 8"; a role's index picks
// its colour modulo 8.
extern const std::array<const char*, 8> slatePalette;
const char* slateColour(int index);

// The slate at width x height: the role in capitals, "PLACEHOLDER" and the
// hint, on stripes over a gradient of `colour` (#1F4E79 when it is no colour).
QImage drawSlate(const QString& role, const QString& colour, int width, int height);

// The role and colour a placeholder shows: params "role", else the title;
// params "colour", else #1F4E79. Members that are not text read as missing.
struct SlateText {
    QString role;
    QString colour;
    bool operator==(const SlateText&) const = default;
};
SlateText slateText(const InputState& input);

// The running source of a placeholder input.
std::unique_ptr<Source> makePlaceholderSource(const InputState& input);

// Adds a placeholder titled `role` in the palette colour of `index`; its key.
std::string addPlaceholder(Engine& engine, const std::string& role, int index);

// The Add Input page: a name, a colour and the slate's preview; its maker
// refuses an empty name with "Please enter a name.".
QWidget* placeholderPage(InputPageMaker& maker);
// What the page's OK makes of a name and a palette index.
std::vector<NewInput> collectPlaceholder(const QString& name, int colourIndex, QString& error);

}  // namespace kvn
