/*
 * Checks how judgeLeakReport tells leaks that must fail a run from leaks it may leave out. Stack
 * frames kept as text are joined by record() into leak records, and report() wraps those in the
 * header and summary of a whole report. The first test compares verdicts and counts over a table
 * of such reports. The second puts other output around a report and checks how the text is
 * divided.
 */
#include "leak_report.h"

#include <gtest/gtest.h>

namespace {

using kvn::sanitizer::judgeLeakReport;

const char* kCalloc = "    #0 0x7f57ee8b83b7 in __interceptor_calloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:77\n";
// The allocator's frame without a source position, just a plain name and a module offset. It has
// to be recognised as the allocator just as kCalloc is.
const char* kMallocBare = "    #0 0x7f57ee8b83b7 in malloc (/lib/x86_64-linux-gnu/libasan.so.8+0xd9c18)\n";
const char* kGenerated = "    #1 0x7f57e698ecb3  (<unknown module>)\n";
// The same code once its pages were reused by a mapping of a file.
const char* kGeneratedReused = "    #1 0x7fb12578ecb3  (/usr/lib/x86_64-linux-gnu/libc.so.6+0x1ecb3)\n";
// ... or by the sanitizer's own library.
const char* kGeneratedInSanitizer = "    #1 0x7fac30b8edd3  (/usr/lib/x86_64-linux-gnu/libasan.so.8.0.0+0x38edd3)\n";
const char* kNamedLibrary = "    #1 0x7f522e0053e3 in QProxyStyle::QProxyStyle(QStyle*) (/lib/x86_64-linux-gnu/libQt6Widgets.so.6+0x2053e3)\n";
const char* kCaller = "    #2 0x55af35c18416 in main /work/app/main.cpp:15\n";
const char* kOurs = "    #1 0x55af35c181e6 in kvn::Compositor::draw() /work/render/compositor.cpp:80\n";
const char* kLibrary = "    #1 0x7faf75445249  (/lib/x86_64-linux-gnu/libgallium-22.3.6.so+0x8a4c1)\n";

// The summary's figures are fixed and do not follow the records, so the counts the tests expect
// come from the records alone.
std::string report(const std::string& records)
{
    return "\n=================================================================\n"
           "==17950==ERROR: LeakSanitizer: detected memory leaks\n\n"
        + records + "SUMMARY: AddressSanitizer: 112 byte(s) leaked in 2 allocation(s).\n";
}

std::string record(const char* kind, int bytes, const std::string& frames)
{
    return std::string(kind) + " leak of " + std::to_string(bytes) + " byte(s) in 1 object(s) allocated from:\n"
        + frames + "\n";
}

struct Case {
    const char* name;
    std::string text;
    bool fails;
    int ignored;
};

// A record is left out when the allocator's frame is followed by a nameless frame that ends the
// stack. kLibrary is nameless too, but main comes after it, so that record fails the run. One leak
// that counts is enough to fail, and the others are still counted as ignored. A report without any
// record fails as well.
TEST(LeakReport, LeavesOutOnlyBlocksOfGeneratedCode)
{
    const std::string generated = record("Indirect", 56, std::string(kCalloc) + kGenerated);
    const Case cases[] = {
        {"the GL driver's cycle", report(generated + generated), false, 2},
        {"allocator without debug information", report(record("Indirect", 56, std::string(kMallocBare) + kGenerated)),
         false, 1},
        {"a direct block of generated code", report(record("Direct", 128, std::string(kCalloc) + kGenerated)), false, 1},
        {"a direct leak of ours", report(record("Direct", 56, std::string(kCalloc) + kOurs)), true, 0},
        {"a cycle in our code", report(record("Indirect", 32, std::string(kCalloc) + kOurs)), true, 0},
        {"generated code whose pages were reused", report(record("Indirect", 56, std::string(kCalloc) + kGeneratedReused)),
         false, 1},
        {"generated code whose pages the sanitizer's library took",
         report(record("Indirect", 56, std::string(kCalloc) + kGeneratedInSanitizer)), false, 1},
        {"a nameless frame with callers after it", report(record("Indirect", 56, std::string(kCalloc) + kGenerated + kCaller)),
         true, 0},
        {"a named library function", report(record("Indirect", 256, std::string(kCalloc) + kNamedLibrary)), true, 0},
        {"a nameless library frame called from ours", report(record("Indirect", 32, std::string(kCalloc) + kLibrary + kCaller)),
         true, 0},
        {"one real leak among the driver's", report(generated + record("Direct", 64, std::string(kCalloc) + kOurs)), true, 1},
        {"a report cut short", "==1==ERROR: LeakSanitizer: detected memory leaks\n", true, 0},
        {"no report at all", "", true, 0},
    };
    for (const Case& c : cases) {
        const auto v = judgeLeakReport(c.text);
        EXPECT_EQ(v.fails, c.fails) << c.name;
        EXPECT_EQ(v.ignoredRecords, c.ignored) << c.name;
    }
}

TEST(LeakReport, CountsTheBytesLeftOutAndKeepsOtherOutputApart)
{
    const std::string generated = record("Indirect", 56, std::string(kCalloc) + kGenerated);
    const std::string text = "a worker's last line\n" + report(generated + generated) + "-----\nSuppressions used:\n";
    const auto v = judgeLeakReport(text);
    EXPECT_FALSE(v.fails);
    // 56 + 56, one share from each of the two records.
    EXPECT_EQ(v.ignoredBytes, 112);
    // The report is cut out from its ===== line through its summary line. The newline that
    // report() puts first stays behind and makes the blank line here.
    EXPECT_EQ(v.rest, "a worker's last line\n\n-----\nSuppressions used:\n");
    EXPECT_EQ(v.report.rfind("=====", 0), 0u) << v.report;
    EXPECT_NE(v.report.find("SUMMARY:"), std::string::npos);
}

}  // namespace
