#pragma once
// engine/store: the persistent key-value store of 32-bit integers behind the saved game state.
//
// Owns: the save file (SQLite in WAL mode, synchronous FULL), its recovery when damaged, the
// process-wide current store, and the default save location.
// Rules: a write is on disk when SetInt (or a Batch) returns; values only ever go to SQLite as
// bound parameters; no automatic WAL checkpoints (the engine calls Checkpoint() at scene loads);
// a damaged file is moved aside, never rewritten in place. SQLite types never leave Store.cpp.
// Main thread only, like the game code that uses it; a batch handed on with BatchInBackground
// runs on the store's own writer thread, and every other call waits for those handed on before it.
#include <engine/core/Result.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace sl {

class Engine;

class Store;

// Reads and writes inside one transaction: reads see the batch's earlier writes, and the writes
// reach the disk together or not at all. Only valid inside the Batch body it was handed to.
class StoreBatch {
  public:
    int GetInt(std::string_view key) const;
    void SetInt(std::string_view key, int value);

  private:
    friend class Store;
    explicit StoreBatch(Store& store) : store_(store) {}
    Store& store_;
};

// A batch handed to the store's writer thread (Store::BatchInBackground). Copies share one batch.
class StoreTicket {
  public:
    StoreTicket() = default;
    // True once the writer has committed the batch or given up on it (and for an empty ticket);
    // Store::Wait then gives the outcome without waiting.
    bool done() const;
    bool empty() const { return !state_; }

  private:
    friend class Store;
    struct State;
    std::shared_ptr<State> state_;
};

class Store {
  public:
    // Opens the save file at `path`, creating it and its parent folders when missing.
    //
    // Only a file that is damaged is moved aside: one that is not a database (whatever its size,
    // one byte included), is another program's, fails its integrity check, or is a folder. It goes
    // (with its -wal/-shm/-journal side files) to a new name, one "STORE: " warning names both
    // paths, and a fresh empty store takes its place.
    //
    // A sound file that the environment keeps from being used (a full disk, an I/O error, a
    // read-only file, no permission) stays where it is: the store reads what it can from it and
    // runs in memory from there (saving() is false, one "STORE: " warning and a notice() say so),
    // and writes the run's changes into the file once it can be written again (tried at most every
    // few seconds on a write, and at every Checkpoint()). A file that cannot even be read is left
    // untouched for the whole run.
    //
    // An error comes back only when no store can be made at `path` at all (the folder cannot be
    // created, the file is locked by another running process, it is a device or pipe, or a
    // damaged file cannot be moved); the caller can fall back to OpenInMemory().
    static Result<std::unique_ptr<Store>> Open(const std::filesystem::path& path);

    // A store that lives only as long as the object: for tests and as a last resort when no save
    // file can be opened.
    static std::unique_ptr<Store> OpenInMemory();

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The stored value, or 0 for a key that was never written. A read error is logged and gives 0.
    int GetInt(std::string_view key) const;

    // Creates or overwrites the entry in its own transaction, synced to disk before it returns.
    // Inside a Batch body the write joins that batch instead. Returns false (after logging a
    // "STORE: " error and setting notice()) when the write could not be saved; the old value then
    // stays. A failure that may pass (an I/O error) is retried a few times first.
    bool SetInt(std::string_view key, int value);

    // Runs `body` in one transaction and commits its writes together, in their order. When the body
    // throws, everything it wrote is rolled back and the exception goes on to the caller. A Batch
    // started inside another joins the outer one. Returns true when the writes were committed
    // (a nested batch returns true; the outer one decides).
    //
    // When the commit fails with an error that may pass (an I/O error on a sync), the whole batch
    // is rolled back and run again from its first read, a few times with a short pause between;
    // so the body may run more than once and must only read and write through the StoreBatch.
    // A batch that still fails keeps none of its writes, logs a "STORE: " error and sets notice().
    bool Batch(const std::function<void(StoreBatch&)>& body);

    // The same transaction as Batch, run and synced on the store's writer thread so that the
    // caller's frame does not wait for SQLite or the disk. `body` runs on that thread: it must
    // only read and write through the StoreBatch and use what it captured by value. Batches
    // handed on commit in the order they were handed on, and every other call on the store
    // (reads included) first waits for those handed on before it, so no read or write is ever
    // reordered around them; the destructor waits for them too, so a batch handed on just before
    // a quit is on disk when the store goes. Where there are no threads (the browser build), and
    // inside a Batch body (which it joins), it runs at once. The outcome is known once the
    // ticket is done(): see Wait.
    StoreTicket BatchInBackground(std::function<void(StoreBatch&)> body);

