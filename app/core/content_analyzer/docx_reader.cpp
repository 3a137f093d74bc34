// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/content_analyzer/content_readers.h"

#include "app/core/common/file_suffix.h"
#include "app/core/common/logger.h"
#include "app/core/platform/native_path.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ordivane::content {

namespace {

constexpr int MAX_PARAGRAPHS = 20;
// Package parts other than the document body are small; a larger one is not read.
constexpr qint64 MAX_SMALL_PART_BYTES = 4 * 1024 * 1024;
constexpr qint64 READ_CHUNK = 64 * 1024;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

// QXmlStreamReader hands out a text node only once it has seen all of it, so a text run of a
// gigabyte would be buffered whole. This filter sits in front of it and drops the bytes of any
// text run past its first 64 KiB: more than the 2000-character cut can use, so the result does
// not change. An element tag that long is refused outright.
class RunLimiter {
public:
    static constexpr qint64 MAX_TEXT_RUN = 64 * 1024;
    static constexpr qint64 MAX_MARKUP_RUN = 1024 * 1024;

    void filter(const char* data, qint64 size, QByteArray& out) {
        out.clear();
        out.reserve(size);
        qint64 i = 0;
        while (i < size) {
            if (dropping_) {
                const void* next = std::memchr(data + i, '<', static_cast<size_t>(size - i));
                if (next == nullptr) {
                    return;
                }
                i = static_cast<const char*>(next) - data;
                dropping_ = false;
            }
            const char byte = data[i];
            if (in_markup_) {
                if (byte == '>') {
                    in_markup_ = false;
                    run_ = -1;
                } else if (++run_ > MAX_MARKUP_RUN) {
                    throw std::runtime_error("the document holds an oversized element");
                }
            } else if (byte == '<') {
                in_markup_ = true;
                run_ = 0;
                in_entity_ = false;
            } else {
                ++run_;
                if (byte == '&') {
                    in_entity_ = true;
                } else if (byte == ';') {
                    in_entity_ = false;
                }
                // Never stop inside an entity reference or a multi-byte character.
                const bool continuation = (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
                if (run_ > MAX_TEXT_RUN && !in_entity_ && !continuation) {
                    dropping_ = true;
                    continue;
                }
            }
            out.append(byte);
            ++i;
        }
    }

private:
    bool in_markup_ = false;
    bool in_entity_ = false;
    bool dropping_ = false;
    qint64 run_ = 0;
};

// The work left to one document under its limits, shared by all its parts. The first bound
// reached ends the reading of the whole document; it is logged once.
class ReadBudget {
public:
    ReadBudget(const QString& path, const DocumentLimits& limits, CancelCheck cancel)
        : name_(file_name_of(path).toStdString()), limits_(limits), cancel_(cancel),
          deadline_(std::chrono::steady_clock::now() + limits.max_time) {}

    bool spent() const { return spent_; }

    // False once the document's unpacked bytes pass their bound.
    bool take_bytes(qint64 bytes) {
        inflated_ += bytes;
        if (inflated_ > limits_.max_inflated_bytes) {
            stop(fmt::format("{} MiB of unpacked XML", limits_.max_inflated_bytes / (1024 * 1024)));
        }
        return check_clock();
    }

    // Called for every token; `depth` is the number of elements open after it.
    bool take_token(bool element, int depth) {
        if (element) {
            if (++elements_ > limits_.max_elements) {
                stop(fmt::format("{} elements", limits_.max_elements));
            } else if (depth > limits_.max_depth) {
                stop(fmt::format("{} nesting levels", limits_.max_depth));
            }
        }
        if ((++tokens_ & 0xFF) == 0) { // the clock and the flag are read only now and then
            return check_clock();
        }
        return !spent_;
    }

private:
    bool check_clock() {
        if (spent_) {
            return false;
        }
        if (cancel_.cancelled()) {
            spent_ = true;
            app_logger().info("Stopped reading {}: the analysis was cancelled", name_);
        } else if (std::chrono::steady_clock::now() > deadline_) {
            stop(fmt::format("{} s of reading", std::chrono::duration<double>(limits_.max_time).count()));
        }
        return !spent_;
    }

