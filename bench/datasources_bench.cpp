// Data sources: parsing a 100,000-row CSV, and reading a 50,000-row workbook
// LibreOffice wrote beside LibreOffice itself turning the same workbook into
// CSV (soffice --headless --convert-to csv), in the same run; peak memory
// growth as counters. And apply over 100 Title inputs with 20 bound fields
// each when nothing changes, which must cost no patch. The Data Sources
// window's redraw after a store change it does not show, beside its preview
// rebuild of 5,000 rows x 10 columns that such a redraw must not do.
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "peak_memory.h"
#include "titles/datasources/data_sources.h"
#include "titles/datasources/data_sources_view.h"
#include "titles/datasources/data_sources_window.h"
#include "titles/datasources/table_parsers.h"
#include "titles/datasources/xlsx_reader.h"
#include "ui/windows/window.h"

#include <QApplication>
#include <QTableWidget>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace kvn {
namespace {

QTemporaryDir* scratch;

// The manager of the process store's data sources, as the module makes it.
DataSources& manager()
{
    static DataSources* made = new DataSources(Store::instance());
    return *made;
}

QByteArray csvRows(int rows)
{
    QByteArray out = "Name,Team,Number,City,Note\n";
    for (int i = 0; i < rows; ++i)
        out += "Player " + QByteArray::number(i) + ",Team " + QByteArray::number(i % 30) + "," +
               QByteArray::number(i % 99) + ",\"City, " + QByteArray::number(i % 7) + "\",note\n";
    return out;
}

QString soffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// Runs soffice with a private profile; true when it wrote the file.
bool convert(const QString& input, const char* to, const QString& output)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), scratch->path());
    p.setProcessEnvironment(env);
    p.start(soffice(), {"--headless", "--convert-to", to, "--outdir", scratch->path(), input});
    return p.waitForFinished(600000) && QFile::exists(output);
}

// The 50,000-row workbook, made once by LibreOffice from CSV.
QString workbook50k()
{
    static QString path;
    if (!path.isEmpty() || soffice().isEmpty())
        return path;
    const QString csv = scratch->path() + "/rows50k.csv";
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly) || f.write(csvRows(50000)) < 0)
        return {};
    f.close();
    if (convert(csv, "xlsx", scratch->path() + "/rows50k.xlsx"))
        path = scratch->path() + "/rows50k.xlsx";
    return path;
}

