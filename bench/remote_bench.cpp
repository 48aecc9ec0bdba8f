// The control API's documents on the GUI thread: the XML state document that
// tally lights and control surfaces poll (often several times a second), and
// one XMLTEXT request (a fresh document, parsed, one path evaluated); and the
// TCP API's lines as a client trickles them.
#include "model/app_settings.h"
#include "model/input_defaults.h"
#include "model/production_defaults.h"
#include "remote/list_xml.h"
#include "remote/state_json.h"
#include "remote/state_xml.h"
#include "remote/tcp_lines.h"
#include "remote/xml_doc.h"
#include "remote/xpath.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <stdexcept>

namespace {

using namespace kvn;

// 500 inputs with what the document writes at length: sound, layers in use,
// title fields and list items.
ProductionState xmlShow()
{
    static const char* const types[] = {"Camera", "Video", "Title", "List", "NDI", "Mix", "AudioInput", "Replay"};
    ProductionState show = defaultProductionState();
    show.inputs.clear();
    for (int i = 0; i < 500; ++i) {
        InputState input = makeInput(types[i % 8], {}, "Input & title " + std::to_string(i + 1), {}, show.inputs, {},
                                     i + 1);
        input.hasAudio = true;
        input.positionMain.zoom = 0.5;
        input.layers[0].input = show.inputs.empty() ? input.key : show.inputs.back().key;
        input.gt.emplace().fields.resize(2);
        input.gt->fields[0].name = "Headline";
        input.gt->fields[0].value = "Score 2 - 1";
        input.gt->fields[1].name = "Logo";
        input.gt->fields[1].type = "Image";
        input.list.emplace().items = {{.path = "/media/a.mp4"}, {.path = "/media/b.mp4"}};
        show.inputs.push_back(std::move(input));
    }
    show.active = show.inputs.front().key;
    show.preview = show.inputs.back().key;
    return show;
}

// Every meter shows a level, as in a show with sound.
const net::XmlStateTime kTime{1.7e12, "2026-03-01T12:00:00.000",
                              {.input = [](const std::string&) { return net::MeterLevels{0.25, 0.5}; },
                               .bus = [](AudioBusId) { return net::MeterLevels{0.25, 0.5}; }}};

void BM_StateXml500(benchmark::State& state)
{
    const ProductionState show = xmlShow();
    const AppSettings settings;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string xml = net::stateXml(show, settings, kTime);
        bytes = xml.size();
        benchmark::DoNotOptimize(xml.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_StateXml500)->Unit(benchmark::kMillisecond);

// A show whose one List holds 165,000 files (12 MB of a vendor preset's
// Videos), beside the same show with the List empty (Arg 0): what a
// request costs the GUI thread (the document written but for the items,
// whose text the cache keeps), what the server's thread does to send it
// (its pieces, the items' text from the cache), what joining it into one
// text costs (scripts, XPath), and what writing every item costs (each
// request did it on the GUI thread, before the cache).
ProductionState longListShow(int items)
{
    ProductionState show = defaultProductionState();
    show.inputs.clear();
    show.inputs.push_back(makeInput("List", {}, "Long", {}, show.inputs, {}, 1));
    ListItems::Vector& list = show.inputs[0].list.emplace().items.edit();
    list.reserve(std::size_t(items));
    for (int n = 0; n < items; ++n) {
        char path[64];
        std::snprintf(path, sizeof path, "C:\\Clips\\Season 4\\clip %06d.mp4", n);
        list.push_back({.path = path, .enabled = true, .title = {}});
    }
    show.inputs[0].selectedIndex = 0;
    show.active = show.inputs[0].key;
    return show;
}

constexpr int kLongList = 165000;

void BM_StateXmlOnGui(benchmark::State& state)
{
    const ProductionState show = longListShow(int(state.range(0)));
    const AppSettings settings;
    const auto cache = std::make_shared<net::ListXmlCache>();
    net::stateXmlText(show, settings, kTime, cache).join();  // the items' text made once
    for (auto _ : state)
        benchmark::DoNotOptimize(net::stateXmlText(show, settings, kTime, cache));
}
BENCHMARK(BM_StateXmlOnGui)->Arg(0)->Arg(kLongList)->Unit(benchmark::kMicrosecond);

// The server's thread: the pieces it sends, or (`joined`) one text.
void BM_StateXmlServed(benchmark::State& state, bool joined)
{
    const ProductionState show = longListShow(int(state.range(0)));
    const AppSettings settings;
    const auto cache = std::make_shared<net::ListXmlCache>();
    const net::StateXmlText text = net::stateXmlText(show, settings, kTime, cache);
    const size_t bytes = text.join().size();
    for (auto _ : state) {
        if (joined)
            benchmark::DoNotOptimize(text.join());
        else
            benchmark::DoNotOptimize(text.pieces());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK_CAPTURE(BM_StateXmlServed, pieces, false)->Arg(0)->Arg(kLongList)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StateXmlServed, joined, true)->Arg(0)->Arg(kLongList)->Unit(benchmark::kMicrosecond);

void BM_StateXmlEveryItem(benchmark::State& state)
{
    const ProductionState show = longListShow(int(state.range(0)));
    const AppSettings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(net::stateXml(show, settings, kTime));
}
BENCHMARK(BM_StateXmlEveryItem)->Arg(0)->Arg(kLongList)->Unit(benchmark::kMicrosecond);

// What one XMLTEXT request costs: build, parse, evaluate.
void BM_XmlText500(benchmark::State& state)
{
    const ProductionState show = xmlShow();
    const AppSettings settings;
    for (auto _ : state) {
        const auto value = net::xpathText(net::stateXml(show, settings, kTime), "//input[@number='250']/@title");
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_XmlText500)->Unit(benchmark::kMillisecond);

// Paths alone on a parsed document (the scripts' XML API keeps documents).
void BM_XPathOnParsed500(benchmark::State& state, const char* path)
{
    const auto doc = net::XmlDoc::parse(net::stateXml(xmlShow(), AppSettings(), kTime));
    for (auto _ : state)
        benchmark::DoNotOptimize(doc->select(0, path));
}
BENCHMARK_CAPTURE(BM_XPathOnParsed500, attribute_predicate, "//input[@number='250']/@title")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_XPathOnParsed500, title_fields, "/vmix/inputs/input[@type='GT']/text[@name='Headline.Text']")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_XPathOnParsed500, last_position, "//input[last()]/@key")->Unit(benchmark::kMicrosecond);

// Queries whose plain cost grows as elements^(depth + 1): each ends at the
// work limit with an error. The time per query is what the GUI thread gives
// the worst request; "work" is the units spent.
void BM_XPathOverLimit500(benchmark::State& state, const char* path)
{
    const auto root = net::parseXmlTree(net::stateXml(xmlShow(), AppSettings(), kTime));
    std::size_t work = 0;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(net::evaluateXPath(*root, *root, path, &work));
        } catch (const std::runtime_error&) {
        }
    }
    state.counters["work"] = double(work);
}
BENCHMARK_CAPTURE(BM_XPathOverLimit500, nested_descendants, "//*[//*[//*[//*[//*]]]]")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XPathOverLimit500, every_pair, "//*[. = //*]")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XPathOverLimit500, long_texts, "//*[contains(., 'x')]")->Unit(benchmark::kMillisecond);

