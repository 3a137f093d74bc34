// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/download_rule.h"

#include "app/core/common/file_suffix.h"
#include "app/core/platform/native_path.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace ordivane {

// Tells from names whether a file is still being written: by its own suffix or "~$" prefix, or by
// a sibling named like it plus one of these suffixes. The core check takes the sibling lookup as a
// function, so the same rule runs on a direct disk probe or on FolderListings, which reads a
// folder once for many files. File contents and sizes play no part.
const QStringList& in_progress_suffixes() {
    static const QStringList suffixes{
        QStringLiteral(".crdownload"), // Chrome, Edge
        QStringLiteral(".part"),       // Firefox, wget2, many others
        QStringLiteral(".partial"),    // older Internet Explorer / Edge
        QStringLiteral(".download"),   // Safari (a bundle folder)
        QStringLiteral(".opdownload"), // Opera
        QStringLiteral(".!qB"),        // qBittorrent
        QStringLiteral(".!ut"),        // uTorrent
        QStringLiteral(".aria2"),      // aria2's control file, beside the file it fills
        QStringLiteral(".tmp"),        // installers, office programs, copy tools
    };
    return suffixes;
}

namespace {

// Returns the suffix as spelled in the list, not as found in the name. Both sides are lowered for
// the comparison, since the list holds mixed case such as ".!qB".
QString matching_suffix(const QString& name) {
    const QString suffix = lower_suffix(name);
    if (suffix.isEmpty()) {
        return {};
    }
    for (const QString& candidate : in_progress_suffixes()) {
        if (suffix == candidate.toLower()) {
            return candidate;
        }
    }
    return {};
}

} // namespace

// The "~$" prefix marks the owner files that Microsoft Office keeps beside an open document.
bool is_in_progress_name(const QString& path) {
    const QString name = file_name_of(path);
    return name.startsWith(QStringLiteral("~$")) || !matching_suffix(name).isEmpty();
}

// Cuts off the one matched suffix: "report.pdf.part" has 15 characters, the suffix 5, which leaves
// "report.pdf". A "~$" name has no suffix to cut and gives an empty string unless it also ends in
// one.
QString final_name_for(const QString& in_progress_name) {
    const QString name = file_name_of(in_progress_name);
    const QString suffix = matching_suffix(name);
    return suffix.isEmpty() ? QString() : name.left(name.size() - suffix.size());
}

bool is_still_downloading(const QString& name, const SiblingLookup& sibling_exists) {
    if (is_in_progress_name(name)) {
        return true;
    }
    // Catches downloads that reserve the final name and fill a second file: for "a.zip" it asks
    // for "a.zip.crdownload", "a.zip.part" and so on. A finished file costs one lookup per suffix.
    for (const QString& suffix : in_progress_suffixes()) {
        if (sibling_exists(name + suffix)) {
            return true;
        }
    }
    return false;
}

namespace {

bool exists_on_disk(const std::filesystem::path& folder, const QString& name) {
    std::error_code error;
    // A dangling link beside the file still names something a program is writing to.
    return std::filesystem::symlink_status(folder / platform::native_path(name), error).type() !=
               std::filesystem::file_type::not_found &&
           !error;
}

// Makes composed and decomposed accents and different letter case compare equal, as some file
// systems do.
QString folded(const QString& name) {
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

} // namespace

bool is_still_downloading_at(const QString& path) {
    const std::filesystem::path folder = platform::native_path(path).parent_path();
    return is_still_downloading(file_name_of(path),
                                [&folder](const QString& sibling) { return exists_on_disk(folder, sibling); });
}

bool FolderListings::sibling_exists(const QString& folder, const QString& sibling_name) {
    auto listed = folders_.find(folder);
    if (listed == folders_.end()) {
        // An engaged set is a complete listing; an empty optional records that the folder could
        // not be read.
        std::optional<QSet<QString>> names(std::in_place);
        std::error_code error;
        const std::filesystem::path native =
            folder.isEmpty() ? std::filesystem::path(".") : platform::native_path(folder);
        for (std::filesystem::directory_iterator entry(native, error);
             !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
            names->insert(folded(platform::from_native_path(entry->path().filename())));
        }
        // A partial listing is thrown away, because a name missing from it would wrongly be
        // answered as absent.
        if (error) {
            names.reset();
        }
        listed = folders_.insert(folder, std::move(names));
    }
    // The listing can only rule a name out. A hit, or an unreadable folder, goes on to the disk,
    // which settles case differences and files removed since. A sibling created after the listing
    // stays unseen while that listing is kept.
    if (*listed && !(*listed)->contains(folded(sibling_name))) {
        return false;
    }
    return exists_on_disk(platform::native_path(folder), sibling_name);
}

// The folder is converted to native form and back so that files of one folder share one key in the
// listings.
bool is_still_downloading_at(const QString& path, FolderListings& listings) {
    const QString folder = platform::from_native_path(platform::native_path(path).parent_path());
    return is_still_downloading(file_name_of(path),
                                [&](const QString& sibling) { return listings.sibling_exists(folder, sibling); });
}

} // namespace ordivane
