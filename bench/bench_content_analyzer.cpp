// SPDX-License-Identifier: LicenseRef-Proprietary
// Content analysis time per file (3-page PDF, 25-paragraph DOCX, tagged MP3, 2000-character
// text, 1600x600 text image with OCR) through the analysis worker; the worker's overhead per
// small text file (median, target at most 2 ms) and on those five files together (target at most
// 10 %), beside the same analyses in process in the same run; and wall time and peak memory of
// the application and its worker together per hostile file (target: 15 s and 600 MB each): a PDF
// page inflating to 1.5 GiB, MP3s with a 200 MB title frame, with two million ID3 frames and of
// 500 MB of zeros, a 1 GiB text file, DOCX packages whose document part inflates to 1 GiB
// (paragraphs, one text run, one table), small packages that unpack to millions of nested or
// hundreds of millions of empty elements, a 24-megapixel photo of a page and speckled images.
// Each hostile file is analysed by a fresh copy of this program (--measure PATH), so its peak
// covers that file alone.
#include "app/core/content_analyzer/content_analyzer.h"
#include "tests/support/crafted_docx.h"
#include "tests/support/crafted_media.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace ordivane;
using test::GeneratedPart;

namespace {

constexpr qint64 GIB = qint64(1) << 30;

QTemporaryDir& work_dir() {
    static QTemporaryDir dir;
    return dir;
}

QString work_path(const QString& name) {
    return QDir(work_dir().path()).filePath(name);
}

// Ends before main returns, so the OCR engine is released while Tesseract's caches still exist.
std::unique_ptr<ContentAnalyzer> shared_analyzer;

ContentAnalyzer& analyzer() {
    if (!shared_analyzer) {
        shared_analyzer = std::make_unique<ContentAnalyzer>();
    }
    return *shared_analyzer;
}

// --- inputs -----------------------------------------------------------------------------------

QString make_pdf() {
    const QString path = work_path(QStringLiteral("report.pdf"));
    if (QFile::exists(path)) {
        return path;
    }
    QPdfWriter writer(path);
    writer.setTitle(QStringLiteral("Quarterly report"));
    writer.setCreator(QStringLiteral("bench"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(11);
    painter.setFont(font);
    for (int page = 1; page <= 3; ++page) {
        if (page > 1) {
            writer.newPage();
        }
        for (int line = 0; line < 40; ++line) {
            painter.drawText(
                200, 300 + line * 250,
                QStringLiteral("Page %1 line %2: revenue, costs and the project budget.").arg(page).arg(line));
        }
    }
    painter.end();
    return path;
}

QString make_text_file() {
    const QString path = work_path(QStringLiteral("note.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        QByteArray line("Meeting minutes and the budget for the next quarter.\n");
        QByteArray content;
        while (content.size() < 2000) {
            content += line;
        }
        file.write(content.left(2000));
    }
    return path;
}

QString make_text_image() {
    const QString path = work_path(QStringLiteral("scan.png"));
    QImage image(1600, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const char* lines[] = {"Invoice 2024-117 for the garden furniture", "Two oak benches and a round table",
                           "Payment is due within thirty days", "Thank you for your order"};
    int y = 110;
    for (const char* line : lines) {
        painter.drawText(60, y, QString::fromLatin1(line));
        y += 120;
    }
    painter.end();
    image.save(path);
    return path;
}

// A text file of 1 GiB of real text.
QString make_huge_text_file() {
    const QString path = work_path(QStringLiteral("huge.txt"));
    if (QFileInfo(path).size() == GIB) {
        return path;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return path;
    }
    QByteArray block;
    while (block.size() < (1 << 20)) {
        block += "All work and no play makes a long text file. ";
    }
    block.truncate(1 << 20);
    for (qint64 written = 0; written < GIB; written += block.size()) {
        file.write(block);
    }
    return path;
}

GeneratedPart paragraphs_part(qint64 target_size) {
    const std::string unit = "<w:p><w:r><w:t>Notes of the project meeting, one paragraph of many.</w:t></w:r></w:p>";
    GeneratedPart part;
    part.add(test::document_start())
        .add(unit, std::max<qint64>(1, target_size / qint64(unit.size())))
        .add(test::document_end());
    return part;
}

// One paragraph whose single text run holds nearly all of the part.
GeneratedPart one_paragraph_part(qint64 target_size) {
    const std::string unit = "lorem ipsum dolor sit amet ";
    GeneratedPart part;
    part.add(test::document_start() + "<w:p><w:r><w:t>")
        .add(unit, target_size / qint64(unit.size()))
        .add("</w:t></w:r></w:p>" + test::document_end());
    return part;
}

QString make_docx(const QString& name, GeneratedPart part) {
    const QString path = work_path(name);
    if (!QFile::exists(path)) {
        test::write_generated_docx(path, std::move(part));
    }
    return path;
}

// --- memory -----------------------------------------------------------------------------------

// Analyses `path` in a fresh copy of this program and answers its wall time and the peak memory
// of that copy and its analysis workers together (the sum of their peaks: an upper bound).
struct Measure {
    bool ok = false;
    double seconds = 0;
    double peak_mb = 0;
    double text_chars = 0;
};

Measure measure_in_fresh_process(const QString& path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), path});
    Measure out;
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        return out;
    }
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 3) {
        return out;
    }
    out.ok = true;
    out.seconds = fields[0].toDouble();
    out.peak_mb = fields[1].toDouble();
    out.text_chars = fields[2].toDouble();
    return out;
}