    // The outcome of a batch handed on, as Batch gives it (true: committed), waiting for the writer
    // when the ticket is not done yet. A failure is logged by the writer and sets notice() and
    // lastFailure() here (or at the next write, whichever comes first), on the calling thread; what
    // the body threw is thrown again from here. Asking again gives the same answer (an empty ticket
    // gives false) and throws nothing more.
    bool Wait(const StoreTicket& ticket);

    // False while writes stay in memory: an in-memory store, or a save file that cannot be written
    // for now (see Open).
    bool saving() const;

    // What the player should be told about saving, newest first: "could not save: disk full" after
    // a failed write, or that progress is kept in memory only. `serial` grows with every new
    // notice (0: none yet), so a display can tell a new one from the one it showed.
    struct Notice {
        uint64_t serial = 0;
        std::string text;
    };
    const Notice& notice() const { return notice_; }

    // Why the last write or batch failed, in a few words ("disk full", "disk error", "the save
    // file is read-only"); empty after one that succeeded.
    const std::string& lastFailure() const { return lastFailure_; }

    // Moves the write-ahead log into the database file and empties it. Skipped inside a Batch.
    void Checkpoint();

    // Runs after every write, batch and checkpoint that reached the file. Where the file system
    // keeps files in memory until it is told to hand them on (a browser page's), the platform
    // layer flushes the save from here; elsewhere nothing needs it.
    void SetOnCommitted(std::function<void()> callback) { onCommitted_ = std::move(callback); }

    // Every entry, for dumps and tests.
    std::map<std::string, int> All() const;

    // Runs SQLite's full integrity check: ok, or the problems it lists.
    Status CheckIntegrity() const;

    // The save file; empty for an in-memory store.
    const std::filesystem::path& path() const { return path_; }

    // The engine's store, the one game code uses: the one the application (or a test) lent it
    // with `engine.Provide<Store>(store)` (the lender keeps it alive while lent), else an
    // in-memory store the engine makes and owns, announced once with a "STORE: " warning: game
    // code never has to test for a missing store, and nothing it writes then outlives the engine.
    static Store& Of(Engine& engine);

  private:
    struct Impl;
    struct Detached;
    struct Writer;
    friend class StoreBatch;
    Store(std::unique_ptr<Impl> impl, std::filesystem::path path);

    void Committed() const {
        if (onCommitted_)
            onCommitted_();
    }
    void Failed(const std::string& reason);
    void Notify(std::string text);
    // The tail a single write and a batch share: `attempt` (SQLITE_OK when it committed) is run
    // again after short pauses while its failure may pass; then the failure is reported, or the
    // commit announced. `what` names it in the log ("saving \"Coins\"", "a batch").
    bool Commit(const std::function<int()>& attempt, const std::string& what);
    // Commit's two halves: the attempts (any thread, the log only), then what the outcome `rc`
    // means for the notice, the failure and the commit callback (the main thread).
    int Attempt(const std::function<int()>& attempt, const std::string& what);
    bool Settle(int rc);
    // The body of Batch outside any batch: its attempts, without settling them.
    int AttemptBatch(const std::function<void(StoreBatch&)>& body);
    // Waits until the writer has nothing left (const: reads wait too).
    void Drain() const;
    // Drain, then settles what the writer finished, in the order it was handed on.
    void DrainAndSettle();
    // While detached: writes what this run changed into the file once it can be written.
    void TryReattach(bool now);

    std::unique_ptr<Impl> impl_;
    std::filesystem::path path_;
    std::unique_ptr<Detached> detached_;
    Notice notice_;
    std::string lastFailure_;
    std::function<void()> onCommitted_;
    std::unique_ptr<Writer> writer_;  // made with the store; none without threads
    int callerBatches_ = 0;           // Batch calls open on the store's thread
};

// The save file's default place by the XDG rules: $XDG_DATA_HOME (when set and absolute) or
// ~/.local/share, then stuntline/save.db.
std::filesystem::path DefaultStorePath();

}  // namespace sl
