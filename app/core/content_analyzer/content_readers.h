// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The per-kind readers behind ContentAnalyzer. Each fills a partial result step by step and
// throws std::runtime_error when it cannot go on, so whatever it set before stays for the caller.

#include <QImage>
#include <QString>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tesseract {
class TessBaseAPI;
}

namespace ordivane {

namespace content {

inline constexpr qsizetype MAX_TEXT_CHARACTERS = 2000;

// Tells a reader whether the analysis it serves was cancelled since the check was made: the
// analyzer counts its cancels, and a check remembers the count it started with. Cheap to ask,
// safe from any thread.
class CancelCheck {
public:
    CancelCheck() = default;
    explicit CancelCheck(const std::atomic<std::uint64_t>& cancels)
        : cancels_(&cancels), seen_(cancels.load(std::memory_order_acquire)) {}
    bool cancelled() const { return cancels_ != nullptr && cancels_->load(std::memory_order_acquire) != seen_; }

private:
    const std::atomic<std::uint64_t>* cancels_ = nullptr;
    std::uint64_t seen_ = 0;
};

// What one Word package may cost. Real documents stay far inside these; a crafted one (a tree
// millions of levels deep, billions of empty elements, a gigabyte table before any paragraph)
// is read up to the first bound it reaches and what was read until then is kept.
struct DocumentLimits {
    int max_depth = 256;
    qint64 max_elements = 1'000'000;
    qint64 max_inflated_bytes = 64 * 1024 * 1024;
    std::chrono::milliseconds max_time{5000};
};

struct Partial {
    QString text;
    nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
};

// Number of Unicode characters (code points), not UTF-16 units.
qsizetype character_count(const QString& text);
// The first `max_characters` code points of `text`.
QString cut_characters(const QString& text, qsizetype max_characters);
// A JSON string that is always valid UTF-8.
nlohmann::ordered_json json_text(const QString& text);

bool image_reader_available();
// width, height, format, mode, then the camera entries from EXIF.
void read_image_properties(const QString& path, Partial& out);
// Images above this many pixels are not given whole to recognition: the engine's memory grows
// with the pixel count (about 40 MB at this size), while text stays readable: an A4 page scanned
// at 300 dpi (8.7 million pixels) reads as well at the 200 dpi it is scaled to.
inline constexpr qint64 MAX_OCR_PIXELS = 4'000'000;

// The whole image decoded, flattened onto white and in grey levels, ready for recognition. A
// JPEG above `max_pixels` is decoded scaled down to it; any other image that large gives a null
// image, with a WARNING, and is not recognised.
QImage load_image_for_ocr(const QString& path, qint64 max_pixels = MAX_OCR_PIXELS);

bool pdf_reader_available();
void read_pdf(const QString& path, Partial& out);

// Core properties and the first body paragraphs. Past one of `limits` the reading stops with a
// WARNING naming the file and the bound; so does a cancel, with an INFO line.
void read_docx(const QString& path, Partial& out, const DocumentLimits& limits = {}, CancelCheck cancel = {});

// The first `max_characters` characters of a UTF-8 file: invalid bytes dropped, CR LF and CR
// read as LF. Reads only as much of the file as those characters need.
QString read_text_start(const QString& path, qsizetype max_characters);

void read_audio(const QString& path, Partial& out);

// Silences the libraries' own console chatter; safe to call more than once.
void quiet_libraries();

} // namespace content

// One Tesseract engine, loaded on first use and reused; one recognition at a time.
class OcrEngine {
public:
    OcrEngine();
    ~OcrEngine();
    OcrEngine(const OcrEngine&) = delete;
    OcrEngine& operator=(const OcrEngine&) = delete;

    // Whether Tesseract finds its English language data where it looks by default. Cheap: the
    // data is located but not loaded.
    static bool language_data_available();

    // The recognised text, trimmed: the words of the text blocks the page layout analysis finds,
    // each recognised with enough confidence. Recognition stops at `time_limit` (a WARNING) or
    // on `cancel` (an INFO line), keeping the words recognised before; `file_name` names the
    // image in those lines. Throws std::runtime_error when the engine cannot run.
    QString recognise(const QImage& image, const QString& file_name, content::CancelCheck cancel = {},
                      std::chrono::milliseconds time_limit = DEFAULT_TIME_LIMIT);

    // Words the engine is less sure of than this (0 to 100) are noise: the texture of a sky
    // or of foliage read as letters. Printed text scores far above it.
    static constexpr float MIN_WORD_CONFIDENCE = 60.0F;
    // The page layout analysis cannot be interrupted and slows down steeply with the number of
    // separate marks on the binarised page: a dense page of text has a few thousand and takes
    // well under a second, 10,000 random specks take about four seconds, 100,000 close to a
    // minute. An image with more marks than this is not recognised.
    static constexpr int MAX_MARKS = 10'000;
    static constexpr std::chrono::milliseconds DEFAULT_TIME_LIMIT{8000};

private:
    std::mutex mutex_;
    std::unique_ptr<tesseract::TessBaseAPI> api_;
    bool init_failed_ = false;
};

} // namespace ordivane
