#pragma once
// Drawing a teleprompter frame: the background pass (backdrop and reading
// band), the text pass (body lines, headings with their band and bar, the
// end marker) and the overlay pass (dimming, band edges, arrows and the
// countdown). The source draws the text pass once per tile and then only
// moves the tiles; drawPrompter draws a whole frame at once. Any thread;
// nothing here keeps state.
#include "production/presenter/prompt_layout.h"

class QPainter;

namespace kvn::presenter {

// The centre of the reading line and the band's height, in pixels.
struct ReadingLine {
    double centre = 0;
    double height = 0;
};
ReadingLine readingLine(const PrompterParams& params, const PLayout& layout, int frameHeight);

// The top of line 0 for a position: line `pos` centred on the reading line.
double firstLineTop(const PrompterParams& params, const PLayout& layout, int frameHeight, double pos);

void backgroundPass(QPainter& painter, int width, int height, const PrompterParams& params, const PLayout& layout);
// Lines first .. end - 1 that exist, the top of line `first` at `yFirst`.
void textPass(QPainter& painter, const PrompterParams& params, const PLayout& layout, int first, int end,
              double yFirst);
// `countdownMs` > 0 draws the countdown over everything.
void overlayPass(QPainter& painter, int width, int height, const PrompterParams& params, const PLayout& layout,
                 double countdownMs);

// One whole frame of `width` x `height` at `pos`, mirrored as the
// parameters say.
void drawPrompter(QPainter& painter, int width, int height, const PrompterParams& params, const PLayout& layout,
                  double pos, double countdownMs);

}  // namespace kvn::presenter
