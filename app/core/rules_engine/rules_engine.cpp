// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/rules_engine/rules_engine.h"

#include "app/core/common/file_suffix.h"
#include "app/core/common/human_size.h"
#include "app/core/common/json_depth.h"
#include "app/core/common/logger.h"
#include "app/core/platform/birth_time.h"
#include "app/core/platform/native_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace ordivane {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------------------------
// Pattern test

struct SplitPath {
    QString drive; // "c:" or empty
    // Whether a separator comes first, after the drive if there is one: true for "/a" and "c:/a",
    // false for "a" and "c:a".
    bool rooted = false;
    // Components as code points rather than UTF-16 units, so "?" takes a whole character and not
    // half of a surrogate pair.
    QList<QList<uint>> parts;
};

// One of these characters anywhere makes the whole pattern a regular expression: "report(1)*" is
// one, "*.pdf" is a wildcard pattern. "*", "?", "." and "\" do not decide, as wildcard patterns
// and paths contain them too.
bool is_expression(const QString& pattern) {
    static const QString selectors = QStringLiteral("[]()^$+");
    return std::any_of(pattern.begin(), pattern.end(), [](QChar c) { return selectors.contains(c); });
}

// Works on the text alone, without the file system. "c:\docs\.\a.txt" with backslashes separating
// gives the drive "c:", rooted, and the parts "docs" and "a.txt". Empty and "." components
// disappear, so doubled or trailing separators make no difference, while ".." stays a component.
SplitPath split_path(const QString& text, bool backslash_separates) {
    const auto is_separator = [backslash_separates](QChar c) {
        return c == QLatin1Char('/') || (backslash_separates && c == QLatin1Char('\\'));
    };
    SplitPath split;
    qsizetype pos = 0;
    if (text.size() >= 2 && text[1] == QLatin1Char(':') && text[0].isLetter()) {
        split.drive = text.left(2);
        pos = 2;
    }
    if (pos < text.size() && is_separator(text[pos])) {
        split.rooted = true;
    }
    QString part;
    const auto flush = [&] {
        if (!part.isEmpty() && part != QLatin1String(".")) {
            split.parts.append(part.toUcs4());
        }
        part.clear();
    };
    for (; pos < text.size(); ++pos) {
        if (is_separator(text[pos])) {
            flush();
        } else {
            part.append(text[pos]);
        }
    }
    flush();
    return split;
}

// Full match of one component: "*" is any run (also empty), "?" exactly one character.
bool component_matches(const QList<uint>& p, const QList<uint>& s) {
    // Remembers only the last star. On a mismatch that star takes one character more and the rest
    // of the pattern is tried again: for "a*c" against "abcc" it takes nothing, then "b", where
    // "c" fits too early, then "bc", and the final "c" ends both sides. Earlier stars need no
    // second try, because a later star can take up whatever they would have.
    qsizetype pi = 0;
    qsizetype si = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            resume = si;
        } else if (pi < p.size() && (p[pi] == '?' || p[pi] == s[si])) {
            ++pi;
            ++si;
        } else if (star >= 0) {
            pi = star + 1;
            si = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') {
        ++pi;
    }
    return pi == p.size();
}

#ifdef Q_OS_WIN
constexpr bool PATH_BACKSLASH_SEPARATES = true;
#else
constexpr bool PATH_BACKSLASH_SEPARATES = false;
#endif

// ---------------------------------------------------------------------------------------------
// Conditions

using platform::native_path;

// Whole and fractional numbers pass; "100" in quotes, true and null throw, which rule_matches logs
// and counts as no match.
double number_condition(const json& value, const char* key) {
    if (!value.is_number()) {
        throw std::invalid_argument(fmt::format("condition '{}' needs a number, not {}", key, value.dump()));
    }
    return value.get<double>();
}

double size_in_megabytes(const QString& file_path) {
    return to_megabytes(static_cast<qint64>(fs::file_size(native_path(file_path))));
}

// The file clock's epoch need not be the system clock's, so the time is converted before it is set
// against clock.now(). last_write_time() throws for a missing file, as file_size() above does, and
// the rule then fails.
qint64 file_age_days(const QString& file_path, const Clock& clock) {
    const auto written = fs::last_write_time(native_path(file_path));
    const auto modified = std::chrono::file_clock::to_sys(written);
    return age_in_days(std::chrono::time_point_cast<std::chrono::system_clock::duration>(modified), clock.now());
}

qint64 birth_age_days(std::int64_t born_ns, const Clock& clock) {
    const std::chrono::system_clock::time_point born{
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(born_ns))};
    return age_in_days(born, clock.now());
}

QString text_condition(const json& value, const char* key) {
    if (!value.is_string()) {
        throw std::invalid_argument(fmt::format("condition '{}' needs a text, not {}", key, value.dump()));
    }
    return QString::fromStdString(value.get<std::string>());
}

// Case is ignored on both sides. Without a record the text counts as empty, so for a non-empty
// word "contains_text" fails and "not_contains_text" passes. An empty word counts as found in
// every file.
bool contains_text(const json& value, const char* key, const AnalysisRecord* analysis) {
    const QString needle = text_condition(value, key).toLower();
    const QString haystack = analysis != nullptr ? analysis->content_text.toLower() : QString();
    return needle.isEmpty() || haystack.contains(needle);
}

// "image/*" takes every type whose name, alias or parent type lies under image/; a full name
// takes that type and the types that inherit it (text/plain takes a C source file).
bool mime_type_fits(const QMimeType& type, const QString& wanted) {
    const QString lowered = wanted.trimmed().toLower();
    if (lowered == QLatin1String("*") || lowered == QLatin1String("*/*")) {
        return true;
    }
    if (lowered.endsWith(QLatin1String("/*"))) {
        const QString prefix = lowered.chopped(1);
        QStringList names = type.aliases();
        names.append(type.name());
        names.append(type.allAncestors());
        return std::any_of(names.begin(), names.end(),
                           [&prefix](const QString& name) { return name.toLower().startsWith(prefix); });
    }
    return type.inherits(lowered);
}

