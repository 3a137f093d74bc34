// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/content_analyzer/content_readers.h"

#include <QFile>

#include <stdexcept>

namespace ordivane::content {

namespace {

constexpr qint64 CHUNK_SIZE = 8192;

bool is_continuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return byte >= low && byte <= high;
}

// Decodes UTF-8 a chunk at a time, dropping each invalid sequence (its longest valid-looking
// start, or a single byte) and turning CR LF and lone CR into LF.
class LenientUtf8Reader {
public:
    explicit LenientUtf8Reader(qsizetype max_characters) : max_(max_characters) {}

    bool full() const { return count_ >= max_; }
    QString take() { return std::move(text_); }

    void feed(const QByteArray& chunk, bool at_end) {
        pending_.append(chunk);
        const auto* bytes = reinterpret_cast<const unsigned char*>(pending_.constData());
        const qsizetype size = pending_.size();
        qsizetype i = 0;
        while (i < size && !full()) {
            const unsigned char lead = bytes[i];
            int length = 0;
            char32_t code = 0;
            unsigned char low = 0x80;
            unsigned char high = 0xBF;
            if (lead < 0x80) {
                emit_code(lead);
                ++i;
                continue;
            }
            if (lead >= 0xC2 && lead <= 0xDF) {
                length = 2;
                code = lead & 0x1F;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                length = 3;
                code = lead & 0x0F;
                low = lead == 0xE0 ? 0xA0 : 0x80;
                high = lead == 0xED ? 0x9F : 0xBF;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                length = 4;
                code = lead & 0x07;
                low = lead == 0xF0 ? 0x90 : 0x80;
                high = lead == 0xF4 ? 0x8F : 0xBF;
            } else {
                ++i; // never valid as a first byte
                continue;
            }
            qsizetype valid = 1;
            while (valid < length && i + valid < size &&
                   is_continuation(bytes[i + valid], valid == 1 ? low : 0x80, valid == 1 ? high : 0xBF)) {
                code = (code << 6) | (bytes[i + valid] & 0x3F);
                ++valid;
            }
            if (valid == length) {
                emit_code(code);
                i += length;
            } else if (i + valid == size && !at_end) {
                break; // the rest of this character is in the next chunk
            } else {
                i += valid;
            }
        }
        pending_.remove(0, i);
        if (at_end && pending_cr_ && !full()) {
            append(U'\n');
            pending_cr_ = false;
        }
    }

private:
    void emit_code(char32_t code) {
        if (pending_cr_) {
            pending_cr_ = false;
            append(U'\n');
            if (code == U'\n' || full()) {
                return;
            }
        }
        if (code == U'\r') {
            pending_cr_ = true;
            return;
        }
        append(code);
    }

    void append(char32_t code) {
        if (code < 0x10000) {
            text_.append(QChar(static_cast<char16_t>(code)));
        } else {
            text_.append(QChar(QChar::highSurrogate(code)));
            text_.append(QChar(QChar::lowSurrogate(code)));
        }
        ++count_;
    }

    qsizetype max_;
    qsizetype count_ = 0;
    QString text_;
    QByteArray pending_;
    bool pending_cr_ = false;
};

} // namespace

QString read_text_start(const QString& path, qsizetype max_characters) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    LenientUtf8Reader reader(max_characters);
    while (!reader.full()) {
        const QByteArray chunk = file.read(CHUNK_SIZE);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        const bool at_end = chunk.isEmpty() || file.atEnd();
        reader.feed(chunk, at_end);
        if (at_end) {
            break;
        }
    }
    return reader.take();
}

} // namespace ordivane::content
