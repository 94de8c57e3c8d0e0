// Damaged, foreign and half-written save files: each is either recovered by SQLite or moved aside
// with one log line, never rewritten in place, and the store works afterwards.
#include <engine/core/Log.h>
#include <engine/store/DamagedFile.h>
#include <engine/store/Store.h>
#include <tests/engine/store/StoreTestDir.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <optional>
#include <random>
#include <set>

namespace sl {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::StoreTestDir;
using test::WithSuffix;
using test::WriteBytes;

using Entries = std::map<std::string, int>;
// Suffixes SQLite adds to a database's name for its write-ahead log, shared-memory index and
// rollback journal. The damage test snapshots these files beside the save and DamagedBase strips
// the same suffixes, so both agree on what belongs to one set.
const std::string kSides[] = {"-wal", "-shm", "-journal"};

// Returns null after recording a non-fatal failure, since the ASSERT macros cannot be used in a
// function that returns a value. Callers must check the pointer before using it.
std::unique_ptr<Store> OpenOrFail(const fs::path& path) {
    auto opened = Store::Open(path);
    if (!opened.ok()) {
        ADD_FAILURE() << opened.error();
        return nullptr;
    }
    return std::move(opened).value();
}

// A closed save with these entries (closing folds the log into the file).
void MakeSave(const fs::path& path, const Entries& entries) {
    auto store = OpenOrFail(path);
    if (!store)
        return;
    for (const auto& [key, value] : entries) store->SetInt(key, value);
}

// A save big enough to span many pages.
Entries ManyEntries() {
    Entries entries;
    // Keys are 44 to 46 characters long, so 400 of them hold about 18,000 bytes of text. That is
    // more than four pages of 4096 bytes, which guarantees the third page that the scribbling case
    // overwrites.
    for (int i = 0; i < 400; ++i) entries["Key" + std::to_string(i) + std::string(40, 'x')] = i;
    return entries;
}

std::string Garbage(size_t size, unsigned seed) {
    // The fixed seed makes the bytes the same on every run, so a failing case can be repeated
    // exactly.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

// What a crash leaves: the files of a live store whose A and B are checkpointed into the database
// file and whose C lives only in the log. Copies only the files named by `suffixes`.
void MakeCrashImage(const fs::path& save, std::initializer_list<const char*> suffixes) {
    // The live store sits in a subfolder, out of reach of DamagedBase, which lists only the top
    // folder. It must still be open while its files are copied, because closing it would fold C
    // into the database file and leave no crash to imitate.
    const fs::path live = save.parent_path() / "live" / "save.db";
    auto store = OpenOrFail(live);
    if (!store)
        return;
    store->SetInt("A", 1);
    store->SetInt("B", 2);
    store->Checkpoint();
    store->SetInt("C", 3);
    for (const char* suffix : suffixes)
        fs::copy_file(WithSuffix(live, suffix), WithSuffix(save, suffix));
}

void Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << (message ? message : "?");
    }
    // The message stays null when the statement succeeds, and sqlite3_free accepts null, so both
    // paths can end here.
    sqlite3_free(message);
}

// A save in rollback-journal mode whose process died inside a big transaction: changed pages are
// already in the file and the journal that undoes them is hot.
void MakeHotJournal(const fs::path& save, bool withSave = true) {
    // With withSave false the caller must already have put a file at this path, because file_size
    // throws when there is none. The child then creates the table inside its own unfinished
    // transaction, and its UPDATE matches no row.
    if (withSave)
        MakeSave(save, {{"A", 1}});
    const auto sizeBefore = fs::file_size(save);
    // MakeSave has closed its store by now, so no SQLite connection is carried across the fork.
    // The child opens its own and leaves through _exit, because a normal close would roll the
    // transaction back and remove the journal.
    pid_t child = ::fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(save.c_str(), &db);
        // The journal mode has to change before BEGIN, as SQLite cannot leave WAL mode inside a
        // transaction. A cache of only ten pages forces changed pages into the file before any
        // commit.
        sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 10; BEGIN", nullptr,
                     nullptr, nullptr);
        sqlite3_exec(
            db, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value INTEGER) WITHOUT ROWID",
            nullptr, nullptr, nullptr);
        sqlite3_exec(db, "UPDATE kv SET value = 2 WHERE key = 'A'", nullptr, nullptr, nullptr);
        // Each key is over 200 characters, so the rows amount to more than 600,000 bytes, far
        // beyond what ten cached pages can hold.
        for (int i = 0; i < 3000; ++i) {
            std::string sql = "INSERT INTO kv VALUES('spill" + std::to_string(i) +
                              std::string(200, 'y') + "', 1)";
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        }
        ::_exit(0);  // no commit, no close
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Without both of these the case would not show what it claims to.
    EXPECT_GT(fs::file_size(WithSuffix(save, "-journal")), 0u);
    // Nothing was committed, so growth of the file can only come from pages spilled in
    // mid-transaction.
    EXPECT_GT(fs::file_size(save), sizeBefore) << "the transaction did not spill into the file";
}

