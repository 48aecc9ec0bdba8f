#pragma once
// Which of our input types a vendor Input element stands for (its Type code
// first, then what its attributes and text say), and the vendor's form of
// the paths we write back. Plain values.
#include "interop/xml_tree.h"

#include "model/json.h"

#include <functional>
#include <string>

namespace kvn {
struct InputState;
struct TitleState;
}  // namespace kvn

namespace kvn::vmixio {

struct Report;

// What the input element reader hands the kind reader.
struct KindCtx {
    std::function<QString(const QString&)> resolveFile;    // records missing and found media itself
    std::function<QString(const QString&)> resolveFolder;  // empty: not found
    // A path made absolute against the preset's folder; empty for one into a
    // system folder (MediaSearch::refused).
    std::function<QString(const QString&)> anchor;
    Report* report = nullptr;
    int inputNumber = 0;
    Json* storedEntry = nullptr;  // the input's stored entry, extended in place
    double outputFrameRate = 0;   // the preset's, 0 when it names none
    // The titles module's fresh state for a title file or template (may be empty).
    std::function<TitleState(const std::string&)> titleState;
};

// Our input type; `known` false when neither the code nor the element told.
std::string kindOfElement(const XNode& element, const QString& text, bool& known);

// The kind's own attributes and text of the element into the input (its
// type and title already set): media files, slide settings, titles (file
// and template), virtual sets, image sequences, the replay folder with its
// replay2.xml, capture devices and network sources. Other kinds keep their
// elements as read.
void readKind(const XNode& element, InputState& input, KindCtx& ctx);
// The same back into the element, changed only where it no longer matches
// the input. `titleName` names a built-in title template (may be empty);
// `frameRate` is the output's (0: the live settings', on the GUI thread).
void writeKind(XNode& element, const InputState& input, const Json* storedEntry,
               const std::function<std::string(const std::string&)>& titleName = {}, double frameRate = 0);

// A path as the vendor writes it: backslashes, unless it is a URL.
QString vendorPath(const QString& path);
// The vendor's own text for a path we hold, when the input's stored entry
// says it was read from there ("resolved" equal to path, with "path");
// else vendorPath of it.
QString vendorPathOf(const Json* storedEntry, const std::string& path);
// Sets the element's text when it differs (dropping children); an empty
// text is written as an open and close pair.
void setTextIfChanged(XNode& element, const QString& text);

}  // namespace kvn::vmixio
