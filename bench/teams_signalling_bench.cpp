// A pushed request's body: pushedBody of a 1 MiB JSON roster sent as base64
// gzip (base64 decoding, the gzip header, inflating, parsing) beside the
// floor, zlib's inflate alone of the same deflate bytes into a buffer that
// is already large enough.
#include "meetings/teams/push_frames.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

namespace {

using kvn::Json;

// A roster of participants, about 1 MiB of JSON text. Each entry's size
// is added as it goes in: dumping the whole roster after each took half a
// minute.
std::string rosterText()
{
    Json people = Json::object();
    for (std::size_t size = 2, i = 0; size < 1024 * 1024; ++i) {
        const std::string key = "8:participant-" + std::to_string(i);
        Json entry = {
            {"details", {{"displayName", "Participant " + std::to_string(i)}}},
            {"state", "active"},
            {"endpoints", {{"e", {{"call", {{"mediaStreams", Json::array({{{"type", "audio"}, {"sourceId", i}}})}}}}}}}};
        size += key.size() + 4 + entry.dump().size();  // "key":entry,
        people[key] = std::move(entry);
    }
    return Json{{"participants", people}}.dump();
}

QByteArray gzipOf(const std::string& text)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(text.size())) + 32), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

struct Body {
    std::string text = rosterText();
    QByteArray packed = gzipOf(text);
    Json request{{"body", packed.toBase64().toStdString()},
                 {"headers", {{"X-Microsoft-Skype-Content-Encoding", "gzip"}}}};
};
const Body& body()
{
    static const Body b;
    return b;
}

void DecodeBody(benchmark::State& state)
{
    const Body& b = body();
    for (auto _ : state) {
        Json out = kvn::teams::pushedBody(b.request);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(b.text.size()));
}
BENCHMARK(DecodeBody)->Unit(benchmark::kMillisecond);

void InflateFloor(benchmark::State& state)
{
    const Body& b = body();
    std::string out(b.text.size(), '\0');
    for (auto _ : state) {
        z_stream stream{};
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(b.packed.constData() + 10));
        stream.avail_in = uInt(b.packed.size() - 18);
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        const int result = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        if (result != Z_STREAM_END)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(b.text.size()));
}
BENCHMARK(InflateFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
