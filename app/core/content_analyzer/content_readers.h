// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The per-kind readers behind ContentAnalyzer. Each fills a partial result step by step and
// throws std::runtime_error when it cannot go on, so whatever it set before stays for the caller.

#include <QImage>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>

namespace tesseract {
class TessBaseAPI;
}

namespace ordivane {

namespace content {

inline constexpr qsizetype MAX_TEXT_CHARACTERS = 2000;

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
// The whole image decoded and flattened onto white, ready for recognition.
QImage load_image_for_ocr(const QString& path);

bool pdf_reader_available();
void read_pdf(const QString& path, Partial& out);

void read_docx(const QString& path, Partial& out);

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

    // The recognised text, trimmed. Throws std::runtime_error when the engine cannot run.
    QString recognise(const QImage& image);

private:
    std::mutex mutex_;
    std::unique_ptr<tesseract::TessBaseAPI> api_;
    bool init_failed_ = false;
};

} // namespace ordivane
