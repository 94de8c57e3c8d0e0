#include <engine/store/Store.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/store/DamagedFile.h>
#include <engine/store/internal/FaultVfs.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace sl {

namespace fs = std::filesystem;

namespace {

// Marks a database as this game's save ("STLN"), so that another program's database found at the
// save path is moved aside instead of being written into.
constexpr int kApplicationId = 0x53544C4E;
constexpr int kSchemaVersion = 1;
// Another running copy of the game may hold the write lock for one short transaction.
constexpr int kBusyTimeoutMs = 1000;

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// A failed commit that may pass (an I/O error on a sync) is tried again after these pauses; a
// few milliseconds in all, on a path that only a failing disk takes.
constexpr int kRetryPauseMs[] = {2, 8, 24};
// How often a store that runs in memory tries to get its file back on a write.
constexpr auto kReattachInterval = std::chrono::seconds(3);

// What went wrong while opening, and so what may be done about it.
enum class Failure {
    Damaged,      // the file is unusable as a save: move it aside and start afresh
    Environment,  // the file may be sound but cannot be used now (space, permissions, I/O): keep it
    Busy,         // another process holds it: leave it alone
    Fatal,        // nothing at this path will work (no memory, no folder)
};

Failure Classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Failure::Busy;
        case SQLITE_NOMEM:
            return Failure::Fatal;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return Failure::Damaged;
        default:
            return Failure::Environment;
    }
}

// A few words for the player and the log about why saving failed.
std::string Reason(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
            return "disk full";
        case SQLITE_READONLY:
            return "the save file is read-only";
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_CANTOPEN:
            return "no permission to write the save file";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "the save file is in use by another program";
        case SQLITE_IOERR:
            return "disk error";
        case SQLITE_NOMEM:
            return "out of memory";
        default:
            return "save error";
    }
}

bool MayPass(int rc) {
    return (rc & 0xff) == SQLITE_IOERR;
}

// The first bytes of every database file. A file at the save path that does not start with them
// is not a save, even when it is too short for SQLite to look at (it would take a file shorter
// than a page for an empty database and write over it).
constexpr char kDatabaseHeader[] = "SQLite format 3";  // and its terminating zero: 16 bytes

enum class Header { Database, Empty, Foreign, Unreadable };

Header ReadHeader(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? Header::Empty : Header::Unreadable;
    char bytes[sizeof kDatabaseHeader] = {};
    ssize_t n = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    if (n < 0)
        return Header::Unreadable;
    if (n == 0)
        return Header::Empty;
    if (n < static_cast<ssize_t>(sizeof bytes) ||
        std::memcmp(bytes, kDatabaseHeader, sizeof bytes) != 0) {
        return Header::Foreign;
    }
    return Header::Database;
}

struct OpenError {
    Failure kind;
    std::string reason;
    int rc = SQLITE_OK;  // the SQLite error behind it, when there was one
};

fs::path SideFile(const fs::path& path, std::string_view suffix) {
    fs::path out = path;
    out += std::string(suffix);
    return out;
}

// SQLite deletes a write-ahead log it finds beside a missing or empty database, and with it the
// only copy of whatever it held; such a log is kept by moving it aside instead. The store itself
// never leaves one: switching a new file to WAL writes its first page straight into the file.
// A rollback journal beside an empty file is different: a crash while a new save was being
// created leaves one, it can only restore emptiness, and SQLite rightly discards it.
std::optional<std::string> OrphanLog(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!ec && size > 0)
        return std::nullopt;
    if (ec && fs::exists(fs::symlink_status(path, ec)))
        return std::nullopt;  // not a plain file
    const auto logSize = fs::file_size(SideFile(path, "-wal"), ec);
    if (!ec && logSize > 0)
        return "its write-ahead log was left without the database";
    return std::nullopt;
}

// The side files present now, so that a failed attempt to open can take away the ones it made:
// SQLite gives a new log the permissions of the database file, and a log made while the file was
// read-only would keep the save read-only after the file is writable again.
struct SideFiles {
    explicit SideFiles(const fs::path& path) : path(path) {
        std::error_code ec;
        for (size_t i = 0; i < 3; ++i)
            existed[i] = fs::exists(fs::symlink_status(SideFile(path, kStoreSideSuffixes[i]), ec));
    }
    void RemoveNewOnes() const {
        std::error_code ec;
        for (size_t i = 0; i < 3; ++i) {
            const fs::path side = SideFile(path, kStoreSideSuffixes[i]);
            if (existed[i] || !fs::is_regular_file(side, ec))
                continue;
            // Only an empty log: a log with frames holds someone's writes.
            if (kStoreSideSuffixes[i] == "-wal" && fs::file_size(side, ec) != 0)
                continue;
            fs::remove(side, ec);
        }
    }
    fs::path path;
    bool existed[3] = {};
};

}  // namespace

