// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/content_analyzer/local_analyzer.h"

#include "app/core/common/file_suffix.h"
#include "app/core/common/human_size.h"
#include "app/core/common/logger.h"
#include "app/core/content_analyzer/content_readers.h"

#include <QFileInfo>

#include <exiv2/exiv2.hpp>
#include <poppler/cpp/poppler-global.h>

#include <array>
#include <exception>
#include <stdexcept>
#include <string_view>

namespace ordivane {

namespace content {

// Turns a file path into an analysis record: the suffix picks the reader, the reader fills a
// partial result with metadata or text, and that result is moved into the record. Keywords are
// then searched in the text, and a category is chosen from the keywords, the metadata and the text
// length, in that order. An exception from a reader becomes a reason in the record and a log line
// instead of reaching the caller. Whether images go through text recognition is settled once, when
// the analyzer is built.
qsizetype character_count(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())) {
            ++count; // a surrogate pair counts once, at its second half
        }
    }
    return count;
}

// Steps over a surrogate pair as one character, so the cut never splits it. With a limit of 2,
// "a", a pair and "b" are cut at index 3, which keeps "a" and both halves of the pair.
QString cut_characters(const QString& text, qsizetype max_characters) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (count == max_characters) {
            return text.left(i);
        }
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        }
        ++count;
    }
    return text;
}

nlohmann::ordered_json json_text(const QString& text) {
    return text.toStdString();
}

namespace {
void silent_poppler(const std::string&, void*) {}
} // namespace

// Both settings hold for the whole process, not for one analyzer.
void quiet_libraries() {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    poppler::set_debug_error_function(silent_poppler, nullptr);
}

} // namespace content

