#pragma once
// One vendor Input element against one of our inputs: the attributes every
// input has (title, key, state, range, click actions, tally, list items,
// triggers), with the kind's own attributes through readKind and writeKind,
// and the sound, picture, layer and trigger attributes through their own
// readers and writers. The element as read is kept in the input's stored
// entry, and writing starts from it while it still fits the input, so what
// we do not model goes back as it came. GUI thread.
#include "interop/media_search.h"
#include "interop/xml_tree.h"

#include "model/json.h"

#include <functional>
#include <map>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>  // the stored entries are kept by value

namespace kvn {
struct InputState;
struct TitleState;
}  // namespace kvn

namespace kvn::vmixio {

// The import of one preset document.
struct Ctx {
    explicit Ctx(const QString& baseFolder) : search(baseFolder) {}
    Report report;
    Json stored = Json::object();  // input key -> stored entry
    double outputFrameRate = 0;    // the preset's output format; 0: none named
    MediaSearch search;            // one walk of the preset's folder per import
    std::function<TitleState(const std::string&)> titleState;
    std::map<QString, QString> numbers;  // input number ("1", "2", ...) -> the key it was read with
};

// The writing of one preset document.
struct WriteCtx {
    std::map<std::string, int> numbers;  // input key -> number in the file; every written input has one
    const std::vector<InputState>* inputs = nullptr;
    const std::map<std::string, std::string>* types = nullptr;  // input key -> type
    const Json* stored = nullptr;                               // input key -> stored entry
    Report* report = nullptr;
    std::function<std::string(const std::string&)> titleName;
    double frameRate = 0;  // the output's; 0: the live settings' (GUI thread)
};

InputState readInput(const XNode& element, int number, Ctx& ctx);
// Fills `element` (the caller passes an empty node) and returns it.
// Throws std::out_of_range when the numbers have no entry for the input.
XNode& writeInput(XNode& element, const InputState& input, WriteCtx& ctx);

}  // namespace kvn::vmixio