struct Store::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* all = nullptr;
    std::string where;  // the path for messages
    int batchDepth = 0;
    bool batchFailed = false;
    int lastRc = SQLITE_OK;  // the error of the last failed write or commit

    static std::unique_ptr<Impl> TryOpen(const fs::path& path, OpenError& error);
    // Moves the unusable save at `path` aside (one warning names both places) and opens a fresh
    // one in its place.
    static Result<std::unique_ptr<Impl>> ReplaceUnusable(const fs::path& path,
                                                         const std::string& reason);

    // TryOpen's steps once SQLite has the file. Each gives the error that stops the open, if any.
    // The file's contents: sound, this game's, writable, and its table (when it has one) fits.
    std::optional<OpenError> CheckSave(bool& hasTable);
    // The write-ahead log (or the rollback journal where a log cannot be used), synchronous.
    std::optional<OpenError> SetUpJournal();
    // An error from SQLite's code `code`, classified by it unless `kind` says otherwise.
    OpenError Failed(int code, std::string what, std::optional<Failure> kind = std::nullopt) const {
        return {kind.value_or(Classify(code)), std::move(what) + (db ? ": " + Message() : ""),
                code};
    }

    ~Impl() {
        for (sqlite3_stmt* s : {get, set, all}) sqlite3_finalize(s);
        sqlite3_close_v2(db);
    }

    std::string Message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    // Runs SQL without parameters (fixed pragmas and transaction control only).
    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // The single text (or integer) a pragma returns.
    int QueryText(const char* sql, std::string& out) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK)
            return rc;
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out.clear();
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        return rc;
    }

    // Runs the integrity check; `problems` is empty when the database is sound.
    int Integrity(std::string& problems) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
        if (rc != SQLITE_OK)
            return rc;
        problems.clear();
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            std::string line = text ? reinterpret_cast<const char*>(text) : "";
            if (line == "ok")
                continue;
            if (!problems.empty())
                problems += "; ";
            problems += line;
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int PrepareStatements() {
        int rc = sqlite3_prepare_v3(db, "SELECT value FROM kv WHERE key = ?1", -1,
                                    SQLITE_PREPARE_PERSISTENT, &get, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_prepare_v3(db,
                                    "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                    -1, SQLITE_PREPARE_PERSISTENT, &set, nullptr);
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_prepare_v3(db, "SELECT key, value FROM kv ORDER BY key", -1,
                                    SQLITE_PREPARE_PERSISTENT, &all, nullptr);
        }
        return rc;
    }

    int CreateSchema() {
        // One transaction, so a crash leaves either an empty file or a complete save.
        int rc = Exec("BEGIN IMMEDIATE");
        if (rc != SQLITE_OK)
            return rc;
        rc = Exec(
            "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
            "WITHOUT ROWID");
        if (rc == SQLITE_OK)
            rc = Exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
        if (rc == SQLITE_OK)
            rc = Exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
        if (rc == SQLITE_OK)
            rc = Exec("COMMIT");
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db))
            Exec("ROLLBACK");
        return rc;
    }

    static void BindKey(sqlite3_stmt* stmt, std::string_view key) {
        // A null pointer would bind SQL NULL; the empty key is still a key.
        sqlite3_bind_text(stmt, 1, key.data() ? key.data() : "", static_cast<int>(key.size()),
                          SQLITE_STATIC);
    }

    int Read(std::string_view key) {
        BindKey(get, key);
        int rc = sqlite3_step(get);
        sqlite3_int64 value = 0;
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_int64(get, 0);
        } else if (rc != SQLITE_DONE) {
            LogError("STORE: could not read " + Quoted(key) + " from " + where + ": " + Message());
        }
        sqlite3_reset(get);
        sqlite3_clear_bindings(get);
        // Only an outside edit can store something wider than 32 bits.
        if (value > INT_MAX)
            return INT_MAX;
        if (value < INT_MIN)
            return INT_MIN;
        return static_cast<int>(value);
    }

    bool Write(std::string_view key, int value) {
        if (batchDepth > 0 && batchFailed)
            return false;
        BindKey(set, key);
        sqlite3_bind_int(set, 2, value);
        int rc = sqlite3_step(set);
        sqlite3_reset(set);
        sqlite3_clear_bindings(set);
        if (rc == SQLITE_DONE)
            return true;
        lastRc = sqlite3_extended_errcode(db);
        // Outside a batch the caller tries again first and reports what is left.
        if (batchDepth == 0 && MayPass(lastRc))
            return false;
        LogError("STORE: could not save " + Quoted(key) + " = " + std::to_string(value) + " in " +
                 where + ": " + Message());
        // SQLite may already have rolled the whole transaction back; nothing more of this batch may
        // be written, or its later writes would commit on their own.
        if (batchDepth > 0)
            batchFailed = true;
        return false;
    }
};

