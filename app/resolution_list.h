#pragma once
// The picture sizes the program offers wherever a size is chosen from a
// list ("1920x1080" ...), smallest first.
#include <QStringList>

namespace kvn {

const QStringList& resolutionList();

}  // namespace kvn
