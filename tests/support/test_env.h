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

}  // namespace kvn::test