namespace {

using content::Partial;

// Entries are compared whole with the result of lower_suffix, so they need the leading dot and
// lower case.
constexpr std::array IMAGE_SUFFIXES{u".jpg", u".jpeg", u".png", u".gif", u".bmp", u".tiff"};
constexpr std::array DOCUMENT_SUFFIXES{u".docx", u".doc", u".txt", u".odt"};
constexpr std::array AUDIO_SUFFIXES{u".mp3", u".wav", u".flac", u".m4a"};
constexpr std::array VIDEO_SUFFIXES{u".mp4", u".avi", u".mkv", u".mov"};

// These must be lower case, as they are searched in lowered text; their order here is the order of
// the keywords found.
constexpr std::array FINANCIAL_TERMS{"invoice", "receipt", "payment", "bill",  "tax",
                                     "expense", "salary",  "payroll", "budget"};
constexpr std::array WORK_TERMS{"report", "presentation", "meeting", "project", "proposal", "contract", "agreement"};
constexpr std::array PERSONAL_TERMS{"vacation", "family", "personal", "birthday", "wedding", "trip"};

template <typename List> bool listed(const List& list, const QString& suffix) {
    for (const auto* entry : list) {
        if (suffix == QStringView(entry)) {
            return true;
        }
    }
    return false;
}

// Matches whole keywords, not parts of them, which works because extract_keywords stores the terms
// exactly as spelled in the lists.
template <typename List> bool holds_any(const QStringList& keywords, const List& terms) {
    for (const char* term : terms) {
        if (keywords.contains(QLatin1String(term))) {
            return true;
        }
    }
    return false;
}

// Rethrowing is the way to reach the message inside an exception_ptr. The pointer must not be
// null, so callers pass current_exception() from within a catch block.
std::string error_text(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

// Runs one reader; the partial result keeps what was set. A file the reader cannot read is that
// file's news, not the program's: the reason goes into `failure`, which travels with the file's
// outcome, and the log line stays below the level a terminal is shown.
template <typename Reader> bool guarded(const char* label, QString& failure, Reader&& reader) {
    try {
        reader();
        return true;
    } catch (...) {
        const std::string text = fmt::format("{} failed: {}", label, error_text(std::current_exception()));
        app_logger().warn("{}", text);
        // The first reason stays when several readers share one `failure`.
        if (failure.isEmpty()) {
            failure = QString::fromStdString(text);
        }
        return false;
    }
}

} // namespace

// Goes by the suffix alone and never opens the file.
FileKind file_kind_of(const QString& path) {
    const QString suffix = lower_suffix(path);
    if (suffix.isEmpty()) {
        return FileKind::other;
    }
    if (listed(IMAGE_SUFFIXES, suffix)) {
        return FileKind::image;
    }
    if (suffix == u".pdf") {
        return FileKind::pdf;
    }
    if (listed(DOCUMENT_SUFFIXES, suffix)) {
        return FileKind::document;
    }
    if (listed(AUDIO_SUFFIXES, suffix)) {
        return FileKind::audio;
    }
    if (listed(VIDEO_SUFFIXES, suffix)) {
        return FileKind::video;
    }
    return FileKind::other;
}

// Finds terms inside longer words too: "Taxi bills" yields "bill" and "tax", in the order of the
// lists and not of the text.
QStringList extract_keywords(const QString& text) {
    const QString lowered = text.toLower();
    QStringList found;
    const auto scan = [&](const auto& terms) {
        for (const char* term : terms) {
            const QLatin1String needle(term);
            if (lowered.contains(needle) && !found.contains(needle)) {
                found << QString(needle);
            }
        }
    };
    scan(FINANCIAL_TERMS);
    scan(WORK_TERMS);
    scan(PERSONAL_TERMS);
    return found;
}

// The first match wins, so a text with both "project" and "invoice" is Finance. These lists are
// narrower than the ones searched for keywords: "salary" is a keyword but does not decide a
// category. Keywords, metadata and text must be in the record before the call.
std::optional<QString> suggest_category(const AnalysisRecord& record) {
    static constexpr std::array finance{"invoice", "receipt", "payment", "bill", "tax"};
    static constexpr std::array work{"report", "presentation", "meeting", "project"};
    static constexpr std::array personal{"vacation", "family", "personal"};
    if (holds_any(record.keywords, finance)) {
        return QStringLiteral("Finance");
    }
    if (holds_any(record.keywords, work)) {
        return QStringLiteral("Work");
    }
    if (holds_any(record.keywords, personal)) {
        return QStringLiteral("Personal");
    }
    const auto make = record.metadata.find("camera_make");
    // The type is checked first because get_ref throws when the value is not a string.
    if (make != record.metadata.end() && make->is_string() && !make->get_ref<const std::string&>().empty()) {
        return QStringLiteral("Photos");
    }
    // Exactly 100 characters are not enough; 101 are.
    if (content::character_count(record.content_text) > 100) {
        return QStringLiteral("Scanned Documents");
    }
    return std::nullopt;
}

// The default limits are declared in two places each; changing only one of them stops the build
// here.
static_assert(AnalysisTimeLimits{}.document == content::DocumentLimits{}.max_time);
static_assert(AnalysisTimeLimits{}.recognition == OcrEngine::DEFAULT_TIME_LIMIT);

// The result tells only whether text recognition can run; a missing PDF reader affects just the
// log.
bool probe_analysis_components(bool announce) {
    content::quiet_libraries();
    const bool image_reader = content::image_reader_available();
    const bool pdf_reader = content::pdf_reader_available();
    // Without an image reader the language data is not even looked for.
    const bool ocr = image_reader && OcrEngine::language_data_available();
    if (announce) {
        if (ocr) {
            app_logger().info("OCR enabled (Tesseract found)");
        } else {
            app_logger().info("OCR disabled (Tesseract not installed)");
        }
        if (image_reader && pdf_reader) {
            app_logger().info("Metadata extraction enabled");
        } else {
            app_logger().warn("Some metadata libraries not available");
        }
    }
    return ocr;
}

LocalAnalyzer::LocalAnalyzer(AnalysisTimeLimits limits, bool announce)
    : limits_(limits), ocr_(std::make_unique<OcrEngine>()) {
    Exiv2::XmpParser::initialize(); // once, before images are read from other threads
    // Kept for the analyzer's lifetime, so language data installed later is not noticed by this
    // object.
    ocr_enabled_ = probe_analysis_components(announce);
}

LocalAnalyzer::~LocalAnalyzer() = default;

// `text` matters for images only: without it they yield just their properties. Readers write to
// `partial`, and each case decides what of it survives a failure before moving it to the record.
AnalysisRecord LocalAnalyzer::analyze_file(const QString& file_path, bool text) const {
    const content::CancelCheck cancel(cancels_);
    AnalysisRecord record;
    try {
        Partial partial;
        switch (file_kind_of(file_path)) {
        case FileKind::image: {
            const bool read =
                guarded("Image analysis", record.failure, [&] { content::read_image_properties(file_path, partial); });
            // Recognition runs only on an image whose properties could be read; if it fails, those
            // properties are still kept.
            if (read && ocr_enabled_ && text) {
                guarded("OCR", record.failure, [&] {
                    const QImage page = content::load_image_for_ocr(file_path);
                    // A null page means the image was skipped for its pixel count, which leaves
                    // the text empty without counting as a failure.
                    if (!page.isNull()) {
                        partial.text = ocr_->recognise(page, file_name_of(file_path), cancel, limits_.recognition);
                    }
                });
            }
            record.metadata = std::move(partial.metadata);
            record.content_text = std::move(partial.text);
            break;
        }
        case FileKind::pdf:
            // After a failure the text read so far is dropped, while metadata already set is kept.
            if (!guarded("PDF analysis", record.failure, [&] { content::read_pdf(file_path, partial); })) {
                partial.text.clear();
            }
            record.metadata = std::move(partial.metadata);
            record.content_text = std::move(partial.text);
            break;
        case FileKind::document: {
            const QString suffix = lower_suffix(file_path);
            guarded("Document analysis", record.failure, [&] {
                if (suffix == u".txt") {
                    partial.text = content::read_text_start(file_path, content::MAX_TEXT_CHARACTERS);
                } else if (suffix == u".docx" || suffix == u".doc") {
                    content::DocumentLimits document_limits;
                    // The caller's time limit replaces the default; the other document limits stay
                    // as they are.
                    document_limits.max_time = limits_.document;
                    content::read_docx(file_path, partial, document_limits, cancel);
                }
            });
            record.metadata = std::move(partial.metadata);
            record.content_text = std::move(partial.text);
            break;
        }
        case FileKind::audio:
            // Unlike for a PDF, a failure here discards the metadata, leaving an empty object.
            if (!guarded("Audio analysis", record.failure, [&] { content::read_audio(file_path, partial); })) {
                partial.metadata = nlohmann::ordered_json::object();
            }
            record.metadata = std::move(partial.metadata);
            break;
        case FileKind::video:
            guarded("Video analysis", record.failure, [&] {
                const QFileInfo info(file_path);
                // QFileInfo reports size 0 for a missing file, which would otherwise be recorded
                // as a real size.
                if (!info.exists()) {
                    throw std::runtime_error("No such file or directory");
                }
                partial.metadata["size_mb"] = to_megabytes(info.size());
            });
            record.metadata = std::move(partial.metadata);
            break;
        case FileKind::other:
            break;
        }
        // Without text there is no category either, even for a photo that names its camera.
        // Keywords come first because suggest_category reads them from the record.
        if (!record.content_text.isEmpty()) {
            record.keywords = extract_keywords(record.content_text);
            record.suggested_category = suggest_category(record);
        }
    } catch (...) {
        // Reached by exceptions thrown outside the guarded readers; the record is still returned
        // with what it held by then.
        app_logger().error("Content analysis failed for {}: {}", file_name_of(file_path).toStdString(),
                           error_text(std::current_exception()));
    }
    return record;
}

} // namespace ordivane