namespace {

// A path SQLite is not handed at all: a folder, a device or pipe, a link to nothing, a file of
// another format.
std::optional<OpenError> RefusedBeforeOpening(const fs::path& path) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status))
        return OpenError{Failure::Damaged, "it is a folder, not a file"};
    // A device or pipe is someone's deliberate set-up, not a damaged save: leave it alone.
    if (fs::exists(status) && !fs::is_regular_file(status))
        return OpenError{Failure::Fatal, "it is not a regular file; give a path to a file"};
    if (fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(status))
        return OpenError{Failure::Damaged, "it is a symbolic link to nothing"};
    if (ReadHeader(path) == Header::Foreign)
        return OpenError{Failure::Damaged, "it is not a database"};
    return std::nullopt;
}

}  // namespace

std::optional<OpenError> Store::Impl::CheckSave(bool& hasTable) {
    // The first read: a hot rollback journal is played back here, a leftover WAL is recovered.
    std::string problems;
    int rc = Integrity(problems);
    if (rc != SQLITE_OK)
        return Failed(rc, "it cannot be read");
    if (!problems.empty())
        return OpenError{Failure::Damaged, "it is corrupt (" + problems.substr(0, 200) + ")"};

    std::string appId, objects, ours;
    rc = QueryText("PRAGMA application_id", appId);
    if (rc == SQLITE_OK)
        rc = QueryText("SELECT count(*) FROM sqlite_schema", objects);
    if (rc != SQLITE_OK)
        return Failed(rc, "it cannot be read");
    const bool fresh = appId == "0" && objects == "0";
    if (!fresh && appId != std::to_string(kApplicationId))
        return OpenError{Failure::Damaged, "it is a database of another program"};
    if (sqlite3_db_readonly(db, "main") == 1)
        return OpenError{Failure::Environment, "it cannot be written", SQLITE_READONLY};
    rc = QueryText("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'kv'", ours);
    if (rc != SQLITE_OK)
        return Failed(rc, "it cannot be read");
    hasTable = ours != "0";
    // Statements only compile here; a table that does not fit them is found before anything is
    // written to the file.
    if (hasTable && (rc = PrepareStatements()) != SQLITE_OK)
        return Failed(rc, "its table has the wrong shape", Failure::Damaged);
    return std::nullopt;
}

std::optional<OpenError> Store::Impl::SetUpJournal() {
    std::string mode;
    int rc = QueryText("PRAGMA journal_mode = WAL", mode);
    if (rc != SQLITE_OK)
        return Failed(rc, "its journal cannot be set up");
    if (mode != "wal") {
        LogWarning("STORE: " + where + " cannot use a write-ahead log here (journal mode " + mode +
                   "); saving goes on with a rollback journal");
    }
    rc = Exec("PRAGMA synchronous = FULL");
    if (rc == SQLITE_OK)
        rc = Exec("PRAGMA wal_autocheckpoint = 0");
    if (rc != SQLITE_OK)
        return Failed(rc, "it cannot be set up");
    return std::nullopt;
}