// What one poll of a web controller costs the GUI thread on a show of 200
// inputs: the inputs document the pages read (/statejson), beside the XML
// state document a controller could poll instead (/api).
ProductionState pollShow()
{
    ProductionState show = defaultProductionState();
    show.inputs.clear();
    for (int i = 0; i < 200; ++i)
        show.inputs.push_back(makeInput("Colour", {}, "Camera <" + std::to_string(i + 1) + ">", {}, show.inputs, {},
                                        i + 1));
    show.active = show.inputs[1].key;
    show.preview = show.inputs[2].key;
    return show;
}

void BM_PollInputsJson200(benchmark::State& state)
{
    const ProductionState show = pollShow();
    const std::string tally = "21" + std::string(198, '0');
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string json = net::inputsJson(show, tally);
        bytes = json.size();
        benchmark::DoNotOptimize(json.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PollInputsJson200)->Unit(benchmark::kMicrosecond);

void BM_PollStateXml200(benchmark::State& state)
{
    const ProductionState show = pollShow();
    const AppSettings settings;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string xml = net::stateXml(show, settings, kTime);
        bytes = xml.size();
        benchmark::DoNotOptimize(xml.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PollStateXml200)->Unit(benchmark::kMicrosecond);

void BM_ParseStateXml500(benchmark::State& state)
{
    const std::string xml = net::stateXml(xmlShow(), AppSettings(), kTime);
    for (auto _ : state)
        benchmark::DoNotOptimize(net::XmlDoc::parse(xml));
}
BENCHMARK(BM_ParseStateXml500)->Unit(benchmark::kMillisecond);

// A TCP API client's line sent a byte at a time, as a trickling client
// sends it: each byte is looked at once, so the time a byte takes is the
// same behind 1 KiB of the line as behind 1 MiB (the ratio of the two
// runs' per-byte times is the figure; a reader that copied and scanned the
// held line again at each byte would make it about a thousand).
void BM_TcpLineByteAtATime(benchmark::State& state)
{
    const qsizetype length = state.range(0);
    const QByteArray byte(1, 'x');
    for (auto _ : state) {
        net::TcpLines lines;
        for (qsizetype i = 0; i < length; ++i) {
            lines.append(byte);
            benchmark::DoNotOptimize(lines.next());
        }
        lines.append("\n");
        benchmark::DoNotOptimize(lines.next());
    }
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_TcpLineByteAtATime)->Arg(1024)->Arg(1048000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
