// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The analysis itself, run in the process that calls it: the analysis worker's engine, and the
// in-process figure the benchmarks hold the worker against. Looks inside a file and sums up what
// it finds: readable text, a metadata map chosen by the file's kind, keywords found in the text
// and a suggested category. analyze_file never throws.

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

// Probes the optional components; with `announce`, logs what is available. Answers whether
// images get text recognition. Cheap: the OCR engine itself is not loaded.
bool probe_analysis_components(bool announce);

class LocalAnalyzer final {
public:
    explicit LocalAnalyzer(AnalysisTimeLimits limits = {}, bool announce = true);
    ~LocalAnalyzer();
    LocalAnalyzer(const LocalAnalyzer&) = delete;
    LocalAnalyzer& operator=(const LocalAnalyzer&) = delete;

    bool ocr_enabled() const { return ocr_enabled_; }

    // A fresh record for the file at `file_path`. Failures are logged and leave the record
    // with whatever was read before them. Without `text` an image's text is not recognised
    // (its properties and EXIF are still read).
    AnalysisRecord analyze_file(const QString& file_path, bool text = true) const;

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
