// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/database/log_write_batching.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace ordivane {

namespace {

constexpr const char* VFS_NAME = "ordivane-batched-log";
constexpr int FRAME_HEADER_BYTES = 24; // before each page
// Beyond this a batch is written out whatever comes next (a large transaction); the system's
// layer writes less than 128 KiB at a time.
constexpr std::size_t MOST_PENDING = 64 * 1024;

// The log writes not yet handed to the system: one run of bytes from `start`. Only appends at
// the end of the frames SQLite has written are gathered; any other write (a frame overwritten in
// place, a checksum rewritten) goes through at once, after what is pending.
struct PendingLog {
    std::vector<char> bytes;
    sqlite3_int64 start = 0;
    sqlite3_int64 append_at = -1; // where the next appended frame begins; unknown at first
    bool commit_frame = false;    // the last header gathered ends a transaction
};

struct BatchedFile {
    sqlite3_file base;
    sqlite3_file* real;
    PendingLog* log; // only for a write-ahead log
};

sqlite3_vfs* real_vfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

constexpr std::size_t aligned(std::size_t size) {
    return (size + 15) & ~std::size_t{15};
}

BatchedFile* as_batched(sqlite3_file* file) {
    return reinterpret_cast<BatchedFile*>(file);
}

sqlite3_file* real_of(sqlite3_file* file) {
    return as_batched(file)->real;
}

int flush(BatchedFile* file) {
    PendingLog* log = file->log;
    if (log == nullptr || log->bytes.empty())
        return SQLITE_OK;
    const int rc =
        file->real->pMethods->xWrite(file->real, log->bytes.data(), static_cast<int>(log->bytes.size()), log->start);
    log->bytes.clear();
    if (rc != SQLITE_OK)
        log->append_at = -1; // what SQLite appends next is no longer known to follow on disk
    return rc;
}

// A frame header names, for the frame that ends a transaction, the file's size in pages; zero
// for every other frame.
bool ends_transaction(const void* header) {
    const auto* bytes = static_cast<const unsigned char*>(header);
    return (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

int batched_write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    BatchedFile* self = as_batched(file);
    PendingLog* log = self->log;
    if (log == nullptr)
        return self->real->pMethods->xWrite(self->real, data, amount, offset);
    const bool appends = offset == log->append_at && offset > 0;
    if (!appends || log->bytes.size() + static_cast<std::size_t>(amount) > MOST_PENDING) {
        if (const int rc = flush(self); rc != SQLITE_OK)
            return rc;
    }
    if (!appends) {
        const int rc = self->real->pMethods->xWrite(self->real, data, amount, offset);
        if (rc != SQLITE_OK) {
            log->append_at = -1;
            return rc;
        }
        // Frames follow the log's header and each other; a lone write elsewhere (a checksum
        // rewritten, a page overwritten in place) is followed by reads or other lone writes.
        log->append_at = offset + amount;
        log->commit_frame = amount == FRAME_HEADER_BYTES && ends_transaction(data);
        return SQLITE_OK;
    }
    if (log->bytes.empty())
        log->start = offset;
    const auto* bytes = static_cast<const char*>(data);
    log->bytes.insert(log->bytes.end(), bytes, bytes + amount);
    log->append_at = offset + amount;
    if (amount == FRAME_HEADER_BYTES) {
        log->commit_frame = ends_transaction(data);
        return SQLITE_OK;
    }
    // The page of the frame that ends a transaction: everything reaches the system before SQLite
    // makes the transaction visible to other connections, and a failure is this write's.
    if (log->commit_frame) {
        log->commit_frame = false;
        return flush(self);
    }
    return SQLITE_OK;
}

int batched_close(sqlite3_file* file) {
    BatchedFile* self = as_batched(file);
    const int flushed = flush(self);
    delete self->log;
    self->log = nullptr;
    const int closed = self->real->pMethods->xClose(self->real);
    return flushed != SQLITE_OK ? flushed : closed;
}

// Every other call sees the file as SQLite wrote it: what is pending goes first.
#define ORDIVANE_FLUSH_FIRST(file)                                                                                     \
    if (const int flushed = flush(as_batched(file)); flushed != SQLITE_OK)                                             \
        return flushed;

int batched_read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    ORDIVANE_FLUSH_FIRST(file)
    return real_of(file)->pMethods->xRead(real_of(file), data, amount, offset);
}

int batched_truncate(sqlite3_file* file, sqlite3_int64 size) {
    ORDIVANE_FLUSH_FIRST(file)
    if (PendingLog* log = as_batched(file)->log)
        log->append_at = -1;
    return real_of(file)->pMethods->xTruncate(real_of(file), size);
}

int batched_sync(sqlite3_file* file, int flags) {
    ORDIVANE_FLUSH_FIRST(file)
    return real_of(file)->pMethods->xSync(real_of(file), flags);
}

int batched_file_size(sqlite3_file* file, sqlite3_int64* size) {
    ORDIVANE_FLUSH_FIRST(file)
    return real_of(file)->pMethods->xFileSize(real_of(file), size);
}

int batched_lock(sqlite3_file* file, int level) {
    ORDIVANE_FLUSH_FIRST(file)
    return real_of(file)->pMethods->xLock(real_of(file), level);
}

int batched_unlock(sqlite3_file* file, int level) {
    ORDIVANE_FLUSH_FIRST(file)
    return real_of(file)->pMethods->xUnlock(real_of(file), level);
}

int batched_check_reserved_lock(sqlite3_file* file, int* out) {
    return real_of(file)->pMethods->xCheckReservedLock(real_of(file), out);
}

int batched_file_control(sqlite3_file* file, int op, void* arg) {
    ORDIVANE_FLUSH_FIRST(file)
    return real_of(file)->pMethods->xFileControl(real_of(file), op, arg);
}

int batched_sector_size(sqlite3_file* file) {
    return real_of(file)->pMethods->xSectorSize(real_of(file));
}

int batched_device_characteristics(sqlite3_file* file) {
    return real_of(file)->pMethods->xDeviceCharacteristics(real_of(file));
}

int batched_shm_map(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return real_of(file)->pMethods->xShmMap(real_of(file), region, size, extend, out);
}

int batched_shm_lock(sqlite3_file* file, int offset, int n, int flags) {
    return real_of(file)->pMethods->xShmLock(real_of(file), offset, n, flags);
}

void batched_shm_barrier(sqlite3_file* file) {
    real_of(file)->pMethods->xShmBarrier(real_of(file));
}

int batched_shm_unmap(sqlite3_file* file, int delete_flag) {
    return real_of(file)->pMethods->xShmUnmap(real_of(file), delete_flag);
}

int batched_fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    ORDIVANE_FLUSH_FIRST(file)
    return real_of(file)->pMethods->xFetch(real_of(file), offset, amount, out);
}

