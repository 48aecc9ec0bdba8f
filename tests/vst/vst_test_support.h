#pragma once
// Where the tests find their plug-ins: our test bundles (built by ctest) and
// Debian's zam-plugins, the real modules (their tests say SKIP without them).
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace kvn::vst::test {

inline std::string bundle(const char* name)
{
    return std::string(KVN_TEST_BUNDLES) + "/" + name + ".vst3";
}

inline std::string zam(const char* name) { return std::string("/usr/lib/vst3/") + name + ".vst3"; }

inline bool haveZam() { return QFileInfo(QStringLiteral("/usr/lib/vst3/ZamCompX2.vst3")).isDir(); }

}  // namespace kvn::vst::test

#define KVN_SKIP_WITHOUT_ZAM()                                       \
    do {                                                             \
        if (!::kvn::vst::test::haveZam())                            \
            GTEST_SKIP() << "zam-plugins are not installed (SKIP)"; \
    } while (false)

#include "audio/vst/process_watch.h"
#include "model/audio_processing.h"

namespace kvn::vst::test {

// The tests judge a plug-in's output, so its process calls may take as long
// as a loaded test machine needs (patient_process.cpp sets these for every
// test): the program's budget of a few milliseconds is a live limit, and on
// two busy cores a block late for it passes dry. Tests of lateness set their
// own limits and put these back.
inline constexpr ProcessWatch::Limits kPatientProcess{2'000'000'000, 20'000'000'000};

// A chain slot of the first audio class of one of our test bundles.
inline PluginSlot slotOf(const char* bundleName, const std::string& id = "slot-1")
{
    PluginSlot slot;
    slot.id = id;
    slot.path = bundle(bundleName);
    return slot;
}

}  // namespace kvn::vst::test