// One fitting entry is enough. List entries that are not texts are passed over, so a list without
// any text matches no file.
bool mime_type_matches(const json& value, const QString& file_path) {
    QStringList wanted;
    if (value.is_string()) {
        wanted.append(QString::fromStdString(value.get<std::string>()));
    } else if (value.is_array()) {
        for (const json& entry : value) {
            if (entry.is_string()) {
                wanted.append(QString::fromStdString(entry.get<std::string>()));
            }
        }
    } else {
        throw std::invalid_argument(fmt::format("condition 'mime_type' needs a text or a list, not {}", value.dump()));
    }
    // The name's type, and the content's where it tells another: a PNG named .txt is an image
    // too (the database alone would trust the unique suffix).
    const QMimeDatabase database;
    QList<QMimeType> types{database.mimeTypeForFile(file_path, QMimeDatabase::MatchDefault)};
    const QMimeType by_content = database.mimeTypeForFile(file_path, QMimeDatabase::MatchContent);
    // Content the database cannot identify comes back as the default type, which says nothing
    // about the file and is not added.
    if (by_content.isValid() && !by_content.isDefault() && by_content != types.constFirst()) {
        types.append(by_content);
    }
    return std::any_of(wanted.begin(), wanted.end(), [&types](const QString& entry) {
        return std::any_of(types.begin(), types.end(),
                           [&entry](const QMimeType& type) { return mime_type_fits(type, entry); });
    });
}

// The keys matching interprets, in the order they are tried. "not" is handled apart: its
// object holds further keys from this list, each negated.
constexpr std::array<const char*, 11> CONDITION_KEYS{
    "min_size_mb", "max_size_mb", "older_than_days",     "newer_than_days",    "extensions",       "contains_text",
    "has_gps",     "mime_type",   "created_before_days", "created_after_days", "not_contains_text"};

// One condition's answer; nothing when the file cannot say (no GPS entry, no birth time), which
// fails the condition and its negation alike.
std::optional<bool> condition_holds(std::string_view key, const json& value, const QString& file_path,
                                    const AnalysisRecord* analysis, const Clock& clock) {
    // Bounds are inclusive: a file of exactly 100 MB passes both min_size_mb 100 and max_size_mb
    // 100. A new key needs a branch here and an entry in CONDITION_KEYS; one that reads content or
    // time also belongs in conditions_read_content or conditions_depend_on_time, which name their
    // keys themselves.
    if (key == "min_size_mb") {
        return size_in_megabytes(file_path) >= number_condition(value, "min_size_mb");
    }
    if (key == "max_size_mb") {
        return size_in_megabytes(file_path) <= number_condition(value, "max_size_mb");
    }
    // Compares whole elapsed days: for 365, a file 364 days and 23 hours old gives 364 and fails.
    // At exactly 365 both this condition and newer_than_days hold.
    if (key == "older_than_days") {
        const double bound = number_condition(value, "older_than_days");
        return static_cast<double>(file_age_days(file_path, clock)) >= bound;
    }
    if (key == "newer_than_days") {
        const double bound = number_condition(value, "newer_than_days");
        return static_cast<double>(file_age_days(file_path, clock)) <= bound;
    }
    // Entries are compared as written, without changing their case, against the lowered suffix;
    // the default rules write ".pdf".
    if (key == "extensions") {
        if (!value.is_array()) {
            throw std::invalid_argument(fmt::format("condition 'extensions' needs a list, not {}", value.dump()));
        }
        const std::string suffix = to_std(lower_suffix(file_path));
        return std::any_of(value.begin(), value.end(), [&suffix](const json& entry) {
            return entry.is_string() && entry.get_ref<const std::string&>() == suffix;
        });
    }
    if (key == "contains_text") {
        return contains_text(value, "contains_text", analysis);
    }
    if (key == "not_contains_text") {
        return !contains_text(value, "not_contains_text", analysis);
    }
    if (key == "has_gps") {
        // A record that does not say anything about GPS fails whatever value is asked for.
        if (analysis == nullptr || !analysis->metadata.is_object()) {
            return std::nullopt;
        }
        const auto entry = analysis->metadata.find("has_gps");
        if (entry == analysis->metadata.end()) {
            return std::nullopt;
        }
        // Compares JSON values, so false in the rule asks for a record that says false, not for
        // one without the entry.
        return *entry == value;
    }
    if (key == "mime_type") {
        return mime_type_matches(value, file_path);
    }
    // "Before" means at least that many days old, "after" at most. A missing birth time gives no
    // answer instead of falling back to the modification time.
    if (key == "created_before_days" || key == "created_after_days") {
        const bool before = key == "created_before_days";
        const double bound = number_condition(value, before ? "created_before_days" : "created_after_days");
        const std::optional<std::int64_t> born = platform::birth_time_ns(file_path);
        if (!born) {
            return std::nullopt;
        }
        const auto age = static_cast<double>(birth_age_days(*born, clock));
        return before ? age >= bound : age <= bound;
    }
    return std::nullopt;
}

// Walks the interpreted keys of `conditions` in order and hands each answer to `take`, which
// says whether to go on.
template <typename Take>
void each_condition(const json& conditions, const QString& file_path, const AnalysisRecord* analysis,
                    const Clock& clock, bool negated, const Take& take) {
    // The order is the list's, not the object's. Keys outside the list are skipped, so they
    // neither pass nor fail a rule.
    for (const char* key : CONDITION_KEYS) {
        const auto it = conditions.find(key);
        if (it == conditions.end()) {
            continue;
        }
        const std::optional<bool> holds = condition_holds(key, *it, file_path, analysis, clock);
        // A missing answer becomes false before the negation could make it true: a file without a
        // GPS entry fails "has_gps" inside "not" as well as outside.
        if (!take(holds ? *holds != negated : false)) {
            return;
        }
    }
}

