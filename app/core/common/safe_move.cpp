// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/safe_move.h"

#include "app/core/platform/sha256.h"

#include "app/core/common/file_suffix.h"
#include "app/core/platform/file_metadata.h"
#include "app/core/platform/file_reading.h"
#include "app/core/platform/native_path.h"
#include "app/core/platform/no_replace_move.h"
#include "app/core/platform/platform_error.h"
#include "app/core/platform/portable_copy.h"
#include "app/core/platform/writer_guard.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

namespace ordivane {

bool MoveError::target_exists() const noexcept {
    return code_ == std::errc::file_exists;
}

bool MoveError::source_changed() const noexcept {
    return code_.category() == platform::move_category() && !source_gone();
}

bool MoveError::source_gone() const noexcept {
    return code_ == platform::MoveFailure::source_taken;
}

namespace {

namespace fs = std::filesystem;
using platform::MoveFailure;
using platform::native_path;

// Files up to this size are compared byte for byte before their source is removed: cheap, and
// it catches what a coarse modification time hides.
constexpr std::int64_t SMALL_FILE = 1 << 20;
// A modification this recent may share its time stamp with a write still to come.
constexpr std::int64_t RECENT_NS = 2'000'000'000;

QString join(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/'))) {
        return folder + name;
    }
    return folder + QLatin1Char('/') + name;
}

QString folder_of(const QString& path) {
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    if (cut < 0) {
        return QStringLiteral(".");
    }
    return cut == 0 ? QStringLiteral("/") : path.left(cut);
}

// Anything at the path, a dangling symbolic link included, counts as taken.
bool occupied(const QString& path) {
    return platform::stamp_of(path).exists;
}

[[noreturn]] void fail(const QString& action, const QString& from, const QString& to, std::error_code code) {
    const QString text = QStringLiteral("Cannot %1 '%2' to '%3': %4")
                             .arg(action, from, to, QString::fromLocal8Bit(code.message().c_str()));
    throw MoveError(text.toStdString(), code);
}

void remove_quietly(const QString& path) {
    platform::remove_file(path);
}

std::string random_tag() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::string tag(12, '0');
    for (char& c : tag) {
        c = digits[engine() % 16];
    }
    return tag;
}

QString temporary_name(const QString& folder) {
    return join(folder, QStringLiteral(".ordivane-move-%1").arg(QString::fromLatin1(random_tag().c_str())));
}

QString claim_name(const QString& folder) {
    return join(folder, QStringLiteral(".ordivane-claim-%1").arg(QString::fromLatin1(random_tag().c_str())));
}

// The name with `tag` before its suffix, the stem cut (never inside a character) so that the
// whole stays within what a file system takes. A suffix too long to leave any stem goes too.
QString tagged_name(const QString& name, const QString& tag) {
    QString suffix = file_suffix(name);
    QString stem = name.left(name.size() - suffix.size());
    const auto fits = [&] { return platform::native_name_length(stem + tag + suffix) <= platform::MAX_NAME_LENGTH; };
    if (!fits() && platform::native_name_length(tag + suffix) >= platform::MAX_NAME_LENGTH) {
        stem = name;
        suffix.clear();
    }
    while (!stem.isEmpty() && !fits()) {
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
    }
    return stem + tag + suffix;
}

QString numbered_name(const QString& name, qint64 n) {
    return tagged_name(name, QLatin1Char('_') + QString::number(n));
}

// The last number handed out per folder and name. Only a hint: a remembered name that is no
// longer taken sends the probing back to 1, and every name is still probed before use.
class NumberMemory {
public:
    qint64 recall(const QString& key) {
        const std::lock_guard lock(mutex_);
        return last_.value(key, 0);
    }
    void remember(const QString& key, qint64 n) {
        const std::lock_guard lock(mutex_);
        if (last_.size() >= CAPACITY && !last_.contains(key)) {
            last_.clear();
        }
        last_.insert(key, n);
    }

private:
    static constexpr qsizetype CAPACITY = 4096;
    std::mutex mutex_;
    QHash<QString, qint64> last_;
};

NumberMemory& number_memory() {
    static NumberMemory memory;
    return memory;
}