// Another program's database, in WAL mode with rows still only in its log.
void MakeForeignDatabase(const fs::path& save) {
    sqlite3* db = nullptr;
    sqlite3_open(save.c_str(), &db);
    // The last connection to close a WAL database normally checkpoints it and deletes the log.
    // Turning that off is what keeps the second row in the log after sqlite3_close.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Exec(db,
         "PRAGMA journal_mode = WAL; CREATE TABLE users(name TEXT); INSERT INTO users "
         "VALUES('ann')");
    // The checkpoint moves the table and 'ann' into the database file and empties the log, then
    // 'bob' goes to the log alone. CountUsers therefore finds 2 rows with the log present and 1
    // without it.
    Exec(db, "PRAGMA wal_checkpoint(TRUNCATE); INSERT INTO users VALUES('bob')");
    sqlite3_close(db);
}

// Gives -1 when the file cannot be opened or the query fails, so an unreadable database is never
// mistaken for an empty table. Opening read-only also keeps SQLite from creating a missing file.
int CountUsers(const fs::path& db) {
    sqlite3* conn = nullptr;
    int count = -1;
    if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            conn, "SELECT count(*) FROM users",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = std::atoi(values[0]);
                // Any value other than zero would make sqlite3_exec abort the query.
                return 0;
            },
            &count, nullptr);
    }
    sqlite3_close(conn);
    return count;
}

using test::AsOrdinaryUser;

// Either accepts both results. If the file was moved, the checks for moved files still apply; if
// not, its entries are not compared, but the store must still be sound and writable.
enum class Outcome { Recovered, MovedAside, Either };

// One way of damaging a save and what must come of it. `make` receives a path in a fresh folder
// where no save exists yet. `kept` is compared only for Recovered, and `checkMoved` gets the new
// base name, without a side-file suffix.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path& save)> make;
    Outcome outcome;
    Entries kept;                                           // what a recovered store holds
    std::function<void(const fs::path& moved)> checkMoved;  // extra checks on the moved file
    bool asOrdinaryUser = false;
};