    void stop(const std::string& bound) {
        if (!spent_) {
            spent_ = true;
            app_logger().warn("Stopped reading {} at its limit of {}; kept what was read before it", name_, bound);
        }
    }

    std::string name_;
    DocumentLimits limits_;
    CancelCheck cancel_;
    std::chrono::steady_clock::time_point deadline_;
    qint64 inflated_ = 0;
    qint64 elements_ = 0;
    qint64 tokens_ = 0;
    bool spent_ = false;
};

bool is_word_namespace(QStringView uri) {
    return uri == u"http://schemas.openxmlformats.org/wordprocessingml/2006/main" ||
           uri == u"http://purl.oclc.org/ooxml/wordprocessingml/main";
}

Archive open_archive(const QString& path) {
    {
        QFile file(path); // libzip's messages for these cases are less clear than the system's
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(file.errorString().toStdString());
        }
    }
    int code = 0;
    // libzip takes UTF-8 names on Windows as well (and the name's own bytes elsewhere).
    const std::u8string name = platform::native_path(path).u8string();
    zip_t* archive = zip_open(reinterpret_cast<const char*>(name.c_str()), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string message = std::string("not a Word document package: ") + zip_error_strerror(&error);
        zip_error_fini(&error);
        throw std::runtime_error(message);
    }
    return Archive(archive);
}

enum class PartRead { missing, read, stopped };

// The reader hands out a text run only once it sees the markup after it. When the reading stops
// inside a run, a lone '<' makes it hand out what it holds, so the run's text so far is kept.
void flush_text(QXmlStreamReader& xml, const std::function<bool(QXmlStreamReader&)>& on_token) {
    xml.addData(QByteArrayLiteral("<"));
    while (!xml.atEnd() && xml.readNext() == QXmlStreamReader::Characters) {
        if (!on_token(xml)) {
            return;
        }
    }
}

// Streams one part of the package through `on_token`, which returns false once it has seen
// enough. Stops early, keeping what `on_token` saw, when the document's budget runs out.
PartRead stream_part(zip_t* archive, const QString& name, qint64 max_bytes, ReadBudget& budget,
                     const std::function<bool(QXmlStreamReader&)>& on_token) {
    if (budget.spent()) {
        return PartRead::stopped;
    }
    const QByteArray entry = name.toUtf8();
    const zip_int64_t index = zip_name_locate(archive, entry.constData(), 0);
    if (index < 0) {
        return PartRead::missing;
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!file) {
        throw std::runtime_error("cannot open " + entry.toStdString() + ": " + zip_strerror(archive));
    }
    QXmlStreamReader xml;
    RunLimiter limiter;
    QByteArray filtered;
    QByteArray buffer(READ_CHUNK, Qt::Uninitialized);
    qint64 total = 0;
    int depth = 0;
    bool at_end = false;
    while (true) {
        if (!at_end) {
            const zip_int64_t got = zip_fread(file.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
            if (got < 0) {
                throw std::runtime_error("cannot read " + entry.toStdString() + ": " + zip_file_strerror(file.get()));
            }
            total += got;
            if (max_bytes > 0 && total > max_bytes) {
                throw std::runtime_error(entry.toStdString() + " is too large");
            }
            if (!budget.take_bytes(got)) {
                flush_text(xml, on_token);
                return PartRead::stopped;
            }
            if (got == 0) {
                at_end = true;
            } else {
                limiter.filter(buffer.constData(), got, filtered);
                xml.addData(filtered);
            }
        }
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (xml.hasError()) {
                break;
            }
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
            if (!budget.take_token(token == QXmlStreamReader::StartElement, depth)) {
                return PartRead::stopped;
            }
            if (!on_token(xml)) {
                return PartRead::read;
            }
        }
        if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
            throw std::runtime_error(entry.toStdString() + ": " + xml.errorString().toStdString());
        }
        if (!xml.hasError()) {
            return PartRead::read; // the document ended
        }
        if (at_end) {
            throw std::runtime_error(entry.toStdString() + " ends early");
        }
    }
}