// Whether the file's bytes still have the digest taken while they were copied. The copy itself is
// not read again: that would move its access time on.
bool has_digest(const QString& path, const QByteArray& digest) {
    platform::Sha256 hash;
    const std::error_code error = platform::read_sequentially(
        path, 1 << 20, [&](const unsigned char* data, std::size_t size) { hash.add(data, size); });
    return !error && hash.result() == digest;
}

void announce(const MoveObserver& observer, const char* step) {
    if (observer.at_step) {
        observer.at_step(step);
    }
}

// The source under its claim name while a cross-device move holds it. Unless released (the
// move went through), it gets its own name back, or the next free numbered one when a writer
// has made a new file under its name meanwhile; it is never removed here.
class Claim {
public:
    Claim(QString source, QString claimed) : source_(std::move(source)), claimed_(std::move(claimed)) {}
    ~Claim() { give_back(); }
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

    const QString& path() const { return claimed_; }
    void release() { released_ = true; }
    void give_back() {
        if (released_) {
            return;
        }
        released_ = true;
        if (!platform::rename_no_replace(claimed_, source_)) {
            return;
        }
        std::error_code code;
        do {
            const QString other = unique_path(folder_of(source_), file_name_of(source_));
            code = platform::rename_no_replace(claimed_, other);
        } while (code == std::errc::file_exists);
    }

private:
    static QString file_name_of(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }
    QString source_;
    QString claimed_;
    bool released_ = false;
};

// A copy made beside its target, and what is needed to tell afterwards whether the source is
// still the file that was copied.
struct Copy {
    QString path;
    bool is_link = false;
    platform::FileStamp before;
    QByteArray digest; // SHA-256 of the bytes copied
    std::unique_ptr<platform::WriterGuard> guard;
    std::unique_ptr<Claim> claim;
};

// Takes the source under its claim name. A source already gone was taken by someone else.
void claim_source(const QString& source, const QString& wanted, Copy& copy, const QString& target_for_messages) {
    QString name = wanted.isEmpty() ? claim_name(folder_of(source)) : wanted;
    for (;;) {
        const std::error_code code = platform::rename_no_replace(source, name);
        if (!code) {
            copy.claim = std::make_unique<Claim>(source, name);
            return;
        }
        if (!occupied(source)) {
            fail(QStringLiteral("move"), source, target_for_messages, make_error_code(MoveFailure::source_taken));
        }
        if (code != std::errc::file_exists || !wanted.isEmpty()) {
            fail(QStringLiteral("move"), source, target_for_messages, code);
        }
        name = claim_name(folder_of(source));
    }
}

std::unique_ptr<Copy> copy_beside(const QString& source, const QString& folder, const QString& target_for_messages,
                                  const MoveObserver& observer, const MoveNames& names) {
    auto copy = std::make_unique<Copy>();
    std::error_code error;
    const fs::path src = native_path(source);
    const fs::file_status status = fs::symlink_status(src, error);
    if (error) {
        fail(QStringLiteral("move"), source, target_for_messages,
             error == std::errc::no_such_file_or_directory ? make_error_code(MoveFailure::source_taken) : error);
    }
    const auto next_temporary = [&](bool first) {
        return first && !names.temporary.isEmpty() ? names.temporary : temporary_name(folder);
    };
    if (fs::is_symlink(status)) {
        // The link itself goes, pointing where it pointed.
        const fs::path link = fs::read_symlink(src, error);
        if (error) {
            fail(QStringLiteral("move"), source, target_for_messages, error);
        }
        copy->is_link = true;
        copy->before = platform::stamp_of(source);
        for (bool first = true;; first = false) {
            copy->path = next_temporary(first);
            fs::create_symlink(link, native_path(copy->path), error);
            if (!error) {
                return copy;
            }
            if (error != std::errc::file_exists) {
                fail(QStringLiteral("copy"), source, copy->path, error);
            }
        }
    }
    if (!fs::is_regular_file(status)) {
        fail(QStringLiteral("move"), source, target_for_messages, std::make_error_code(std::errc::invalid_argument));
    }

    // Writers kept off first, then the state the copy will be compared against.
    copy->guard = std::make_unique<platform::WriterGuard>(source, error);
    if (error) {
        fail(QStringLiteral("move"), source, target_for_messages, error);
    }
    copy->before = platform::stamp_of(source);
    announce(observer, "leased");
    platform::FileMetadata metadata;
    if ((error = platform::read_metadata(source, metadata))) {
        fail(QStringLiteral("copy"), source, target_for_messages, error);
    }
    const platform::WriterGuard& guard = *copy->guard;
    const platform::CopyCheck check = [&guard]() -> std::error_code {
        return guard.intact() ? std::error_code{} : make_error_code(MoveFailure::writer_present);
    };
    for (bool first = true;; first = false) {
        copy->path = next_temporary(first);
        error = platform::copy_file_exclusive(source, copy->path, metadata, check, &copy->digest);
        if (!error) {
            return copy;
        }
        if (error != std::errc::file_exists) {
            fail(QStringLiteral("copy"), source, copy->path, error);
        }
    }
}