std::vector<DamageCase> DamageCases() {
    return {
        {"empty file (a valid, empty database)",
         [](const fs::path& s) { WriteBytes(s, ""); },
         Outcome::Recovered,
         {}},
        {"garbage bytes", [](const fs::path& s) { WriteBytes(s, Garbage(8192, 7)); },
         Outcome::MovedAside},
        {"short text file", [](const fs::path& s) { WriteBytes(s, "this is not a database\n"); },
         Outcome::MovedAside},
        {"truncated database",
         [](const fs::path& s) {
             MakeSave(s, ManyEntries());
             // Half of this file is still more than one page, so the header and schema at its
             // start survive and it continues to look like a database. The damage lies in the
             // pages that are gone.
             fs::resize_file(s, fs::file_size(s) / 2);
         },
         Outcome::MovedAside},
        {"database with a scribbled page",
         [](const fs::path& s) {
             MakeSave(s, ManyEntries());
             std::string bytes = ReadBytes(s);
             // With 4096-byte pages this overwrites bytes 8192 to 12287, the third page. The first
             // page stays intact, so the file is recognisable as a database and the damage shows
             // only further in.
             std::fill(bytes.begin() + 2 * 4096, bytes.begin() + 3 * 4096, '\x5a');
             WriteBytes(s, bytes);
         },
         Outcome::MovedAside},
        {"crash image with its log (recovered from the WAL)",
         [](const fs::path& s) {
             MakeCrashImage(s, {"", "-wal", "-shm"});
         },
         Outcome::Recovered,
         {{"A", 1}, {"B", 2}, {"C", 3}}},
        {"crash image whose log was deleted (keeps what was checkpointed)",
         [](const fs::path& s) { MakeCrashImage(s, {""}); },
         Outcome::Recovered,
         {{"A", 1}, {"B", 2}}},
        {"crash image with a scrambled shared-memory index (rebuilt)",
         [](const fs::path& s) {
             MakeCrashImage(s, {"", "-wal", "-shm"});
             // The garbage has the same size as the index it replaces. The index holds nothing
             // that cannot be derived from the log, which is why C is still expected.
             WriteBytes(WithSuffix(s, "-shm"), Garbage(fs::file_size(WithSuffix(s, "-shm")), 11));
         },
         Outcome::Recovered,
         {{"A", 1}, {"B", 2}, {"C", 3}}},
        {"sound database beside a log of garbage (ignored)",
         [](const fs::path& s) {
             MakeSave(s, {{"A", 1}, {"B", 2}});
             // SQLite accepts log frames only behind a valid header and matching checksums, so
             // random bytes count as an empty log and the database file stands alone.
             WriteBytes(WithSuffix(s, "-wal"), Garbage(8192, 3));
         },
         Outcome::Recovered,
         {{"A", 1}, {"B", 2}}},
        {"log left without its database",
         [](const fs::path& s) {
             // The empty suffix is left out, so save.db itself does not exist. Only side files are
             // moved, and DamagedBase has to derive the base name from them.
             MakeCrashImage(s, {"-wal", "-shm"});
         },
         Outcome::MovedAside},
        {"log beside an empty database file",
         [](const fs::path& s) {
             MakeCrashImage(s, {"-wal"});
             // An empty file alone is accepted as a new database, as the first case shows. The log
             // beside it is what makes the difference here.
             WriteBytes(s, "");
         },
         Outcome::MovedAside},
        {"rollback journal beside an empty file (a crash while creating the save)",
         [](const fs::path& s) {
             // The journal is made for another empty file and copied over, so the save stays at
             // zero bytes. Since the journal records a database that began with no pages, rolling
             // it back leaves an empty store.
             const fs::path other = s.parent_path() / "other.db";
             WriteBytes(other, "");
             MakeHotJournal(other, false);
             WriteBytes(s, "");
             fs::copy_file(WithSuffix(other, "-journal"), WithSuffix(s, "-journal"));
         },
         Outcome::Recovered,
         {}},
        {"hot rollback journal (rolled back)",
         [](const fs::path& s) { MakeHotJournal(s); },
         Outcome::Recovered,
         {{"A", 1}}},
        {"hot rollback journal deleted",
         [](const fs::path& s) {
             MakeHotJournal(s);
             // Without the journal the spilled pages can no longer be undone. Whether the
             // remaining file is still readable depends on which pages were written, so both
             // outcomes are allowed.
             fs::remove(WithSuffix(s, "-journal"));
         },
         Outcome::Either},
        {"folder where the file should be",
         [](const fs::path& s) {
             // The snapshot in the test covers regular files only, so the folder's content is
             // checked by the case itself after the move.
             fs::create_directory(s);
             WriteBytes(s / "inside.txt", "kept");
         },
         Outcome::MovedAside,
         {},
         [](const fs::path& moved) { EXPECT_EQ(ReadBytes(moved / "inside.txt"), "kept"); }},
        // SQLite reads a file shorter than a page as an empty database and would write over it.
        {"one byte",
         [](const fs::path& s) { WriteBytes(s, "x"); },
         Outcome::MovedAside,
         {},
         [](const fs::path& moved) { EXPECT_EQ(ReadBytes(moved), "x"); }},
        {"the first half of a database header",
         [](const fs::path& s) { WriteBytes(s, "SQLite f"); }, Outcome::MovedAside},
        {"symbolic link to itself",
         [](const fs::path& s) { fs::create_symlink(s.filename(), s); },
         Outcome::MovedAside,
         {},
         [](const fs::path& moved) { EXPECT_TRUE(fs::is_symlink(fs::symlink_status(moved))); }},
        {"another program's database with its log",
         MakeForeignDatabase,
         Outcome::MovedAside,
         {},
         [](const fs::path& moved) { EXPECT_EQ(CountUsers(moved), 2) << "moved without its log"; }},
        {"our application id but a table of the wrong shape",
         [](const fs::path& s) {
             sqlite3* db = nullptr;
             sqlite3_open(s.c_str(), &db);
             // The table has the expected name kv but columns k and v instead of key and value.
             // The id and the table name together must not be enough to accept the file.
             Exec(db, "CREATE TABLE kv(k TEXT, v INTEGER); PRAGMA application_id = 1398033486");
             sqlite3_close(db);
         },
         Outcome::MovedAside},
    };
}

