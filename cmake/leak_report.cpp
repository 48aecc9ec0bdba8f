#include "leak_report.h"

#include <cstdlib>
#include <vector>

namespace kvn::sanitizer {
namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

std::string_view trimLeft(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// The allocator's own frames: the interceptor, and anything else inside the
// sanitizer runtime (with or without its debug information installed).
bool isAllocatorFrame(std::string_view frame)
{
    return contains(frame, "libasan") || contains(frame, "libsanitizer/") || contains(frame, "__interceptor_");
}

struct Record {
    long bytes = 0;
    std::vector<std::string_view> frames;
};

// A frame the symbolizer could put no name to, "#1 0x7f..  (<unknown
// module>)" or "#1 0x7f..  (/lib/libx.so+0x1ecb3)"; a named one reads
// "#1 0x7f.. in name ...".
bool isNameless(std::string_view frame)
{
    const size_t address = frame.find(" 0x");
    if (address == std::string_view::npos)
        return false;
    const size_t after = frame.find(' ', address + 1);
    return after != std::string_view::npos && frame.substr(after, 3) == "  (";
}

// Allocated by code without frame pointers or a name, and the walk ended
// there: once that code is unmapped its address may even be put down to
// whatever was mapped there later (a file the symbolizer read), so the
// module named is no evidence either way.
bool fromGeneratedCode(const Record& r)
{
    size_t i = 0;
    // A nameless frame is never the allocator's, whatever module its
    // address now falls in: the sanitizer's own libraries may be mapped over
    // the generated code's old pages too.
    while (i < r.frames.size() && isAllocatorFrame(r.frames[i]) && !isNameless(r.frames[i]))
        ++i;
    return i + 1 == r.frames.size() && isNameless(r.frames[i]);
}

// The report runs from the "=====" rule above its ERROR line to the end of
// its SUMMARY line; the rest is what other threads wrote meanwhile.
void splitReport(std::string_view text, LeakVerdict& v)
{
    const size_t error = text.find("ERROR: LeakSanitizer");
    if (error == std::string_view::npos) {
        v.rest = text;
        return;
    }
    size_t begin = text.rfind('\n', error);
    begin = begin == std::string_view::npos ? 0 : begin + 1;
    if (begin >= 2) {
        const size_t above = text.rfind('\n', begin - 2);
        const size_t ruleStart = above == std::string_view::npos ? 0 : above + 1;
        if (startsWith(text.substr(ruleStart), "====="))
            begin = ruleStart;
    }
    size_t end = text.size();
    const size_t summary = text.find("SUMMARY:", error);
    if (summary != std::string_view::npos) {
        const size_t eol = text.find('\n', summary);
        end = eol == std::string_view::npos ? text.size() : eol + 1;
    }
    v.report = text.substr(begin, end - begin);
    v.rest = std::string(text.substr(0, begin)) + std::string(text.substr(end));
}

std::vector<Record> readRecords(std::string_view report)
{
    std::vector<Record> records;
    bool inRecord = false;
    for (std::string_view line : lines(report)) {
        const std::string_view t = trimLeft(line);
        if (startsWith(t, "Direct leak of ") || startsWith(t, "Indirect leak of ")) {
            Record r;
            r.bytes = std::strtol(std::string(t.substr(t.find(" of ") + 4)).c_str(), nullptr, 10);
            records.push_back(r);
            inRecord = true;
        } else if (inRecord && startsWith(t, "#")) {
            records.back().frames.push_back(t);
        } else {
            inRecord = false;
        }
    }
    return records;
}

}  // namespace

LeakVerdict judgeLeakReport(std::string_view text)
{
    LeakVerdict v;
    splitReport(text, v);
    const std::vector<Record> records = readRecords(v.report);
    if (records.empty())
        return v;  // leaks were found but the report could not be read: fail
    v.fails = false;
    for (const Record& r : records) {
        if (fromGeneratedCode(r)) {
            ++v.ignoredRecords;
            v.ignoredBytes += r.bytes;
        } else {
            v.fails = true;
        }
    }
    return v;
}

}  // namespace kvn::sanitizer
