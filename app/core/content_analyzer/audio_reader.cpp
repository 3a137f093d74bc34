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

#include <filesystem>
#include <stdexcept>

namespace ordivane::content {

namespace {

QString to_qstring(const TagLib::String& text) {
    return QString::fromStdWString(text.toWString());
}

// The ID3v2 block of the formats that carry one, when it is there.
TagLib::ID3v2::Tag* id3v2_tag(TagLib::File* file) {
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
