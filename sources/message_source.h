#pragma once
#include "sources/source.h"

#include <QString>

namespace kvn {

// A card that tells the user why the input shows nothing else ("No file
// selected", ...). Delivered once, at construction.
class MessageSource : public Source {
public:
    MessageSource(const InputState& input, const QString& title, const QString& message);
};

// The 1280 by 720 card itself.
QImage messageCard(const QString& title, const QString& message);

}  // namespace kvn