bool conditions_pass(const json& conditions, ConditionMatch match, const QString& file_path,
                     const AnalysisRecord* analysis, const Clock& clock) {
    if (conditions.is_null() || conditions.empty()) {
        return true;
    }
    if (!conditions.is_object()) {
        throw std::invalid_argument(fmt::format("conditions must be an object, not {}", conditions.dump()));
    }
    // Checked before any condition is tried, so a malformed "not" is an error whichever condition
    // would have decided.
    const json* negated = nullptr;
    if (const auto it = conditions.find("not"); it != conditions.end()) {
        if (!it->is_object()) {
            throw std::invalid_argument(fmt::format("condition 'not' needs an object, not {}", it->dump()));
        }
        negated = &*it;
    }
    // With "all" the first failing condition decides, with "any" the first passing one; a rule
    // whose conditions interpret nothing is decided by its pattern alone either way.
    bool seen = false;
    bool decided = false;
    // Both modes share one loop by naming the answer that ends it: true for "any", false for
    // "all". If the size passes and the age fails, "all" stops at the age and returns false, while
    // "any" stops at the size and returns true.
    const bool wanted = match == ConditionMatch::any;
    const auto take = [&](bool holds) {
        seen = true;
        if (holds == wanted) {
            decided = true;
            return false;
        }
        return true;
    };
    each_condition(conditions, file_path, analysis, clock, false, take);
    // The negated keys are judged one by one. Under "all", a "not" with has_gps and min_size_mb
    // needs both to be untrue; under "any" one untrue key is enough.
    if (!decided && negated != nullptr) {
        each_condition(*negated, file_path, analysis, clock, true, take);
    }
    if (decided) {
        return wanted;
    }
    // Nothing ended the loop: under "all" every condition passed, under "any" none did, which
    // fails the rule only if some condition was tried.
    return !seen || !wanted;
}

// ---------------------------------------------------------------------------------------------
// Rules file layout

#ifdef Q_OS_WIN
constexpr const char* LINE_END = "\r\n";
#else
constexpr const char* LINE_END = "\n";
#endif

void write_string(std::string& out, const std::string& utf8) {
    out += '"';
    const QString text = QString::fromStdString(utf8);
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        switch (unit) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        default:
            if (unit < 0x20 || unit >= 0x7f) {
                out += fmt::format("\\u{:04x}", static_cast<unsigned>(unit));
            } else {
                out += static_cast<char>(unit);
            }
        }
    }
    out += '"';
}

// Shortest round-trip digits, fixed notation for decimal exponents -4..15 (with ".0" for whole
// values), scientific with a signed two-digit exponent otherwise: the form other JSON tools
// print for these files. nlohmann's dump() cannot stand in: it prints 1e15 as "1e+15".
std::string float_text(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    if (value == 0.0) {
        return std::signbit(value) ? "-0.0" : "0.0";
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string sci(buffer, result.ptr);
    const std::size_t e_pos = sci.find('e');
    std::string digits;
    bool negative = false;
    for (std::size_t i = 0; i < e_pos; ++i) {
        if (sci[i] == '-') {
            negative = true;
        } else if (sci[i] != '.') {
            digits += sci[i];
        }
    }
    const int exponent = std::stoi(sci.substr(e_pos + 1));
    // For 1500 the scientific text is 1.5e+03: digits "15", exponent 3, point 4.
    const int point = exponent + 1; // digits read as 0.d1d2... * 10^point
    const int count = static_cast<int>(digits.size());
    std::string out = negative ? "-" : "";
    // Point -3 to 16 is exponent -4 to 15. 0.00012 has digits "12" and point -3 and becomes "0." +
    // "000" + "12"; 1500 gets two zeros and ".0"; 12.5 is cut after two digits. 1e16 has point 17
    // and takes the scientific form, "1e+16".
    if (point > -4 && point <= 16) {
        if (point <= 0) {
            out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
        } else if (point >= count) {
            // The ".0" keeps a whole value a float when it is read back, so 5.0 does not turn into
            // the integer 5.
            out += digits + std::string(static_cast<std::size_t>(point - count), '0') + ".0";
        } else {
            out += digits.substr(0, static_cast<std::size_t>(point)) + "." +
                   digits.substr(static_cast<std::size_t>(point));
        }
    } else {
        out += digits.substr(0, 1);
        if (count > 1) {
            out += "." + digits.substr(1);
        }
        out += fmt::format("e{}{:02d}", exponent < 0 ? '-' : '+', std::abs(exponent));
    }
    return out;
}

// Starts where the line already stands; level is the nesting depth of that line. Only members and
// closing brackets are indented, so a caller adds no blanks in front of a value. Empty containers
// stay on one line.
void write_value(std::string& out, const json& value, int level) {
    const auto indent = [&out](int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); };
    switch (value.type()) {
    case json::value_t::null:
        out += "null";
        break;
    case json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case json::value_t::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        break;
    case json::value_t::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        break;
    case json::value_t::number_float:
        out += float_text(value.get<double>());
        break;
    case json::value_t::string:
        write_string(out, value.get_ref<const std::string&>());
        break;
    case json::value_t::array:
    case json::value_t::object: {
        const bool is_object = value.is_object();
        if (value.empty()) {
            out += is_object ? "{}" : "[]";
            break;
        }
        out += is_object ? '{' : '[';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) {
                out += ',';
            }
            first = false;
            out += LINE_END;
            indent(level + 1);
            if (is_object) {
                write_string(out, it.key());
                out += ": ";
            }
            write_value(out, *it, level + 1);
        }
        out += LINE_END;
        indent(level);
        out += is_object ? '}' : ']';
        break;
    }
    case json::value_t::binary:
    case json::value_t::discarded:
        out += "null";
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Object form

