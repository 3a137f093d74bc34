// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Whether another process of this user still runs, so that a move it recorded as begun is left to
// it rather than finished or rolled back under its feet.

#include <QtGlobal>

namespace ordivane::platform {

// True while the process `pid` exists (also when it belongs to another user); false for an
// ended process and for a number that cannot be a process.
bool process_running(qint64 pid);

} // namespace ordivane::platform
