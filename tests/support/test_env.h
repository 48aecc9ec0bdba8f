#pragma once
#include <QString>

namespace kvn::test {

// The private folder this test process runs in; HOME, the XDG folders and
// APPDATA all point inside it.
QString homeFolder();

// A fresh empty folder inside homeFolder().
QString freshFolder(const QString& name);

// The permission bits of a file (as 0600), -1 when there is none.
int fileMode(const QString& path);

// A sanitizer build runs a few times slower: a test that lets the real
// program run for a while before it counts stretches that while by this
// much (never what it judges).
#ifdef __SANITIZE_ADDRESS__
inline constexpr int kSlowBuildFactor = 4;
#else
inline constexpr int kSlowBuildFactor = 1;
#endif

}  // namespace kvn::test
