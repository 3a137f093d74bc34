// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Hostile PDF and MP3 files made at run time, streamed or sparse, so tests and benchmarks never
// store a large file and never hold one in memory: a PDF page whose content inflates to any
// size (a path that grows without end, or paths that paint nothing and only cost time), an MP3
// whose ID3 title frame is hundreds of megabytes, one with millions of ID3 frames, and zeros
// named .mp3.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ordivane::test {

// What the page's content repeats: one path that grows for ever (the reader's memory grows with
// it), or short paths each ended without painting (the reader only spends time).
enum class PdfContent { growing_path, paths_painting_nothing };

// One page whose content stream inflates to `inflated_bytes` of path operators.
inline bool write_inflating_pdf(const QString& path, qint64 inflated_bytes,
                                PdfContent content = PdfContent::growing_path) {
    const std::string unit = content == PdfContent::growing_path ? "0 0 m 1 1 l\n" : "0 0 m 1 1 l n\n";
    std::string block;
    while (block.size() < 1024 * 1024) {
        block += unit;
    }
    QByteArray stream;
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK) {
        return false;
    }
    std::vector<unsigned char> out(1024 * 1024);
    qint64 left = inflated_bytes;
    int flush = Z_NO_FLUSH;
    do {
        const qint64 take = std::min<qint64>(left, static_cast<qint64>(block.size()));
        left -= take;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(block.data());
        z.avail_in = static_cast<uInt>(take);
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            stream.append(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);

    QByteArray pdf("%PDF-1.4\n");
    std::vector<qsizetype> offsets;
    const auto object = [&](const QByteArray& body) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
    object("<< /Length " + QByteArray::number(stream.size()) + " /Filter /FlateDecode >>\nstream\n" + stream +
           "\nendstream");
    object("<< /Title (Crafted) >>");
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

namespace detail {

inline QByteArray syncsafe(quint32 value) {
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i) {
        out[i] = static_cast<char>(value & 0x7F);
        value >>= 7;
    }
    return out;
}

inline QByteArray big_endian(quint32 value) {
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i) {
        out[i] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    return out;
}

inline QByteArray id3_header(quint32 tag_size) {
    return QByteArray("ID3\x03\x00\x00", 6) + syncsafe(tag_size);
}

// One silent MPEG-1 Layer III frame (128 kbit/s, 44.1 kHz), so the file is audio after its tag.
inline QByteArray mpeg_frame() {
    QByteArray frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    frame[3] = '\x00';
    return frame;
}

} // namespace detail

// An ID3v2.3 title frame of `frame_bytes` of Latin-1 letters, written a megabyte at a time.
inline bool write_mp3_with_huge_title(const QString& path, quint32 frame_bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(detail::id3_header(frame_bytes + 10));
    file.write(QByteArray("TIT2", 4) + detail::big_endian(frame_bytes) + QByteArray(2, '\0') + QByteArray(1, '\0'));
    const QByteArray letters(1024 * 1024, 'A');
    for (qint64 left = qint64(frame_bytes) - 1; left > 0; left -= letters.size()) {
        if (file.write(letters.constData(), std::min<qint64>(left, letters.size())) <= 0) {
            return false;
        }
    }
    return file.write(detail::mpeg_frame()) > 0;
}

// An ID3v2.3 tag of `count` one-letter artist frames, written as it is made.
inline bool write_mp3_with_many_frames(const QString& path, quint32 count) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray frame = QByteArray("TPE1", 4) + detail::big_endian(2) + QByteArray(2, '\0') + QByteArray("\0a", 2);
    file.write(detail::id3_header(count * static_cast<quint32>(frame.size())));
    QByteArray chunk;
    for (int i = 0; i < 10000; ++i) {
        chunk += frame;
    }
    for (quint32 written = 0; written < count; written += 10000) {
        const quint32 now = std::min<quint32>(10000, count - written);
        file.write(chunk.constData(), static_cast<qint64>(now) * frame.size());
    }
    return file.write(detail::mpeg_frame()) > 0;
}

// `bytes` of zeros, a hole in a sparse file.
inline bool write_zero_file(const QString& path, qint64 bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(bytes);
}

} // namespace ordivane::test
