// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A rule's new-name template: literal text with the placeholders {name} (the name without its
// suffix), {ext} (the suffix with its dot, or nothing), {category}, {rule}, {date:FORMAT} (the
// file's modification date), {today:FORMAT} and {counter}; FORMAT is QDate::toString's,
// "yyyy-MM-dd" when left out. "{{" and "}}" stand for the braces themselves.

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace ordivane {

// What the placeholders stand for, for one file.
struct RenameInputs {
    QString stem;
    QString suffix; // ".pdf", or empty
    QString category;
    QString rule_name;
    QDate modified;
    QDate today;
    int counter = 1;
};

class RenameTemplate {
public:
    // Throws std::invalid_argument naming the fault: an unknown placeholder, a brace left open
    // or a lone closing brace.
    explicit RenameTemplate(const QString& text);

    // The new name. Throws std::invalid_argument when it is no acceptable file name.
    QString expand(const RenameInputs& inputs) const;

    // Whether the name changes with {counter}: such a template finds a free name by counting
    // rather than by the conflict policy's numbering.
    bool uses_counter() const { return uses_counter_; }

    // The inputs a template is tried with before it is saved: example.txt in Documents, modified
    // and seen on 31 Dec 2024.
    static RenameInputs sample_inputs();

    // Why `text` cannot be a template, or nothing: it must parse, and give an acceptable name
    // for `sample`, so literal separators and dates formatted with "/" are caught before the
    // rule is saved.
    static std::optional<QString> problem(const QString& text, const RenameInputs& sample = sample_inputs());

private:
    enum class Kind { literal, name, ext, category, rule, date, today, counter };
    struct Piece {
        Kind kind = Kind::literal;
        QString text; // the literal, or the date format
    };
    QList<Piece> pieces_;
    bool uses_counter_ = false;
};

// Why `name` cannot be the name of a file in a folder, or nothing: empty, "." or "..", a "/"
// or "\" in it, a NUL, or more than 255 bytes in UTF-8.
std::optional<QString> file_name_problem(const QString& name);

// The inputs from a file path: stem and suffix split as the classifier does.
RenameInputs rename_inputs_for(const QString& file_path);

} // namespace ordivane
