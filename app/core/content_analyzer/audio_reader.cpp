// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/content_analyzer/content_readers.h"
#include "app/core/platform/native_path.h"

#include <QFile>

#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>

namespace ordivane::content {

namespace {

// Bounds TagLib does not keep by itself: it reads a whole ID3v2 tag into memory and makes an
// object of every frame in it, and in an MP3 it looks for the first audio frame through the
// whole file. A file past them is not given to TagLib; real tags, cover art included, are far
// smaller, and real MPEG audio starts right after its tag.
constexpr std::uint32_t MAX_ID3_TAG_BYTES = 16 * 1024 * 1024;
constexpr int MAX_ID3_FRAMES = 10'000;
constexpr qint64 MPEG_SEARCH_BYTES = 1024 * 1024;

std::uint32_t syncsafe(const unsigned char* bytes) {
    return (std::uint32_t(bytes[0] & 0x7F) << 21) | (std::uint32_t(bytes[1] & 0x7F) << 14) |
           (std::uint32_t(bytes[2] & 0x7F) << 7) | std::uint32_t(bytes[3] & 0x7F);
}

std::uint32_t big_endian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// The frames of an ID3v2 tag of `size` bytes whose header was just read, counted from their
// headers alone. Past MAX_ID3_FRAMES the count stops there.
int count_id3_frames(QFile& file, int version, bool extended, std::uint32_t size) {
    const qint64 end = file.pos() + size;
    if (extended) {
        unsigned char header[4];
        if (file.read(reinterpret_cast<char*>(header), 4) != 4) {
            return 0;
        }
        const std::uint32_t length = version == 4 ? syncsafe(header) : big_endian(header, 4) + 4;
        file.seek(file.pos() - 4 + length);
    }
    const int header_bytes = version == 2 ? 6 : 10;
    int frames = 0;
    unsigned char header[10];
    while (frames <= MAX_ID3_FRAMES && file.pos() + header_bytes <= end &&
           file.read(reinterpret_cast<char*>(header), header_bytes) == header_bytes && header[0] != 0) {
        ++frames;
        const std::uint32_t body = version == 2   ? big_endian(header + 3, 3)
                                   : version == 4 ? syncsafe(header + 4)
                                                  : big_endian(header + 4, 4);
        if (!file.seek(file.pos() + body)) {
            break;
        }
    }
    return frames;
}

// Whether an MPEG audio frame header starts at `bytes` (sync, and no reserved version, layer,
// bitrate or sample rate).
bool mpeg_frame_header(const unsigned char* bytes) {
    return bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 && ((bytes[1] >> 3) & 3) != 1 && ((bytes[1] >> 1) & 3) != 0 &&
           (bytes[2] >> 4) != 0xF && ((bytes[2] >> 2) & 3) != 3;
}

// Refuses, with the reason, a file whose tag or layout would take TagLib past the bounds above.
void screen_for_taglib(QFile& file, bool mpeg) {
    qint64 audio_start = 0;
    unsigned char header[10];
    if (file.read(reinterpret_cast<char*>(header), 10) == 10 && header[0] == 'I' && header[1] == 'D' &&
        header[2] == '3' && header[3] >= 2 && header[3] <= 4) {
        const int version = header[3];
        const std::uint32_t size = syncsafe(header + 6);
        if (size > MAX_ID3_TAG_BYTES) {
            throw std::runtime_error("its ID3 tag is larger than the limit of " +
                                     std::to_string(MAX_ID3_TAG_BYTES / (1024 * 1024)) + " MB");
        }
        // A tag unsynchronised as a whole hides its frame headers; its size bound holds still.
        const bool unsynchronised = (header[5] & 0x80) != 0 && version < 4;
        if (!unsynchronised && count_id3_frames(file, version, (header[5] & 0x40) != 0, size) > MAX_ID3_FRAMES) {
            throw std::runtime_error("its ID3 tag holds more frames than the limit of " +
                                     std::to_string(MAX_ID3_FRAMES));
        }
        audio_start = 10 + qint64(size) + ((header[5] & 0x10) != 0 ? 10 : 0);
    }
    if (!mpeg) {
        return;
    }
    if (!file.seek(audio_start)) {
        return; // a tag longer than the file: TagLib reads what there is
    }
    const QByteArray head = file.read(MPEG_SEARCH_BYTES);
    if (head.size() < MPEG_SEARCH_BYTES) {
        return; // a short file costs TagLib nothing to search
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.constData());
    for (qsizetype at = 0; at + 4 <= head.size(); ++at) {
        if (mpeg_frame_header(bytes + at)) {
            return;
        }
    }
    throw std::runtime_error("no MPEG audio frame in its first " + std::to_string(MPEG_SEARCH_BYTES / (1024 * 1024)) +
                             " MB");
}

// Reads an audio file's technical properties and ID3v2 texts into the metadata of a Partial.
// read_audio first proves the file can be opened, then lets TagLib detect the format, writes the
// duration and rates, and finally the tag texts. id3v2_tag finds the ID3v2 block for the concrete
// file type, and first_text takes one value out of it.
QString to_qstring(const TagLib::String& text) {
    return QString::fromStdWString(text.toWString());
}

// The ID3v2 block of the formats that carry one, when it is there.
TagLib::ID3v2::Tag* id3v2_tag(TagLib::File* file) {
    // The has-check matters because TagLib can hand out a tag object even when the file on disk
    // carries no such block.
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        return mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
    }
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
        return wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
    }
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        return flac->hasID3v2Tag() ? flac->ID3v2Tag() : nullptr;
    }
    return nullptr;
}

