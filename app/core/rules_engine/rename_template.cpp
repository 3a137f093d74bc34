// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/rules_engine/rename_template.h"

#include "app/core/common/file_suffix.h"

#include <QDateTime>
#include <QFileInfo>

#include <fmt/format.h>

#include <stdexcept>

namespace ordivane {

namespace {

// Parses a rename template once into a list of literal and placeholder pieces, then builds a file
// name from that list for each set of inputs. Parsing and expanding both throw
// std::invalid_argument, and the finished name has to pass the file name check before it is
// returned. The problem function runs both steps on sample inputs and turns the exception into a
// message. A separate function gathers the inputs for a real file from its name and modification
// time.
constexpr qsizetype MAX_NAME_BYTES = 255;
const QString DEFAULT_DATE_FORMAT = QStringLiteral("yyyy-MM-dd");

// Throws the one exception type that problem catches. Being noreturn, it lets the parser carry on
// below each call as if the check had passed.
[[noreturn]] void refuse(const QString& text, const std::string& why) {
    throw std::invalid_argument(fmt::format("rename template \"{}\": {}", text.toStdString(), why));
}

} // namespace

// Reads left to right, collecting plain characters until a placeholder interrupts them.
// "{date:yyyy}-{name}{ext}" gives four pieces: date with "yyyy", literal "-", name, ext.
RenameTemplate::RenameTemplate(const QString& text) {
    QString literal;
    const auto flush = [&] {
        // Neighbouring placeholders have no text between them, and no empty piece is stored for
        // that.
        if (!literal.isEmpty()) {
            pieces_.append({Kind::literal, literal});
            literal.clear();
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('}')) {
            // A doubled brace stands for one literal brace; the extra step skips its second half.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('}')) {
                literal.append(c);
                ++i;
                continue;
            }
            refuse(text, fmt::format("a closing brace at position {} closes nothing (write }}}} for a brace)", i));
        }
        if (c != QLatin1Char('{')) {
            literal.append(c);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('{')) {
            literal.append(c);
            ++i;
            continue;
        }
        // The first closing brace ends the placeholder, so a date format cannot contain one.
        const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
        if (close < 0) {
            refuse(text, fmt::format("the brace at position {} is never closed", i));
        }
        const QString inside = text.mid(i + 1, close - i - 1);
        // Only the first colon splits: "date:yyyy:MM" gives the word "date" and the format
        // "yyyy:MM".
        const qsizetype colon = inside.indexOf(QLatin1Char(':'));
        const QString word = colon < 0 ? inside : inside.left(colon);
        const QString format = colon < 0 ? QString() : inside.mid(colon + 1);
        Piece piece;
        if (word == QLatin1String("date") || word == QLatin1String("today")) {
            piece.kind = word == QLatin1String("date") ? Kind::date : Kind::today;
            piece.text = colon < 0 ? DEFAULT_DATE_FORMAT : format;
            // {date} without a colon gets the default format, while {date:} is refused here.
            if (piece.text.isEmpty()) {
                refuse(text, fmt::format("{{{}:}} needs a date format after the colon", word.toStdString()));
            }
        } else if (colon >= 0) {
            // Tested before the words below, so {name:x} and an unknown {foo:x} both get this
            // message.
            refuse(text, fmt::format("{{{}}} takes no format", word.toStdString()));
        } else if (word == QLatin1String("name")) {
            piece.kind = Kind::name;
        } else if (word == QLatin1String("ext")) {
            piece.kind = Kind::ext;
        } else if (word == QLatin1String("category")) {
            piece.kind = Kind::category;
        } else if (word == QLatin1String("rule")) {
            piece.kind = Kind::rule;
        } else if (word == QLatin1String("counter")) {
            piece.kind = Kind::counter;
            uses_counter_ = true;
        } else {
            refuse(text, fmt::format("unknown placeholder {{{}}}", inside.toStdString()));
        }
        // The text before the placeholder has to be stored first to keep the order of the pieces.
        flush();
        pieces_.append(piece);
        // The loop's own increment then steps past the closing brace.
        i = close;
    }
    flush();
    // Only an empty text gets here without pieces; anything else has stored one or thrown.
    if (pieces_.isEmpty()) {
        refuse(text, "the template is empty");
    }
}

// Joins the pieces in order with nothing between them. With stem "a", suffix ".txt" and counter 2,
// "{name}_{counter}{ext}" gives "a_2.txt".
QString RenameTemplate::expand(const RenameInputs& inputs) const {
    QString name;
    for (const Piece& piece : pieces_) {
        switch (piece.kind) {
        case Kind::literal:
            name += piece.text;
            break;
        case Kind::name:
            name += inputs.stem;
            break;
        case Kind::ext:
            name += inputs.suffix;
            break;
        case Kind::category:
            name += inputs.category;
            break;
        case Kind::rule:
            name += inputs.rule_name;
            break;
        case Kind::date:
            name += inputs.modified.toString(piece.text);
            break;
        case Kind::today:
            name += inputs.today.toString(piece.text);
            break;
        case Kind::counter:
            name += QString::number(inputs.counter);
            break;
        }
    }
    // The whole name is checked because inputs can spoil a good template: a category "A/B" brings
    // in a separator.
    if (const std::optional<QString> why = file_name_problem(name)) {
        throw std::invalid_argument(fmt::format("the new name \"{}\" {}", name.toStdString(), why->toStdString()));
    }
    return name;
}

std::optional<QString> RenameTemplate::problem(const QString& text, const RenameInputs& sample) {
    try {
        RenameTemplate(text).expand(sample);
    } catch (const std::invalid_argument& error) {
        return QString::fromStdString(error.what());
    }
    return std::nullopt;
}

// The date is fixed, so a template gives the same sample name every day: "{date}_{name}{ext}"
// becomes "2024-12-31_example.txt".
RenameInputs RenameTemplate::sample_inputs() {
    RenameInputs sample;
    sample.stem = QStringLiteral("example");
    sample.suffix = QStringLiteral(".txt");
    sample.category = QStringLiteral("Documents");
    sample.rule_name = QStringLiteral("Rule");
    sample.modified = QDate(2024, 12, 31);
    sample.today = sample.modified;
    return sample;
}

// The result is a phrase without a subject, as expand puts it right after the quoted name.
std::optional<QString> file_name_problem(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("is empty");
    }
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        return QStringLiteral("names a folder, not a file");
    }
    // Both separators are refused on every platform.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        return QStringLiteral("holds a folder separator");
    }
    if (name.contains(QChar(0))) {
        return QStringLiteral("holds a NUL character");
    }
    // The limit counts UTF-8 bytes, not characters: 128 times "é" is 256 bytes and is refused.
    if (name.toUtf8().size() > MAX_NAME_BYTES) {
        return QStringLiteral("is longer than 255 bytes");
    }
    return std::nullopt;
}

RenameInputs rename_inputs_for(const QString& file_path) {
    RenameInputs inputs;
    const QString name = file_name_of(file_path);
    inputs.suffix = file_suffix(name);
    // The stem is what the suffix leaves over, so the two joined always give the original name.
    inputs.stem = name.left(name.size() - inputs.suffix.size());
    const QDateTime modified = QFileInfo(file_path).lastModified();
    // A file that cannot be looked up has no valid time; the null date then expands to an empty
    // string.
    inputs.modified = modified.isValid() ? modified.date() : QDate();
    inputs.today = QDate::currentDate();
    return inputs;
}

} // namespace ordivane
