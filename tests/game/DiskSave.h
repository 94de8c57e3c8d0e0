#pragma once
// A save file on disk for one test, in a folder of its own under the temporary directory, lent
// to a GamePlayWorld's engine in place of its in-memory store while it lives. On the way out,
// also when a failed assertion ends the test early, it clears the disk faults the test switched
// on (they are process-wide and would fail the tests after it), lends the world's own store back
// and deletes the folder.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include <engine/store/Store.h>
#include <engine/store/StoreFaults.h>

#include "GamePlayWorld.h"

namespace game::test {

class DiskSave {
  public:
    DiskSave(GamePlayWorld& world, const std::string& prefix) : world_(world) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) {
            error_ = "cannot make a folder like " + pattern;
            return;
        }
        folder_ = pattern;
        auto opened = sl::Store::Open(folder_ / "save.db");
        if (!opened.ok()) {
            error_ = opened.error();
            return;
        }
        store_ = std::move(opened).value();
        world_.engine.Provide<sl::Store>(store_.get());
    }
    ~DiskSave() {
        sl::storefaults::Reset();
        if (store_)
            world_.engine.Provide<sl::Store>(world_.store.get());
        store_.reset();
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }
    DiskSave(const DiskSave&) = delete;
    DiskSave& operator=(const DiskSave&) = delete;

    // Empty once the store is open and lent; otherwise why it is not.
    const std::string& error() const { return error_; }
    sl::Store& store() { return *store_; }

  private:
    GamePlayWorld& world_;
    std::filesystem::path folder_;
    std::unique_ptr<sl::Store> store_;
    std::string error_;
};

}  // namespace game::test