const json& required(const json& data, const char* key) {
    const auto it = data.find(key);
    if (it == data.end()) {
        throw std::invalid_argument(fmt::format("rule is missing the key '{}'", key));
    }
    return *it;
}

int integer_field(const json& value, const char* key) {
    if (!value.is_number_integer()) {
        throw std::invalid_argument(fmt::format("rule key '{}' needs a whole number, not {}", key, value.dump()));
    }
    // Unsigned values are compared unsigned, since read as signed the largest would turn negative.
    // 3000000000 is above INT_MAX, 2147483647, and throws here; get<int>() alone would cut it down
    // silently.
    if (value.is_number_unsigned() ? value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)
                                   : (value.get<std::int64_t>() > INT_MAX || value.get<std::int64_t>() < INT_MIN)) {
        throw std::invalid_argument(fmt::format("rule key '{}' is out of range: {}", key, value.dump()));
    }
    return value.get<int>();
}

QString text_field(const json& value, const char* key) {
    if (!value.is_string()) {
        throw std::invalid_argument(fmt::format("rule key '{}' needs a text, not {}", key, value.dump()));
    }
    return QString::fromStdString(value.get<std::string>());
}

// parse gives an optional value for the text; choices serve only the error message.
template <typename Parse>
auto choice_field(const json& value, const char* key, Parse parse, const QStringList& choices) {
    const QString text = text_field(value, key);
    if (const auto choice = parse(text)) {
        return *choice;
    }
    throw std::invalid_argument(fmt::format("rule key '{}' needs one of {}, not {}", key,
                                            to_std(choices.join(QStringLiteral(", "))), value.dump()));
}

// Higher numbers come first, and the stable sort leaves rules of equal priority in the order they
// had. first_match relies on both, as the first rule that fits wins.
void sort_by_priority(QList<Rule>& list) {
    std::stable_sort(list.begin(), list.end(), [](const Rule& a, const Rule& b) { return a.priority > b.priority; });
}

// Wall-clock reading of `when` in the local time zone, as microseconds since the epoch's
// wall-clock origin; differences of two readings ignore zone and daylight-saving shifts.
std::int64_t local_wall_micros(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // Rounds down, not towards zero, so the fraction is never negative: half a second before 1970
    // is second -1 plus 500000 microseconds.
    const auto seconds = floor<std::chrono::seconds>(when);
    const auto fraction = duration_cast<microseconds>(when - seconds);
    const std::time_t t = static_cast<std::time_t>(seconds.time_since_epoch().count());
    std::tm local{};
#ifdef Q_OS_WIN
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    const year_month_day date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                              day{static_cast<unsigned>(local.tm_mday)}};
    // The local date and time are set on the calendar as if they were UTC. From noon before the
    // clocks go forward to noon after it is 23 hours, but 24 by this reading, and so a full day.
    const auto wall = sys_days{date}.time_since_epoch() + hours{local.tm_hour} + minutes{local.tm_min} +
                      std::chrono::seconds{local.tm_sec};
    return duration_cast<microseconds>(wall).count() + fraction.count();
}

// One rule against one file with its pattern already prepared. Never throws.
bool rule_matches(const Rule& rule, const CompiledPattern& pattern, const PatternSubject& subject,
                  const QString& file_path, const AnalysisRecord* analysis, const Clock& clock) {
    // Conditions come last because they may read the file's size, times or type; a file outside
    // the folders or the pattern costs none of that. A broken pattern or a mistyped condition
    // throws, is logged and fails this rule alone, so first_match can go on to the next.
    try {
        return lies_in_folders(rule.folders, file_path) && pattern.matches(subject) &&
               conditions_pass(rule.conditions, rule.match, file_path, analysis, clock);
    } catch (const std::exception& error) {
        app_logger().error("Rule matching failed: {}", error.what());
    } catch (...) {
        app_logger().error("Rule matching failed: unknown error");
    }
    return false;
}

} // namespace

// -------------------------------------------------------------------------------------------------

Rule::Rule(int id_, QString name_, QString pattern_, QString target_folder_, nlohmann::ordered_json conditions_,
           int priority_, bool enabled_)
    : id(id_), name(std::move(name_)), pattern(std::move(pattern_)), target_folder(std::move(target_folder_)),
      conditions(std::move(conditions_)), priority(priority_), enabled(enabled_) {}

bool Rule::matches(const QString& file_path, const AnalysisRecord* analysis) const {
    return matches(file_path, analysis, SystemClock::instance());
}

// Compiles the pattern and splits the path on each call. RulesEngine goes to rule_matches directly
// instead, with patterns compiled once per list and the path split once per file.
bool Rule::matches(const QString& file_path, const AnalysisRecord* analysis, const Clock& clock) const {
    if (!enabled) {
        return false;
    }
    return rule_matches(*this, CompiledPattern(pattern), PatternSubject(file_path), file_path, analysis, clock);
}

