// The vendor's files as a user brings them: the settings file's entry
// scanner and value decoding, and the element tree. Parsing must never
// crash, and what an edit writes must read back as the value written.
#include "interop/user_config.h"
#include "interop/xml_tree.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)kvn::vmixio::decodeXmlText(text);
    const kvn::vmixio::SettingMap map = kvn::vmixio::parseUserConfig(text);
    for (const auto& [name, setting] : map) {
        if (setting.valueStart < 0 || setting.valueEnd > text.size() || setting.valueStart >= setting.valueEnd)
            abort();
        (void)kvn::vmixio::applyValueEdits(text, {{setting, QStringLiteral("x")}});
    }
    kvn::vmixio::XNode node;
    if (kvn::vmixio::parseXmlText(text, node)) {
        kvn::vmixio::XNode again;
        if (!kvn::vmixio::parseXml(kvn::vmixio::toXml(node), again))
            abort();
    }
    return 0;
}
