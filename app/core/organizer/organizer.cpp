// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/organizer.h"

#include "app/core/organizer/batch_screening.h"

#include "app/core/classifier/classifier.h"
#include "app/core/common/download_rule.h"
#include "app/core/common/file_suffix.h"
#include "app/core/common/logger.h"
#include "app/core/common/safe_move.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/organizer/backup.h"
#include "app/core/organizer/placement.h"
#include "app/core/platform/desktop_trash.h"
#include "app/core/rules_engine/rules_engine.h"

#include "app/core/platform/native_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace ordivane {

namespace {

// Carries one file at a time from a decision to its place on disk and brackets the disk change
// with rows in the store. organize_file lets the decider fill the outcome and perhaps the digest,
// then hands the work to the recorded move, trash or copy, which write an intent, touch the disk
// and complete the row in that order. What goes wrong on the way travels up as an exception, whose
// type tells organize_file whether another run has the file, the store could not record, or
// something else failed. A store that fails to record sets a flag shared by these methods, and
// organize_file checks it before it looks at another file.
const QString DUPLICATES_CATEGORY = QStringLiteral("Duplicates");
const QString ERRORS_CATEGORY = QStringLiteral("Errors");
const QString ORGANIZE = QStringLiteral("organize");
const QString DUPLICATE = QStringLiteral("duplicate");
const QString RENAME = QStringLiteral("rename");
const QString COPY = QStringLiteral("copy");
const QString TRASH = QStringLiteral("trash");
const QString FILE_NOT_FOUND = QStringLiteral("File not found");

void make_folders(const QString& folder) {
    std::error_code error;
    const std::filesystem::path path = platform::native_path(folder);
    std::filesystem::create_directories(path, error);
    // is_directory runs only when the creation reported no error, and it writes to the same error
    // code. When the code is still clear inside the branch, something other than a folder holds
    // the path, hence the fixed text.
    if (error || !std::filesystem::is_directory(path, error)) {
        const std::string reason = error ? error.message() : std::string("Not a directory");
        throw std::runtime_error(fmt::format("Cannot create folder {}: {}", folder.toStdString(), reason));
    }
}

// Thrown inside organize_file when the store cannot record: the file stays where it is.
class RecordingFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const QString NOT_RECORDED = QStringLiteral("the move could not be recorded in the history, so it was not made");
const QString TAKEN = QStringLiteral("taken by another run");

// Thrown inside organize_file when another process took the file first: nothing moved, nothing
// is recorded, and it is no failure.
class TakenByOther : public std::runtime_error {
public:
    TakenByOther() : std::runtime_error(TAKEN.toStdString()) {}
};

// The mover hands back raw digest bytes while the rows hold text: two lower-case hex digits per
// byte, so the bytes 10 and 255 become "0aff".
QString hex_of(const QByteArray& digest) {
    return QString::fromLatin1(digest.toHex());
}

} // namespace

// Members are built in the order the header declares them, not in the order written here. decider_
// stands after config_, classifier_ and the borrowed pointers there, so it receives finished
// objects; moved above them, it would be handed members that do not exist yet.
VovaDiverizuz::VovaDiverizuz(AppConfig config, Database* database, ContentAnalyzer* content_analyzer,
                             RulesEngine* rules_engine)
    : config_(std::move(config)), classifier_(std::make_unique<FileClassifier>()), database_(database),
      content_analyzer_(content_analyzer), rules_engine_(rules_engine),
      decider_(config_, *classifier_, content_analyzer_, rules_engine_, database) {
    if (database_ == nullptr) {
        throw std::invalid_argument("the organizer needs a store to record its moves");
    }
    first_row_ = database_->newest_operation_id();
}

void VovaDiverizuz::halt(const QString& reason) {
    // The first reason wins: a later failure neither replaces the message nor logs it again. It
    // also means that halt_message_ no longer changes once the flag is up, which halt_message()
    // relies on when it reads the string after seeing the flag.
    if (halted_.load())
        return;
    // Only the working thread halts; the message is in place before anyone can see the flag.
    halt_message_ = QStringLiteral("Organizing stopped: the history cannot be recorded (%1). Files are left where "
                                   "they are; check the database file %2.")
                        .arg(reason, database_->db_path());
    halted_.store(true);
    app_logger().error("{}", halt_message_.toStdString());
}

