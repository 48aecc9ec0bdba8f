/*
 * Converts between AudioBusId and the texts that name a bus. The writers spell the master apart
 * and put a prefix before letterText() for the others. The text readers match the master's name or
 * a fixed length and prefix, then leave the last character to fromLetter, which holds the range A
 * to G. They differ on purpose over 'M' and unknown letters, so one cannot stand in for another.
 */
#include "model/audio_bus_id.h"

#include "model/text.h"

namespace kvn {

std::string AudioBusId::tapName() const { return isMaster() ? std::string("Master") : "Bus" + letterText(); }

std::string AudioBusId::stripKey() const { return isMaster() ? std::string("master") : "bus:" + letterText(); }

std::string AudioBusId::outputName() const { return isMaster() ? std::string("master") : letterText(); }

std::string AudioBusId::elementName() const { return isMaster() ? std::string("master") : "bus" + letterText(); }

std::string AudioBusId::displayName() const { return isMaster() ? std::string("Master") : "Bus " + letterText(); }

std::optional<AudioBusId> AudioBusId::fromLetter(char letter)
{
    if (letter == 'M')
        return Master;
    // Index 0 is the master, hence the + 1: 'C' gives 2 + 1 = 3.
    if (letter >= 'A' && letter <= 'G')
        return AudioBusId(letter - 'A' + 1);
    return std::nullopt;
}

std::optional<AudioBusId> AudioBusId::fromLetterAnyCase(char letter)
{
    return fromLetter(upperAscii(letter));
}

AudioBusId AudioBusId::fromLetterOrMaster(char letter) { return fromLetter(letter).value_or(Master); }

AudioBusId AudioBusId::busFromLetterOrA(char letter)
{
    const std::optional<AudioBusId> bus = fromLetter(letter);
    // 'M' parses successfully as the master, so testing for an empty result alone would let it
    // through.
    return bus && !bus->isMaster() ? *bus : A;
}

std::optional<AudioBusId> AudioBusId::fromTapName(std::string_view name)
{
    if (name == "Master")
        return Master;
    // The length is tested first so that name[3] exists. The letter is case-sensitive: "BusC" is
    // bus C, while "Busc" falls back to the master.
    if (name.size() == 4 && name.starts_with("Bus"))
        return fromLetterOrMaster(name[3]);
    return std::nullopt;
}

std::optional<AudioBusId> AudioBusId::fromTapNameAnyCase(std::string_view name)
{
    if (equalsIgnoreCase(name, "Master"))
        return Master;
    if (name.size() == 4 && equalsIgnoreCase(name.substr(0, 3), "Bus"))
        return fromLetterAnyCase(name[3]);
    return std::nullopt;
}

std::optional<AudioBusId> AudioBusId::fromDisplayName(std::string_view name)
{
    if (name == "Master")
        return Master;
    if (name.size() == 5 && name.starts_with("Bus "))
        return fromLetter(name[4]);
    return std::nullopt;
}

std::optional<AudioBusId> AudioBusId::fromStripKey(std::string_view key)
{
    if (key == "master")
        return Master;
    // fromLetter would accept "bus:M" as the master; refusing it leaves "master" as the only key
    // of that chain.
    if (key.size() == 5 && key.starts_with("bus:") && key[4] != 'M')
        return fromLetter(key[4]);
    return std::nullopt;
}

std::optional<AudioBusId> AudioBusId::fromOutputName(std::string_view name)
{
    if (name == "master")
        return Master;
    if (name.size() == 1 && name[0] != 'M')
        return fromLetter(name[0]);
    return std::nullopt;
}

std::optional<AudioBusId> AudioBusId::fromMixIndex(int index)
{
    // Tested before the constructor narrows the index to eight bits, where 256 would turn into 0,
    // the master.
    if (index < 0 || index > G.mixIndex())
        return std::nullopt;
    return AudioBusId(index);
}

}  // namespace kvn