// Opens and checks the database at `path` without changing anything in a file that turns out to
// be damaged: no checkpoint on close, the journal mode switched only once the file has passed.
std::unique_ptr<Store::Impl> Store::Impl::TryOpen(const fs::path& path, OpenError& error) {
    if (auto refused = RefusedBeforeOpening(path)) {
        error = std::move(*refused);
        return nullptr;
    }
    auto impl = std::make_unique<Store::Impl>();
    impl->where = path.string();
    int rc = sqlite3_open_v2(path.c_str(), &impl->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
                             storefaults::VfsName());
    if (rc != SQLITE_OK) {
        error = impl->Failed(rc, "it cannot be opened");
        return nullptr;
    }
    sqlite3_busy_timeout(impl->db, kBusyTimeoutMs);
    sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The save is user-writable data: no schema tricks, no functions run from its schema.
    sqlite3_db_config(impl->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(impl->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

    bool hasTable = false;
    std::optional<OpenError> problem = impl->CheckSave(hasTable);
    if (!problem)
        problem = impl->SetUpJournal();
    if (!problem && !hasTable) {
        rc = impl->CreateSchema();
        if (rc == SQLITE_OK)
            rc = impl->PrepareStatements();
        if (rc != SQLITE_OK)
            problem = impl->Failed(rc, "it cannot be set up");
    }
    if (problem) {
        error = std::move(*problem);
        return nullptr;
    }
    // A sound save: closing it may checkpoint again.
    sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return impl;
}

// What a store running in memory needs to get its file back.
struct Store::Detached {
    std::string reason;                 // why the file is not written, for the log
    bool readable = false;              // its entries were read; false: never write to it this run
    std::map<std::string, int> loaded;  // the entries read from it at the start
    std::chrono::steady_clock::time_point lastTry;

    // A store in memory that keeps the file at `path`, which cannot be written now (`error`), and
    // plays on from `entries` (none when even reading it failed).
    static std::unique_ptr<Store> PlayOnInMemory(const fs::path& path, const OpenError& error,
                                                 std::optional<std::map<std::string, int>> entries);
};

namespace {

// The text of a path for a "file:" URI: '%', '?' and '#' would end or change it.
std::string UriPath(const fs::path& path) {
    std::string out = "file:";
    for (char c : fs::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789ABCDEF";
            out += '%';
            out += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            out += hex[static_cast<unsigned char>(c) & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

// The entries of a save that cannot be opened for writing, read without changing anything. The
// file as the last clean exit left it is enough when its log cannot be read (no space for the
// log's index, a read-only folder): a clean exit folds the log into the file.
std::optional<std::map<std::string, int>> ReadOnlyEntries(const fs::path& path, Failure& kind) {
    kind = Failure::Environment;
    const std::string uri = UriPath(path);
    for (const char* options : {"?mode=ro", "?mode=ro&immutable=1"}) {
        sqlite3* db = nullptr;
        sqlite3_stmt* stmt = nullptr;
        std::optional<std::map<std::string, int>> out;
        auto query = [&](const char* sql) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
            return sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        };
        int rc = sqlite3_open_v2((uri + options).c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_EXRESCODE,
                                 storefaults::VfsName());
        if (rc == SQLITE_OK)
            rc = query(
                "SELECT (SELECT application_id FROM pragma_application_id), "
                "(SELECT count(*) FROM sqlite_schema)");
        if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const int appId = sqlite3_column_int(stmt, 0);
            const int objects = sqlite3_column_int(stmt, 1);
            if (appId == 0 && objects == 0) {
                out.emplace();  // an empty database: nothing to keep yet
            } else if (appId != kApplicationId) {
                kind = Failure::Damaged;
            } else if ((rc = query("SELECT key, value FROM kv")) == SQLITE_OK) {
                std::map<std::string, int> entries;
                while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                    const sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
                    entries[key ? key : ""] = static_cast<int>(v > INT_MAX   ? INT_MAX
                                                               : v < INT_MIN ? INT_MIN
                                                                             : v);
                }
                if (rc == SQLITE_DONE)
                    out = std::move(entries);
            }
        }
        if (!out && rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE &&
            Classify(rc) == Failure::Damaged) {
            kind = Failure::Damaged;
        }
        sqlite3_finalize(stmt);
        sqlite3_close_v2(db);
        if (out || kind == Failure::Damaged)
            return out;
    }
    return std::nullopt;
}

}  // namespace

struct StoreTicket::State {
    std::function<void(StoreBatch&)> body;
    // Written by the writer before `done` is set, read by the store's thread after.
    int rc = SQLITE_OK;
    std::exception_ptr thrown;
    std::atomic<bool> done{false};
    // The store's thread only.
    bool settled = false;
    bool committed = false;
};

bool StoreTicket::done() const {
    return !state_ || state_->done.load(std::memory_order_acquire);
}

// One thread that runs the batches handed on, one at a time, in their order. It has the store's
// connection to itself while it runs one: the store's thread waits for it before using SQLite.
struct Store::Writer {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<StoreTicket::State>> queue;
    bool busy = false;
    bool stopping = false;
    // Finished but not yet settled on the store's thread, in order; the store's thread only.
    std::deque<std::shared_ptr<StoreTicket::State>> unsettled;
    std::thread thread;

    void Run(Store& store) {
        for (;;) {
            std::shared_ptr<StoreTicket::State> job;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopping || !queue.empty(); });
                if (queue.empty())
                    return;  // stopping, and everything handed on is done
                job = std::move(queue.front());
                queue.pop_front();
                busy = true;
            }
            try {
                job->rc = store.AttemptBatch(job->body);
            } catch (...) {
                job->thrown = std::current_exception();
            }
            job->body = nullptr;  // what it captured goes on this thread, before anyone is told
            {
                std::lock_guard lock(mutex);
                busy = false;
                job->done.store(true, std::memory_order_release);
            }
            changed.notify_all();
        }
    }

    void WaitIdle() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return queue.empty() && !busy; });
    }
};