// Works in four stages: intent, backup, move, completed row. A failure in the first three undoes
// what was prepared and throws, with the source left to its place. Once the file has moved nothing
// is thrown for a row that cannot be written: the organizer halts, `operation_id` gets the
// negative id and the path is returned as usual. The returned path can differ from `destination`
// when that name was taken in the meantime.
QString VovaDiverizuz::move_recorded(const QString& kind, const QString& source, const QString& folder,
                                     const QString& name, const QString& target_name, const QString& destination,
                                     const QString& category, qint64 size, const std::optional<QString>& digest,
                                     const platform::FileStamp& before, qint64* operation_id,
                                     std::optional<QString>& backup) {
    MoveIntent intent;
    intent.kind = kind;
    intent.filename = name;
    intent.source = source;
    intent.destination = destination.isEmpty() ? unique_path(folder, target_name) : destination;
    intent.category = category;
    intent.file_size = size;
    intent.file_hash = digest;
    intent.owner_pid = QCoreApplication::applicationPid();
    intent.session_id = session_id_.load();
    // Chosen before the intent is written, so that the row already holds the hidden names. The
    // same `names` must go to move_file_exact below, since recovery looks only at the places an
    // intent lists.
    const MoveNames names = fresh_move_names(source, folder);
    intent.claim = names.claim;
    intent.temporary = names.temporary;
    QString backup_folder;
    // A rename makes no backup whatever the setting says; the intent's backup name then stays
    // unset.
    const bool back_up = config_.backup_before_move && kind != RENAME;
    if (back_up) {
        backup_folder = backup_folder_for_today(config_);
        intent.backup_temporary = backup_temporary_name(backup_folder);
    }
    const qint64 intent_id = database_->begin_move(intent);
    if (intent_id < 0) {
        // halt comes before the throw because the handler in organize_file builds its answer from
        // halt_message_, which halt puts in place.
        halt(QStringLiteral("the move's intent could not be written"));
        throw RecordingFailed(NOT_RECORDED.toStdString());
    }
    step("intent_recorded");
    // Until the move is in place, a failure leaves the source as it was: the backup made for it
    // goes again, so no copy is left that no row records.
    const auto give_up = [&] {
        // The backup goes before the intent. If the process dies between the two steps, the intent
        // is still open and still names the copy; in the other order the copy would be left with
        // no row that mentions it.
        if (backup) {
            QFile::remove(*backup);
            backup.reset();
        }
        database_->abandon_move(intent_id);
    };
    if (back_up) {
        try {
            backup = back_up_file(source, backup_folder, name, size, digest, intent.backup_temporary,
                                  [&](const QString& path) { return database_->note_move_backup(intent_id, path); });
        } catch (...) {
            // When the copy itself fails, `backup` was not assigned, so give_up has no file to
            // remove here and only drops the intent.
            give_up();
            throw;
        }
        step("backed_up");
    }
    MoveObserver observer;
    if (step_observer_)
        observer.at_step = [this](const char* name) { step(name); };
    MovedFile moved;
    // Only a taken target name leads to another round; success leaves the loop and the other
    // failures leave by an exception. Say the probe found a name free and another process created
    // a file there before the rename: the mover refuses to replace it, the next free name is
    // probed and written to the intent, and the move is tried again.
    for (;;) {
        try {
            move_file_exact(source, intent.destination, observer, names, &moved);
            break;
        } catch (const MoveError& error) {
            // Asked before target_exists, so a source that has vanished ends the loop at once
            // instead of being tried under further names. It is reported as taken, not as a
            // failure.
            if (error.source_gone()) {
                give_up();
                throw TakenByOther();
            }
            if (!error.target_exists()) {
                give_up();
                throw;
            }
            // Taken since the probe: the next free name, recorded before the next try.
            intent.destination = unique_path(folder, target_name);
            // The store must know the new name before the file can land there. If the process died
            // after a move to a name the intent does not hold, recovery would look in the wrong
            // place and not find the file.
            if (!database_->retarget_move(intent_id, intent.destination)) {
                give_up();
                halt(QStringLiteral("the move's new destination could not be written"));
                throw RecordingFailed(NOT_RECORDED.toStdString());
            }
        } catch (...) {
            give_up();
            throw;
        }
    }
    step("moved");
    // The row tells what arrived: a writer may have added to the file since it was looked at.
    FiledFile filed{moved.size, digest, moved.has_identity, moved.device, moved.file_number, moved.modified_ns};
    // Three cases decide the recorded digest. One computed by the mover wins, as it describes the
    // bytes that arrived. Without it, a changed size or modification time makes the earlier digest
    // stale: taken at 1000 bytes and moved at 1024, the file is read again at its destination. If
    // neither changed, the digest passed in stands, and when none was passed in the row gets none.
    if (!moved.digest.isEmpty()) {
        filed.digest = hex_of(moved.digest);
    } else if (digest && (moved.size != before.size || moved.modified_ns != before.modified_ns)) {
        try {
            filed.digest = duplicate_detector_.compute_hash(intent.destination);
        } catch (const std::exception& error) {
            app_logger().warn("Could not read {} again after its move: {}", intent.destination.toStdString(),
                              error.what());
            // The file is already in place, so throwing here would report a failure for a move
            // that happened. The row goes without a digest rather than with one that belongs to
            // the earlier bytes.
            filed.digest.reset();
        }
    }
    const qint64 recorded_id = database_->complete_move(intent_id, filed);
    if (operation_id != nullptr) {
        *operation_id = recorded_id;
    }
    if (recorded_id < 0) {
        // The file has moved; its intent stays open and the next start writes its record.
        halt(QStringLiteral("the record of a move could not be written"));
    }
    return intent.destination;
}

