// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/content_analyzer/analysis_protocol.h"

#include "app/core/content_analyzer/content_readers.h"

#include <nlohmann/json.hpp>

namespace ordivane::analysis_protocol {

namespace {

using Json = nlohmann::ordered_json;

// Bytes that are not valid UTF-8 become the replacement character; with the library's default
// handler they would throw here and the whole payload would be lost. The indent of -1 keeps the
// text on one line.
std::string dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Broken JSON gives a discarded value instead of an exception, since the second flag turns those
// off. Arrays and bare values are refused too, so callers can look up keys without checking the
// type again.
std::optional<Json> parse(const std::string& payload) {
    Json value = Json::parse(payload, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        return std::nullopt;
    }
    return value;
}

QString cut(const QString& text) {
    return content::cut_characters(text, MAX_RECORD_TEXT_CHARACTERS);
}

// Walks arrays and objects down to their strings and changes them in place; object keys and
// numbers stay as they are. The size test counts bytes, which are never fewer than the characters,
// so a short text skips the conversion. A text of 60,000 two-byte characters has 120,000 bytes and
// is converted, but is under the character limit and keeps its whole length.
void cut_texts(Json& value) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (text.size() > static_cast<std::size_t>(MAX_RECORD_TEXT_CHARACTERS)) {
            value = cut(QString::fromStdString(text)).toStdString();
        }
    } else if (value.is_structured()) {
        for (auto& entry : value) {
            cut_texts(entry);
        }
    }
}

// FrameKind has char as its fixed underlying type, so casting any byte to it is defined and an
// unlisted one falls through to false. A new kind has to be added here, or take_frame() answers
// garbage for it.
bool known(char kind) {
    switch (static_cast<FrameKind>(kind)) {
    case FrameKind::analyze:
    case FrameKind::cancel:
    case FrameKind::log:
    case FrameKind::record:
        return true;
    }
    return false;
}

} // namespace

// A payload of 300 bytes is announced as 00 00 01 2C, then comes the kind byte, then the payload.
// The length leaves out the five header bytes.
std::string frame(FrameKind kind, const std::string& payload) {
    const auto size = static_cast<std::uint32_t>(payload.size());
    std::string out;
    out.reserve(HEADER_BYTES + payload.size());
    out += static_cast<char>((size >> 24) & 0xFF);
    out += static_cast<char>((size >> 16) & 0xFF);
    out += static_cast<char>((size >> 8) & 0xFF);
    out += static_cast<char>(size & 0xFF);
    out += static_cast<char>(kind);
    out += payload;
    return out;
}

// Takes one frame per call, so callers repeat it until it answers incomplete. Both the buffer and
// `out` are left untouched unless a frame is returned.
Take take_frame(std::string& buffer, Frame& out) {
    if (buffer.size() < HEADER_BYTES) {
        return Take::incomplete;
    }
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) {
        // The cast to unsigned char matters where char is signed: a byte of 0x80 or more would
        // otherwise be sign-extended and overwrite the higher bits of the length.
        size = (size << 8) | static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]);
    }
    // Judged from the header alone, before waiting for the payload, so a nonsensical length is not
    // waited for.
    if (size > MAX_FRAME_BYTES || !known(buffer[4])) {
        return Take::garbage;
    }
    if (buffer.size() < HEADER_BYTES + size) {
        return Take::incomplete;
    }
    out.kind = static_cast<FrameKind>(buffer[4]);
    out.payload.assign(buffer, HEADER_BYTES, size);
    // Whatever follows stays at the front of the buffer as the start of the next frame.
    buffer.erase(0, HEADER_BYTES + size);
    return Take::frame;
}

std::string encode_request(const AnalysisRequest& request) {
    return dump(Json{{"path", request.path.toStdString()}, {"text", request.text}});
}

std::optional<AnalysisRequest> decode_request(const std::string& payload) {
    const std::optional<Json> value = parse(payload);
    // The order counts: operator[] on a constant object must not be given a key that is missing,
    // so contains() has to come first.
    if (!value || !value->contains("path") || !(*value)["path"].is_string()) {
        return std::nullopt;
    }
    AnalysisRequest request;
    request.path = QString::fromStdString((*value)["path"].get<std::string>());
    if (const auto text = value->find("text"); text != value->end()) {
        if (!text->is_boolean()) {
            return std::nullopt;
        }
        request.text = text->get<bool>();
    }
    return request;
}

std::string encode_log(int level, const std::string& message) {
    return dump(Json{{"level", level}, {"message", message}});
}

// `level` and `message` are written only once both have been checked, so they keep their values
// when this answers false.
bool decode_log(const std::string& payload, int& level, std::string& message) {
    const std::optional<Json> value = parse(payload);
    if (!value || !value->contains("level") || !(*value)["level"].is_number_integer() || !value->contains("message") ||
        !(*value)["message"].is_string()) {
        return false;
    }
    level = (*value)["level"].get<int>();
    message = (*value)["message"].get<std::string>();
    return true;
}

std::string encode_record(const AnalysisRecord& record) {
    Json keywords = Json::array();
    for (const QString& keyword : record.keywords) {
        keywords.push_back(keyword.toStdString());
    }
    // A copy, because the record is constant and the cutting works in place.
    Json metadata = record.metadata;
    cut_texts(metadata);
    Json value{{"content_text", cut(record.content_text).toStdString()},
               {"metadata", std::move(metadata)},
               {"keywords", std::move(keywords)},
               {"suggested_category", nullptr},
               {"confidence", record.confidence}};
    if (record.suggested_category) {
        value["suggested_category"] = record.suggested_category->toStdString();
    }
    // The key is left out when nothing failed, and decode_record() reads its absence as an empty
    // failure. The category differs: its key is always written, with null for none.
    if (!record.failure.isEmpty()) {
        value["failure"] = cut(record.failure).toStdString();
    }
    return dump(value);
}

std::optional<AnalysisRecord> decode_record(const std::string& payload) {
    std::optional<Json> value = parse(payload);
    if (!value) {
        return std::nullopt;
    }
    Json& json = *value;
    const auto text = json.find("content_text");
    const auto metadata = json.find("metadata");
    const auto keywords = json.find("keywords");
    const auto category = json.find("suggested_category");
    const auto confidence = json.find("confidence");
    // All five keys must be present with the right type. A null category passes, a missing one
    // does not.
    if (text == json.end() || !text->is_string() || metadata == json.end() || !metadata->is_object() ||
        keywords == json.end() || !keywords->is_array() || category == json.end() ||
        !(category->is_string() || category->is_null()) || confidence == json.end() || !confidence->is_number()) {
        return std::nullopt;
    }
    AnalysisRecord record;
    record.content_text = cut(QString::fromStdString(text->get<std::string>()));
    record.metadata = std::move(*metadata);
    cut_texts(record.metadata);
    for (const Json& keyword : *keywords) {
        if (!keyword.is_string()) {
            // One keyword that is not a string refuses the whole record; nothing is returned half
            // filled.
            return std::nullopt;
        }
        record.keywords << QString::fromStdString(keyword.get<std::string>());
    }
    if (category->is_string()) {
        record.suggested_category = QString::fromStdString(category->get<std::string>());
    }
    record.confidence = confidence->get<double>();
    if (const auto failure = json.find("failure"); failure != json.end()) {
        if (!failure->is_string()) {
            return std::nullopt;
        }
        record.failure = cut(QString::fromStdString(failure->get<std::string>()));
    }
    return record;
}

} // namespace ordivane::analysis_protocol
