// XML texts and XPath queries: the input is a query, a line break, then the
// document. Every query ends (the work limit) with a value or an error.
#include "remote/xml_doc.h"
#include "remote/xpath.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string_view path = input.substr(0, split);
    const std::string_view xml = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    const auto doc = kvn::net::XmlDoc::parse(xml);
    if (doc) {
        try {
            for (const kvn::net::XmlSelection& item : doc->select(0, path)) {
                if (item.handle >= doc->handleCount())
                    abort();
                (void)doc->xml(item.handle, false);
            }
        } catch (const std::runtime_error&) {
        }
        for (int h = 0; h < doc->handleCount() && h < 64; ++h)
            (void)doc->text(h);
    }
    (void)kvn::net::xpathText(xml, path);
    (void)kvn::net::xmlText(path);
    return 0;
}
