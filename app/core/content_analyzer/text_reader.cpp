// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/content_analyzer/content_readers.h"

#include <QFile>
#include <QStringDecoder>

#include <stdexcept>

namespace ordivane::content {

namespace {

constexpr qint64 CHUNK_SIZE = 8192;

// Takes decoded text a chunk at a time: drops what the decoder marked as invalid bytes (a
// replacement character stands for each invalid sequence), turns CR LF and a lone CR into LF,
// and stops after `max_characters` characters.
class TextStart {
public:
    explicit TextStart(qsizetype max_characters) : max_(max_characters) {}

    bool full() const { return count_ >= max_; }
    QString take() { return std::move(text_); }

    void feed(const QString& decoded, bool at_end) {
        for (qsizetype i = 0; i < decoded.size() && !full(); ++i) {
            const QChar unit = decoded[i];
            if (unit == QChar::ReplacementCharacter) {
                continue;
            }
            if (pending_cr_) {
                pending_cr_ = false;
                append(QStringView(u"\n"));
                if (unit == u'\n' || full()) {
                    continue;
                }
            }
            if (unit == u'\r') {
                pending_cr_ = true;
            } else if (unit.isHighSurrogate() && i + 1 < decoded.size()) {
                append(QStringView(decoded).mid(i, 2));
                ++i;
            } else {
                append(QStringView(decoded).mid(i, 1));
            }
        }
        if (at_end && pending_cr_ && !full()) {
            append(QStringView(u"\n"));
            pending_cr_ = false;
        }
    }

private:
    void append(QStringView character) {
        text_.append(character);
        ++count_;
    }

    qsizetype max_;
    qsizetype count_ = 0;
    QString text_;
    bool pending_cr_ = false;
};

} // namespace

QString read_text_start(const QString& path, qsizetype max_characters) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    // The decoder keeps a character split across two chunks; it also marks each invalid sequence
    // with one replacement character, which the reader drops.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Default);
    TextStart reader(max_characters);
    while (!reader.full()) {
        const QByteArray chunk = file.read(CHUNK_SIZE);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        const bool at_end = chunk.isEmpty() || file.atEnd();
        reader.feed(decoder.decode(chunk), at_end);
        if (at_end) {
            break;
        }
    }
    return reader.take();
}

} // namespace ordivane::content
