// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What the application and its analysis worker say to each other over the worker's standard
// input and output. A frame is a 4-byte big-endian payload length, one byte naming the kind and
// the payload; every payload but the cancel's is a UTF-8 JSON text.
//   application -> worker: analyze {"path"}, cancel (empty)
//   worker -> application: log {"level", "message"} any number of times, then record
//                          {"content_text", "metadata", "keywords", "suggested_category",
//                          "confidence"} once per analyze

#include "app/core/content_analyzer/analysis_record.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace ordivane::analysis_protocol {

enum class FrameKind : char { analyze = 'A', cancel = 'C', log = 'L', record = 'R' };

inline constexpr std::size_t HEADER_BYTES = 5;
// No frame is longer: a longer announcement is a worker gone wrong, not a record.
inline constexpr std::uint32_t MAX_FRAME_BYTES = 4 * 1024 * 1024;
// The text a record carries, and each text entry of its metadata, is cut at this many
// characters (code points): far more than any reader keeps (a page of recognised text is a few
// thousand), so it only ever cuts what a misbehaving reader produced.
inline constexpr qsizetype MAX_RECORD_TEXT_CHARACTERS = 100'000;

// The worker's exit status when an allocation fails: the address-space limit was reached.
inline constexpr int OUT_OF_MEMORY_EXIT_STATUS = 86;
// The worker's exit statuses when it ends an analysis at its own bounds (what a reader inside a
// library cannot be asked to stop at): its resident memory, and its time for one analysis.
inline constexpr int RESIDENT_LIMIT_EXIT_STATUS = 87;
inline constexpr int TIME_LIMIT_EXIT_STATUS = 88;

struct Frame {
    FrameKind kind = FrameKind::cancel;
    std::string payload;
};

std::string frame(FrameKind kind, const std::string& payload = {});

enum class Take { frame, incomplete, garbage };
// Moves the first whole frame of `buffer` into `out`; garbage when the buffer cannot start with
// a frame (an unknown kind or a length past MAX_FRAME_BYTES).
Take take_frame(std::string& buffer, Frame& out);

// One file to analyse; `text` false when nothing will read the file's text, so images are not
// recognised (an older request without the key asks for text).
struct AnalysisRequest {
    QString path;
    bool text = true;
};
std::string encode_request(const AnalysisRequest& request);
std::optional<AnalysisRequest> decode_request(const std::string& payload);

std::string encode_log(int level, const std::string& message);
// False for a payload that is not a log entry.
bool decode_log(const std::string& payload, int& level, std::string& message);

// The record with its text and metadata texts cut at MAX_RECORD_TEXT_CHARACTERS.
std::string encode_record(const AnalysisRecord& record);
// Nothing for a payload that is not a record; the texts are cut again, so a record never
// carries more than the documented length whoever wrote it.
std::optional<AnalysisRecord> decode_record(const std::string& payload);

} // namespace ordivane::analysis_protocol
