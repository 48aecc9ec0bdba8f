#pragma once
// A stanza from any bytes, read as XML as the Jitsi client reads one, and
// each Jingle element in it, however deep, handed to `each`.
#include "meetings/jitsi/xml.h"

#include <cstddef>
#include <cstdint>

namespace kvn::fuzz {

template <typename Each>
void forEachJingle(const kvn::jitsi::Xml& element, Each& each)
{
    if (element.name == QLatin1String("jingle"))
        each(element);
    for (const kvn::jitsi::Xml& child : element.children)
        forEachJingle(child, each);
}

template <typename Each>
void forEachJingle(const std::uint8_t* data, std::size_t size, Each each)
{
    kvn::jitsi::Xml root;
    if (kvn::jitsi::parseXml(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), root))
        forEachJingle(root, each);
}

}  // namespace kvn::fuzz