int batched_unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return real_of(file)->pMethods->xUnfetch(real_of(file), offset, page);
}

#undef ORDIVANE_FLUSH_FIRST

// One table per version of the system's methods: a method the system's files lack stays absent.
sqlite3_io_methods methods_of_version(int version) {
    sqlite3_io_methods methods{};
    methods.iVersion = version;
    methods.xClose = batched_close;
    methods.xRead = batched_read;
    methods.xWrite = batched_write;
    methods.xTruncate = batched_truncate;
    methods.xSync = batched_sync;
    methods.xFileSize = batched_file_size;
    methods.xLock = batched_lock;
    methods.xUnlock = batched_unlock;
    methods.xCheckReservedLock = batched_check_reserved_lock;
    methods.xFileControl = batched_file_control;
    methods.xSectorSize = batched_sector_size;
    methods.xDeviceCharacteristics = batched_device_characteristics;
    if (version >= 2) {
        methods.xShmMap = batched_shm_map;
        methods.xShmLock = batched_shm_lock;
        methods.xShmBarrier = batched_shm_barrier;
        methods.xShmUnmap = batched_shm_unmap;
    }
    if (version >= 3) {
        methods.xFetch = batched_fetch;
        methods.xUnfetch = batched_unfetch;
    }
    return methods;
}

const sqlite3_io_methods* methods_like(const sqlite3_io_methods* real) {
    static const sqlite3_io_methods version1 = methods_of_version(1);
    static const sqlite3_io_methods version2 = methods_of_version(2);
    static const sqlite3_io_methods version3 = methods_of_version(3);
    if (real->iVersion >= 3 && real->xFetch != nullptr)
        return &version3;
    if (real->iVersion >= 2 && real->xShmMap != nullptr)
        return &version2;
    return &version1;
}

