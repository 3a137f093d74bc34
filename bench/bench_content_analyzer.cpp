// SPDX-License-Identifier: LicenseRef-Proprietary
// Content analysis time per file (3-page PDF, 25-paragraph DOCX, tagged MP3, 2000-character
// text, 1600x600 text image with OCR) and the extra peak memory of analysing a 1 GiB text file
// and DOCX packages whose document part inflates to 1 GiB (target: under 50 MB each).
#include "app/core/content_analyzer/content_analyzer.h"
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
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

using namespace ordivane;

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

// The document part, produced on the fly while libzip compresses it, so 1 GiB never sits in
// memory on the writing side either.
struct GeneratedPart {
    std::string prefix;
    std::string unit;
    qint64 units = 0;
    std::string suffix;
    qint64 offset = 0;

    qint64 size() const { return qint64(prefix.size()) + qint64(unit.size()) * units + qint64(suffix.size()); }

    qint64 read(char* out, qint64 wanted) {
        qint64 done = 0;
        const qint64 body_end = qint64(prefix.size()) + qint64(unit.size()) * units;
        while (done < wanted && offset < size()) {
            const char* from = nullptr;
            qint64 available = 0;
            if (offset < qint64(prefix.size())) {
                from = prefix.data() + offset;
                available = qint64(prefix.size()) - offset;
            } else if (offset < body_end) {
                const qint64 in_unit = (offset - qint64(prefix.size())) % qint64(unit.size());
                from = unit.data() + in_unit;
                available = qint64(unit.size()) - in_unit;
            } else {
                from = suffix.data() + (offset - body_end);
                available = size() - offset;
            }
            const qint64 take = std::min(available, wanted - done);
            std::memcpy(out + done, from, static_cast<size_t>(take));
            done += take;
            offset += take;
        }
        return done;
    }
};

zip_int64_t generated_source(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* part = static_cast<GeneratedPart*>(user);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        part->offset = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return part->read(static_cast<char*>(data), static_cast<qint64>(length));
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = static_cast<zip_uint64_t>(part->size());
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

void add_buffer(zip_t* archive, const char* name, const std::string& content) {
    char* copy = static_cast<char*>(std::malloc(content.size()));
    std::memcpy(copy, content.data(), content.size());
    zip_source_t* source = zip_source_buffer(archive, copy, content.size(), 1);
    zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
}

const char* const W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A Word package whose document part is `part`, deflated at the fastest level.
QString make_docx(const QString& name, GeneratedPart part) {
    const QString path = work_path(name);
    if (QFile::exists(path)) {
        return path;
    }
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return path;
    }
    add_buffer(
        archive, "[Content_Types].xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
        R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/></Types>)");
    add_buffer(
        archive, "_rels/.rels",
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/></Relationships>)");
    add_buffer(
        archive, "docProps/core.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
        R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">)"
        R"(<dc:title>Bench</dc:title><dc:creator>Bench</dc:creator><dcterms:created>2024-01-02T03:04:05Z</dcterms:created></cp:coreProperties>)");
    auto* owned = new GeneratedPart(std::move(part));
    zip_source_t* source = zip_source_function(archive, generated_source, owned);
    const zip_int64_t index = zip_file_add(archive, "word/document.xml", source, ZIP_FL_OVERWRITE);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    zip_close(archive);
    delete owned;
    return path;
}

GeneratedPart paragraphs_part(qint64 target_size) {
    GeneratedPart part;
    part.prefix =
        std::string(R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w=")") + W_NS + R"("><w:body>)";
    part.unit = "<w:p><w:r><w:t>Notes of the project meeting, one paragraph of many.</w:t></w:r></w:p>";
    part.units = std::max<qint64>(1, target_size / qint64(part.unit.size()));
    part.suffix = "</w:body></w:document>";
    return part;
}

// One paragraph whose single text run holds nearly all of the part.
GeneratedPart one_paragraph_part(qint64 target_size) {
    GeneratedPart part;
    part.prefix = std::string(R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w=")") + W_NS +
                  R"("><w:body><w:p><w:r><w:t>)";
    part.unit = "lorem ipsum dolor sit amet ";
    part.units = target_size / qint64(part.unit.size());
    part.suffix = "</w:t></w:r></w:p></w:body></w:document>";
    return part;
}

// --- memory -----------------------------------------------------------------------------------

qint64 status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stoll(line.substr(prefix.size()));
        }
    }
    return -1;
}

// Resets the kernel's peak-RSS mark so the next reading covers only what follows.
void reset_peak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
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

void peak_memory(benchmark::State& state, const QString& path) {
    for (auto _ : state) {
        state.PauseTiming();
        reset_peak();
        const qint64 before = status_kib("VmRSS");
        state.ResumeTiming();
        AnalysisRecord record = analyzer().analyze_file(path);
        state.PauseTiming();
        const qint64 peak = status_kib("VmHWM");
        if (record.content_text.isEmpty()) {
            state.SkipWithError("no text read");
            break;
        }
        state.counters["extra_peak_MB"] = double(std::max<qint64>(0, peak - before)) / 1024.0;
        state.counters["text_chars"] = double(record.content_text.size());
        state.ResumeTiming();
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

} // namespace

BENCHMARK(BM_pdf_3_pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_docx_25_paragraphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mp3_tagged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_text_2000_characters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_image_1600x600_ocr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_peak_memory_text_1GiB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_peak_memory_docx_1GiB_paragraphs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_peak_memory_docx_1GiB_one_paragraph)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv); // fonts for the rendered PDF and image
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared_analyzer.reset();
    return 0;
}