QString resolve_target(const QString& base_dir, QString target) {
    if (target.startsWith(QLatin1Char('/'))) {
        return target.mid(1);
    }
    return base_dir.isEmpty() ? target : base_dir + QLatin1Char('/') + target;
}

struct PackageParts {
    QString document;
    QString core_properties;
};

PackageParts find_parts(zip_t* archive, ReadBudget& budget) {
    PackageParts parts;
    const bool has_rels =
        stream_part(archive, QStringLiteral("_rels/.rels"), MAX_SMALL_PART_BYTES, budget, [&](QXmlStreamReader& xml) {
            if (xml.isStartElement() && xml.name() == u"Relationship") {
                const auto attributes = xml.attributes();
                const QStringView type = attributes.value(QLatin1String("Type"));
                const QString target = attributes.value(QLatin1String("Target")).toString();
                if (type.endsWith(u"/officeDocument") && parts.document.isEmpty()) {
                    parts.document = resolve_target(QString(), target);
                } else if (type.endsWith(u"/core-properties") && parts.core_properties.isEmpty()) {
                    parts.core_properties = resolve_target(QString(), target);
                }
            }
            return true;
        }) != PartRead::missing;
    if (budget.spent()) {
        return parts; // nothing more is read, so nothing more is checked
    }
    if (!has_rels || parts.document.isEmpty()) {
        throw std::runtime_error("not a Word document package: no main document part");
    }
    QString content_type;
    const QString override_name = QLatin1Char('/') + parts.document;
    stream_part(
        archive, QStringLiteral("[Content_Types].xml"), MAX_SMALL_PART_BYTES, budget, [&](QXmlStreamReader& xml) {
            if (xml.isStartElement() && xml.name() == u"Override" &&
                xml.attributes().value(QLatin1String("PartName")).compare(override_name, Qt::CaseInsensitive) == 0) {
                content_type = xml.attributes().value(QLatin1String("ContentType")).toString();
                return false;
            }
            return true;
        });
    if (budget.spent()) {
        return parts;
    }
    if (!content_type.contains(QLatin1String("wordprocessingml")) && !content_type.contains(QLatin1String("ms-word"))) {
        throw std::runtime_error("not a Word document package: main part is \"" + content_type.toStdString() + "\"");
    }
    return parts;
}