// The order differs from a plain move: the destination is learned only after the file has gone, so
// the intent is retargeted after the move and then completed. The path in the trash is returned
// even when one of these two writes fails, because the file is there by then; the halt keeps later
// files from following it.
QString VovaDiverizuz::trash_recorded(const QString& source, const QString& name, const QString& category, qint64 size,
                                      const std::optional<QString>& digest, qint64* operation_id) {
    MoveIntent intent;
    intent.kind = TRASH;
    intent.filename = name;
    intent.source = source;
    intent.category = category;
    intent.file_size = size;
    intent.file_hash = digest;
    intent.owner_pid = QCoreApplication::applicationPid();
    intent.session_id = session_id_.load();
    // The trash picks the file's place there itself: the intent names none until it has, and a
    // recovery finds the file by the trash's own record of where it came from.
    const qint64 intent_id = database_->begin_move(intent);
    if (intent_id < 0) {
        halt(QStringLiteral("the move's intent could not be written"));
        throw RecordingFailed(NOT_RECORDED.toStdString());
    }
    step("intent_recorded");
    const platform::TrashResult trashed = platform::move_to_trash(source);
    if (trashed.error) {
        // The file was not trashed, so the intent is dropped whatever the cause. Only then does a
        // look at the source tell the two causes apart: if it is gone, somebody else took it; if
        // it is still there, the trash itself failed.
        database_->abandon_move(intent_id);
        if (!platform::stamp_of(source).exists) {
            throw TakenByOther();
        }
        throw std::runtime_error(
            fmt::format("Cannot move {} to the trash: {}", source.toStdString(), trashed.error.message()));
    }
    step("trashed");
    if (!database_->retarget_move(intent_id, trashed.trashed_path)) {
        // In the trash; the open intent lets the next start find it there and record it.
        halt(QStringLiteral("the place of a file in the trash could not be written"));
        // `operation_id` is not written on this path. Callers that pass one start it at -1, so
        // their check for a positive id skips the link to this row.
        return trashed.trashed_path;
    }
    // Size and identity are read where the file lies now, since a move to another file system
    // gives it a new device and file number. The digest is the caller's and is not computed again.
    const platform::FileStamp now = platform::stamp_of(trashed.trashed_path);
    const qint64 recorded_id = database_->complete_move(
        intent_id, FiledFile{now.size, digest, now.has_identity, now.device, now.file_number, now.modified_ns});
    if (operation_id != nullptr) {
        *operation_id = recorded_id;
    }
    if (recorded_id < 0) {
        halt(QStringLiteral("the record of a move could not be written"));
    }
    return trashed.trashed_path;
}

