// Caption distribution packets as they arrive from any SDI input: the input
// is split into CDPs (a length byte before each), each parsed and, when it
// is one, decoded into one input's caption state as the ingest does; the
// state is checked to stay on its screens and read out as text that must be
// valid UTF-8 (the input documents' JSON writer refuses anything else).
#include "devices/sdi/captions.h"
#include "devices/sdi/cdp.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool validUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int more = 0;
        std::uint32_t code = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3, code = lead & 0x07;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, code = lead & 0x0F;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1, code = lead & 0x1F;
        } else if (lead >= 0x80) {
            return false;
        }
        if (i + more >= text.size() && more > 0)
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            code = code << 6 | (c & 0x3F);
        }
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || (more == 2 && code < 0x800) ||
            (more == 3 && code < 0x10000))
            return false;
        i += 1 + more;
    }
    return true;
}

void checkState(const kvn::sdi::CaptionDecoder& decoder)
{
    for (const kvn::sdi::Cea608Channel& ch : decoder.channels) {
        if (ch.cursorRow < 0 || ch.cursorRow > 14 || ch.cursorColumn < 0 || ch.cursorColumn > 31)
            abort();
    }
    if (decoder.dtvccPacket.size() > 128)
        abort();
}

void checkTexts(const kvn::sdi::CaptionDecoder& decoder)
{
    for (int n = 1; n <= 6; ++n) {
        if (!validUtf8(kvn::sdi::serviceText(decoder, n)) || decoder.services[n].lines.size() > 4)
            abort();
    }
    for (int n = 1; n <= 4; ++n) {
        if (!validUtf8(kvn::sdi::cea608Text(decoder, n)))
            abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvn::sdi::CaptionDecoder decoder;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const kvn::sdi::Bytes payload(data + at + 1, data + at + 1 + length);
        at += 1 + length;
        const kvn::sdi::CdpInfo cdp = kvn::sdi::parseCdp(payload);
        if (cdp.ok != (payload.size() >= 7 && payload[0] == 0x96 && payload[1] == 0x69))
            abort();
        if (cdp.ok)
            kvn::sdi::decodeCcData(decoder, cdp);
        checkState(decoder);
    }
    checkTexts(decoder);
    // The whole input as one DTVCC packet, too.
    kvn::sdi::decodeDtvccPacket(decoder, kvn::sdi::Bytes(data, data + size));
    checkState(decoder);
    checkTexts(decoder);
    kvn::sdi::activeCaptionChannels(decoder);
    return 0;
}
