// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What a run tells its front end. The run calls these on its own threads (the batch's caller,
// the watch's organizing thread), one call at a time; an observer that shows them elsewhere
// passes them on (the window queues them to its thread, the command line prints them).

#include "app/core/organizer/file_outcome.h"

#include <QString>

namespace ordivane {

// The end of a batch: `total` files were given; files left in place on purpose (by the decision:
// the file types filter, a link, a rule, ...; or a writer still at work) are counted in neither
// `succeeded` nor `failed`.
struct BatchSummary {
    int total = 0;
    int succeeded = 0;
    int failed = 0;
    int left_in_place = 0;
};

class RunObserver {
public:
    virtual ~RunObserver() = default;

    // A file the run decided: moved, failed, left in place by the decision, or only planned
    // (dry_run set: a dry run, or a watch with auto-organize off).
    virtual void file_done(const FileOutcome& outcome) = 0;
    // A batch file a writer kept changing through the wait: left in place before any decision,
    // counted as left in place. As file_done unless the observer tells them apart.
    virtual void file_still_changing(const FileOutcome& outcome) { file_done(outcome); }
    // After each batch file, with (files done, files given).
    virtual void batch_progress(int /*done*/, int /*total*/) {}
    virtual void batch_finished(const BatchSummary& /*summary*/) {}
    // Once, when the watch folder went away; the watch hands nothing more over. With several
    // folders: when the last of them went.
    virtual void watch_folder_lost(const QString& /*reason*/) {}
    // Once for each watch folder that went away, naming it; `others_go_on` when other folders are
    // still watched (the run goes on with them). By default only the loss of the last one is
    // passed on, as watch_folder_lost.
    virtual void folder_lost(const QString& /*folder*/, const QString& reason, bool others_go_on) {
        if (!others_go_on) {
            watch_folder_lost(reason);
        }
    }
    // Once, when the store stopped recording: the organizer moves nothing more and the run
    // should end (the message names the database file).
    virtual void run_halted(const QString& /*message*/) {}
};

} // namespace ordivane