// The source stays where it is, so giving up means only dropping the intent. The digest is a plain
// string and not an optional one because the copy is checked against it: the caller must have
// computed it. The destination probed here is provisional; the callback passed to back_up_file
// writes the name that is really used.
QString VovaDiverizuz::copy_recorded(const QString& source, const QString& folder, const QString& name,
                                     const QString& target_name, const QString& category, qint64 size,
                                     const QString& digest, qint64* operation_id) {
    MoveIntent intent;
    intent.kind = COPY;
    intent.filename = name;
    intent.source = source;
    intent.destination = unique_path(folder, target_name);
    intent.category = category;
    intent.file_size = size;
    intent.file_hash = digest;
    intent.owner_pid = QCoreApplication::applicationPid();
    intent.session_id = session_id_.load();
    intent.temporary = backup_temporary_name(folder);
    const qint64 intent_id = database_->begin_move(intent);
    if (intent_id < 0) {
        halt(QStringLiteral("the move's intent could not be written"));
        throw RecordingFailed(NOT_RECORDED.toStdString());
    }
    step("intent_recorded");
    QString copy;
    try {
        // The checked copy of backups: written hidden, read back against the digest, then given
        // its name by a rename that replaces nothing; the intent hears the name first.
        copy = back_up_file(source, folder, target_name, size, digest, intent.temporary,
                            [&](const QString& path) { return database_->retarget_move(intent_id, path); });
    } catch (...) {
        database_->abandon_move(intent_id);
        // A copy can fail because the source vanished while it was being read. That is reported as
        // taken by another run, while a source that is still there passes the original error on.
        if (!platform::stamp_of(source).exists) {
            throw TakenByOther();
        }
        throw;
    }
    step("copied");
    const platform::FileStamp now = platform::stamp_of(copy);
    const qint64 recorded_id = database_->complete_move(
        intent_id, FiledFile{now.size, digest, now.has_identity, now.device, now.file_number, now.modified_ns});
    if (operation_id != nullptr) {
        *operation_id = recorded_id;
    }
    if (recorded_id < 0) {
        halt(QStringLiteral("the record of a move could not be written"));
    }
    return copy;
}

// The probes hold `digest` by reference, so the caller's variable must outlive them. A digest
// computed for a comparison lands there and is used again when the move is recorded, which spares
// a second reading of the source.
PlacementProbes VovaDiverizuz::placement_probes(const QString& source, std::optional<QString>& digest) const {
    PlacementProbes probes;
    probes.occupied = [](const QString& path) {
        std::error_code error;
        // symlink_status looks at the link itself, so a link whose target is missing still counts
        // as occupying the name. Following it would report the name as free.
        return std::filesystem::exists(std::filesystem::symlink_status(platform::native_path(path), error));
    };
    probes.regular_file = [](const QString& path) {
        const QFileInfo info(path);
        // isFile follows symbolic links, so a link to a regular file would pass without the second
        // test.
        return info.isFile() && !info.isSymLink();
    };
    probes.same_bytes = [this, source, &digest](const QString& path) {
        // Different sizes settle the question without reading either file: 10 bytes against 12
        // cannot be the same content. Only equal sizes cost the hashing below.
        if (QFileInfo(path).size() != QFileInfo(source).size()) {
            return false;
        }
        if (!digest) {
            // Outside the try on purpose: a source that cannot be read has to fail the whole call,
            // while an unreadable occupant only means that it is not known to be the same.
            digest = duplicate_detector_.compute_hash(source);
        }
        try {
            return duplicate_detector_.compute_hash(path) == *digest;
        } catch (const std::exception&) {
            return false; // unreadable: not known to be the same, so it is numbered
        }
    };
    probes.numbered = [](const QString& folder, const QString& name) { return unique_path(folder, name); };
    return probes;
}

