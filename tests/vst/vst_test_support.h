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