// W3C date-time as "YYYY-MM-DD HH:MM:SS" in UTC; empty when it cannot be read.
QString created_text(const QString& value) {
    QDateTime when = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
    if (!when.isValid()) {
        when = QDateTime::fromString(value.trimmed(), Qt::ISODate);
    }
    if (!when.isValid()) {
        return QString();
    }
    if (when.timeSpec() == Qt::LocalTime) {
        when.setTimeSpec(Qt::UTC); // no zone given: take the value as written
    }
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void read_core_properties(zip_t* archive, const QString& part, ReadBudget& budget, Partial& out) {
    QString title;
    QString author;
    QString created;
    if (!part.isEmpty()) {
        QString* capture = nullptr;
        QString created_raw;
        stream_part(archive, part, MAX_SMALL_PART_BYTES, budget, [&](QXmlStreamReader& xml) {
            if (xml.isStartElement()) {
                const QStringView ns = xml.namespaceUri();
                const QStringView name = xml.name();
                if (ns == u"http://purl.org/dc/elements/1.1/" && name == u"title") {
                    capture = &title;
                } else if (ns == u"http://purl.org/dc/elements/1.1/" && name == u"creator") {
                    capture = &author;
                } else if (ns == u"http://purl.org/dc/terms/" && name == u"created") {
                    capture = &created_raw;
                } else {
                    capture = nullptr;
                }
            } else if (xml.isEndElement()) {
                capture = nullptr;
            } else if (xml.isCharacters() && capture != nullptr) {
                capture->append(xml.text());
            }
            return true;
        });
        created = created_text(created_raw);
    }
    out.metadata["title"] = json_text(title);
    out.metadata["author"] = json_text(author);
    out.metadata["created"] = json_text(created);
}

// The text of the first body paragraphs. Stops reading the part as soon as it has 20 of them or
// enough text for the cut, so a body that inflates to gigabytes is never read through.
QString read_paragraphs(zip_t* archive, const QString& part, ReadBudget& budget) {
    // Enough UTF-16 units to hold the cut however many of them pair into one character.
    constexpr qsizetype enough_units = 2 * MAX_TEXT_CHARACTERS + 1;
    QStringList paragraphs;
    qsizetype units = 0;
    std::vector<QString> stack; // local names of the open Word elements
    int body_depth = -1;
    int paragraph_depth = -1;
    int nested_paragraphs = 0; // text boxes hold paragraphs of their own
    bool in_text = false;
    QString current;
    const auto finish_paragraph = [&] {
        units += current.size() + 1;
        paragraphs << current;
        current.clear();
        paragraph_depth = -1;
    };
    const PartRead read = stream_part(archive, part, 0, budget, [&](QXmlStreamReader& xml) {
        if (xml.isStartElement()) {
            const QString name = is_word_namespace(xml.namespaceUri()) ? xml.name().toString() : QString();
            const int depth = static_cast<int>(stack.size());
            const QString parent = stack.empty() ? QString() : stack.back();
            stack.push_back(name);
            if (name == u"body" && body_depth < 0) {
                body_depth = depth;
            } else if (name == u"p" && body_depth >= 0 && paragraph_depth < 0 && depth == body_depth + 1) {
                paragraph_depth = depth;
            } else if (paragraph_depth >= 0) {
                if (name == u"p") {
                    ++nested_paragraphs;
                } else if (nested_paragraphs == 0 && parent == u"r") {
                    if (name == u"t") {
                        in_text = true;
                    } else if (name == u"tab") {
                        current.append(QLatin1Char('\t'));
                    } else if (name == u"br" || name == u"cr") {
                        current.append(QLatin1Char('\n'));
                    }
                }
            }
        } else if (xml.isEndElement()) {
            const int depth = static_cast<int>(stack.size()) - 1;
            const QString name = stack.empty() ? QString() : stack.back();
            if (!stack.empty()) {
                stack.pop_back();
            }
            if (name == u"t") {
                in_text = false;
            } else if (name == u"p" && paragraph_depth >= 0) {
                if (depth == paragraph_depth) {
                    finish_paragraph();
                    if (paragraphs.size() >= MAX_PARAGRAPHS) {
                        return false;
                    }
                } else {
                    --nested_paragraphs;
                }
            } else if (depth == body_depth) {
                return false;
            }
        } else if (xml.isCharacters() && in_text && nested_paragraphs == 0) {
            current.append(xml.text());
        }
        if (units + current.size() >= enough_units) {
            if (paragraph_depth >= 0) {
                finish_paragraph();
            }
            return false;
        }
        return true;
    });
    if (read == PartRead::missing) {
        throw std::runtime_error("the package has no " + part.toStdString());
    }
    if (read == PartRead::stopped && paragraph_depth >= 0) {
        finish_paragraph(); // the paragraph the bound cut through keeps its text so far
    }
    return cut_characters(paragraphs.join(QLatin1Char(' ')), MAX_TEXT_CHARACTERS);
}

} // namespace

void read_docx(const QString& path, Partial& out, const DocumentLimits& limits, CancelCheck cancel) {
    ReadBudget budget(path, limits, cancel);
    const Archive archive = open_archive(path);
    const PackageParts parts = find_parts(archive.get(), budget);
    read_core_properties(archive.get(), parts.core_properties, budget, out);
    out.text = read_paragraphs(archive.get(), parts.document, budget);
}

} // namespace ordivane::content
