// The vendor's settings file: reading the built-in document beside
// `xmllint --noout` on the same text (the floor: a C parser that only
// checks), an export from defaults, and a 20 MB file whose first value is
// never closed, which must stay linear. The vendor preset of 200 inputs:
// read and written beside `xmllint --format` of the same file; one of 4 MB
// read as an open reads it, beside `xmllint --stream`. A shortcut
// template of 1,000 shortcuts beside the same list read from our own
// shortcut JSON.
#include "core_bench_main.h"
#include "interop/function_elements.h"
#include "interop/import_report.h"
#include "interop/input_templates.h"
#include "interop/preset_document.h"
#include "interop/media_search.h"
#include "interop/settings_rules.h"
#include "interop/settings_transfer.h"
#include "interop/shortcut_files.h"
#include "interop/user_config.h"
#include "interop/xml_tree.h"
#include "model/app_settings.h"
#include "model/control_settings.h"
#include "model/production_state.h"
#include "peak_memory.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cstdlib>
#include <cstdio>

namespace {

QString builtInDocument()
{
    QString text = kvn::vmixio::templateText(kvn::vmixio::userConfigTemplate);
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void BM_ParseBuiltInDocument(benchmark::State& state)
{
    const QString text = builtInDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::vmixio::parseUserConfig(text));
}
BENCHMARK(BM_ParseBuiltInDocument)->Unit(benchmark::kMillisecond);

void BM_ParseBuiltInDocumentAsTree(benchmark::State& state)
{
    const QString text = builtInDocument();
    for (auto _ : state) {
        kvn::vmixio::XNode node;
        benchmark::DoNotOptimize(kvn::vmixio::parseXml(text, node));
    }
}
BENCHMARK(BM_ParseBuiltInDocumentAsTree)->Unit(benchmark::kMillisecond);

// The floor: the same text checked by xmllint, process start included.
void BM_XmllintFloor(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("user.config");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(builtInDocument().toUtf8());
    f.close();
    const std::string command = "xmllint --noout '" + path.toStdString() + "'";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_XmllintFloor)->Unit(benchmark::kMillisecond);

void BM_ExportFromDefaults(benchmark::State& state)
{
    kvn::AppSettings settings;
    settings.web.port = 9000;
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::vmixio::buildUserConfig(settings));
}
BENCHMARK(BM_ExportFromDefaults)->Unit(benchmark::kMillisecond);

// Shortcut i of the long lists: Ctrl+F1 to F12 previewing input i.
kvn::Shortcut numberedShortcut(int i)
{
    kvn::Shortcut s;
    s.id = "id-" + std::to_string(i);
    s.key = "F" + std::to_string(1 + i % 12);
    s.modifiers = {"Ctrl"};
    s.fn = "PreviewInput";
    s.value = std::to_string(i);
    return s;
}

// ShortcutsXML with 500 machine shortcuts.
kvn::AppSettings manyShortcuts()
{
    kvn::AppSettings settings;
    for (int i = 0; i < 500; ++i)
        settings.shortcuts.push_back(numberedShortcut(i));
    return settings;
}

const kvn::vmixio::Rule& shortcutsRule()
{
    for (const kvn::vmixio::Rule& r : kvn::vmixio::rules())
        if (std::string_view(r.name) == "ShortcutsXML")
            return r;
    std::abort();
}

// The merge into the file's own document when one of 500 shortcuts changed:
// 499 elements take the unchanged path.
void BM_MergeShortcutsOneChanged(benchmark::State& state)
{
    kvn::AppSettings settings = manyShortcuts();
    const QString file = shortcutsRule().exportValue(settings);
    settings.shortcuts[250].fn = "Cut";
    for (auto _ : state)
        benchmark::DoNotOptimize(shortcutsRule().mergeValue(settings, file));
}
BENCHMARK(BM_MergeShortcutsOneChanged)->Unit(benchmark::kMillisecond);

// The same 500 shortcuts written fresh, beside the merge.
void BM_WriteShortcutsFresh(benchmark::State& state)
{
    const kvn::AppSettings settings = manyShortcuts();
    for (auto _ : state)
        benchmark::DoNotOptimize(shortcutsRule().exportValue(settings));
}
BENCHMARK(BM_WriteShortcutsFresh)->Unit(benchmark::kMillisecond);

// A preset folder of 50,000 files in 500 folders, made once.
const QString& mediaTree()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        for (int f = 0; f < 500; ++f) {
            const QString folder = dir.filePath(QString("d%1/e%2").arg(f % 50).arg(f));
            QDir().mkpath(folder);
            for (int i = 0; i < 100; ++i)
                QFile(folder + QString("/f%1.png").arg(i)).open(QIODevice::WriteOnly);
        }
        return true;
    }();
    (void)made;
    static const QString path = dir.path();
    return path;
}

