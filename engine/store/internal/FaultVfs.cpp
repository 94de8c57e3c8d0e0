/*
 * Puts a thin file layer between SQLite and its default one, so that writes, syncs and growth of
 * the shared index can be made to fail on demand. VfsName registers the layer once and returns the
 * name to open databases with. Open then wraps each file's real handle, and the functions above it
 * pass their calls on to that handle. FailSyncs and SetDiskFull only set process-wide atomics,
 * which are read at each call, so a fault also reaches files that are already open.
 */
#include <engine/store/StoreFaults.h>
#include <engine/store/internal/FaultVfs.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace sl::storefaults {

namespace {

std::atomic<int> gFailSyncs{0};
std::atomic<bool> gDiskFull{false};
std::atomic<int> gSyncs{0};

// SQLite keeps the pointer it gets at registration, so this has to live as long as the process.
// VfsName fills in gReal before registering, and the functions below use it unchecked.
sqlite3_vfs gVfs;
sqlite3_vfs* gReal = nullptr;

// Our handle, with the default layer's own handle right behind it in the same allocation.
struct FaultFile {
    // Must stay first: SQLite only knows the sqlite3_file pointer, and casting it back to
    // FaultFile relies on both starting at the same address.
    sqlite3_file base;
    sqlite3_file* real;
    int shmRegions;  // regions of the shared index this handle has mapped (they exist on disk)
};

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<FaultFile*>(f)->real;
}

int Close(sqlite3_file* f) {
    sqlite3_file* real = Real(f);
    int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    return rc;
}
int Read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), buf, amount, offset);
}
int Write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    if (gDiskFull.load(std::memory_order_relaxed))
        return SQLITE_FULL;
    return Real(f)->pMethods->xWrite(Real(f), buf, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    gSyncs.fetch_add(1, std::memory_order_relaxed);
    int pending = gFailSyncs.load(std::memory_order_relaxed);
    // Takes one armed failure at a time. A failed exchange reloads pending, so two threads cannot
    // use up the same one and the count never drops below zero. After FailSyncs(2), two syncs
    // return the error without reaching the real layer and the third goes through.
    while (pending > 0) {
        if (gFailSyncs.compare_exchange_weak(pending, pending - 1, std::memory_order_relaxed)) {
            return SQLITE_IOERR_FSYNC;
        }
    }
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    auto* ff = reinterpret_cast<FaultFile*>(f);
    // Growing the index needs space; regions already there map on a full disk too.
    if (extend && region >= ff->shmRegions && gDiskFull.load(std::memory_order_relaxed)) {
        *out = nullptr;
        return SQLITE_IOERR_SHMSIZE;
    }
    // Regions count from 0, so mapping region 0 makes the count 1: on a full disk region 0 then
    // still maps, while extending to region 1 is refused. Success with a null *out means the
    // region does not exist yet, so it is not counted.
    int rc = ff->real->pMethods->xShmMap(ff->real, region, size, extend, out);
    if (rc == SQLITE_OK && *out && region >= ff->shmRegions)
        ff->shmRegions = region + 1;
    return rc;
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    reinterpret_cast<FaultFile*>(f)->shmRegions = 0;
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    return Real(f)->pMethods->xUnfetch(Real(f), offset, p);
}

