// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// SQLite writes each frame of its write-ahead log as two writes (the 24-byte frame header, then
// the page), so one organized file's completion, about 15 pages, costs some 30 system calls.
// The store's connections open their files through this layer, which gathers the log writes of
// one commit and hands them to the system as one write at the commit's last page, before SQLite
// goes on to publish the commit to other connections. Nothing else changes: the bytes, their
// places in the file and the file format are SQLite's own, and a write error is still reported
// by the write that SQLite is waiting for.

namespace ordivane {

// The name of the layer for sqlite3_open_v2, registered on first use over the default one.
const char* log_write_batching_vfs();

} // namespace ordivane