// Why the claimed source may not be removed now that it has been copied, or nothing. A writer
// that opened it at any moment since the lease was taken is still waiting for the lease to
// break, so the lease tells.
std::error_code source_changed_since(const Copy& copy) {
    if (copy.guard && !copy.guard->intact()) {
        return make_error_code(MoveFailure::writer_present);
    }
    const QString& claimed = copy.claim->path();
    const platform::FileStamp now = platform::stamp_of(claimed);
    if (!now.exists) {
        return make_error_code(MoveFailure::source_taken);
    }
    if (!(now == copy.before)) {
        return make_error_code(MoveFailure::changed_while_moving);
    }
    if (copy.is_link) {
        return {};
    }
    const bool held = copy.guard && copy.guard->held();
    const bool recent = QDateTime::currentMSecsSinceEpoch() * 1000000 - now.modified_ns < RECENT_NS;
    const bool in_doubt = !held && (!now.has_identity || recent);
    if ((now.size <= SMALL_FILE || in_doubt) && !has_digest(claimed, copy.digest)) {
        return make_error_code(MoveFailure::changed_while_moving);
    }
    if (copy.guard && !copy.guard->intact()) {
        return make_error_code(MoveFailure::writer_present);
    }
    return {};
}

void describe(const QString& placed, const Copy& copy, MovedFile* moved) {
    if (moved == nullptr) {
        return;
    }
    const platform::FileStamp stamp = platform::stamp_of(placed);
    moved->size = stamp.size;
    moved->digest = copy.digest;
    moved->device = stamp.device;
    moved->file_number = stamp.file_number;
    moved->modified_ns = stamp.modified_ns;
    moved->has_identity = stamp.has_identity;
}

void describe_renamed(const QString& placed, MovedFile* moved) {
    if (moved == nullptr) {
        return;
    }
    const platform::FileStamp stamp = platform::stamp_of(placed);
    *moved = MovedFile{stamp.size, {}, stamp.device, stamp.file_number, stamp.modified_ns, stamp.has_identity};
}

// Finishes a cross-device move once the copy sits at `placed`: the claimed source goes last,
// and only while it is still the file that was copied; otherwise, or if it cannot go, the copy
// goes instead and the source gets its name back, so that exactly one file remains.
void remove_source_or_undo(const QString& source, const QString& placed, std::unique_ptr<Copy> copy,
                           const MoveObserver& observer, const MoveNames& names, MovedFile* moved) {
    try {
        announce(observer, "placed");
        platform::sync_folder(folder_of(placed));
        // From here on a writer that opens the file by its name makes a new file; one that
        // opened it before is waiting for the lease, which the check below sees.
        claim_source(source, names.claim, *copy, placed);
        announce(observer, "claimed");
        if (const std::error_code changed = source_changed_since(*copy)) {
            remove_quietly(placed);
            fail(QStringLiteral("move"), source, placed, changed);
        }
        announce(observer, "checked");
    } catch (...) {
        remove_quietly(placed);
        throw;
    }
    describe(placed, *copy, moved);
    std::error_code error;
    bool removed = fs::remove(native_path(copy->claim->path()), error);
    if (error) {
        // Windows refuses to remove a read-only file; the platform's removal clears the attribute first.
        error = platform::remove_file(copy->claim->path());
        removed = !error;
    }
    if (!removed) {
        // Gone already (someone else removed it) or not removable: either way this was no move.
        remove_quietly(placed);
        fail(QStringLiteral("move"), source, placed, error ? error : make_error_code(MoveFailure::source_taken));
    }
    copy->claim->release();
    // The guard goes with the copy record, after the source is gone.
}

