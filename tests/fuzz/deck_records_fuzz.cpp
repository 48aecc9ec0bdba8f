// The Button Deck's records as the settings keep them (any client may have
// written them): read, written back and read again, which must give the
// same deck.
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
    return 0;
}