QString first_text(const TagLib::ID3v2::Tag& tag, const char* frame_id) {
    const TagLib::ID3v2::FrameList& frames = tag.frameListMap()[frame_id];
    if (frames.isEmpty()) {
        return QString();
    }
    if (const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frames.front())) {
        // A text frame may hold several values; only the first is kept, so an artist frame with
        // "A" and "B" gives "A", where toString() would join them.
        const TagLib::StringList fields = text->fieldList();
        return fields.isEmpty() ? QString() : to_qstring(fields.front());
    }
    return to_qstring(frames.front()->toString());
}

} // namespace

void read_audio(const QString& path, Partial& out) {
    {
        QFile file(path); // TagLib would only say that it did not recognise the file
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        screen_for_taglib(file, path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive));
    }
    // TagLib takes the system's own form: bytes on POSIX, UTF-16 on Windows.
    const std::filesystem::path name = platform::native_path(path);
    const TagLib::FileRef ref(name.c_str(), true, TagLib::AudioProperties::Average);
    if (ref.isNull()) {
        return;
    }
    const TagLib::AudioProperties* properties = ref.audioProperties();
    out.metadata["duration"] = properties ? properties->lengthInMilliseconds() / 1000.0 : 0.0;
    out.metadata["bitrate"] = properties ? properties->bitrate() * 1000 : 0; // TagLib counts kbit/s
    out.metadata["sample_rate"] = properties ? properties->sampleRate() : 0;

    const TagLib::ID3v2::Tag* id3 = id3v2_tag(ref.file());
    const bool has_id3_frames = id3 != nullptr && !id3->frameList().isEmpty();
    const bool has_other_tags = ref.tag() != nullptr && !ref.tag()->isEmpty();
    if (!has_id3_frames && !has_other_tags) {
        return;
    }
    out.metadata["title"] = json_text(has_id3_frames ? first_text(*id3, "TIT2") : QString());
    out.metadata["artist"] = json_text(has_id3_frames ? first_text(*id3, "TPE1") : QString());
    out.metadata["album"] = json_text(has_id3_frames ? first_text(*id3, "TALB") : QString());
    out.metadata["genre"] = json_text(has_id3_frames ? first_text(*id3, "TCON") : QString());
}

} // namespace ordivane::content
