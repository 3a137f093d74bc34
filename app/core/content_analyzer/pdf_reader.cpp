// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/content_analyzer/content_readers.h"
#include "app/core/content_analyzer/file_bytes.h"

#include <QFile>
#include <QStringList>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>
#include <poppler/cpp/poppler-version.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

namespace ordivane::content {

namespace {

// Pulls the text of a PDF's first pages and its document properties into the caller's Partial
// through poppler. read_pdf loads the file, has poppler parse the bytes and throws on what it
// cannot read. Metadata is stored before the pages are read, so a failing page leaves it in `out`
// while the text stays unassigned.
constexpr int MAX_PAGES = 3;

// A poppler ustring holds UTF-16 code units, the same layout as QChar, so the units are copied
// into the QString without conversion.
QString to_qstring(const poppler::ustring& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

} // namespace

bool pdf_reader_available() {
    return !poppler::version_string().empty();
}

void read_pdf(const QString& path, Partial& out) {
    // Opening it ourselves tells missing or forbidden apart, where poppler only says "could not load".
    const FileBytes bytes(path);
    // poppler takes the length as an int; a larger size would be cut by the cast below.
    if (bytes.size() > std::numeric_limits<int>::max()) {
        throw std::runtime_error("the file is too large for a PDF document");
    }
    // The document reads from the bytes for as long as it lives; they outlive it here.
    const std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(
        reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
    if (!document) {
        throw std::runtime_error("the file is damaged or not a PDF document");
    }
    if (document->is_locked()) {
        throw std::runtime_error("the document is encrypted");
    }
    const int page_count = document->pages();
    if (!document->info_keys().empty()) {
        out.metadata["title"] = json_text(to_qstring(document->info_key("Title")));
        out.metadata["author"] = json_text(to_qstring(document->info_key("Author")));
        out.metadata["subject"] = json_text(to_qstring(document->info_key("Subject")));
        out.metadata["creator"] = json_text(to_qstring(document->info_key("Creator")));
        out.metadata["pages"] = page_count;
    }
    QStringList texts;
    // With ten pages this reads indexes 0, 1 and 2; with none the text stays empty.
    for (int index = 0; index < std::min(page_count, MAX_PAGES); ++index) {
        const std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) {
            throw std::runtime_error("cannot read page " + std::to_string(index + 1));
        }
        texts << to_qstring(page->text(poppler::rectf(), poppler::page::raw_order_layout));
    }
    out.text = cut_characters(texts.join(QLatin1Char(' ')), MAX_TEXT_CHARACTERS);
}

} // namespace ordivane::content
