#pragma once
// The draw functions of the built-in templates, made by factories that
// capture their settings; geometry is designed at 1920 wide and scaled.
#include "titles/draw_ctx.h"

#include <QColor>
#include <functional>
#include <string>
#include <utility>

namespace kvn::titles {

using DrawFn = std::function<void(DrawCtx&)>;
using Pair = std::pair<QColor, QColor>;  // primary, secondary

DrawFn lowerThird(int style, const std::string& headline, const std::string& description, const Pair& colours);
DrawFn ticker(const Pair& colours, const std::string& variant, bool withTitle);
DrawFn textTpl(bool centreX, bool centreY, const std::string& effect);
DrawFn timerTpl(const std::string& position, const std::string& colour);
DrawFn scoreBar();
DrawFn lineupPanel();
DrawFn socialCard();
DrawFn stripeWipe(const Pair& colours);
DrawFn twoWindowFrame();
DrawFn verticalWrapper(DrawFn inner);
DrawFn fallbackDrawer();

}  // namespace kvn::titles
