// M3U play lists as a user's folder brings them, read as the List page reads
// them: every item is a non-empty path or address of one line, never a tag.
#include "ui/inputselect/play_list_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList items = kvn::readPlayList(bytes, QStringLiteral("/media/lists"));
    for (const QString& item : items) {
        if (item.isEmpty() || item.startsWith(u'#') || item.contains(u'\n'))
            abort();
    }
    return 0;
}
