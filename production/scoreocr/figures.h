#pragma once
// Printed figures read by their shapes: glyphs of a prepared region matched
// against digits drawn from common fonts and against shapes learned from
// earlier reads. The library is the one shared state of region reading;
// its mutex is held for one match or one learning, never with another lock.
#include "production/scoreocr/text_prep.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kvn::ocr {

namespace figs {

struct Template {
    char ch = 0;
    GlyphDescriptor descriptor{};
};

class Library {
public:
    static Library& instance();  // created on first use, kept until exit
    // Draws the templates once (the caller holds `mutex`).
    void prepare();

    std::mutex mutex;
    bool prepared = false;
    std::vector<Template> templates;
    std::map<char, std::vector<GlyphDescriptor>> learned;  // at most 8 per character, oldest first
};

// The families tried, in order; one passes only when the system resolves
// it to a family named like it.
const std::vector<std::string>& templateFamilies();

}  // namespace figs

struct FigureMatch {
    char ch = 0;  // 0: no character
    double score = 0.0;
};
FigureMatch matchFigure(const GlyphDescriptor& descriptor, bool strict);

struct FigureRead {
    std::string text;                   // empty when the read failed
    std::optional<double> confidence;   // set only when it succeeded
};
FigureRead readFigures(const TextPrep& prep, bool strict);
void learnFigures(const TextPrep& prep, const std::string& text);

}  // namespace kvn::ocr
