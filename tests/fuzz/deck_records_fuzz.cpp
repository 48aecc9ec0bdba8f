// The Button Deck's stored config as the settings keep it (any client may
// have written it), as the deck loads and reloads it: read, written back
// and read again, which must give the same deck; normalised (the same
// again when normalised twice) and judged against what settings.json keeps.
#include "model/json.h"
#include "remote/deck/deck_records.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kvn::Json value =
        kvn::tryParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (value.is_discarded())
        return 0;
    const kvn::DeckConfig read = kvn::deckFromJson(value);
    if (!(kvn::deckFromJson(kvn::deckToJson(read)) == read))
        std::abort();
    kvn::DeckConfig normal = read;
    kvn::normaliseDeck(normal);
    kvn::DeckConfig twice = normal;
    kvn::normaliseDeck(twice);
    if (!(twice == normal))
        std::abort();
    (void)kvn::pastKeptDeck(normal, kvn::dumpJson(kvn::deckToJson(normal)));
    return 0;
}