// The keys up to "enabled" are written for every rule, the rest only when they differ from move,
// number, all or empty. ordered_json keeps the order of insertion, so this is also the order in
// the file.
nlohmann::ordered_json Rule::to_dict() const {
    json object = json::object();
    object["id"] = id;
    object["name"] = to_std(name);
    object["pattern"] = to_std(pattern);
    object["target_folder"] = to_std(target_folder);
    object["conditions"] = conditions.is_null() ? json::object() : conditions;
    object["priority"] = priority;
    object["enabled"] = enabled;
    if (action != RuleAction::move) {
        object["action"] = to_std(action_key(action));
    }
    if (!rename_to.isEmpty()) {
        object["rename_to"] = to_std(rename_to);
    }
    if (on_conflict != ConflictPolicy::number) {
        object["on_conflict"] = to_std(conflict_key(on_conflict));
    }
    if (match != ConditionMatch::all) {
        object["match"] = to_std(match_key(match));
    }
    if (!folders.isEmpty()) {
        json list = json::array();
        for (const QString& folder : folders) {
            list.push_back(to_std(folder));
        }
        object["folders"] = std::move(list);
    }
    return object;
}

// The reverse of to_dict. "id", "name", "pattern" and "target_folder" must be there; the other
// keys leave the member at its default when missing. A value of the wrong type throws, which makes
// load_rules reject the whole file, not just this entry.
Rule Rule::from_dict(const nlohmann::ordered_json& data) {
    if (!data.is_object()) {
        throw std::invalid_argument(fmt::format("rule entry is not an object: {}", data.dump()));
    }
    Rule rule;
    rule.id = integer_field(required(data, "id"), "id");
    rule.name = text_field(required(data, "name"), "name");
    rule.pattern = text_field(required(data, "pattern"), "pattern");
    rule.target_folder = text_field(required(data, "target_folder"), "target_folder");
    // Null counts as missing here, unlike for the keys below, where it is a type error.
    if (const auto it = data.find("conditions"); it != data.end() && !it->is_null()) {
        if (!it->is_object()) {
            throw std::invalid_argument(fmt::format("rule key 'conditions' needs an object, not {}", it->dump()));
        }
        // Copied as it stands: what is inside is examined only when a file is matched, and keys
        // that matching does not know survive a save.
        rule.conditions = *it;
    }
    if (const auto it = data.find("priority"); it != data.end()) {
        rule.priority = integer_field(*it, "priority");
    }
    if (const auto it = data.find("enabled"); it != data.end()) {
        if (!it->is_boolean()) {
            throw std::invalid_argument(fmt::format("rule key 'enabled' needs true or false, not {}", it->dump()));
        }
        rule.enabled = it->get<bool>();
    }
    if (const auto it = data.find("action"); it != data.end()) {
        rule.action = choice_field(*it, "action", action_from_key, action_keys());
    }
    if (const auto it = data.find("rename_to"); it != data.end()) {
        rule.rename_to = text_field(*it, "rename_to");
    }
    if (const auto it = data.find("on_conflict"); it != data.end()) {
        rule.on_conflict = choice_field(*it, "on_conflict", conflict_from_key, conflict_keys());
    }
    // There is no match_keys(), so the choices for the error text are written out and must follow
    // ConditionMatch.
    if (const auto it = data.find("match"); it != data.end()) {
        rule.match =
            choice_field(*it, "match", match_from_key, QStringList{QStringLiteral("all"), QStringLiteral("any")});
    }
    if (const auto it = data.find("folders"); it != data.end()) {
        if (!it->is_array()) {
            throw std::invalid_argument(fmt::format("rule key 'folders' needs an array of paths, not {}", it->dump()));
        }
        for (const json& folder : *it) {
            rule.folders.append(text_field(folder, "folders"));
        }
    }
    return rule;
}

// True for the keys condition_holds answers from the AnalysisRecord; "has_gps" counts, since it
// comes from the record's metadata. "not" is searched too, as a negated condition needs the same
// record.
bool conditions_read_content(const nlohmann::ordered_json& conditions) {
    if (!conditions.is_object()) {
        return false;
    }
    const auto reads = [](const json& object) {
        return object.contains("contains_text") || object.contains("not_contains_text") || object.contains("has_gps");
    };
    const auto negated = conditions.find("not");
    return reads(conditions) || (negated != conditions.end() && negated->is_object() && reads(*negated));
}

// The answers to these keys can change while the file stays the same, simply because days pass.
bool conditions_depend_on_time(const nlohmann::ordered_json& conditions) {
    if (!conditions.is_object()) {
        return false;
    }
    const auto depends = [](const json& object) {
        return object.contains("older_than_days") || object.contains("newer_than_days") ||
               object.contains("created_before_days") || object.contains("created_after_days");
    };
    const auto negated = conditions.find("not");
    return depends(conditions) || (negated != conditions.end() && negated->is_object() && depends(*negated));
}

// An empty list means no restriction, and a folder takes files at any depth below it. Each folder
// is tried as written, made absolute, and with its links resolved, so a rule naming a link also
// takes files whose path runs through the real folder. The file's own path is not resolved.
bool lies_in_folders(const QStringList& folders, const QString& file_path) {
    if (folders.isEmpty()) {
        return true;
    }
    const QString path = QDir::cleanPath(QFileInfo(file_path).absoluteFilePath());
    for (const QString& folder : folders) {
        const QFileInfo info(folder);
        const QString canonical = info.canonicalFilePath();
        for (const QString& form : {QDir::cleanPath(info.absoluteFilePath()), canonical}) {
            // canonicalFilePath() is empty for a folder that does not exist. Without this skip the
            // prefix would become "/" and take every absolute Unix path.
            if (form.isEmpty()) {
                continue;
            }
            // The closing slash keeps "/home/Doc" from taking "/home/Documents/a.pdf"; the root
            // already ends in one.
            const QString prefix = form.endsWith(QLatin1Char('/')) ? form : form + QLatin1Char('/');
            if (path.startsWith(prefix)) {
                return true;
            }
        }
    }
    return false;
}

bool pattern_matches(const QString& pattern, const QString& file_path) {
    return CompiledPattern(pattern).matches(PatternSubject(file_path));
}

