#pragma once
// The tests' independent reader of RTCP: the packets written into a
// capture file as UDP datagrams to port 5005, read back by tshark.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kvn::telemost::test {

inline bool tsharkPresent() { return std::filesystem::exists("/usr/bin/tshark"); }

// One datagram per packet, in a capture of raw IPv4 (link type 101).
inline void writeCapture(const std::string& path, const std::vector<std::vector<uint8_t>>& datagrams)
{
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    u32(0xA1B2C3D4);
    u16(2);
    u16(4);
    u32(0);
    u32(0);
    u32(65535);
    u32(101);
    uint32_t second = 1;
    for (const std::vector<uint8_t>& payload : datagrams) {
        const uint16_t udpLength = uint16_t(8 + payload.size());
        const uint16_t total = uint16_t(20 + udpLength);
        std::vector<uint8_t> ip{0x45, 0, uint8_t(total >> 8), uint8_t(total), 0, 0, 0, 0, 64, 17, 0, 0,
                                127, 0, 0, 1, 127, 0, 0, 2};
        uint32_t sum = 0;
        for (size_t i = 0; i < ip.size(); i += 2)
            sum += uint32_t(ip[i] << 8 | ip[i + 1]);
        while (sum >> 16)
            sum = (sum & 0xFFFF) + (sum >> 16);
        ip[10] = uint8_t(~sum >> 8);
        ip[11] = uint8_t(~sum);
        const std::vector<uint8_t> udp{0x13, 0x8C, 0x13, 0x8D, uint8_t(udpLength >> 8), uint8_t(udpLength), 0, 0};
        u32(second++);
        u32(0);
        u32(total);
        u32(total);
        out.write(reinterpret_cast<const char*>(ip.data()), long(ip.size()));
        out.write(reinterpret_cast<const char*>(udp.data()), long(udp.size()));
        out.write(reinterpret_cast<const char*>(payload.data()), long(payload.size()));
    }
}

// tshark's fields of every packet, one line each, values joined by "|"
// (several values of one field by ",").
inline std::vector<std::string> tsharkFields(const std::string& path, const std::vector<std::string>& fields)
{
    std::string command = "/usr/bin/tshark -r '" + path + "' -d udp.port==5005,rtcp -T fields -E separator='|'";
    for (const std::string& field : fields)
        command += " -e " + field;
    command += " 2>/dev/null";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

}  // namespace kvn::telemost::test