// The single damaged name in the folder, without a side-file suffix.
std::optional<fs::path> DamagedBase(const fs::path& folder) {
    // Stripping the suffixes makes save.db.damaged-X and save.db.damaged-X-wal one entry. No
    // entry, or two different ones, gives nullopt, which tells the caller that the set was not
    // moved under a single name.
    std::set<fs::path> bases;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("save.db.damaged-", 0) != 0)
            continue;
        for (const std::string& side : kSides) {
            if (name.size() > side.size() && name.ends_with(side))
                name.resize(name.size() - side.size());
        }
        bases.insert(folder / name);
    }
    if (bases.size() != 1)
        return std::nullopt;
    return *bases.begin();
}

TEST(StoreRecovery, DamagedFilesAreRecoveredOrMovedAsideAndTheStoreWorks) {
    SetLogPrinting(false);
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.name);
        StoreTestDir dir;
        const fs::path save = dir / "save.db";
        c.make(save);

        // What was there, to show that nothing was rewritten.
        std::map<std::string, std::string> before;  // suffix -> bytes of regular files
        // `present` names whatever exists, including folders and links, and decides what must
        // reappear under the new name. `before` holds bytes to compare and leaves out -shm, which
        // SQLite may rewrite whenever it opens the database.
        std::set<std::string> present;
        for (const std::string& suffix : {std::string(), kSides[0], kSides[1], kSides[2]}) {
            const fs::path p = WithSuffix(save, suffix);
            // symlink_status looks at the link itself. Following the link that points to itself
            // would end in an error instead of reporting that something is there.
            const auto status = fs::symlink_status(p);
            if (!fs::exists(status))
                continue;
            present.insert(suffix);
            if (fs::is_regular_file(status) && suffix != "-shm" && !c.asOrdinaryUser)
                before[suffix] = ReadBytes(p);
        }

        // The capture starts after `make`, so lines logged by stores that were opened only to
        // build the damage are not counted.
        LogCapture log;
        {
            AsOrdinaryUser user(c.asOrdinaryUser);
            auto store = OpenOrFail(save);
            ASSERT_TRUE(store);
            std::vector<std::string> storeLines;
            for (const LogLine& line : log.Lines()) {
                if (line.message.rfind("STORE: ", 0) == 0)
                    storeLines.push_back(line.message);
            }
            const bool moved = !storeLines.empty();
            if (c.outcome == Outcome::Recovered) {
                EXPECT_FALSE(moved) << storeLines.front();
                EXPECT_EQ(store->All(), c.kept);
            }
            if (c.outcome == Outcome::MovedAside) {
                EXPECT_TRUE(moved) << "not moved aside";
            }
            if (moved) {
                ASSERT_EQ(storeLines.size(), 1u) << "one line, not " << storeLines.size();
                const std::string& line = storeLines.front();
                auto base = DamagedBase(dir.root());
                ASSERT_TRUE(base) << "no single damaged file name in the folder";
                // The trailing space matters: the damaged name begins with the same path, so
                // without it a line naming only the new file would match too.
                EXPECT_NE(line.find(save.string() + " "), std::string::npos) << line;
                EXPECT_NE(line.find(base->filename().string()), std::string::npos) << line;
                for (const std::string& suffix : present) {
                    EXPECT_TRUE(fs::exists(fs::symlink_status(WithSuffix(*base, suffix))))
                        << "save.db" << suffix << " was not moved with the rest";
                }
                for (const auto& [suffix, bytes] : before) {
                    // Comparing inside EXPECT_TRUE keeps kilobytes of binary out of the failure
                    // message.
                    EXPECT_TRUE(ReadBytes(WithSuffix(*base, suffix)) == bytes)
                        << "save.db" << suffix << " was changed";
                }
                // This runs after the byte comparison, because a check may open the moved database
                // with SQLite, which can touch its side files.
                if (c.checkMoved)
                    c.checkMoved(*base);
                EXPECT_TRUE(store->All().empty()) << "a moved-aside save starts afresh";
            }
            EXPECT_TRUE(store->CheckIntegrity().ok());
            // The store closes at the end of this block, and the reopen below looks for this
            // value.
            EXPECT_TRUE(store->SetInt("Probe", 7));
        }
        // The new save works and stays sound across a reopen, without being moved again.
        log.Clear();
        auto again = OpenOrFail(save);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetInt("Probe"), 7);
        EXPECT_FALSE(log.Contains("STORE: ")) << log.Messages().front();
    }
    SetLogPrinting(true);
}

