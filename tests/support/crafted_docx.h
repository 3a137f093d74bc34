// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Word packages whose document part is described as repeated pieces and produced on the fly
// while libzip deflates it, so a part of gigabytes never sits in memory on the writing side.
// Tests and benchmarks build hostile documents from these (deep nesting, billions of empty
// elements, a huge table) without committing any large file.

#include <QFile>
#include <QString>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ordivane::test {

inline constexpr const char* WORD_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The bytes of a part: each piece's text written `repeat` times, pieces in order.
class GeneratedPart {
public:
    struct Piece {
        std::string text;
        qint64 repeat = 1;
    };

    GeneratedPart& add(std::string text, qint64 repeat = 1) {
        if (!text.empty() && repeat > 0) {
            pieces_.push_back({std::move(text), repeat});
        }
        return *this;
    }

    qint64 size() const {
        qint64 total = 0;
        for (const Piece& piece : pieces_) {
            total += qint64(piece.text.size()) * piece.repeat;
        }
        return total;
    }

    void rewind() {
        piece_ = 0;
        offset_ = 0;
    }

    qint64 read(char* out, qint64 wanted) {
        qint64 done = 0;
        while (done < wanted && piece_ < pieces_.size()) {
            const Piece& piece = pieces_[piece_];
            const qint64 unit = qint64(piece.text.size());
            const qint64 piece_size = unit * piece.repeat;
            if (offset_ >= piece_size) {
                ++piece_;
                offset_ = 0;
                continue;
            }
            const qint64 in_unit = offset_ % unit;
            const qint64 take = std::min(unit - in_unit, wanted - done);
            std::memcpy(out + done, piece.text.data() + in_unit, static_cast<size_t>(take));
            done += take;
            offset_ += take;
        }
        return done;
    }

private:
    std::vector<Piece> pieces_;
    size_t piece_ = 0;
    qint64 offset_ = 0;
};

namespace detail {

inline zip_int64_t generated_source(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* part = static_cast<GeneratedPart*>(user);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        part->rewind();
        return 0;
    case ZIP_SOURCE_READ:
        return part->read(static_cast<char*>(data), static_cast<qint64>(length));
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = static_cast<zip_uint64_t>(part->size());
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

inline bool add_buffer(zip_t* archive, const char* name, const std::string& content) {
    void* copy = std::malloc(content.size());
    std::memcpy(copy, content.data(), content.size());
    zip_source_t* source = zip_source_buffer(archive, copy, content.size(), 1);
    if (source == nullptr || zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

} // namespace detail

// The opening of a document part up to and including <w:body>.
inline std::string document_start() {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w=")") + WORD_NS + R"("><w:body>)";
}

inline std::string document_end() {
    return "</w:body></w:document>";
}

inline std::string plain_paragraph(const std::string& text) {
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// Writes a complete Word package to `path` (replacing it) with core properties titled `title`
// and `part` as its document; the document part is deflated at the fastest level. True when
// the package was written.
inline bool write_generated_docx(const QString& path, GeneratedPart part, const std::string& title = "Crafted") {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return false;
    }
    bool ok = detail::add_buffer(
        archive, "[Content_Types].xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
        R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/></Types>)");
    ok =
        ok &&
        detail::add_buffer(
            archive, "_rels/.rels",
            R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
            R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/></Relationships>)");
    ok =
        ok &&
        detail::add_buffer(
            archive, "docProps/core.xml",
            R"(<?xml version="1.0" encoding="UTF-8"?><cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
            R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">)"
            R"(<dc:title>)" +
                title +
                R"(</dc:title><dc:creator>Crafter</dc:creator><dcterms:created>2024-01-02T03:04:05Z</dcterms:created></cp:coreProperties>)");
    // The source reads from `part` until zip_close has written the archive.
    zip_source_t* source = zip_source_function(archive, detail::generated_source, &part);
    const zip_int64_t index = source ? zip_file_add(archive, "word/document.xml", source, ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
        zip_source_free(source);
        ok = false;
    } else {
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    if (!ok) {
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

// A few plain paragraphs, then `levels` elements each opened inside the one before and never
// closed: the shape of a small file that unpacks to a very deep tree.
inline GeneratedPart nested_part(qint64 levels) {
    GeneratedPart part;
    part.add(document_start())
        .add(plain_paragraph("Budget meeting before the nesting"))
        .add("<w:sdt><w:sdtContent>")
        .add("<a>", levels);
    return part;
}

// Two plain paragraphs, then `count` empty elements side by side.
inline GeneratedPart empty_elements_part(qint64 count) {
    GeneratedPart part;
    part.add(document_start())
        .add(plain_paragraph("Project report cover"))
        .add(plain_paragraph("Second paragraph"))
        .add("<a/>", count)
        .add(document_end());
    return part;
}

// One paragraph whose single text run holds `repeat` copies of `text`.
inline GeneratedPart one_run_part(const std::string& text, qint64 repeat) {
    GeneratedPart part;
    part.add(document_start() + "<w:p><w:r><w:t>").add(text, repeat).add("</w:t></w:r></w:p>" + document_end());
    return part;
}

// A body that is one table of `rows` rows of three cells, each cell a paragraph of
// `cell_text`; no paragraph sits directly in the body.
inline GeneratedPart table_part(qint64 rows, const std::string& cell_text) {
    const std::string cell =
        "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>" + plain_paragraph(cell_text) + "</w:tc>";
    GeneratedPart part;
    part.add(document_start())
        .add("<w:tbl><w:tblPr><w:tblW w:w=\"9000\" w:type=\"dxa\"/></w:tblPr>")
        .add("<w:tr>" + cell + cell + cell + "</w:tr>", rows)
        .add("</w:tbl>")
        .add(document_end());
    return part;
}

} // namespace ordivane::test