// Prepares a path once for many patterns. file_name is taken before lowering, for expressions and
// log lines, while the parts are lowered to compare with CompiledPattern's lowered ones.
PatternSubject::PatternSubject(const QString& file_path) : file_name(file_name_of(file_path)) {
    SplitPath split = split_path(file_path.toLower(), PATH_BACKSLASH_SEPARATES);
    drive = std::move(split.drive);
    rooted = split.rooted;
    parts = std::move(split.parts);
}

bool pattern_is_expression(const QString& pattern) {
    return is_expression(pattern);
}

// A fault is stored in error_ instead of thrown, so one broken pattern does not stop a list of
// them from being built; matches() throws it later.
CompiledPattern::CompiledPattern(const QString& pattern) : is_expression_(is_expression(pattern)) {
    if (is_expression_) {
        expression_ = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                                      QRegularExpression::UseUnicodePropertiesOption);
        // isValid() compiles the expression, so matching from several threads later only reads it.
        if (!expression_.isValid()) {
            error_ = fmt::format("invalid regular expression '{}': {} at position {}", to_std(pattern),
                                 to_std(expression_.errorString()), expression_.patternErrorOffset());
        }
        return;
    }
    // Patterns split at backslashes on every platform, so "docs\*.pdf" means a folder and a file
    // name on Linux too. Lowering makes wildcards ignore case.
    SplitPath split = split_path(pattern.toLower(), true);
    // Text such as "" or "." leaves no component. Without the error it would fit every path, as
    // the loop in matches() would have nothing to compare.
    if (split.parts.isEmpty()) {
        error_ = "empty pattern";
    }
    drive_ = std::move(split.drive);
    rooted_ = split.rooted;
    parts_ = std::move(split.parts);
}

bool CompiledPattern::matches(const PatternSubject& subject) const {
    if (!error_.empty()) {
        throw std::invalid_argument(error_);
    }
    // Expressions see only the file name and must fit from its start, but not to its end: "[0-9]+"
    // takes "2024-report.pdf" and not "report-2024.pdf".
    if (is_expression_) {
        return expression_
            .match(subject.file_name, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
            .hasMatch();
    }
    if (!drive_.isEmpty() || rooted_) {
        if (drive_ != subject.drive || rooted_ != subject.rooted || parts_.size() != subject.parts.size()) {
            return false;
        }
    } else if (parts_.size() > subject.parts.size()) {
        return false;
    }
    const qsizetype offset = subject.parts.size() - parts_.size();
    for (qsizetype i = parts_.size() - 1; i >= 0; --i) {
        if (!component_matches(parts_[i], subject.parts[offset + i])) {
            return false;
        }
    }
    return true;
}

// Counts complete 24-hour spans of wall-clock time, not calendar dates: from 23:00 to 01:00 the
// next day is 0.
qint64 age_in_days(std::chrono::system_clock::time_point modified, std::chrono::system_clock::time_point now) {
    constexpr std::int64_t micros_per_day = 86'400'000'000;
    const std::int64_t difference = local_wall_micros(now) - local_wall_micros(modified);
    std::int64_t days = difference / micros_per_day;
    // Division cuts towards zero; this makes it round down. A file dated one hour ahead gives -1,
    // so it does not pass as 0 days old.
    if (difference % micros_per_day != 0 && difference < 0) {
        --days;
    }
    return days;
}

QByteArray rules_file_text(const QList<Rule>& rules) {
    json array = json::array();
    for (const Rule& rule : rules) {
        array.push_back(rule.to_dict());
    }
    std::string out;
    write_value(out, array, 0);
    return QByteArray::fromStdString(out);
}

// -------------------------------------------------------------------------------------------------

RulesEngine::RulesEngine(QString rules_file, const Clock& clock, FileAccess access)
    : rules_file_(std::move(rules_file)), clock_(clock), access_(access),
      list_(std::make_shared<const Published>(RuleList())) {
    // list_ already holds an empty list, so snapshot() has something to return from the start.
    // Loading can also write: without a rules file the defaults are saved at once, unless access
    // is read_only.
    load_rules();
}

// load_rules publishes this list unsorted, so it must stand in falling priority. The first that
// fits wins: "download-invoice.pdf" goes to Downloads by priority 9 and does not reach Invoices
// with 8.
QList<Rule> RulesEngine::default_rules() {
    return {
        Rule(1, QStringLiteral("Screenshots"), QStringLiteral("*screenshot*"), QStringLiteral("Screenshots"),
             json::object(), 10),
        Rule(2, QStringLiteral("Downloads"), QStringLiteral("*download*"), QStringLiteral("Downloads"), json::object(),
             9),
        Rule(3, QStringLiteral("Invoices"), QStringLiteral("*invoice*"), QStringLiteral("Finance/Invoices"),
             json{{"extensions", json::array({".pdf"})}}, 8),
        Rule(4, QStringLiteral("Large Videos"), QStringLiteral("*.mp4"), QStringLiteral("Videos/Large"),
             json{{"min_size_mb", 100}}, 7),
        Rule(5, QStringLiteral("Old Documents"), QStringLiteral("*.pdf"), QStringLiteral("Archive/Old"),
             json{{"older_than_days", 365}}, 6),
        Rule(6, QStringLiteral("Photos with GPS"), QStringLiteral("*.jpg"), QStringLiteral("Photos/Locations"),
             json{{"has_gps", true}}, 5),
    };
}

// Ends with the defaults when there is no file, with the file's rules, or with an empty list and
// load_failure_ set. Rules are published only after every entry has been read, so a faulty entry
// cannot leave half a list in use.
void RulesEngine::load_rules() {
    std::lock_guard change(change_mutex_);
    if (!QFileInfo::exists(rules_file_)) {
        RuleList defaults = default_rules();
        publish(defaults);
        unreadable_file_present_ = false;
        load_failure_.reset();
        save_locked(defaults);
        return;
    }
    try {
        QFile file(rules_file_);
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(fmt::format("{}: {}", to_std(rules_file_), to_std(file.errorString())));
        }
        // Before reading it: a file far past any real rule set costs minutes and gigabytes.
        if (file.size() > MAX_RULES_FILE_BYTES) {
            throw std::runtime_error(fmt::format("{} is larger than its limit of {} MB", to_std(rules_file_),
                                                 MAX_RULES_FILE_BYTES / (1024 * 1024)));
        }
        const QByteArray bytes = file.readAll();
        // readAll() returns what it got so far when reading fails, so the error has to be asked
        // for separately.
        if (file.error() != QFileDevice::NoError) {
            throw std::runtime_error(fmt::format("{}: {}", to_std(rules_file_), to_std(file.errorString())));
        }
        check_json_depth(bytes);
        const json data = json::parse(bytes.begin(), bytes.end());
        if (!data.is_array()) {
            throw std::invalid_argument(fmt::format("the rules file holds {}, not a list", data.type_name()));
        }
        if (data.size() > MAX_RULES) {
            throw std::runtime_error(fmt::format("{} holds {} rules, more than its limit of {}", to_std(rules_file_),
                                                 data.size(), MAX_RULES));
        }
        RuleList loaded;
        loaded.reserve(static_cast<qsizetype>(data.size()));
        for (const json& element : data) {
            loaded.append(Rule::from_dict(element));
        }
        sort_by_priority(loaded);
        const auto count = loaded.size();
        publish(std::move(loaded));
        unreadable_file_present_ = false;
        load_failure_.reset();
        app_logger().info("Loaded {} rules", count);
    } catch (const std::exception& error) {
        app_logger().error("Failed to load rules: {}", error.what());
        // With an empty list no rule can match. The flag makes save_locked move the file away
        // before it writes, and the message stays for load_failure() until a later load or save
        // clears it.
        publish({});
        unreadable_file_present_ = true;
        load_failure_ = QStringLiteral("The rules file %1 cannot be loaded: %2")
                            .arg(QFileInfo(rules_file_).absoluteFilePath(), QString::fromUtf8(error.what()));
    }
}

