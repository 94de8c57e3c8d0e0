#pragma once
// engine/store: the persistent key-value store of 32-bit integers behind the saved game state.
//
// Owns: the save file (SQLite in WAL mode, synchronous FULL), its recovery when damaged, the
// process-wide current store, and the default save location.
// Rules: a write is on disk when SetInt (or a Batch) returns; values only ever go to SQLite as
// bound parameters; no automatic WAL checkpoints (the engine calls Checkpoint() at scene loads);
// a damaged file is moved aside, never rewritten in place. SQLite types never leave Store.cpp.
// Main thread only, like the game code that uses it.
#include <engine/core/Result.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace sl {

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

class Store {
public:
    // Opens the save file at `path`, creating it and its parent folders when missing. A file that is
    // not a database, is corrupt, belongs to another program or cannot be opened is moved aside
    // (with its -wal/-shm/-journal side files) under a new name, one "STORE: " warning names both
    // paths, and a fresh empty store takes its place. An error comes back only when no store can be
    // made at `path` at all (the folder cannot be created or written, the file is locked by another
    // running process, or the damaged file cannot be moved); the caller can fall back to
    // OpenInMemory().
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
    // "STORE: " error) when the write could not be saved; the old value then stays.
    bool SetInt(std::string_view key, int value);

    // Runs `body` in one transaction and commits its writes together, in their order. When the body
    // throws, everything it wrote is rolled back and the exception goes on to the caller. A Batch
    // started inside another joins the outer one. Returns true when the writes were committed
    // (a nested batch returns true; the outer one decides).
    bool Batch(const std::function<void(StoreBatch&)>& body);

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

    // The store game code uses. When the application (or a test fixture) has set none, this is a
    // process-wide in-memory store, announced once with a "STORE: " warning: game code never has to
    // test for a missing store, and nothing it writes then outlives the process.
    static Store& Current();
    // Sets the current store (nullptr: back to the in-memory fallback). The caller keeps ownership;
    // destroying the current store unsets it, so Current() never dangles.
    static void SetCurrent(Store* store);

private:
    struct Impl;
    friend class StoreBatch;
    Store(std::unique_ptr<Impl> impl, std::filesystem::path path);

    void Committed() const {
        if (onCommitted_) onCommitted_();
    }

    std::unique_ptr<Impl> impl_;
    std::filesystem::path path_;
    std::function<void()> onCommitted_;
};

// The save file's default place by the XDG rules: $XDG_DATA_HOME (when set and absolute) or
// ~/.local/share, then stuntline/save.db.
std::filesystem::path DefaultStorePath();

}  // namespace sl
