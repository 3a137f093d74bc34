// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Which files a downloader (or an office program) is still writing. Both run modes and the
// organizer ask this one rule, so a file is never taken from under the program writing it.
//
// A file is still being written when its own name is one a downloader uses while it writes
// ("movie.mp4.crdownload", "~$report.docx"), or when an entry beside it carries its name plus
// one of those suffixes: Firefox fills "report.pdf.part" next to an empty "report.pdf", aria2
// keeps "x.iso.aria2" next to the "x.iso" it is filling, Safari writes into a "x.zip.download"
// folder.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ordivane {

// The suffixes, in the spelling the downloaders use (".!qB" is qBittorrent's).
const QStringList& in_progress_suffixes();

// True when the name itself marks a file still being written: one of the suffixes (compared
// without regard to case), or a name beginning "~$". `path` may be a name or a path.
bool is_in_progress_name(const QString& path);

// For an in-progress name with a suffix, the final name it stands for ("a.pdf.part" gives
// "a.pdf"); empty for any other name.
QString final_name_for(const QString& in_progress_name);

// Answers whether an entry (file or folder) of that name lies beside the file in question.
using SiblingLookup = std::function<bool(const QString& sibling_name)>;

// The rule: `name` (a plain file name) is still being downloaded when is_in_progress_name says
// so, or when `sibling_exists` answers true for the name plus one of the suffixes.
bool is_still_downloading(const QString& name, const SiblingLookup& sibling_exists);

// The same, looking beside `path` on disk.
bool is_still_downloading_at(const QString& path);

// The entries of folders as listed once, so that many files of one batch can be asked about
// without a look on disk for every name that is not there. A name the listing holds (compared
// without regard to case or Unicode normalization, as some file systems compare names) is
// looked up on disk; a name it lacks was not there when its folder was listed.
class FolderListings {
public:
    // Whether an entry of that name lies in `folder` (the form native_path's parent_path gives,
    // empty for the working folder), as is_still_downloading_at looks.
    bool sibling_exists(const QString& folder, const QString& sibling_name);

private:
    // Folded names per folder; absent when the folder could not be listed (every name is then
    // looked up on disk).
    QHash<QString, std::optional<QSet<QString>>> folders_;
};

// is_still_downloading_at, with the folder's entries taken from `listings`.
bool is_still_downloading_at(const QString& path, FolderListings& listings);

} // namespace ordivane