void BM_Csv100kRows(benchmark::State& state)
{
    const QByteArray bytes = csvRows(100000);
    DataSource source;
    source.type = "Excel/CSV";
    long growth = 0;
    for (auto _ : state) {
        bench::resetPeakRss();
        const long before = bench::peakRssKiB();
        const std::vector<DataTable> tables = parseDataSource(source, bytes, QStringLiteral("rows.csv"));
        growth = std::max(growth, bench::peakRssKiB() - before);
        benchmark::DoNotOptimize(tables.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.counters["peak_growth_MiB"] = double(growth) / 1024.0;
}
BENCHMARK(BM_Csv100kRows)->Unit(benchmark::kMillisecond);

void BM_Workbook50kRows(benchmark::State& state)
{
    const QString path = workbook50k();
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("soffice is not installed: no workbook");
        return;
    }
    const QByteArray bytes = f.readAll();
    long growth = 0;
    for (auto _ : state) {
        bench::resetPeakRss();
        const long before = bench::peakRssKiB();
        CellBudget budget;
        const std::vector<DataTable> tables = readXlsx(bytes, true, budget);
        growth = std::max(growth, bench::peakRssKiB() - before);
        if (tables.empty() || tables[0].rows.size() != 50000)
            state.SkipWithError("the workbook did not read back");
    }
    state.counters["peak_growth_MiB"] = double(growth) / 1024.0;
}
BENCHMARK(BM_Workbook50kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a user would run instead: LibreOffice converting the workbook to CSV.
void BM_SofficeWorkbookToCsv(benchmark::State& state)
{
    const QString path = workbook50k();
    if (path.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    for (auto _ : state) {
        QFile::remove(scratch->path() + "/rows50k.csv");
        if (!convert(path, "csv", scratch->path() + "/rows50k.csv"))
            state.SkipWithError("soffice failed");
    }
}
BENCHMARK(BM_SofficeWorkbookToCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ApplyUnchanged100x20(benchmark::State& state)
{
    Store& store = Store::instance();
    DataSource source;
    source.id = "d";
    source.name = "Stats";
    DataTable table{"Stats", {}, {{}}};
    for (int c = 0; c < 20; ++c) {
        table.columns.push_back("C" + std::to_string(c));
        table.rows[0].push_back("value " + std::to_string(c));
    }
    source.tables = {table};
    store.state.dataSources = {source};
    for (int i = 0; i < 100; ++i) {
        InputState input;
        input.key = "t" + std::to_string(i);
        input.type = "Title";
        input.gt = TitleState{};
        for (int c = 0; c < 20; ++c) {
            TitleField f;
            f.name = "F" + std::to_string(c) + ".Text";
            f.dataSource = DataSourceBinding{.id = "d", .column = "C" + std::to_string(c)};
            input.gt->fields.push_back(f);
        }
        store.state.inputs.push_back(input);
    }
    manager().apply("d");  // writes once
    const auto revision = store.revision();
    for (auto _ : state)
        manager().apply("d");
    if (store.revision() != revision)
        state.SkipWithError("an unchanged apply patched the show");
    state.counters["patches"] = double(store.revision() - revision);
}
BENCHMARK(BM_ApplyUnchanged100x20)->Unit(benchmark::kMicrosecond);

// A show of 10 Title inputs with 4 fields each and one source of 5,000 rows
// x 10 columns, shown in the open window.
std::shared_ptr<DataSourcesView> windowOnBigSource()
{
    Store& store = Store::instance();
    store.state = ProductionState{};
    DataSource source;
    source.id = "big";
    source.name = "Big";
    source.updateMs = 0;
    DataTable table{"Sheet1", {}, {}};
    for (int c = 0; c < 10; ++c)
        table.columns.push_back("C" + std::to_string(c));
    for (int r = 0; r < 5000; ++r) {
        table.rows.emplace_back();
        for (int c = 0; c < 10; ++c)
            table.rows.back().push_back("r" + std::to_string(r) + "c" + std::to_string(c));
    }
    source.tables = {table};
    store.state.dataSources = {source};
    for (int i = 0; i < 10; ++i) {
        InputState input;
        input.key = "t" + std::to_string(i);
        input.type = "Title";
        input.title = "Title " + std::to_string(i);
        input.gt = TitleState{};
        for (int f = 0; f < 4; ++f)
            input.gt->fields.push_back(TitleField{.name = "F" + std::to_string(f) + ".Text"});
        store.state.inputs.push_back(input);
    }
    openDataSources(manager());
    QApplication::processEvents();
    return openDataSourcesView();
}

void BM_WindowRedrawUnchanged(benchmark::State& state)
{
    const auto view = windowOnBigSource();
    QTableWidgetItem* first = view->preview->item(0, 0);
    int n = 0;
    for (auto _ : state) {
        // A field's text: the store changes, nothing the window shows does.
        Store::instance().patch(
            [&](ProductionState& s) { s.inputs[0].gt->fields[0].value = std::to_string(++n); }, true);
        rebuildView(*view);
    }
    if (view->preview->item(0, 0) != first)
        state.SkipWithError("the redraw rebuilt the preview");
    delete view->window.data();
}
BENCHMARK(BM_WindowRedrawUnchanged)->Unit(benchmark::kMicrosecond);

void BM_PreviewRebuild5000x10(benchmark::State& state)
{
    const auto view = windowOnBigSource();
    for (auto _ : state) {
        view->state.tableSignature.clear();
        rebuildView(*view);
    }
    state.counters["rows"] = view->preview->rowCount();
    delete view->window.data();
}
BENCHMARK(BM_PreviewRebuild5000x10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvn

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    kvn::scratch = &folder;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