// The --measure side: one analysis with the application's own limits.
int measure(const QString& path) {
    const auto start = std::chrono::steady_clock::now();
    qsizetype text_chars = 0;
    {
        const ContentAnalyzer analyzer;
        text_chars = analyzer.analyze_file(path).content_text.size();
    } // its worker ends and is reaped here, so its peak is counted below
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
#ifdef _WIN32
    // Windows keeps no peak of the ended workers (what RUSAGE_CHILDREN is): no figure there.
    const double peak_mb = -1;
#else
    rusage self{};
    rusage children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    const double peak_mb = double(self.ru_maxrss + children.ru_maxrss) / 1024.0;
#endif
    std::printf("%.3f %.1f %lld\n", seconds, peak_mb, static_cast<long long>(text_chars));
    return 0;
}

// --- benchmarks -------------------------------------------------------------------------------

void analyse(benchmark::State& state, const QString& path, bool expect_text) {
    analyzer().analyze_file(path); // loads the OCR engine outside the timing
    for (auto _ : state) {
        AnalysisRecord record = analyzer().analyze_file(path);
        if (expect_text && record.content_text.isEmpty()) {
            state.SkipWithError("no text read");
            break;
        }
        benchmark::DoNotOptimize(record);
    }
}

void BM_pdf_3_pages(benchmark::State& state) {
    analyse(state, make_pdf(), true);
}
void BM_docx_25_paragraphs(benchmark::State& state) {
    analyse(state, test::fixture_path(QStringLiteral("meeting_notes.docx")), true);
}
void BM_mp3_tagged(benchmark::State& state) {
    analyse(state, test::fixture_path(QStringLiteral("tagged.mp3")), false);
}
void BM_text_2000_characters(benchmark::State& state) {
    analyse(state, make_text_file(), true);
}
void BM_image_1600x600_ocr(benchmark::State& state) {
    if (!analyzer().ocr_enabled()) {
        state.SkipWithError("OCR is not available");
        return;
    }
    analyse(state, make_text_image(), true);
}

// Wall time and peak memory of a fresh application and its worker analysing one document, as
// counters beside their targets. `expect_text`: a document that should still yield text, so an
// empty record is a fault.
void peak_memory(benchmark::State& state, const QString& path, bool expect_text = true) {
    for (auto _ : state) {
        const Measure figures = measure_in_fresh_process(path);
        if (!figures.ok) {
            state.SkipWithError("the measuring process failed");
            break;
        }
        if (expect_text && figures.text_chars == 0) {
            state.SkipWithError("no text read");
            break;
        }
        state.counters["wall_s"] = figures.seconds;
        state.counters["wall_target_s"] = 15;
        if (figures.peak_mb >= 0) {
            state.counters["peak_MB"] = figures.peak_mb;
            state.counters["peak_target_MB"] = 600;
        }
        state.counters["text_chars"] = figures.text_chars;
    }
}