int batched_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    BatchedFile* self = as_batched(file);
    self->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + aligned(sizeof(BatchedFile)));
    self->log = nullptr;
    file->pMethods = nullptr;
    std::memset(self->real, 0, static_cast<std::size_t>(real_vfs(vfs)->szOsFile));
    const int rc = real_vfs(vfs)->xOpen(real_vfs(vfs), name, self->real, flags, out_flags);
    if (self->real->pMethods == nullptr)
        return rc; // nothing opened: SQLite closes nothing
    if ((flags & SQLITE_OPEN_WAL) != 0) {
        self->log = new (std::nothrow) PendingLog;
        if (self->log != nullptr)
            self->log->bytes.reserve(MOST_PENDING);
    }
    file->pMethods = methods_like(self->real->pMethods);
    return rc;
}

// The rest is the system's own, called with the system's own description of itself.
int forward_delete(sqlite3_vfs* vfs, const char* name, int sync_dir) {
    return real_vfs(vfs)->xDelete(real_vfs(vfs), name, sync_dir);
}
int forward_access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return real_vfs(vfs)->xAccess(real_vfs(vfs), name, flags, out);
}
int forward_full_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return real_vfs(vfs)->xFullPathname(real_vfs(vfs), name, size, out);
}
void* forward_dl_open(sqlite3_vfs* vfs, const char* name) {
    return real_vfs(vfs)->xDlOpen(real_vfs(vfs), name);
}
void forward_dl_error(sqlite3_vfs* vfs, int size, char* out) {
    real_vfs(vfs)->xDlError(real_vfs(vfs), size, out);
}
void (*forward_dl_sym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return real_vfs(vfs)->xDlSym(real_vfs(vfs), handle, symbol);
}
void forward_dl_close(sqlite3_vfs* vfs, void* handle) {
    real_vfs(vfs)->xDlClose(real_vfs(vfs), handle);
}
int forward_randomness(sqlite3_vfs* vfs, int size, char* out) {
    return real_vfs(vfs)->xRandomness(real_vfs(vfs), size, out);
}
int forward_sleep(sqlite3_vfs* vfs, int microseconds) {
    return real_vfs(vfs)->xSleep(real_vfs(vfs), microseconds);
}
int forward_current_time(sqlite3_vfs* vfs, double* out) {
    return real_vfs(vfs)->xCurrentTime(real_vfs(vfs), out);
}
int forward_last_error(sqlite3_vfs* vfs, int size, char* out) {
    return real_vfs(vfs)->xGetLastError != nullptr ? real_vfs(vfs)->xGetLastError(real_vfs(vfs), size, out) : 0;
}
int forward_current_time_int64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return real_vfs(vfs)->xCurrentTimeInt64(real_vfs(vfs), out);
}

sqlite3_vfs make_vfs(sqlite3_vfs* real) {
    sqlite3_vfs vfs{};
    // Version 2 at most: the system-call overrides of version 3 are for SQLite's own tests.
    vfs.iVersion = real->iVersion >= 2 && real->xCurrentTimeInt64 != nullptr ? 2 : 1;
    vfs.szOsFile = static_cast<int>(aligned(sizeof(BatchedFile)) + static_cast<std::size_t>(real->szOsFile));
    vfs.mxPathname = real->mxPathname;
    vfs.zName = VFS_NAME;
    vfs.pAppData = real;
    vfs.xOpen = batched_open;
    vfs.xDelete = forward_delete;
    vfs.xAccess = forward_access;
    vfs.xFullPathname = forward_full_pathname;
    vfs.xDlOpen = forward_dl_open;
    vfs.xDlError = forward_dl_error;
    vfs.xDlSym = forward_dl_sym;
    vfs.xDlClose = forward_dl_close;
    vfs.xRandomness = forward_randomness;
    vfs.xSleep = forward_sleep;
    vfs.xCurrentTime = forward_current_time;
    vfs.xGetLastError = forward_last_error;
    if (vfs.iVersion >= 2)
        vfs.xCurrentTimeInt64 = forward_current_time_int64;
    return vfs;
}

} // namespace

const char* log_write_batching_vfs() {
    static std::once_flag registered;
    static sqlite3_vfs vfs;
    static const char* name = nullptr;
    std::call_once(registered, [] {
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        if (real == nullptr)
            return;
        vfs = make_vfs(real);
        if (sqlite3_vfs_register(&vfs, 0) == SQLITE_OK)
            name = VFS_NAME;
    });
    return name; // nullptr: the default one, unbatched
}

} // namespace ordivane
