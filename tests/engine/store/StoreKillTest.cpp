// Kills a writing process at random moments and checks what survives: no acknowledged write lost,
// no batch half applied, the file sound and never moved aside.
//
// SL_STORE_KILLS sets the number of kills (default 250; tools/store/kill_soak.sh runs 10,000) and
// SL_STORE_KILL_SEED the seed of the delays and of the writer's choices.
#include <engine/core/Log.h>
#include <engine/store/Store.h>
#include <tests/engine/store/StoreTestDir.h>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

namespace sl {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBatchKeys[] = {"BatchA", "BatchB", "BatchC", "BatchD"};

// What the writer tells the test, one fixed-size record per write(2) so that a kill can never
// leave half a record in the pipe.
struct Report {
    enum Kind : int32_t { Started = 1, CounterSaved = 2, BatchSaved = 3 };
    int32_t kind;
    int32_t counter;  // Started: value read at start; CounterSaved: value written
    int32_t batch;    // Started: value read at start; BatchSaved: value written
};

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// The writer process: never returns. Exit codes other than death by SIGKILL mean it found a fault
// from the inside.
[[noreturn]] void RunWriter(const fs::path& path, int out, uint32_t seed) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    auto send = [&](Report r) {
        if (::write(out, &r, sizeof r) != static_cast<ssize_t>(sizeof r))
            ::_exit(10);
    };
    auto opened = Store::Open(path);
    if (!opened.ok())
        ::_exit(11);
    Store& store = **opened;
    int counter = store.GetInt("Counter");
    int batch = store.GetInt(kBatchKeys[0]);
    send({Report::Started, counter, batch});

    std::mt19937 random(seed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const uint32_t choice = random() % 10;
        if (choice < 5) {
            if (!store.SetInt("Counter", counter + 1))
                ::_exit(12);
            send({Report::CounterSaved, ++counter, 0});
        } else if (choice < 8) {
            // Several keys that only make sense together, like coins paid and the car received.
            const int next = batch + 1;
            bool saved = store.Batch([&](StoreBatch& b) {
                for (const char* key : kBatchKeys) {
                    if (b.GetInt(key) != batch)
                        ::_exit(13);
                    b.SetInt(key, next);
                    if (b.GetInt(key) != next)
                        ::_exit(14);
                }
            });
            if (!saved)
                ::_exit(15);
            send({Report::BatchSaved, 0, batch = next});
        } else if (choice < 9) {
            // A batch abandoned half-way: none of it may ever be seen.
            try {
                store.Batch([&](StoreBatch& b) {
                    b.SetInt(kBatchKeys[0], -1);
                    b.SetInt(kBatchKeys[1], -1);
                    throw 1;
                });
            } catch (int) {
            }
        } else {
            store.Checkpoint();
        }
    }
    ::_exit(16);  // never killed: the test lost track of it
}

struct Known {
    int counter = 0;
    int batch = 0;
};

struct Figures {
    int kills = 0;
    int killedBeforeStart = 0;   // died while opening (creating or recovering the file)
    int killedBeforeAnyAck = 0;  // started, then died before its first acknowledged write
    long ackedWrites = 0;
    long ackedBatches = 0;
    int verified = 0;
    int inFlightLanded = 0;  // a write killed before its acknowledgement that had reached the disk
    int freshStarts = 0;     // rounds that began without a save file
};

void Verify(const fs::path& path, Known& known, Figures& figures) {
    LogCapture log;
    auto opened = Store::Open(path);
    ASSERT_TRUE(opened.ok()) << opened.error();
    Store& store = **opened;
    ASSERT_FALSE(log.Contains("STORE: ")) << log.Messages().front();
    Status integrity = store.CheckIntegrity();
    ASSERT_TRUE(integrity.ok()) << integrity.error();

    const int counter = store.GetInt("Counter");
    ASSERT_TRUE(counter == known.counter || counter == known.counter + 1)
        << "counter " << counter << " after acknowledging " << known.counter;
    int batch = store.GetInt(kBatchKeys[0]);
    for (const char* key : kBatchKeys) {
        ASSERT_EQ(store.GetInt(key), batch) << "batch half applied at " << key;
    }
    ASSERT_TRUE(batch == known.batch || batch == known.batch + 1)
        << "batch " << batch << " after acknowledging " << known.batch;
    figures.inFlightLanded += (counter != known.counter) + (batch != known.batch);
    known = {counter, batch};
    ++figures.verified;
}