void BM_peak_memory_text_1GiB(benchmark::State& state) {
    peak_memory(state, make_huge_text_file());
}
void BM_peak_memory_docx_1GiB_paragraphs(benchmark::State& state) {
    peak_memory(state, make_docx(QStringLiteral("bomb_paragraphs.docx"), paragraphs_part(GIB)));
}
void BM_peak_memory_docx_1GiB_one_paragraph(benchmark::State& state) {
    peak_memory(state, make_docx(QStringLiteral("bomb_one_paragraph.docx"), one_paragraph_part(GIB)));
}

// A small package whose document unpacks to `levels` nested elements after one paragraph; the
// elements are never closed, so the part is not well formed and may yield no text at all.
void BM_peak_memory_docx_nested(benchmark::State& state) {
    const QString path =
        make_docx(QStringLiteral("nested_%1.docx").arg(state.range(0)), test::nested_part(state.range(0)));
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024.0;
    peak_memory(state, path, false);
}
// Two paragraphs, then `count` empty elements.
void BM_peak_memory_docx_empty_elements(benchmark::State& state) {
    const QString path = make_docx(QStringLiteral("empty_elements_%1.docx").arg(state.range(0)),
                                   test::empty_elements_part(state.range(0)));
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024.0;
    peak_memory(state, path);
}
// One table of about 1 GiB and no paragraph directly in the body: no text to find.
void BM_peak_memory_docx_1GiB_table(benchmark::State& state) {
    const std::string cell_text = "Quarterly figures for the northern region";
    const qint64 row_bytes = 3 * (qint64(cell_text.size()) + 110) + 13;
    const QString path = make_docx(QStringLiteral("table_1GiB.docx"), test::table_part(GIB / row_bytes, cell_text));
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024.0;
    peak_memory(state, path, false);
}

// A square grey PNG of `side` pixels strewn with 3x3 black specks, one per 200 pixels: no text,
// but a great many separate marks for the page layout analysis (at 5500 pixels a side the file
// is about 550 KB).
QString make_speckled_image(int side) {
    const QString path = work_path(QStringLiteral("speckled_%1.png").arg(side));
    if (QFile::exists(path)) {
        return path;
    }
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(200);
    std::uint32_t state = 12345;
    const auto next = [&state](int bound) {
        state = state * 1664525U + 1013904223U;
        return int((state >> 8) % std::uint32_t(bound));
    };
    const qint64 specks = qint64(side) * side / 200;
    for (qint64 i = 0; i < specks; ++i) {
        const int x = next(side - 3);
        const int y = next(side - 3);
        for (int dy = 0; dy < 3; ++dy) {
            std::fill_n(image.scanLine(y + dy) + x, 3, uchar(0));
        }
    }
    image.save(path);
    return path;
}

// A 24-megapixel JPEG of a page of text, as a phone camera takes it.
QString make_large_photo_of_text() {
    const QString path = work_path(QStringLiteral("page_photo.jpg"));
    if (QFile::exists(path)) {
        return path;
    }
    QImage image(6000, 4000, QImage::Format_RGB32);
    image.fill(QColor(235, 232, 225));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(70);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    for (int line = 0; line < 30; ++line) {
        painter.drawText(300, 300 + line * 120,
                         QStringLiteral("Line %1 of the invoice for the garden furniture and the delivery").arg(line));
    }
    painter.end();
    image.save(path, "JPEG", 90);
    return path;
}

void BM_peak_memory_image_24mp_jpeg_page(benchmark::State& state) {
    if (!analyzer().ocr_enabled()) {
        state.SkipWithError("OCR is not available");
        return;
    }
    const QString path = make_large_photo_of_text();
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024.0;
    peak_memory(state, path);
}

void BM_peak_memory_image_speckled(benchmark::State& state) {
    if (!analyzer().ocr_enabled()) {
        state.SkipWithError("OCR is not available");
        return;
    }
    const QString path = make_speckled_image(static_cast<int>(state.range(0)));
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024.0;
    peak_memory(state, path, false);
}