std::optional<QString> RulesEngine::load_failure() const {
    std::lock_guard change(change_mutex_);
    return load_failure_;
}

// Writes the list as it stands now. save_locked expects change_mutex_ to be held, which also keeps
// two saves from running at once.
void RulesEngine::save_rules() {
    std::lock_guard change(change_mutex_);
    save_locked(snapshot()->rules);
}

std::optional<QString> RulesEngine::apply_rules(const QString& file_path, const AnalysisRecord* analysis) const {
    if (const std::optional<Rule> rule = first_match(file_path, analysis)) {
        return rule->target_folder;
    }
    return std::nullopt;
}

// Walks the sorted list, so the first hit has the highest priority. The snapshot stays unchanged
// while other threads edit, and the rule is returned as a copy, so it outlives the snapshot.
std::optional<Rule> RulesEngine::first_match(const QString& file_path, const AnalysisRecord* analysis) const {
    const auto published = snapshot();
    const PatternSubject subject(file_path);
    for (qsizetype i = 0; i < published->rules.size(); ++i) {
        const Rule& rule = published->rules[i];
        if (rule.enabled && rule_matches(rule, published->patterns[i], subject, file_path, analysis, clock_)) {
            app_logger().info("Rule '{}' matched for {}", to_std(rule.name), to_std(subject.file_name));
            return rule;
        }
    }
    return std::nullopt;
}

// Tells what has to be gathered before first_match can answer. It errs on the side of more:
// folders, other conditions and a higher rule that would win first are not considered.
ContentNeed RulesEngine::content_needed(const QString& file_path) const {
    const auto published = snapshot();
    const PatternSubject subject(file_path);
    const auto reads_text = [](const json& object) {
        return object.is_object() && (object.contains("contains_text") || object.contains("not_contains_text"));
    };
    ContentNeed need;
    for (qsizetype i = 0; i < published->rules.size(); ++i) {
        const Rule& rule = published->rules[i];
        if (!rule.enabled || !conditions_read_content(rule.conditions)) {
            continue;
        }
        try {
            if (!published->patterns[i].matches(subject)) {
                continue;
            }
        } catch (const std::exception&) {
            continue; // a broken pattern matches nothing; first_match reports it
        }
        need.analysis = true;
        const auto negated = rule.conditions.find("not");
        // "has_gps" alone leaves text false. Once text is set both flags are true and further
        // rules cannot add anything.
        if (reads_text(rule.conditions) || (negated != rule.conditions.end() && reads_text(*negated))) {
            need.text = true;
            break;
        }
    }
    return need;
}

// True when an enabled rule with an age condition takes the path by folder and pattern, even if
// that condition does not hold now or a higher rule decides. It says the decision may change with
// time, not that it will.
bool RulesEngine::time_may_change_decision(const QString& file_path) const {
    const auto published = snapshot();
    const PatternSubject subject(file_path);
    for (qsizetype i = 0; i < published->rules.size(); ++i) {
        const Rule& rule = published->rules[i];
        if (!rule.enabled || !conditions_depend_on_time(rule.conditions) || !lies_in_folders(rule.folders, file_path)) {
            continue;
        }
        try {
            if (published->patterns[i].matches(subject)) {
                return true;
            }
        } catch (const std::exception&) {
            // a broken pattern matches nothing
        }
    }
    return false;
}

