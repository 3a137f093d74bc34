// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Looks inside a file and sums up what it finds: readable text, a metadata map chosen by the
// file's kind, keywords found in the text and a suggested category. One analyzer lives as long
// as the main window and is handed to every run; analyze_file never throws.
//
// The reading itself happens in the analysis worker (ordivane-analyzer), a separate process kept
// alive across files, so no input can take this process's memory, time or Stop: per file the
// worker holds itself to a resident bound and a time of its own, and is held from here to an
// address-space limit, a wall time and an output size. On an overrun, a crash or an answer that
// is not a record the worker is killed, a WARNING names the file and the limit, the file gets a
// record without content and the next file a fresh worker. A file
// that made the worker fail twice is not analysed again by this analyzer. Everything the
// libraries print in the worker reaches the log at DEBUG; what the readers log is logged here
// at the level they chose.

#include "app/core/content_analyzer/analysis_record.h"
#include "app/core/content_analyzer/local_analyzer.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>

namespace ordivane {

// What one analysis in the worker may cost, enforced from this side.
struct AnalysisWorkerLimits {
    // Address space of the worker (RLIMIT_AS; a Job Object on Windows; none in the generic form).
    std::uint64_t memory_bytes = std::uint64_t{1024} * 1024 * 1024;
    // The worker's resident memory, which the worker watches itself and ends at; far below the
    // address space, so the application and its worker stay small together. None where the
    // platform cannot tell a process's resident memory (the generic form), and 0 turns it off.
    std::uint64_t resident_bytes = std::uint64_t{320} * 1024 * 1024;
    // The worker's own bound for one analysis, for the readers that run inside a library and
    // cannot be asked to stop (PDF, audio tags, EXIF); never shorter than the readers' own bounds
    // plus two seconds. 0 turns it off.
    std::chrono::milliseconds analysis_time{12000};
    // The whole analysis of one file as the application waits for it, the last resort for a
    // worker that no longer answers; never shorter than the other time bounds plus two seconds,
    // so a reader that stops at its bound keeps its text.
    std::chrono::milliseconds wall_time{15000};
    // Bytes the worker may send while analysing one file (log lines, library output, the record).
    std::uint64_t output_bytes = 8 * 1024 * 1024;
    // The worker program; empty: the one beside this program, else the one of this build.
    QString program;
};

class ContentAnalyzer final {
public:
    // Probes the optional components and logs what is available. Cheap: the worker starts with
    // the first file.
    ContentAnalyzer();
    explicit ContentAnalyzer(AnalysisTimeLimits limits, AnalysisWorkerLimits worker_limits = {});
    ~ContentAnalyzer();
    ContentAnalyzer(const ContentAnalyzer&) = delete;
    ContentAnalyzer& operator=(const ContentAnalyzer&) = delete;

    // Whether images get text recognition; fixed at construction.
    bool ocr_enabled() const { return ocr_enabled_; }

    // A fresh record for the file at `file_path`. Failures are logged and leave the record
    // with whatever was read before them. Calls from several threads run side by side, each in
    // a worker of its own. Without `text` an image's text is not recognised: the costly part of
    // analysing a photo, skipped when nothing will read it.
    AnalysisRecord analyze_file(const QString& file_path, bool text = true) const;

    // Ends every analysis in progress at its next check: a text recognition stops at its next
    // word, a Word package at its next few hundred XML tokens; each keeps what it read so far
    // and its record is returned as usual. Analyses started after the call are not affected.
    // Safe to call from any thread, any number of times.
    void cancel();

    // Ends every analysis in progress at once, whatever it is reading: its worker is killed and
    // the call returns a record without content. Stop, the window's close and the end of a
    // watch use it. Analyses started after the call are not affected. Safe from any thread.
    void stop();

    // The worker program this build uses when AnalysisWorkerLimits names none: the one installed
    // beside the running program when it is there, else the one in the build tree.
    static QString default_worker_program();

    class Workers;

private:
    bool ocr_enabled_ = false;
    std::unique_ptr<Workers> workers_;
};

} // namespace ordivane