void BM_peak_memory_pdf_page_inflating_1_5GiB(benchmark::State& state) {
    const QString path = work_path(QStringLiteral("inflating.pdf"));
    if (!QFile::exists(path)) {
        test::write_inflating_pdf(path, 3 * GIB / 2);
    }
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024.0;
    peak_memory(state, path, false);
}
void BM_peak_memory_pdf_page_1_5GiB_painting_nothing(benchmark::State& state) {
    const QString path = work_path(QStringLiteral("painting_nothing.pdf"));
    if (!QFile::exists(path)) {
        test::write_inflating_pdf(path, 3 * GIB / 2, test::PdfContent::paths_painting_nothing);
    }
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024.0;
    peak_memory(state, path, false);
}
void BM_peak_memory_mp3_200MB_title_frame(benchmark::State& state) {
    const QString path = work_path(QStringLiteral("title.mp3"));
    test::write_mp3_with_huge_title(path, 200U * 1024 * 1024);
    peak_memory(state, path, false);
}
void BM_peak_memory_mp3_2M_id3_frames(benchmark::State& state) {
    const QString path = work_path(QStringLiteral("frames.mp3"));
    if (!QFile::exists(path)) {
        test::write_mp3_with_many_frames(path, 2'000'000);
    }
    peak_memory(state, path, false);
}
void BM_peak_memory_mp3_500MB_zeros(benchmark::State& state) {
    const QString path = work_path(QStringLiteral("zeros.mp3"));
    test::write_zero_file(path, 500LL * 1024 * 1024);
    peak_memory(state, path, false);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// --- load -------------------------------------------------------------------------------------

// Processes of this program that spin on a core each until they are killed.
class Spinners {
public:
    explicit Spinners(int count) {
        for (int i = 0; i < count; ++i) {
            auto process = std::make_unique<QProcess>();
            process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--spin")});
            spinners_.push_back(std::move(process));
        }
        for (const auto& process : spinners_) {
            process->waitForStarted();
        }
    }
    ~Spinners() {
        for (const auto& process : spinners_) {
            process->kill();
            process->waitForFinished();
        }
    }
    Spinners(const Spinners&) = delete;
    Spinners& operator=(const Spinners&) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> spinners_;
};

// The text of every image of a small corpus (a phone photo of a receipt, a scan, a 24-megapixel
// page), read on the machine as it is and again beside three CPU-bound processes per core: how
// many read the same text both times, and the median time of each run. One recognition thread
// per analysis is what keeps the text the same when the machine is busy.
void BM_ocr_text_loaded_vs_idle(benchmark::State& state) {
    if (!analyzer().ocr_enabled()) {
        state.SkipWithError("OCR is not available");
        return;
    }
    const std::vector<QString> corpus{test::fixture_path(QStringLiteral("photo_text.jpg")), make_text_image(),
                                      make_large_photo_of_text()};
    const auto read_all = [&corpus](std::vector<QString>& texts, std::vector<double>& times) {
        for (const QString& path : corpus) {
            const auto start = std::chrono::steady_clock::now();
            texts.push_back(analyzer().analyze_file(path).content_text);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    };
    analyzer().analyze_file(corpus.front()); // the engine is loaded
    for (auto _ : state) {
        std::vector<QString> idle_texts;
        std::vector<double> idle_ms;
        read_all(idle_texts, idle_ms);
        std::vector<QString> loaded_texts;
        std::vector<double> loaded_ms;
        {
            const Spinners load(3 * static_cast<int>(std::max(1U, std::thread::hardware_concurrency())));
            read_all(loaded_texts, loaded_ms);
        }
        int same = 0;
        int with_text = 0;
        for (std::size_t i = 0; i < corpus.size(); ++i) {
            same += idle_texts[i] == loaded_texts[i] ? 1 : 0;
            with_text += idle_texts[i].isEmpty() ? 0 : 1;
        }
        state.counters["files"] = double(corpus.size());
        state.counters["files_with_text"] = with_text;
        state.counters["same_text"] = same;
        state.counters["idle_median_ms"] = median(idle_ms);
        state.counters["loaded_median_ms"] = median(loaded_ms);
    }
}

template <typename Analyzer> double milliseconds_of(const Analyzer& analyzer, const QString& path) {
    const auto start = std::chrono::steady_clock::now();
    AnalysisRecord record = analyzer.analyze_file(path);
    benchmark::DoNotOptimize(record);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The worker's cost per file: a small text file through the worker and in process, alternately,
// medians of both and their difference beside the 2 ms target.
void BM_worker_overhead_small_text(benchmark::State& state) {
    const QString path = work_path(QStringLiteral("small.txt"));
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("Receipt for the garden chairs, paid in full.\n");
        }
    }
    const LocalAnalyzer local(AnalysisTimeLimits{}, false);
    analyzer().analyze_file(path); // the worker is running
    for (auto _ : state) {
        std::vector<double> worker;
        std::vector<double> in_process;
        for (int i = 0; i < 200; ++i) {
            worker.push_back(milliseconds_of(analyzer(), path));
            in_process.push_back(milliseconds_of(local, path));
        }
        state.counters["worker_median_ms"] = median(worker);
        state.counters["in_process_median_ms"] = median(in_process);
        state.counters["overhead_ms"] = median(worker) - median(in_process);
        state.counters["overhead_target_ms"] = 2;
    }
}

// The five files of the per-file benchmarks, each analysed once through the worker and once in
// process per round; the ratio of the totals beside the 1.10 target.
void BM_worker_overhead_analyzer_files(benchmark::State& state) {
    std::vector<QString> paths{make_pdf(), test::fixture_path(QStringLiteral("meeting_notes.docx")),
                               test::fixture_path(QStringLiteral("tagged.mp3")), make_text_file()};
    const LocalAnalyzer local(AnalysisTimeLimits{}, false);
    if (analyzer().ocr_enabled()) {
        paths.push_back(make_text_image());
    }
    for (const QString& path : paths) { // engines loaded on both sides
        analyzer().analyze_file(path);
        local.analyze_file(path);
    }
    double worker = 0;
    double in_process = 0;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            for (const QString& path : paths) {
                worker += milliseconds_of(analyzer(), path);
                in_process += milliseconds_of(local, path);
            }
        }
    }
    state.counters["worker_ms"] = worker / double(state.iterations());
    state.counters["in_process_ms"] = in_process / double(state.iterations());
    state.counters["ratio"] = in_process > 0 ? worker / in_process : 0;
    state.counters["ratio_target"] = 1.10;
}

} // namespace

