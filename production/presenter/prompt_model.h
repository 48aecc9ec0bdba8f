#pragma once
// The Teleprompter input's parameter record and its script: the record
// lives as the JSON object `params` of the input's source and changes only
// through Prompters::editPrompter (prompt_scroll.h). A script is plain text,
// one paragraph per line; a line starting with "#" is a heading and starts a
// section. Any thread, except prompterParamsFor (GUI thread).
#include "model/json.h"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace kvn {
struct InputState;
class Store;
}  // namespace kvn

namespace kvn::presenter {

// The Teleprompter input type; the one place the presenter names it.
inline constexpr std::string_view kTeleprompterType = "Teleprompter";

struct PrompterParams {
    std::string text;  // the script
    std::string file;  // where it was last loaded from; empty when typed or set by a function
    std::string font = "Arial";
    std::string align = "Left";  // "Center" centres every line
    double size = 72;            // pixels at 1080 lines
    double lineSpacing = 1.35;   // used clamped to 0.8 .. 4
    double margin = 10;          // percent of the width a side, used clamped to 0 .. 40
    double speed = 60;           // lines per minute; negative scrolls back
    bool bold = true;
    bool mirrorH = false;
    bool mirrorV = false;
    std::string textColour = "#FFFFFF";
    std::string bgColour = "#000000";
    std::string markerColour = "#FFD800";
    std::string headingColour = "#00B4FF";
    double bgOpacity = 100;
    bool marker = true;
    bool dimOutside = true;
    bool endMarker = true;
    bool uppercase = false;
    double markerPos = 33;  // percent of the height, used clamped to 5 .. 95
    double markerHeight = 1.2;
    int countdown = 3;  // seconds before a scroll from the top; 0: none
    double pos = 0;     // the persisted position in lines
    int posRev = 0;     // raised with every persisted position
};
KVN_DECLARE_RECORD(PrompterParams);

PrompterParams readPrompterParams(const Json& params);  // not an object: the defaults
PrompterParams readPrompterParams(const InputState& input);
// The defaults for a key that names no input.
PrompterParams prompterParamsFor(const Store& store, const std::string& key);
Json prompterParamsJson(const PrompterParams& params);
// What a new Teleprompter input carries: the defaults with the default script.
PrompterParams newPrompterParams();

// The four-section script new inputs start with.
const std::string& defaultScript();

// CR LF and lone CR become LF.
QString normaliseLineEnds(QString text);
// The script's paragraphs: split at LF, empty parts kept (an empty text is
// one empty paragraph).
QStringList scriptParagraphs(const QString& text);

enum class ParagraphKind { Body = 0, Heading = 1, Blank = 2, End = 3 };
// The kind of a paragraph; for a heading `name` (may be null) gets the text
// after its "#" marks, trimmed.
ParagraphKind paragraphKind(const QString& paragraph, QString* name);

}  // namespace kvn::presenter
