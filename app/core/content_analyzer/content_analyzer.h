// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Looks inside a file and sums up what it finds: readable text, a metadata map chosen by the
// file's kind, keywords found in the text and a suggested category. One analyzer lives as long
// as the main window and is handed to every run; analyze_file never throws.

#include "app/core/content_analyzer/analysis_record.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace ordivane {

// What analyze_file does with a file, decided by its lower-cased suffix alone.
enum class FileKind { image, pdf, document, audio, video, other };

FileKind file_kind_of(const QString& path);

// The listed terms found (as substrings) in the lower-cased text, each at most once.
QStringList extract_keywords(const QString& text);

// The category the record's keywords, camera make and text length point to, if any.
std::optional<QString> suggest_category(const AnalysisRecord& record);

class OcrEngine;

// How long one analysis may spend reading a Word package and recognising an image's text,
// measured on the clock: a file that costs more keeps what was read until then.
struct AnalysisTimeLimits {
    std::chrono::milliseconds document{5000};
    std::chrono::milliseconds recognition{8000};
};

// Whether an image's text is recognised: the slow part of analysing a photo, worth it only
// when something reads the text.
enum class ImageText { recognise, skip };

class ContentAnalyzer final {
public:
    // Probes the optional components and logs what is available. Cheap: the OCR engine itself
    // is only loaded when the first image is analysed.
    ContentAnalyzer();
    explicit ContentAnalyzer(AnalysisTimeLimits limits);
    ~ContentAnalyzer();
    ContentAnalyzer(const ContentAnalyzer&) = delete;
    ContentAnalyzer& operator=(const ContentAnalyzer&) = delete;

    // Whether images get text recognition; fixed at construction.
    bool ocr_enabled() const { return ocr_enabled_; }

    // A fresh record for the file at `file_path`. Failures are logged and leave the record
    // with whatever was read before them.
    AnalysisRecord analyze_file(const QString& file_path) const;
    // Same; with ImageText::skip an image gets its properties and metadata but no recognised text.
    AnalysisRecord analyze_file(const QString& file_path, ImageText image_text) const;

    // Ends every analysis in progress at its next check: a text recognition stops at its next
    // word, a Word package at its next few hundred XML tokens; each keeps what it read so far
    // and its record is returned as usual. Analyses started after the call are not affected.
    // Safe to call from any thread, any number of times.
    void cancel() { cancels_.fetch_add(1, std::memory_order_acq_rel); }

private:
    bool ocr_enabled_ = false;
    AnalysisTimeLimits limits_;
    std::atomic<std::uint64_t> cancels_{0};
    // Loaded on first use and reused for every image; guarded inside.
    std::unique_ptr<OcrEngine> ocr_;
};

} // namespace ordivane