Store::Store(std::unique_ptr<Impl> impl, fs::path path)
    : impl_(std::move(impl)), path_(std::move(path)) {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    // Made with the store, so that handing a batch on in play makes no thread and little memory.
    auto writer = std::make_unique<Writer>();
    try {
        Writer* running = writer.get();
        writer->thread = std::thread([this, running] { running->Run(*this); });
        writer_ = std::move(writer);
    } catch (const std::system_error& e) {
        LogWarning(std::string("STORE: no writer thread (") + e.what() +
                   "); batches handed on are saved at once");
    }
#endif
}

Store::~Store() {
    if (!writer_)
        return;
    // Everything handed on reaches the file before the connection closes.
    {
        std::lock_guard lock(writer_->mutex);
        writer_->stopping = true;
    }
    writer_->changed.notify_all();
    writer_->thread.join();
}

void Store::Drain() const {
    if (writer_)
        writer_->WaitIdle();
}

void Store::DrainAndSettle() {
    if (!writer_)
        return;
    writer_->WaitIdle();
    while (!writer_->unsettled.empty()) {
        std::shared_ptr<StoreTicket::State> job = std::move(writer_->unsettled.front());
        writer_->unsettled.pop_front();
        job->settled = true;  // only this loop settles a job the writer ran
        job->committed = !job->thrown && Settle(job->rc);
    }
}

StoreTicket Store::BatchInBackground(std::function<void(StoreBatch&)> body) {
    StoreTicket ticket;
    ticket.state_ = std::make_shared<StoreTicket::State>();
    StoreTicket::State& job = *ticket.state_;
    // Inside a Batch body the writer is idle (the batch waited for it) and the batch is open.
    // Without a writer (no threads: the browser build) the batch is saved at once.
    if (callerBatches_ > 0 || !writer_) {
        job.settled = true;
        try {
            job.committed = Batch(body);
        } catch (...) {
            job.thrown = std::current_exception();
        }
        job.done.store(true, std::memory_order_release);
        return ticket;
    }
    job.body = std::move(body);
    writer_->unsettled.push_back(ticket.state_);
    {
        std::lock_guard lock(writer_->mutex);
        writer_->queue.push_back(ticket.state_);
    }
    writer_->changed.notify_all();
    return ticket;
}

bool Store::Wait(const StoreTicket& ticket) {
    StoreTicket::State* job = ticket.state_.get();
    if (!job)
        return false;
    if (!job->settled)
        DrainAndSettle();
    if (job->thrown) {
        std::exception_ptr thrown = std::exchange(job->thrown, nullptr);
        std::rethrow_exception(thrown);
    }
    return job->committed;
}

std::unique_ptr<Store> Store::Detached::PlayOnInMemory(
    const fs::path& path, const OpenError& error,
    std::optional<std::map<std::string, int>> entries) {
    const std::string where = path.string();
    auto detached = std::make_unique<Detached>();
    detached->reason = error.reason;
    detached->readable = entries.has_value();
    if (entries)
        detached->loaded = *entries;
    detached->lastTry = std::chrono::steady_clock::now();
    auto memory = OpenInMemory();
    auto store = std::unique_ptr<Store>(new Store(std::move(memory->impl_), path));
    for (const auto& [key, value] : detached->loaded) store->impl_->Write(key, value);
    store->impl_->where = where + " (kept in memory)";
    const std::string why = Reason(error.rc);
    if (entries) {
        LogWarning("STORE: the save file " + where + " cannot be written (" + error.reason +
                   "); left as it is, its " + std::to_string(entries->size()) +
                   " entries are played on in memory and saved to it once it can be written");
        store->Notify("Progress is not being saved (" + why +
                      "); it will be once the problem is fixed");
    } else {
        LogWarning("STORE: the save file " + where + " cannot be read (" + error.reason +
                   "); left as it is, and this run keeps its progress in memory only");
        store->Notify("Progress cannot be saved (" + why + ")");
    }
    store->detached_ = std::move(detached);
    return store;
}

