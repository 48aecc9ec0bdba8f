// Data-source files as a web server or a user's folder brings them: the
// first byte picks the reader (delimited text, workbook, JSON, feed, XML,
// lines), the rest is the file. Every table that comes out is rectangular.
#include "titles/datasources/table_parsers.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    struct Reader {
        const char* type;
        const char* name;
        const char* option;  // an option that changes the reading, or null
    };
    static const Reader readers[] = {
        {"Excel/CSV", "data.csv", nullptr}, {"Excel/CSV", "data.xlsx", nullptr}, {"JSON", "data.json", "data.items.0"},
        {"RSS", "feed.rss", nullptr},       {"XML", "data.xml", "//item"},       {"Text", "lines.txt", nullptr},
        {"Google Sheets", "sheet", nullptr}, {"Excel/CSV", "data.tsv", nullptr},
    };
    const Reader& reader = readers[data[0] % std::size(readers)];
    kvn::DataSource source;
    source.type = reader.type;
    kvn::Json options = kvn::Json::object();
    options["rowsToColumns"] = (data[0] & 0x80) != 0;
    if (reader.option)
        options[source.type == "JSON" ? "path" : "xpath"] = reader.option;
    source.options = options;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        for (const kvn::DataTable& t : kvn::parseDataSource(source, bytes, QString::fromLatin1(reader.name)))
            for (const auto& row : t.rows)
                if (row.size() != t.columns.size())
                    abort();
    } catch (const std::exception&) {
    }
    return 0;
}