TEST(StoreRecovery, RepeatedDamageNeverOverwritesAnEarlierDamagedFile) {
    SetLogPrinting(false);
    StoreTestDir dir;
    const fs::path save = dir / "save.db";
    std::set<std::string> contents;
    for (int round = 0; round < 3; ++round) {
        // Damage the save over and over, usually within the same second (same time stamp).
        const std::string bytes = "garbage round " + std::to_string(round) + Garbage(600, round);
        WriteBytes(save, bytes);
        // The returned store is dropped at once, so the new save is closed before the next round
        // overwrites it with garbage.
        OpenOrFail(save);
    }
    for (const auto& entry : fs::directory_iterator(dir.root())) {
        if (entry.path().filename().string().rfind("save.db.damaged-", 0) == 0) {
            // The first 15 characters are "garbage round " and the digit, enough to tell the
            // rounds apart. An overwritten file would leave one of the three texts missing from
            // the set.
            contents.insert(ReadBytes(entry.path()).substr(0, 15));
        }
    }
    EXPECT_EQ(contents,
              (std::set<std::string>{"garbage round 0", "garbage round 1", "garbage round 2"}));
    SetLogPrinting(true);
}

TEST(StoreMoveAside, SkipsNamesTakenByAnyFileOfTheSet) {
    StoreTestDir dir;
    const fs::path save = dir / "save.db";
    WriteBytes(save, "damaged");
    WriteBytes(WithSuffix(save, "-wal"), "its log");
    WriteBytes(dir / "save.db.damaged-STAMP", "older 0");
    WriteBytes(dir / "save.db.damaged-STAMP-1-wal", "older 1 log");  // only the log name is taken

    // The plain name is taken by an older file and -1 by an older log, so the first name free for
    // the whole set is -2. Using -1 would have paired the moved database with somebody else's log.
    auto moved = MoveAside(save, "STAMP");
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(moved->to, dir / "save.db.damaged-STAMP-2");
    EXPECT_EQ(moved->sideFiles, std::vector<fs::path>{dir / "save.db.damaged-STAMP-2-wal"});
    EXPECT_EQ(ReadBytes(dir / "save.db.damaged-STAMP-2"), "damaged");
    EXPECT_EQ(ReadBytes(dir / "save.db.damaged-STAMP-2-wal"), "its log");
    EXPECT_EQ(ReadBytes(dir / "save.db.damaged-STAMP"), "older 0");
    EXPECT_EQ(ReadBytes(dir / "save.db.damaged-STAMP-1-wal"), "older 1 log");
    EXPECT_FALSE(fs::exists(save));
    EXPECT_FALSE(fs::exists(WithSuffix(save, "-wal")));

    EXPECT_FALSE(MoveAside(dir / "missing.db", "STAMP").ok());
}

TEST(StoreRecovery, DamagedFileInAFolderThatCannotBeWrittenIsLeftAndReported) {
    StoreTestDir dir;
    const fs::path folder = dir / "locked";
    fs::create_directory(folder);
    const fs::path save = folder / "save.db";
    WriteBytes(save, "garbage that cannot be moved");
    // The outer folder is opened up so that an ordinary user can reach the inner one. The inner
    // folder then loses its write permission, which rules out both renaming the save and creating
    // a new one.
    fs::permissions(dir.root(), fs::perms::all);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    SetLogPrinting(false);
    {
        // Permission bits do not hold root back, so the open has to run as an ordinary user for
        // the lock to mean anything.
        AsOrdinaryUser user(true);
        auto opened = Store::Open(save);
        ASSERT_FALSE(opened.ok());
        EXPECT_NE(opened.error().find(save.string()), std::string::npos) << opened.error();
    }
    SetLogPrinting(true);
    // Write permission comes back because the folder's entries cannot be removed without it.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(save), "garbage that cannot be moved");
}

}  // namespace
}  // namespace sl