// Defined here and not in the header, which only declares FileClassifier: the unique_ptr needs the
// complete type to delete it.
VovaDiverizuz::~VovaDiverizuz() = default;

OrganizerStats VovaDiverizuz::get_stats() const {
    // The counters are read one after the other, so a reader on another thread can catch them
    // between two steps. A repeat raises duplicates before processed, so 1 duplicate with 0
    // processed can be seen for a moment.
    return {stats_.processed.load(), stats_.duplicates.load(), stats_.errors.load()};
}

// The early returns go from the cheapest refusal to the real work: halted, the decision's
// refusals, files left in place, repeats, then trash and placement. Results leave through `moved`
// or `failed`. Only the exception handlers at the end raise the error counter; a file that the
// decision refuses, or that is left alone, does not count there.
FileOutcome VovaDiverizuz::organize_file(const QString& file_path) {
    const QString& source = file_path;
    const QString name = decided_name_of(file_path);
    const std::string name_text = name.toStdString();
    FileOutcome outcome;
    outcome.source = file_path;
    // An alias, not a copy: what the decision writes to outcome.size is the size recorded below,
    // and setting `size` to 0 after an error changes the returned outcome too.
    qint64& size = outcome.size;
    std::optional<QString> digest;
    std::optional<QString> backup;

    // A failure keeps what was read before it (size, the rule that named a bad target) and
    // nothing of a destination.
    const auto failed = [&](const QString& message) {
        outcome.success = false;
        outcome.message = message;
        outcome.category.clear();
        outcome.destination.clear();
        outcome.final_name.clear();
        outcome.backup.clear();
        return outcome;
    };
    const auto moved = [&](const QString& destination, const QString& message) {
        outcome.success = true;
        outcome.destination = destination;
        // A file's name inside the trash is the trash's business, not a name it was given.
        outcome.final_name = outcome.action == RuleAction::trash ? QString() : file_name_of(destination);
        outcome.backup = backup.value_or(QString());
        outcome.message = message;
        return outcome;
    };

    if (halted_.load()) {
        outcome.reason = DecisionReason::error;
        return failed(QStringLiteral("Error: ") + halt_message_);
    }
    const auto recorded = [&](qint64 id) {
        if (id < 0) {
            halt(QStringLiteral("an operation row could not be written"));
        }
    };
    // Gone while it was being looked at, and another run has it: that run's file, no failure here.
    const auto taken_by_other = [&] {
        // Both halves are needed. A file that somebody simply deleted is gone too, but no newer
        // row tells of its move, so it stays a failure; a file that is still on disk was not
        // taken, whatever the rows say.
        return !platform::stamp_of(source).exists && database_->source_taken_by_other(source, first_row_);
    };
    const auto taken = [&] {
        outcome.reason = DecisionReason::taken;
        app_logger().info("Leaving {} to another run: {}", name_text, TAKEN.toStdString());
        return failed(TAKEN);
    };
    const auto unexpected_failure = [&](const QString& error) {
        outcome.reason = DecisionReason::error;
        // After a halt no row is attempted, as the store has already refused one. The caller still
        // gets the error text.
        if (!halted_.load()) {
            recorded(
                database_->log_operation(name, source, QString(), QString(), ORGANIZE, size, digest, false, error));
            database_->update_statistics(ERRORS_CATEGORY, 0, 0, 0, 1);
        }
        return failed(QStringLiteral("Error: ") + error);
    };

    // A repeat only when a recorded move filed this content and that copy is still there.
    const DuplicateCheck find_repeat = [&](const QString& hash, const QString& path, qint64) -> std::optional<QString> {
        return filed_copy_of(*database_, hash, path);
    };

    try {
        // The state the digest is taken from: the row's digest is read again only when the file
        // has changed by the time it moved.
        const platform::FileStamp before = platform::stamp_of(file_path);
        const SizeCheck size_may_repeat = [&](const QString&, qint64 file_size) {
            // Lets the decision do without reading the file when no registered content has this
            // size. `digest` can then come back empty and is filled further down where it is
            // needed.
            return database_->has_registered_size(file_size);
        };
        decider_.decide(file_path, find_repeat, true, outcome, digest, size_may_repeat);
        if ((outcome.reason == DecisionReason::error || outcome.reason == DecisionReason::missing) &&
            taken_by_other()) {
            // Thrown inside the try so that it ends in the same handler as a file lost in
            // mid-move: no error row is written for a file that another run has filed.
            throw TakenByOther();
        }
        if (outcome.reason == DecisionReason::error) {
            app_logger().warn("{}: {}", name_text, outcome.message.toStdString());
            recorded(database_->log_operation(name, source, QString(), QString(), ORGANIZE, 0, std::nullopt, false,
                                              outcome.message));
            size = 0;
            return failed(outcome.message);
        }
        if (outcome.reason == DecisionReason::missing) {
            recorded(database_->log_operation(name, source, QString(), QString(), ORGANIZE, 0, std::nullopt, false,
                                              FILE_NOT_FOUND));
            size = 0;
            return failed(FILE_NOT_FOUND);
        }

        if (outcome.reason == DecisionReason::too_large) {
            const QString message = outcome.message;
            app_logger().warn("{}: {}", name_text, message.toStdString());
            recorded(database_->log_operation(name, source, QString(), QString(), ORGANIZE, size, std::nullopt, false,
                                              message));
            return failed(message);
        }

        if (left_alone_on_purpose(outcome.reason)) {
            // Left where it is, unrecorded: nothing happened to it, and a later run takes it once
            // the download is done or the placeholder is filled.
            app_logger().info("Leaving {} in place: {}", name_text, outcome.message.toStdString());
            return failed(outcome.message);
        }

        if (outcome.action == RuleAction::leave) {
            // A repeat the duplicate policy leaves where it is.
            app_logger().info("Leaving {} in place: {}", name_text, outcome.message.toStdString());
            return failed(outcome.message);
        }

        if (outcome.reason == DecisionReason::duplicate && !outcome.replaced.isEmpty()) {
            // The copy filed earlier is the repeat now: it goes aside first, then this one takes
            // its folder. Undoing this move brings the earlier copy back too.
            const QString earlier = outcome.replaced;
            // Taken while the earlier copy is still in its place: it gives the recorded size and,
            // for a move, the state that the arrived file is compared with. The incoming file's
            // digest serves for both, as they hold the same bytes.
            const platform::FileStamp earlier_stamp = platform::stamp_of(earlier);
            qint64 earlier_id = -1;
            if (config_.duplicate_action == DuplicateAction::trash) {
                trash_recorded(earlier, decided_name_of(earlier), DUPLICATES_CATEGORY, earlier_stamp.size, digest,
                               &earlier_id);
            } else {
                make_folders(config_.duplicate_folder);
                // With backups on this does receive the earlier copy's backup. It is kept apart
                // from `backup` because the outcome reports that one for the incoming file, and
                // because a failure of the second move deletes whatever `backup` names.
                std::optional<QString> no_backup;
                move_recorded(DUPLICATE, earlier, config_.duplicate_folder, decided_name_of(earlier),
                              decided_name_of(earlier), {}, DUPLICATES_CATEGORY, earlier_stamp.size, digest,
                              earlier_stamp, &earlier_id, no_backup);
            }
            stats_.duplicates.fetch_add(1);
            const QString folder = category_folder(config_.organized_folder, outcome.category);
            make_folders(folder);
            qint64 operation_id = -1;
            const QString destination = move_recorded(ORGANIZE, source, folder, name, name, {}, outcome.category, size,
                                                      digest, before, &operation_id, backup);
            // An id stays at or below 0 when its row was not written, and there is nothing to link
            // then: 41 and 42 are linked, 41 and -1 are not.
            if (earlier_id > 0 && operation_id > 0) {
                database_->link_replaced(operation_id, earlier_id);
            }
            stats_.processed.fetch_add(1);
            app_logger().info("Organized {} to {}, keeping it instead of {}", name_text, outcome.category.toStdString(),
                              earlier.toStdString());
            return moved(destination, outcome.message);
        }
        if (outcome.reason == DecisionReason::duplicate) {
            if (outcome.action == RuleAction::trash) {
                const QString trashed = trash_recorded(source, name, DUPLICATES_CATEGORY, size, digest, nullptr);
                stats_.duplicates.fetch_add(1);
                stats_.processed.fetch_add(1);
                outcome.category = DUPLICATES_CATEGORY;
                return moved(trashed, done_message(outcome));
            }
            // The digest is registered together with the move that files it, never before.
            make_folders(config_.duplicate_folder);
            qint64 operation_id = -1;
            const QString destination = move_recorded(DUPLICATE, source, config_.duplicate_folder, name, name, {},
                                                      DUPLICATES_CATEGORY, size, digest, before, &operation_id, backup);
            stats_.duplicates.fetch_add(1);
            stats_.processed.fetch_add(1);
            outcome.category = DUPLICATES_CATEGORY;
            return moved(destination, QStringLiteral("Duplicate detected"));
        }

        const QString category = outcome.category;
        // A size seen for the first time needed no fingerprint to decide, but the registry needs
        // one so that a later file with these bytes is found to repeat this one; a copy needs it
        // to tell later whether the original changed.
        if ((config_.enable_duplicates || outcome.action == RuleAction::copy) && !digest) {
            digest = duplicate_detector_.compute_hash(file_path);
        }

        // Handled before placement because the trash picks the name itself: no folder has to be
        // made and no conflict has to be resolved.
        if (outcome.action == RuleAction::trash) {
            const QString trashed = trash_recorded(source, name, category, size, digest, nullptr);
            stats_.processed.fetch_add(1);
            app_logger().info("Moved {} to the trash", name_text);
            return moved(trashed, done_message(outcome));
        }

        const QString destination_folder = placement_folder(outcome, config_);
        make_folders(destination_folder);
        // The result is only a look at the disk and reserves nothing. A name that is free now can
        // be taken before the rename, which the loop in move_recorded deals with. This call can
        // also fill `digest` through the probes.
        const Placement placement = place_outcome(outcome, config_, placement_probes(file_path, digest));
        qint64 replaced_id = -1;
        switch (placement.kind) {
        case PlacementKind::skip:
            outcome.reason = DecisionReason::conflict;
            app_logger().info("Leaving {} in place: {} is taken", name_text, placement.path.toStdString());
            return failed(taken_message(placement.path));
        case PlacementKind::identical: {
            // A copy whose bytes are already there would add nothing, so it ends here with the
            // source untouched and no row written. For the other actions the source has to leave
            // its folder, so it is filed as a repeat.
            if (outcome.action == RuleAction::copy) {
                outcome.reason = DecisionReason::conflict;
                app_logger().info("Leaving {} in place: {} holds the same bytes", name_text,
                                  placement.path.toStdString());
                return failed(already_there_message(placement.path));
            }
            // The same bytes are already there: the incoming file is the repeat.
            make_folders(config_.duplicate_folder);
            qint64 operation_id = -1;
            const QString destination = move_recorded(DUPLICATE, source, config_.duplicate_folder, name, name, {},
                                                      DUPLICATES_CATEGORY, size, digest, before, &operation_id, backup);
            stats_.duplicates.fetch_add(1);
            stats_.processed.fetch_add(1);
            // The decision did not call this file a repeat; that came out only when the occupant
            // was compared. The outcome is rewritten so that it reads like the duplicate branch
            // above, and a rename action becomes a move, which is what was done.
            outcome.reason = DecisionReason::duplicate;
            outcome.action = RuleAction::move;
            outcome.duplicate_of = placement.occupant;
            outcome.category = DUPLICATES_CATEGORY;
            return moved(destination, QStringLiteral("Duplicate detected"));
        }
        case PlacementKind::replace_older: {
            const platform::FileStamp older = platform::stamp_of(placement.occupant);
            std::optional<QString> older_digest;
            try {
                older_digest = duplicate_detector_.compute_hash(placement.occupant);
            } catch (const std::exception&) {
                // Unreadable: it still goes to the trash whole; its undo then checks the size only.
            }
            // The occupant goes first so that its name is free when the incoming file is moved to
            // placement.path. Its size and digest are read before this call, while it still lies
            // there. `replaced_id` ties the two rows together further down.
            trash_recorded(placement.occupant, decided_name_of(placement.occupant), trash_category(), older.size,
                           older_digest, &replaced_id);
            outcome.replaced = placement.occupant;
            break;
        }
        case PlacementKind::free:
        case PlacementKind::numbered:
            break;
        }

        // Taken from the chosen path, so it can already be a numbered name. If that is taken as
        // well by the time of the move, the search for the next free name starts from this one and
        // not from the file's own.
        const QString target_name = file_name_of(placement.path);
        qint64 operation_id = -1;
        QString destination;
        if (outcome.action == RuleAction::copy) {
            // Only the folder and the name are passed on, not placement.path: copy_recorded probes
            // for a free path itself.
            destination =
                copy_recorded(source, destination_folder, name, target_name, category, size, *digest, &operation_id);
        } else {
            // The kind does more than label the row: move_recorded makes no backup when it is
            // RENAME.
            const QString kind = outcome.action == RuleAction::rename ? RENAME : ORGANIZE;
            destination = move_recorded(kind, source, destination_folder, name, target_name, placement.path, category,
                                        size, digest, before, &operation_id, backup);
        }
        if (replaced_id > 0 && operation_id > 0) {
            database_->link_replaced(operation_id, replaced_id);
        }

        stats_.processed.fetch_add(1);
        outcome.final_name = file_name_of(destination);
        if (outcome.action == RuleAction::move) {
            app_logger().info("Organized {} to {}", name_text, category.toStdString());
        } else {
            app_logger().info("{} {}: {}", action_key(outcome.action).toStdString(), name_text,
                              destination.toStdString());
        }
        return moved(destination, done_message(outcome));
    } catch (const TakenByOther&) {
        // This handler and the next must stand before the one for std::exception. Both types
        // derive from std::runtime_error, so behind it they would not be reached, and a file taken
        // by another run would be counted as an error.
        return taken();
    } catch (const RecordingFailed& error) {
        // Nothing moved and nothing can be recorded: the file stays, counted as an error.
        stats_.errors.fetch_add(1);
        app_logger().error("Error organizing {}: {}", file_path.toStdString(), error.what());
        outcome.reason = DecisionReason::error;
        // halt_message_ is set at this point, since the places that throw RecordingFailed call
        // halt first. No error row is tried: the store has just refused one.
        return failed(QStringLiteral("Error: ") + halt_message_);
    } catch (const std::exception& error) {
        // Other exceptions can have the same cause, such as a hash that fails because the file
        // vanished while it was read. The check comes before the counter and the error row, so
        // another run's success is not recorded here as a failure.
        if (taken_by_other()) {
            return taken();
        }
        stats_.errors.fetch_add(1);
        log_error_with_trace(fmt::format("Error organizing {}: {}", file_path.toStdString(), error.what()), error);
        return unexpected_failure(QString::fromStdString(error.what()));
    } catch (...) {
        stats_.errors.fetch_add(1);
        const QString text = QStringLiteral("unknown error");
        log_error_with_trace(fmt::format("Error organizing {}: {}", file_path.toStdString(), text.toStdString()),
                             std::current_exception());
        // Catches what does not derive from std::exception. Without this handler such a value
        // would leave organize_file, which promises its callers not to throw.
        return unexpected_failure(text);
    }
}

} // namespace ordivane