Result<std::unique_ptr<Store::Impl>> Store::Impl::ReplaceUnusable(const fs::path& path,
                                                                  const std::string& reason) {
    const std::string where = path.string();
    auto moved = MoveAside(path, DamagedStamp());
    if (!moved) {
        return Error{"STORE: the save file " + where + " is unusable (" + reason +
                     ") and could not be moved aside: " + moved.error()};
    }
    std::string sides;
    for (const fs::path& side : moved->sideFiles) {
        sides += (sides.empty() ? " (with " : ", ") + side.filename().string();
    }
    if (!sides.empty())
        sides += ")";
    LogWarning("STORE: the save file " + where + " was unusable (" + reason + "); moved it to " +
               moved->to.string() + sides + " and started a fresh save");

    OpenError again{Failure::Fatal, ""};
    if (auto impl = TryOpen(path, again))
        return impl;
    return Error{"STORE: cannot create a fresh save file at " + where +
                 " after moving the unusable one to " + moved->to.string() + ": " + again.reason};
}

namespace {

// The save file or any of its side files is there (a link to nothing counts).
bool AnySaveFilePresent(const fs::path& path) {
    std::error_code ec;
    bool present = fs::exists(fs::symlink_status(path, ec));
    for (std::string_view suffix : kStoreSideSuffixes) {
        present = present || fs::exists(fs::symlink_status(SideFile(path, suffix), ec));
    }
    return present;
}

}  // namespace

Result<std::unique_ptr<Store>> Store::Open(const fs::path& path) {
    const std::string where = path.string();
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            return Error{"STORE: cannot create the folder for the save file " + where + ": " +
                         ec.message() + "; check that the folder can be created"};
        }
    }

    OpenError error{Failure::Fatal, ""};
    const SideFiles before(path);
    if (auto orphan = OrphanLog(path)) {
        error = {Failure::Damaged, *orphan};
    } else if (auto impl = Impl::TryOpen(path, error)) {
        return std::unique_ptr<Store>(new Store(std::move(impl), path));
    }
    if (error.kind == Failure::Environment)
        before.RemoveNewOnes();

    const bool present = AnySaveFilePresent(path);
    if (error.kind == Failure::Busy) {
        return Error{"STORE: the save file " + where + " is in use by another process (" +
                     error.reason + "); close the other copy of the game"};
    }

    if (error.kind == Failure::Environment && fs::is_regular_file(path, ec)) {
        // The file may well be sound: keep it, play on in memory, write it again when possible.
        Failure readKind = Failure::Environment;
        auto entries = ReadOnlyEntries(path, readKind);
        before.RemoveNewOnes();
        if (readKind != Failure::Damaged)
            return Detached::PlayOnInMemory(path, error, std::move(entries));
        error = {Failure::Damaged, "it is not a save of this game"};
    }
    if (error.kind == Failure::Environment && !fs::is_regular_file(path, ec))
        error.kind = Failure::Fatal;

    if (error.kind == Failure::Fatal || !present) {
        return Error{"STORE: cannot open the save file " + where + ": " + error.reason +
                     "; check the folder's permissions"};
    }
    auto fresh = Impl::ReplaceUnusable(path, error.reason);
    if (!fresh)
        return Error{fresh.error()};
    return std::unique_ptr<Store>(new Store(std::move(fresh.value()), path));
}