TEST(StoreKill, AcknowledgedWritesSurviveSigkillAndBatchesStayWhole) {
    SetLogPrinting(false);
    const int kills = EnvInt("SL_STORE_KILLS", 250);
    std::mt19937 random(static_cast<uint32_t>(EnvInt("SL_STORE_KILL_SEED", 20240611)));
    test::StoreTestDir dir;
    const fs::path path = dir / "save.db";
    Known known;
    Figures figures;
    const auto started = std::chrono::steady_clock::now();

    for (int round = 0; round < kills; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const uint32_t writerSeed = random();
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            RunWriter(path, fds[1], writerSeed);
        }
        ::close(fds[1]);

        // Mostly short lives, so that kills land in opening and recovery as well as in writes.
        const uint32_t pick = random() % 100;
        const int delayUs = pick < 50   ? random() % 2000
                            : pick < 90 ? 2000 + random() % 6000
                                        : 8000 + random() % 22000;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ++figures.kills;

        bool startedWriting = false;
        int acks = 0;
        Report r;
        ssize_t got;
        while ((got = ::read(fds[0], &r, sizeof r)) == static_cast<ssize_t>(sizeof r)) {
            if (r.kind == Report::Started) {
                startedWriting = true;
                // What it read is durable (it came from the file), and it writes on from there.
                ASSERT_TRUE(r.counter == known.counter || r.counter == known.counter + 1)
                    << r.counter;
                ASSERT_TRUE(r.batch == known.batch || r.batch == known.batch + 1) << r.batch;
                known = {r.counter, r.batch};
            } else if (r.kind == Report::CounterSaved) {
                known.counter = r.counter;
                ++figures.ackedWrites;
                ++acks;
            } else if (r.kind == Report::BatchSaved) {
                known.batch = r.batch;
                ++figures.ackedBatches;
                ++acks;
            }
        }
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself with code "
            << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        if (!startedWriting)
            ++figures.killedBeforeStart;
        else if (acks == 0)
            ++figures.killedBeforeAnyAck;

        // Most rounds check the file; the rest leave it as the kill did, so that the next writer
        // starts on a hot log and can be killed while recovering it.
        if (random() % 4 != 0 || round == kills - 1) {
            Verify(path, known, figures);
            if (HasFatalFailure())
                return;
            // Now and then start over without a file, so that kills also land while a new save
            // is being created.
            if (round % 25 == 24) {
                for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                    fs::remove(test::WithSuffix(path, suffix));
                known = {};
                ++figures.freshStarts;
            }
        }
    }

    for (const auto& entry : fs::directory_iterator(dir.root())) {
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos)
            << "a killed save was taken for damaged: " << entry.path();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "kill test: %d kills in %.1f s; %ld acknowledged writes and %ld acknowledged batches, none "
        "lost; "
        "%d checks; %d kills while opening or creating (%d fresh starts), %d before the first "
        "acknowledgement; %d unacknowledged writes had landed\n",
        figures.kills, seconds, figures.ackedWrites, figures.ackedBatches, figures.verified,
        figures.killedBeforeStart, figures.freshStarts, figures.killedBeforeAnyAck,
        figures.inFlightLanded);
    EXPECT_GT(figures.ackedWrites + figures.ackedBatches, 0) << "the writer never got to write";
    SetLogPrinting(true);
}

}  // namespace
}  // namespace sl