// Edits share one pattern: lock change_mutex_, copy the published list, change the copy, publish,
// save. QList shares its data until written to, so readers of the old snapshot do not see the
// change. The new rule comes last among those of its priority. A failed save is only logged, and
// the change stays in memory.
void RulesEngine::add_rule(const Rule& rule) {
    std::lock_guard change(change_mutex_);
    RuleList list = snapshot()->rules;
    list.append(rule);
    sort_by_priority(list);
    publish(list);
    save_locked(list);
}

// Removing keeps the order of the rest, so no sorting is needed. An unknown id changes nothing,
// but the list is still saved.
void RulesEngine::remove_rule(int rule_id) {
    std::lock_guard change(change_mutex_);
    RuleList list = snapshot()->rules;
    list.removeIf([rule_id](const Rule& rule) { return rule.id == rule_id; });
    publish(list);
    save_locked(list);
}

void RulesEngine::update_rule(const Rule& rule) {
    std::lock_guard change(change_mutex_);
    RuleList list = snapshot()->rules;
    const auto it = std::find_if(list.begin(), list.end(), [&rule](const Rule& r) { return r.id == rule.id; });
    if (it != list.end()) {
        *it = rule;
    }
    // The new version may carry another priority and so belong elsewhere in the list.
    sort_by_priority(list);
    publish(list);
    save_locked(list);
}

// enabled plays no part in the order, so the list is not sorted again.
void RulesEngine::toggle_rule(int rule_id) {
    std::lock_guard change(change_mutex_);
    RuleList list = snapshot()->rules;
    const auto it = std::find_if(list.begin(), list.end(), [rule_id](const Rule& r) { return r.id == rule_id; });
    if (it != list.end()) {
        it->enabled = !it->enabled;
    }
    publish(list);
    save_locked(list);
}

// The list is ordered by priority, so the highest id has to be searched for: ids 3, 1 and 5 give
// 6, and gaps are not filled. Nothing is reserved; two calls without add_rule between them give
// the same id.
int RulesEngine::get_next_id() const {
    const auto published = snapshot();
    const RuleList& list = published->rules;
    if (list.isEmpty()) {
        return 1;
    }
    const auto highest =
        std::max_element(list.begin(), list.end(), [](const Rule& a, const Rule& b) { return a.id < b.id; });
    return highest->id + 1;
}

QList<Rule> RulesEngine::rules() const {
    return snapshot()->rules;
}

// patterns[i] belongs to rules[i], and list_ points to a const Published, so the pairing holds for
// its whole life. Each edit builds a new object and compiles the patterns again.
RulesEngine::Published::Published(RuleList list) : rules(std::move(list)) {
    patterns.reserve(rules.size());
    for (const Rule& rule : rules) {
        patterns.append(CompiledPattern(rule.pattern));
    }
}

// The lock covers only copying the pointer. The caller's copy keeps that Published alive after
// publish() has replaced it.
std::shared_ptr<const RulesEngine::Published> RulesEngine::snapshot() const {
    std::lock_guard lock(list_mutex_);
    return list_;
}

// Compiles the patterns before taking list_mutex_, so readers wait only for the swap. Edits hold
// change_mutex_ around it; otherwise two of them could start from the same list and one would be
// lost.
void RulesEngine::publish(RuleList list) {
    auto next = std::make_shared<const Published>(std::move(list));
    std::lock_guard lock(list_mutex_);
    list_ = std::move(next);
}

void RulesEngine::save_locked(const RuleList& list) {
    // Comes first, so a read-only engine neither writes the file nor moves an unreadable one.
    if (access_ == FileAccess::read_only) {
        return;
    }
    // If the unreadable file cannot be put aside, saving stops here and leaves it in place.
    if (unreadable_file_present_ && !keep_unreadable_file_aside()) {
        return;
    }
    // QSaveFile writes to a temporary file and replaces the rules file in commit(); returning
    // earlier leaves the old rules intact.
    QSaveFile file(rules_file_);
    if (!file.open(QIODevice::WriteOnly)) {
        app_logger().error("Failed to save rules: {}: {}", to_std(rules_file_), to_std(file.errorString()));
        return;
    }
    const QByteArray text = rules_file_text(list);
    if (file.write(text) != text.size() || !file.commit()) {
        app_logger().error("Failed to save rules: {}: {}", to_std(rules_file_), to_std(file.errorString()));
        return;
    }
    app_logger().info("Saved {} rules", list.size());
}

// The list is empty after a failed load, so the next save would silently replace rules the
// user can still repair by hand. Move that file out of the way first; never overwrite an
// earlier kept copy.
bool RulesEngine::keep_unreadable_file_aside() {
    const QFileInfo current(rules_file_);
    // exists() follows links and is false for one whose target is gone, though the link itself is
    // still there to keep.
    if (!current.exists() && !current.isSymLink()) {
        unreadable_file_present_ = false;
        return true;
    }
    QString kept = rules_file_ + QStringLiteral(".unreadable");
    // Tries ".unreadable", then ".unreadable-2", ".unreadable-3" and so on, until neither a file
    // nor a dangling link has the name.
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n) {
        kept = rules_file_ + QStringLiteral(".unreadable-%1").arg(n);
    }
    QFile file(rules_file_);
    if (!file.rename(kept)) {
        app_logger().error("Failed to save rules: could not keep the unreadable rules file {} aside: {}",
                           to_std(rules_file_), to_std(file.errorString()));
        return false;
    }
    // Cleared so the next save does not move away the good file about to be written. After a
    // failed rename it stays set, and the next save tries again.
    unreadable_file_present_ = false;
    // What the user edits from here on is the rules file: a run may use it.
    load_failure_.reset();
    app_logger().warn("Kept the unreadable rules file as {}", to_std(QFileInfo(kept).absoluteFilePath()));
    return true;
}

} // namespace ordivane