QString memory_key(const QString& folder, const QString& name) {
    return QDir::cleanPath(folder) + QChar(0) + name;
}

// The first free path for `name` in `folder` and its number (0 for the name itself), starting
// after the remembered number when that name is still taken.
QString probe_free_name(const QString& folder, const QString& name, qint64& number) {
    number = 0;
    const QString wanted = join(folder, name);
    if (!occupied(wanted)) {
        return wanted;
    }
    qint64 start = 1;
    const qint64 last = number_memory().recall(memory_key(folder, name));
    if (last > 0 && occupied(join(folder, numbered_name(name, last)))) {
        start = last + 1;
    }
    for (number = start;; ++number) {
        const QString candidate = join(folder, numbered_name(name, number));
        if (!occupied(candidate)) {
            return candidate;
        }
    }
}

// Probes free names for `name` in `folder` and renames `from` into the first one that is still
// free at the moment of the rename. Returns the name taken and sets `code` to the rename's outcome.
QString place_unique(const QString& from, const QString& folder, const QString& name, const MoveObserver& observer,
                     std::error_code& code) {
    for (;;) {
        qint64 number = 0;
        const QString candidate = probe_free_name(folder, name, number);
        if (observer.after_probe) {
            observer.after_probe(candidate);
        }
        code = platform::rename_no_replace(from, candidate);
        if (!code && number > 0) {
            number_memory().remember(memory_key(folder, name), number);
        }
        if (code != std::errc::file_exists) {
            return candidate;
        }
        // Taken since the probe: the next probe skips it.
    }
}

void run_after_copy(const MoveObserver& observer, const QString& temporary) {
    try {
        announce(observer, "copied");
        if (observer.after_copy) {
            observer.after_copy(temporary);
        }
    } catch (...) {
        remove_quietly(temporary);
        throw;
    }
}

} // namespace

QString unique_path(const QString& folder, const QString& name) {
    qint64 number = 0;
    return probe_free_name(folder, name, number);
}

MoveNames fresh_move_names(const QString& source, const QString& target_folder) {
    return {claim_name(folder_of(source)), temporary_name(target_folder)};
}

bool is_temporary_copy_name(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^\\.ordivane-move-[0-9a-f]{12}$"));
    return pattern.match(name).hasMatch();
}

bool is_claim_name(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^\\.ordivane-claim-[0-9a-f]{12}$"));
    return pattern.match(name).hasMatch();
}

void move_file_exact(const QString& source, const QString& target, const MoveObserver& observer, const MoveNames& names,
                     MovedFile* moved) {
    const std::error_code code = platform::rename_no_replace(source, target);
    if (!code) {
        describe_renamed(target, moved);
        return;
    }
    if (code != std::errc::cross_device_link) {
        fail(QStringLiteral("move"), source, target,
             occupied(source) ? code : make_error_code(MoveFailure::source_taken));
    }
    std::unique_ptr<Copy> copy = copy_beside(source, folder_of(target), target, observer, names);
    run_after_copy(observer, copy->path);
    if (const std::error_code place_code = platform::rename_no_replace(copy->path, target)) {
        remove_quietly(copy->path);
        fail(QStringLiteral("move"), source, target, place_code);
    }
    remove_source_or_undo(source, target, std::move(copy), observer, names, moved);
}

QString move_file_unique(const QString& source, const QString& folder, const QString& name,
                         const MoveObserver& observer) {
    std::error_code code;
    const QString direct = place_unique(source, folder, name, observer, code);
    if (!code) {
        return direct;
    }
    if (code != std::errc::cross_device_link) {
        fail(QStringLiteral("move"), source, direct,
             occupied(source) ? code : make_error_code(MoveFailure::source_taken));
    }

    std::unique_ptr<Copy> copy = copy_beside(source, folder, join(folder, name), observer, {});
    run_after_copy(observer, copy->path);
    QString placed;
    try {
        placed = place_unique(copy->path, folder, name, observer, code);
    } catch (...) {
        remove_quietly(copy->path);
        throw;
    }
    if (code) {
        remove_quietly(copy->path);
        fail(QStringLiteral("move"), source, placed, code);
    }
    remove_source_or_undo(source, placed, std::move(copy), observer, {}, nullptr);
    return placed;
}

} // namespace ordivane
