// The one XML reader on 16 MB documents: element text (the floor) beside a
// comment, a CDATA section and a processing instruction of the same size,
// as bytes and as a text already decoded (a document nested in an
// attribute). The parser scans an unfinished comment again each time it is
// handed more, so these stay near the text only while the reader hands
// such a token whole; with fixed 64 KB pieces a 16 MB comment took some
// seventy times its text (6.2 s beside 85 ms).
#include "bench/smoke_run.h"
#include "model/xml_reader.h"

#include <QByteArray>
#include <QString>
#include <benchmark/benchmark.h>

namespace {

class CountingTree : public kvn::XmlTreeBuilder {
public:
    void startElement(const kvn::XmlElementView&) override { ++events; }
    void endElement(bool) override { ++events; }
    void characters(QStringView text) override { events += text.size(); }
    long long events = 0;
};

enum class Shape { Text, Comment, CData, Instruction };

QByteArray documentOf(Shape shape)
{
    const QByteArray body(kvn::bench::smokeOr(16 << 20, 1 << 20), 'x');
    switch (shape) {
    case Shape::Text:
        return "<a>" + body + "</a>";
    case Shape::Comment:
        return "<a><!--" + body + "--></a>";
    case Shape::CData:
        return "<a><![CDATA[" + body + "]]></a>";
    case Shape::Instruction:
        return "<a><?step " + body + "?></a>";
    }
    return {};
}

template <class Document>
void readEach(benchmark::State& state, const Document& document)
{
    for (auto _ : state) {
        CountingTree tree;
        const kvn::XmlReadResult read = kvn::readXml(document, tree);
        if (read.end != kvn::XmlEnd::Complete)
            state.SkipWithError(read.error.c_str());
        benchmark::DoNotOptimize(tree.events);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(document.size()));
}

void BM_XmlBytes(benchmark::State& state, Shape shape) { readEach(state, documentOf(shape)); }
void BM_XmlDecodedText(benchmark::State& state, Shape shape) { readEach(state, QString::fromLatin1(documentOf(shape))); }

}  // namespace

BENCHMARK_CAPTURE(BM_XmlBytes, text16MB, Shape::Text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlBytes, comment16MB, Shape::Comment)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlBytes, cdata16MB, Shape::CData)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlBytes, instruction16MB, Shape::Instruction)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlDecodedText, text16MB, Shape::Text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlDecodedText, comment16MB, Shape::Comment)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