BENCHMARK(BM_pdf_3_pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_docx_25_paragraphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mp3_tagged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_text_2000_characters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_image_1600x600_ocr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_peak_memory_text_1GiB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_peak_memory_docx_1GiB_paragraphs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_peak_memory_docx_1GiB_one_paragraph)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_peak_memory_docx_nested)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(2'000'000)->Arg(20'000'000);
BENCHMARK(BM_peak_memory_docx_empty_elements)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(250'000'000);
BENCHMARK(BM_peak_memory_docx_1GiB_table)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_peak_memory_image_24mp_jpeg_page)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_peak_memory_image_speckled)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(2000)->Arg(5500);
BENCHMARK(BM_peak_memory_pdf_page_inflating_1_5GiB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_peak_memory_pdf_page_1_5GiB_painting_nothing)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_peak_memory_mp3_200MB_title_frame)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_peak_memory_mp3_2M_id3_frames)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_peak_memory_mp3_500MB_zeros)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_worker_overhead_small_text)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_worker_overhead_analyzer_files)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ocr_text_loaded_vs_idle)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    // The worker recognises with one thread; so must the in-process side it is compared with.
    // The OpenMP runtime reads this once, as the program loads, hence the fresh start.
    if (qgetenv("OMP_THREAD_LIMIT") != "1") {
        qputenv("OMP_THREAD_LIMIT", "1");
        execv("/proc/self/exe", argv);
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc == 2 && std::string_view(argv[1]) == "--spin") {
        for (unsigned long spin = 0;;) {
            benchmark::DoNotOptimize(++spin);
        }
    }
    if (argc == 3 && std::string_view(argv[1]) == "--measure") {
        const QCoreApplication app(argc, argv);
        return measure(QString::fromLocal8Bit(argv[2]));
    }
    QGuiApplication app(argc, argv); // fonts for the rendered PDF and image
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared_analyzer.reset();
    return 0;
}