// 200 media references found nowhere, through one search of an import.
void BM_MissingMediaInLargeTree(benchmark::State& state)
{
    const QString& tree = mediaTree();
    for (auto _ : state) {
        kvn::vmixio::MediaSearch search(tree);
        for (int i = 0; i < 200; ++i)
            benchmark::DoNotOptimize(search.findFile(QString("C:\\gone\\missing%1.mp4").arg(i)));
    }
}
BENCHMARK(BM_MissingMediaInLargeTree)->Unit(benchmark::kMillisecond);

// The floor: one walk over the same entries the search may visit.
void BM_OneWalkOfLargeTree(benchmark::State& state)
{
    const QString& tree = mediaTree();
    for (auto _ : state) {
        QDirIterator it(tree, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        int n = 0;
        while (it.hasNext() && n < 20000) {
            benchmark::DoNotOptimize(it.next());
            ++n;
        }
    }
}
BENCHMARK(BM_OneWalkOfLargeTree)->Unit(benchmark::kMillisecond);

// A preset of 200 inputs of five kinds, their media named by vendor paths
// that are nowhere (each a search of the preset's folder), in the vendor's
// layout; written once into a folder of its own.
struct BigPreset {
    QTemporaryDir dir;
    QString path = dir.filePath("big.vmix");
    QString text;
    BigPreset() {
        const int codes[] = {0, 1, 12, 13, 100};
        kvn::vmixio::XNode root;
        root.name = "XML";
        kvn::vmixio::XNode version;
        version.name = "Version";
        version.text = "9";
        root.children.push_back(version);
        for (int i = 0; i < 200; ++i) {
            kvn::vmixio::XNode e = kvn::vmixio::templateElement(codes[i % 5]);
            e.setAttribute("Key", QString("%1-0000-4000-8000-000000000000").arg(i, 8, 10, QChar('0')));
            e.setAttribute("Title", QString("Input %1").arg(i + 1));
            if (codes[i % 5] != 12 && codes[i % 5] != 100) e.text = QString("C:\\media\\clip%1.mp4").arg(i);
            root.children.push_back(std::move(e));
        }
        text = kvn::vmixio::toXml(root, {.declaration = false, .closeOnNewLine = true});
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    }
};

const BigPreset& bigPreset() {
    static const BigPreset preset;
    return preset;
}

void BM_ReadPreset200(benchmark::State& state)
{
    const BigPreset& preset = bigPreset();
    for (auto _ : state) {
        kvn::vmixio::XNode root;
        kvn::vmixio::parseXml(preset.text, root);
        kvn::vmixio::Report report;
        kvn::AppSettings settings;
        benchmark::DoNotOptimize(kvn::vmixio::readPresetDocument(root, preset.path, report, settings));
    }
}
BENCHMARK(BM_ReadPreset200)->Unit(benchmark::kMillisecond);

// Nothing changed since the read: every element group (sound, picture,
// layer documents, triggers) takes its unchanged path. Run beside the same
// benchmark built without the groups for their share of the write.
void BM_WritePreset200(benchmark::State& state)
{
    const BigPreset& preset = bigPreset();
    kvn::vmixio::XNode root;
    kvn::vmixio::parseXml(preset.text, root);
    kvn::vmixio::Report report;
    kvn::AppSettings settings;
    const kvn::ProductionState show = kvn::vmixio::readPresetDocument(root, preset.path, report, settings);
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::vmixio::presetXml(show, true));
}
BENCHMARK(BM_WritePreset200)->Unit(benchmark::kMillisecond);

