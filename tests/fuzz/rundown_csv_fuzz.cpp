// Rundown CSV files as a user or a function call brings them: the rows read
// with the separator the first line shows, written back field by field and
// read again, which must give the same rows.
#include "production/showctl/rundown_csv.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::showctl;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const char separator = guessSeparator(text);
    const auto rows = parseCsv(text, separator);
    std::string written;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            written += (i ? std::string(1, separator) : std::string()) + csvField(row[i], separator);
        written += "\n";
    }
    auto again = parseCsv(written, separator);
    // A row of one empty field is written as an empty line, which holds no row.
    auto kept = rows;
    std::erase_if(kept, [](const std::vector<std::string>& row) { return row.size() == 1 && row[0].empty(); });
    if (again != kept)
        std::abort();
    return 0;
}
