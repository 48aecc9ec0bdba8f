// The one XML reader on 16 MB documents: element text (the floor) beside a
// comment, a CDATA section, a processing instruction and an attribute value
// of the same size, as bytes and as a text already decoded, and a document
// nested in an attribute (read, then its value read as a document of its
// own, as the vendor's Triggers are). The parser scans an unfinished
// comment again each time it is handed more, so these stay near the text
// only while the reader hands such a token whole; with fixed 64 KB pieces
// a 16 MB comment took some seventy times its text (6.2 s beside 85 ms).
// BM_XmlAgainstText reads each beside the text in the same run and gives
// the ratios (each the best of its rounds): every one within 2.
#include "bench/smoke_run.h"
#include "model/xml_reader.h"

#include <QByteArray>
#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

class CountingTree : public kvn::XmlTreeBuilder {
public:
    void startElement(const kvn::XmlElementView& element) override
    {
        ++events;
        for (const kvn::XmlAttributeView& a : element.attributes)
            events += a.value.size();
    }
    void endElement(bool) override { ++events; }
    void characters(QStringView text) override { events += text.size(); }
    long long events = 0;
};

// The attribute `t` of the document element, the nested document.
class AttributeTree : public kvn::XmlTreeBuilder {
public:
    void startElement(const kvn::XmlElementView& element) override
    {
        for (const kvn::XmlAttributeView& a : element.attributes)
            if (a.name == u"t")
                nested = a.value.toString();
    }
    void endElement(bool) override {}
    void characters(QStringView) override {}
    QString nested;
};

enum class Shape { Text, Comment, CData, Instruction, Attribute, NestedText, Nested };

QByteArray body() { return QByteArray(kvn::bench::smokeOr(16 << 20, 1 << 20), 'x'); }

QByteArray documentOf(Shape shape)
{
    switch (shape) {
    case Shape::Text:
        return "<a>" + body() + "</a>";
    case Shape::Comment:
        return "<a><!--" + body() + "--></a>";
    case Shape::CData:
        return "<a><![CDATA[" + body() + "]]></a>";
    case Shape::Instruction:
        return "<a><?step " + body() + "?></a>";
    case Shape::Attribute:
        return "<a b=\"" + body() + "\"/>";
    case Shape::NestedText:
        return "<a t=\"&lt;b&gt;" + body() + "&lt;/b&gt;\"/>";
    case Shape::Nested:
        return "<a t=\"&lt;b&gt;&lt;!--" + body() + "--&gt;&lt;/b&gt;\"/>";
    }
    return {};
}

// Reads the document, and the one nested in its attribute when it has one.
template <class Document>
bool readOnce(const Document& document, Shape shape, std::string& error)
{
    if (shape == Shape::Nested || shape == Shape::NestedText) {
        AttributeTree outer;
        kvn::XmlReadResult read = kvn::readXml(document, outer);
        if (read.end == kvn::XmlEnd::Complete) {
            CountingTree inner;
            read = kvn::readXml(outer.nested, inner);
            benchmark::DoNotOptimize(inner.events);
        }
        error = read.error;
        return read.end == kvn::XmlEnd::Complete;
    }
    CountingTree tree;
    const kvn::XmlReadResult read = kvn::readXml(document, tree);
    benchmark::DoNotOptimize(tree.events);
    error = read.error;
    return read.end == kvn::XmlEnd::Complete;
}

template <class Document>
void readEach(benchmark::State& state, const Document& document, Shape shape)
{
    std::string error;
    for (auto _ : state)
        if (!readOnce(document, shape, error))
            state.SkipWithError(error.c_str());
    state.SetBytesProcessed(state.iterations() * std::int64_t(document.size()));
}

void BM_XmlBytes(benchmark::State& state, Shape shape) { readEach(state, documentOf(shape), shape); }
void BM_XmlDecodedText(benchmark::State& state, Shape shape)
{
    readEach(state, QString::fromLatin1(documentOf(shape)), shape);
}

// Seconds of one read.
template <class Document>
double timedRead(const Document& document, Shape shape, std::string& error, bool& ok)
{
    const auto start = std::chrono::steady_clock::now();
    ok = readOnce(document, shape, error) && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each shape beside its floor, read in turns in the same run: element text
// of the same size, read as the shape is (as bytes, as a decoded text, or
// nested in an attribute, which is read twice); the ratio of the best
// times of each.
void BM_XmlAgainstText(benchmark::State& state)
{
    struct Pair {
        std::string name;
        Shape shape, floor;
        bool decoded = false;
    };
    const std::vector<Pair> pairs{{"comment", Shape::Comment, Shape::Text},
                                  {"cdata", Shape::CData, Shape::Text},
                                  {"instruction", Shape::Instruction, Shape::Text},
                                  {"attribute", Shape::Attribute, Shape::Text},
                                  {"nested_comment", Shape::Nested, Shape::NestedText},
                                  {"decoded_comment", Shape::Comment, Shape::Text, true}};
    const auto timed = [](const Pair& pair, Shape shape, std::string& error, bool& ok) {
        const QByteArray bytes = documentOf(shape);
        return pair.decoded ? timedRead(QString::fromLatin1(bytes), shape, error, ok) : timedRead(bytes, shape, error, ok);
    };
    std::vector<double> best(pairs.size(), 1e9), floors(pairs.size(), 1e9);
    std::string error;
    bool ok = true;
    for (auto _ : state)
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            floors[i] = std::min(floors[i], timed(pairs[i], pairs[i].floor, error, ok));
            best[i] = std::min(best[i], timed(pairs[i], pairs[i].shape, error, ok));
        }
    if (!ok) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (std::size_t i = 0; i < pairs.size(); ++i)
        state.counters["ratio_" + pairs[i].name] = best[i] / floors[i];
}

}  // namespace

BENCHMARK_CAPTURE(BM_XmlBytes, text16MB, Shape::Text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlBytes, comment16MB, Shape::Comment)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlBytes, cdata16MB, Shape::CData)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlBytes, instruction16MB, Shape::Instruction)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlBytes, attribute16MB, Shape::Attribute)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlBytes, nestedComment16MB, Shape::Nested)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlDecodedText, text16MB, Shape::Text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlDecodedText, comment16MB, Shape::Comment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlAgainstText)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
