// SMPTE 352 payload identifiers: the byte fields as their tables name them.
#include "devices/sdi/anc_describe.h"
#include "devices/sdi/hex_text.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

struct PayloadName {
    std::uint8_t code;
    const char* name;
};

// Matched by exact code on the first payload byte; a code missing here still gets a description,
// under its hexadecimal value.
constexpr PayloadName kPayloadNames[] = {
    {0x81, "SD 270 Mb/s"},         {0x82, "SD 360 Mb/s"},         {0x84, "720-line HD"},
    {0x85, "1080-line HD"},        {0x87, "1080-line dual link"}, {0x88, "720-line 3G-A"},
    {0x89, "1080-line 3G-A"},      {0x8A, "720/1080-line 3G-B"},  {0x8B, "1080-line 3G-B dual stream"},
    {0x94, "2160-line quad 3G"},   {0x95, "2160-line quad HD"},   {0xC0, "2160-line 6G"},
    {0xCE, "2160-line 12G"},
};

// Indexed by a whole nibble, so it needs all 16 entries: "?" and "-" fill the codes without a rate
// and keep the others in place.
constexpr const char* kRates[16] = {"-",  "?",  "23.98", "24",  "47.95", "25",     "29.97", "30",
                                    "48", "50", "59.94", "60",  "96",    "100",    "119.88", "120"};
constexpr const char* kSampling[16] = {"4:2:2 YCbCr",    "4:4:4 YCbCr",    "4:4:4 GBR",      "4:2:0",
                                       "4:2:2:4 YCbCrA", "4:4:4:4 YCbCrA", "4:4:4:4 GBRA",   "?",
                                       "4:2:2:4 YCbCrD", "4:4:4:4 YCbCrD", "4:4:4:4 GBRD",   "?",
                                       "?",              "?",              "4:4:4 XYZ",      "?"};
constexpr const char* kTransfer[4] = {"SDR", "HLG", "PQ", "unspecified"};
constexpr const char* kColorimetry[4] = {"Rec.709", "VANC", "Rec.2020", "unknown"};
constexpr const char* kBitDepth[4] = {"8-bit", "10-bit", "12-bit", "10-bit full range"};

}  // namespace

Json describePayloadId(const Bytes& p)
{
    if (p.size() < 4)
        return nullptr;
    const auto named = std::find_if(std::begin(kPayloadNames), std::end(kPayloadNames),
                                    [&](const PayloadName& n) { return n.code == p[0]; });
    const std::string payload = named != std::end(kPayloadNames) ? named->name : "payload 0x" + hexByte(p[0]);
    // Each index below is masked to the size of its table, so no received byte can read past an
    // end. With 0xCA the low nibble 10 picks "59.94".
    const std::string rate = kRates[p[1] & 0x0F];
    // Bit 6 alone chooses between "p" and "i" in the text. 0xCA has it set, and its bits 4 and 5
    // are 0, which gives "SDR".
    const bool progressive = p[1] & 0x40;
    const std::string transfer = kTransfer[(p[1] >> 4) & 3];
    const std::string sampling = kSampling[p[2] & 0x0F];
    const std::string colorimetry = kColorimetry[(p[2] >> 4) & 3];
    const std::string depth = kBitDepth[p[3] & 3];
    return {{"format", "SMPTE 352"},
            {"payload", payload},
            {"rate", rate},
            {"progressive", progressive},
            {"sampling", sampling},
            {"transfer", transfer},
            {"colorimetry", colorimetry},
            {"bitDepth", depth},
            {"text", "Payload ID: " + payload + ", " + rate + (progressive ? "p" : "i") + ", " + sampling + ", " +
                         transfer + ", " + colorimetry + ", " + depth}};
}

}  // namespace kvn::sdi
