#pragma once
// Internal to engine/content: when a file was last written and how long it was, taken just before
// it is read, so that what was read from it can be kept until the file changes.
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace sl::content {

struct FileStamp {
    std::filesystem::path file;
    std::filesystem::file_time_type written{};
    std::uintmax_t size = 0;
    bool taken = false;  // false when the file could not be looked at: it never counts as unchanged

    static FileStamp Of(std::filesystem::path file) {
        FileStamp stamp;
        std::error_code timeError, sizeError;
        stamp.written = std::filesystem::last_write_time(file, timeError);
        stamp.size = std::filesystem::file_size(file, sizeError);
        stamp.taken = !timeError && !sizeError;
        stamp.file = std::move(file);
        return stamp;
    }

    bool Unchanged() const {
        if (!taken)
            return false;
        const FileStamp now = Of(file);
        return now.taken && now.written == written && now.size == size;
    }
};

}  // namespace sl::content