// The floor: xmllint reading and writing the same file again, process start included.
void BM_XmllintFormatPreset200(benchmark::State& state)
{
    const std::string command = "xmllint --format '" + bigPreset().path.toStdString() + "' >/dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_XmllintFormatPreset200)->Unit(benchmark::kMillisecond);

// A preset of some 4 MB (2,000 inputs): read as opening it reads it beside
// the GUI thread (the file within its cap, the tree, the show), with the
// peak memory it takes; beside xmllint streaming through the same file
// (the floor: a C reader that builds nothing), run as a child whose own
// peak memory is reported.
struct Preset4MB {
    QTemporaryDir dir;
    QString path = dir.filePath("four.vmix");
    qint64 bytes = 0;
    Preset4MB() {
        const int codes[] = {0, 1, 12, 13, 100};
        kvn::vmixio::XNode root;
        root.name = "XML";
        kvn::vmixio::XNode version;
        version.name = "Version";
        version.text = "9";
        root.children.push_back(version);
        QString text;
        for (int i = 0; text.size() < (4 << 20); ++i) {
            for (int k = 0; k < 100; ++k, ++i) {
                kvn::vmixio::XNode e = kvn::vmixio::templateElement(codes[i % 5]);
                e.setAttribute("Key", QString("%1-0000-4000-8000-000000000000").arg(i, 8, 10, QChar('0')));
                e.setAttribute("Title", QString("Input %1").arg(i + 1));
                if (codes[i % 5] != 12 && codes[i % 5] != 100) e.text = QString("%1/clip%2.mp4").arg(dir.path()).arg(i);
                root.children.push_back(std::move(e));
            }
            text = kvn::vmixio::toXml(root, {.declaration = false, .closeOnNewLine = true});
        }
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        bytes = f.write(text.toUtf8());
    }
};

const Preset4MB& preset4MB() {
    static const Preset4MB preset;
    return preset;
}

void BM_ReadPreset4MB(benchmark::State& state)
{
    const Preset4MB& preset = preset4MB();
    const kvn::AppSettings settings;
    kvn::bench::resetPeakRss();
    const long before = kvn::bench::peakRssKiB();
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::vmixio::readPreset(preset.path, settings, false));
    state.counters["peakMiB"] = double(kvn::bench::peakRssKiB() - before) / 1024;
    state.counters["MB"] = double(preset.bytes) / (1 << 20);
}
BENCHMARK(BM_ReadPreset4MB)->Unit(benchmark::kMillisecond);

void BM_XmllintStreamPreset4MB(benchmark::State& state)
{
    // GNU time reports the child's own peak: a child forked from this
    // process would count the pages it shared before its exec.
    const std::string command =
        "/usr/bin/time -f %M xmllint --stream --noout '" + preset4MB().path.toStdString() + "' 2>&1 >/dev/null";
    long peak = 0;
    for (auto _ : state) {
        FILE* out = ::popen(command.c_str(), "r");
        long kib = 0;
        if (!out || std::fscanf(out, "%ld", &kib) != 1 || ::pclose(out) != 0)
            std::abort();
        peak = std::max(peak, kib);
    }
    state.counters["peakMiB"] = double(peak) / 1024;
}
BENCHMARK(BM_XmllintStreamPreset4MB)->Unit(benchmark::kMillisecond);

// Entries whose values are never closed, `range` MB of them.
void BM_UnclosedValues(benchmark::State& state)
{
    const QString entry = QStringLiteral("<setting name=\"A\" serializeAs=\"String\"><value>xxxxxxxxxxxxxxxx");
    const QString text = entry.repeated(qsizetype(state.range(0)) * 1024 * 1024 / entry.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::vmixio::parseUserConfig(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UnclosedValues)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// 1,000 shortcuts as the vendor's template file and as our own JSON list.
struct ShortcutFiles {
    QTemporaryDir dir;
    QString vendor = dir.filePath(QStringLiteral("many.vMixShortcutTemplate"));
    QString own = dir.filePath(QStringLiteral("many.json"));
    ShortcutFiles()
    {
        std::vector<kvn::Shortcut> list;
        kvn::vmixio::XNode root;
        root.name = QStringLiteral("ShortcutsTemplate");
        root.setChildText(QStringLiteral("Name"), QStringLiteral("Many"));
        kvn::vmixio::XNode& shortcuts = root.ensureChild(QStringLiteral("Shortcuts"));
        for (int i = 0; i < 1000; ++i) {
            kvn::Shortcut s = numberedShortcut(i);
            kvn::vmixio::XNode e = kvn::vmixio::functionElement(QStringLiteral("Shortcut"));
            kvn::vmixio::putShortcut(e, s, {});
            shortcuts.children.push_back(std::move(e));
            list.push_back(std::move(s));
        }
        write(vendor, kvn::vmixio::toXml(root).toUtf8());
        write(own, QByteArray::fromStdString(kvn::Json(list).dump(2)));
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
    }
};

ShortcutFiles& shortcutFiles()
{
    static ShortcutFiles files;
    return files;
}

void BM_ReadShortcutTemplate1000(benchmark::State& state)
{
    const QString path = shortcutFiles().vendor;
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::vmixio::readShortcutTemplate(path, nullptr));
}
BENCHMARK(BM_ReadShortcutTemplate1000)->Unit(benchmark::kMillisecond);

// The floor: the same list read from our own JSON, file to records.
void BM_ReadShortcutJson1000(benchmark::State& state)
{
    const QString path = shortcutFiles().own;
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            std::abort();
        benchmark::DoNotOptimize(kvn::Json::parse(f.readAll().toStdString()).get<std::vector<kvn::Shortcut>>());
    }
}
BENCHMARK(BM_ReadShortcutJson1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    return kvn::bench::runCoreBenchmarks(argc, argv);
}