std::unique_ptr<Store> Store::OpenInMemory() {
    auto impl = std::make_unique<Impl>();
    impl->where = "the in-memory store";
    int rc =
        sqlite3_open_v2(":memory:", &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = impl->CreateSchema();
    if (rc == SQLITE_OK)
        rc = impl->PrepareStatements();
    if (rc != SQLITE_OK) {
        // Only an allocation failure gets here; there is nothing left to fall back to.
        LogError("STORE: cannot create an in-memory store: " + impl->Message());
        std::abort();
    }
    return std::unique_ptr<Store>(new Store(std::move(impl), {}));
}

int Store::GetInt(std::string_view key) const {
    Drain();
    return impl_->Read(key);
}

bool Store::SetInt(std::string_view key, int value) {
    DrainAndSettle();
    Impl& s = *impl_;
    if (s.batchDepth > 0)
        return s.Write(key, value);
    // On its own a write is its own transaction, and an I/O error on its sync may pass.
    return Commit([&] { return s.Write(key, value) ? SQLITE_OK : s.lastRc; },
                  "saving " + Quoted(key) + " = " + std::to_string(value));
}

bool Store::Commit(const std::function<int()>& attempt, const std::string& what) {
    return Settle(Attempt(attempt, what));
}

int Store::Attempt(const std::function<int()>& attempt, const std::string& what) {
    const std::string& where = impl_->where;
    int rc = attempt();
    for (int pauseMs : kRetryPauseMs) {
        if (rc == SQLITE_OK || !MayPass(rc))
            break;
        LogWarning("STORE: " + what + " in " + where + " failed (" + Reason(rc) +
                   "); trying again");
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        rc = attempt();
    }
    if (rc != SQLITE_OK) {
        LogError("STORE: " + what + " in " + where + " was not saved (" + Reason(rc) +
                 "); none of its writes were kept");
    }
    return rc;
}

bool Store::Settle(int rc) {
    if (rc != SQLITE_OK) {
        Failed(Reason(rc));
        return false;
    }
    lastFailure_.clear();
    if (detached_) {
        TryReattach(false);
    } else {
        Committed();
    }
    return true;
}

int StoreBatch::GetInt(std::string_view key) const {
    return store_.impl_->Read(key);
}

void StoreBatch::SetInt(std::string_view key, int value) {
    store_.impl_->Write(key, value);
}

bool Store::saving() const {
    return !path_.empty() && !detached_;
}

void Store::Notify(std::string text) {
    ++notice_.serial;
    notice_.text = std::move(text);
}

void Store::Failed(const std::string& reason) {
    lastFailure_ = reason;
    Notify("could not save: " + reason);
}

void Store::TryReattach(bool now) {
    if (!detached_ || !detached_->readable || impl_->batchDepth > 0)
        return;
    const auto clock = std::chrono::steady_clock::now();
    if (!now && clock - detached_->lastTry < kReattachInterval)
        return;
    detached_->lastTry = clock;

    OpenError error{Failure::Fatal, ""};
    const SideFiles sides(path_);
    std::unique_ptr<Impl> file = OrphanLog(path_) ? nullptr : Impl::TryOpen(path_, error);
    if (!file) {
        sides.RemoveNewOnes();
        Log(LogLevel::Debug,
            "STORE: " + path_.string() + " still cannot be written: " + error.reason);
        return;
    }
    // This run's own changes go on top of what the file holds now.
    std::map<std::string, int> changes;
    for (const auto& [key, value] : All()) {
        auto it = detached_->loaded.find(key);
        if (it == detached_->loaded.end() || it->second != value)
            changes[key] = value;
    }
    if (file->Exec("BEGIN IMMEDIATE") != SQLITE_OK)
        return;
    file->batchDepth = 1;
    bool ok = true;
    for (const auto& [key, value] : changes) ok = ok && file->Write(key, value);
    file->batchDepth = 0;
    if (!ok || file->Exec("COMMIT") != SQLITE_OK) {
        if (!sqlite3_get_autocommit(file->db))
            file->Exec("ROLLBACK");
        return;
    }
    impl_ = std::move(file);
    detached_.reset();
    LogInfo("STORE: the save file " + path_.string() + " can be written again; saved the " +
            std::to_string(changes.size()) + " entries this run changed");
    Notify("Progress saved again");
    Committed();
}

bool Store::Batch(const std::function<void(StoreBatch&)>& body) {
    struct Inside {
        int& depth;
        explicit Inside(int& d) : depth(d) { ++depth; }
        ~Inside() { --depth; }
    };
    if (callerBatches_ == 0) {
        DrainAndSettle();
        Inside inside(callerBatches_);
        const int rc = AttemptBatch(body);
        return Settle(rc);
    }
    Impl& s = *impl_;
    Inside inside(callerBatches_);
    StoreBatch batch(*this);
    {
        // A savepoint, so that a nested body that throws undoes its own writes even when the outer
        // body catches the exception and goes on. Its name is ours, never the caller's text.
        const std::string name = "nested" + std::to_string(s.batchDepth);
        if (!s.batchFailed && s.Exec(("SAVEPOINT " + name).c_str()) != SQLITE_OK) {
            LogError("STORE: could not start a nested batch in " + s.where + ": " + s.Message());
            s.lastRc = sqlite3_extended_errcode(s.db);
            s.batchFailed = true;
        }
        ++s.batchDepth;
        try {
            body(batch);
        } catch (...) {
            --s.batchDepth;
            if (!s.batchFailed && (s.Exec(("ROLLBACK TO " + name).c_str()) != SQLITE_OK ||
                                   s.Exec(("RELEASE " + name).c_str()) != SQLITE_OK)) {
                s.batchFailed = true;
            }
            throw;
        }
        --s.batchDepth;
        if (!s.batchFailed && s.Exec(("RELEASE " + name).c_str()) != SQLITE_OK)
            s.batchFailed = true;
        return !s.batchFailed;
    }
}

int Store::AttemptBatch(const std::function<void(StoreBatch&)>& body) {
    Impl& s = *impl_;
    StoreBatch batch(*this);
    auto rollback = [&] {
        s.batchDepth = 0;
        if (!sqlite3_get_autocommit(s.db))
            s.Exec("ROLLBACK");
    };
    // Runs the body once in its own transaction: SQLITE_OK when it committed.
    auto attempt = [&]() -> int {
        if (s.Exec("BEGIN IMMEDIATE") != SQLITE_OK) {
            const int rc = sqlite3_extended_errcode(s.db);
            LogError("STORE: could not start a batch in " + s.where + ": " + s.Message());
            return rc;
        }
        s.batchDepth = 1;
        s.batchFailed = false;
        try {
            body(batch);
        } catch (...) {
            rollback();
            throw;
        }
        if (s.batchFailed) {
            rollback();
            return s.lastRc == SQLITE_OK ? SQLITE_ERROR : s.lastRc;
        }
        s.batchDepth = 0;
        if (s.Exec("COMMIT") != SQLITE_OK) {
            // A failed commit in WAL mode is not seen by anyone: the log's index only takes the
            // frames once they are synced. Rolled back, the batch can run again from the start.
            const int rc = sqlite3_extended_errcode(s.db);
            LogError("STORE: could not save a batch in " + s.where + ": " + s.Message());
            rollback();
            return rc;
        }
        return SQLITE_OK;
    };

    return Attempt(attempt, "a batch");
}

void Store::Checkpoint() {
    DrainAndSettle();
    if (impl_->batchDepth > 0 || path_.empty())
        return;
    if (detached_) {
        TryReattach(true);
        if (detached_)
            return;
    }
    int rc =
        sqlite3_wal_checkpoint_v2(impl_->db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // Busy means another connection is reading; the next scene load tries again.
        Log((rc & 0xff) == SQLITE_BUSY ? LogLevel::Debug : LogLevel::Warning,
            "STORE: checkpoint of " + impl_->where + " did not finish: " + impl_->Message());
        return;
    }
    Committed();
}

std::map<std::string, int> Store::All() const {
    Drain();
    std::map<std::string, int> out;
    sqlite3_stmt* all = impl_->all;
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        std::string text(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(all, 0)));
        sqlite3_int64 value = sqlite3_column_int64(all, 1);
        out[std::move(text)] = static_cast<int>(value > INT_MAX   ? INT_MAX
                                                : value < INT_MIN ? INT_MIN
                                                                  : value);
    }
    if (rc != SQLITE_DONE)
        LogError("STORE: could not list " + impl_->where + ": " + impl_->Message());
    sqlite3_reset(all);
    return out;
}

Status Store::CheckIntegrity() const {
    Drain();
    std::string problems;
    int rc = impl_->Integrity(problems);
    if (rc != SQLITE_OK)
        return Error{"integrity check of " + impl_->where + " failed: " + impl_->Message()};
    if (!problems.empty())
        return Error{impl_->where + " is corrupt: " + problems};
    return Status::Ok();
}

Store& Store::Of(Engine& engine) {
    if (Store* store = engine.Get<Store>())
        return *store;
    LogWarning(
        "STORE: no save file is open; using a temporary in-memory store, so nothing is kept");
    return engine.Own(OpenInMemory());
}

fs::path DefaultStorePath() {
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string fromPasswd;
        if (!home || !*home) {
            struct passwd entry {};
            struct passwd* found = nullptr;
            std::vector<char> buffer(16384);
            if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
                found->pw_dir) {
                fromPasswd = found->pw_dir;
            }
            home = fromPasswd.c_str();
        }
        // Without any home folder the save goes next to the working folder rather than nowhere.
        std::error_code ec;
        base =
            *home ? fs::path(home) / ".local" / "share" : fs::current_path(ec) / ".local" / "share";
    }
    return base / "stuntline" / "save.db";
}

}  // namespace sl