// The methods of one version of the handle below: what a later version added stays null, so
// SQLite sees the same abilities (shared index, memory mapping) it would see without this layer.
constexpr sqlite3_io_methods MethodsOfVersion(int version) {
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = Close;
    m.xRead = Read;
    m.xWrite = Write;
    m.xTruncate = Truncate;
    m.xSync = Sync;
    m.xFileSize = FileSize;
    m.xLock = Lock;
    m.xUnlock = Unlock;
    m.xCheckReservedLock = CheckReservedLock;
    m.xFileControl = FileControl;
    m.xSectorSize = SectorSize;
    m.xDeviceCharacteristics = DeviceCharacteristics;
    if (version >= 2) {
        m.xShmMap = ShmMap;
        m.xShmLock = ShmLock;
        m.xShmBarrier = ShmBarrier;
        m.xShmUnmap = ShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = Fetch;
        m.xUnfetch = Unfetch;
    }
    return m;
}
// Indexed by version minus one; static because each open handle keeps a pointer to its table.
constexpr sqlite3_io_methods kMethods[] = {MethodsOfVersion(1), MethodsOfVersion(2),
                                           MethodsOfVersion(3)};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* ff = reinterpret_cast<FaultFile*>(f);
    ff->base.pMethods = nullptr;
    // SQLite allocates szOsFile bytes, which VfsName sets to the two handles' sizes added
    // together; the real layer builds its handle in the part after ours.
    ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
    ff->shmRegions = 0;
    int rc = gReal->xOpen(gReal, name, ff->real, flags, outFlags);
    // Tests the methods, not rc: a layer may set them even when its open fails, and SQLite then
    // calls xClose, which has to reach the real handle. Versions above 3 use the version 3 table.
    if (ff->real->pMethods) {
        const int version = std::clamp(ff->real->pMethods->iVersion, 1, 3);
        ff->base.pMethods = &kMethods[version - 1];
    }
    return rc;
}

// From here on the real layer is handed gReal, not our own vfs, because it may find its own data
// through that pointer.
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    return gReal->xDelete(gReal, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return gReal->xAccess(gReal, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return gReal->xFullPathname(gReal, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return gReal->xDlOpen(gReal, name);
}
void DlError(sqlite3_vfs*, int n, char* out) {
    gReal->xDlError(gReal, n, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return gReal->xDlSym(gReal, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
    gReal->xDlClose(gReal, handle);
}
int Randomness(sqlite3_vfs*, int n, char* out) {
    return gReal->xRandomness(gReal, n, out);
}
int Sleep(sqlite3_vfs*, int micros) {
    return gReal->xSleep(gReal, micros);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return gReal->xCurrentTime(gReal, out);
}
int GetLastError(sqlite3_vfs*, int n, char* out) {
    return gReal->xGetLastError ? gReal->xGetLastError(gReal, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return gReal->xCurrentTimeInt64(gReal, out);
}

}  // namespace

const char* VfsName() {
    static std::once_flag once;
    std::call_once(once, [] {
        gReal = sqlite3_vfs_find(nullptr);
        gVfs = sqlite3_vfs{};
        // Held at 2 because version 3 adds system-call methods that this layer does not fill in.
        gVfs.iVersion = gReal->iVersion >= 2 ? 2 : 1;
        gVfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + gReal->szOsFile;
        gVfs.mxPathname = gReal->mxPathname;
        gVfs.zName = "sl-store";
        gVfs.xOpen = Open;
        gVfs.xDelete = Delete;
        gVfs.xAccess = Access;
        gVfs.xFullPathname = FullPathname;
        gVfs.xDlOpen = DlOpen;
        gVfs.xDlError = DlError;
        gVfs.xDlSym = DlSym;
        gVfs.xDlClose = DlClose;
        gVfs.xRandomness = Randomness;
        gVfs.xSleep = Sleep;
        gVfs.xCurrentTime = CurrentTime;
        gVfs.xGetLastError = GetLastError;
        if (gVfs.iVersion >= 2)
            gVfs.xCurrentTimeInt64 = CurrentTimeInt64;
        // The 0 leaves SQLite's default layer as the default, so only connections that ask for
        // this name go through the faults.
        sqlite3_vfs_register(&gVfs, 0);
    });
    return gVfs.zName;
}

void FailSyncs(int count) {
    // Replaces the number still armed instead of adding to it; a negative count arms none.
    gFailSyncs.store(count < 0 ? 0 : count, std::memory_order_relaxed);
}
void SetDiskFull(bool full) {
    gDiskFull.store(full, std::memory_order_relaxed);
}
int SyncCount() {
    return gSyncs.load(std::memory_order_relaxed);
}
// The sync count runs on, so compare it before and after instead of expecting zero.
void Reset() {
    gFailSyncs.store(0, std::memory_order_relaxed);
    gDiskFull.store(false, std::memory_order_relaxed);
}

}  // namespace sl::storefaults
