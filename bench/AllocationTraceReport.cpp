// The allocation trace's report: stacks grouped, named by addr2line, printed at exit.
#include "AllocationCounter.h"
#include "AllocationTraceRecords.h"

#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {
using namespace sl::bench::detail;

// Frames 0 and 1 of a stack are the recording function and operator new.
constexpr int kHookFrames = 2;

// One code address as addr2line names it: innermost inlined function first.
struct Place {
    std::string function;
    std::string file;  // file:line, relative to the source folder when inside it
};

// readlink does not end its text with a null, so the returned length builds the string. A failure
// gives an empty string, and a target longer than 4095 bytes is cut.
std::string ReadLink(const char* path) {
    char buffer[4096];
    const ssize_t n = readlink(path, buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Decides whether addr2line needs offsets from the load base or plain addresses. ET_DYN marks
// position-independent executables and shared libraries; a file that cannot be opened or read is
// taken for one of them.
bool IsPositionIndependent(const std::string& file) {
    Elf64_Ehdr header{};
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return true;
    const bool read = std::fread(&header, sizeof header, 1, f) == 1;
    std::fclose(f);
    return !read || header.e_type == ET_DYN;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// file:line relative to the source folder when the file is one of the project's. The debug
// information may name another checkout of the same files (a shared compiler cache), so the
// shortest tail of the path that exists in this source folder is taken.
std::string RelativeToSource(const std::string& place) {
    // Keyed by the file without its line, because many frames share a file and a miss can cost
    // several lookups on disk.
    static std::map<std::string, std::string> known;
    // "/a/b.cpp:42" splits into "/a/b.cpp" and ":42", so the line number is put back unchanged
    // after the mapping.
    const size_t colon = place.find(':');
    const std::string file = place.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : place.substr(colon);
    auto found = known.find(file);
    if (found == known.end()) {
        const std::filesystem::path root(STUNTLINE_SOURCE_DIR);
        const std::filesystem::path normal = std::filesystem::path(file).lexically_normal();
        std::string relative = normal.string();
        if (normal.is_absolute() && relative.rfind("/usr/", 0) != 0) {
            std::vector<std::filesystem::path> parts(normal.begin(), normal.end());
            // Part 0 is the root slash, which would make the tail absolute and replace `root` when
            // joined, so the search starts at 1. For /x/bench/a.cpp it tries x/bench/a.cpp, then
            // bench/a.cpp, then a.cpp, and the first that exists wins.
            for (size_t i = 1; i < parts.size(); ++i) {
                std::filesystem::path tail;
                for (size_t j = i; j < parts.size(); ++j) tail /= parts[j];
                std::error_code error;
                if (std::filesystem::is_regular_file(root / tail, error)) {
                    relative = tail.string();
                    break;
                }
            }
        }
        found = known.emplace(file, relative).first;
    }
    return found->second + rest;
}

// Every address of one module named in one addr2line run (-a marks where each address starts).
void NameAddresses(const std::string& module,
                   const std::vector<std::pair<void*, uintptr_t>>& wanted,
                   std::map<void*, std::vector<Place>>& places) {
    // With -f and -i the answer to one address is its own line from -a, then pairs of lines,
    // function and file:line, one pair for each inlining level. The loop below depends on this
    // layout.
    std::string command = "addr2line -C -f -i -a -e '" + module + "'";
    for (const auto& [address, offset] : wanted) {
        char text[32];
        std::snprintf(text, sizeof text, " 0x%lx", static_cast<unsigned long>(offset));
        command += text;
    }
    // If the command cannot be started, these addresses simply get no places and the report prints
    // them as bare pointers.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return;
    char line[4096];
    // Position in `wanted` of the address being read. `started` keeps the first address line from
    // moving it: the first leaves it at 0, the second makes it 1.
    size_t index = 0;
    bool started = false;
    std::string function;
    bool haveFunction = false;
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text = Trimmed(line);
        if (text.rfind("0x", 0) == 0) {
            if (started)
                ++index;
            started = true;
            haveFunction = false;
            continue;
        }
        if (index >= wanted.size())
            break;
        if (!haveFunction) {
            function = text;
            haveFunction = true;
        } else {
            places[wanted[index].first].push_back({function, RelativeToSource(text)});
            haveFunction = false;
        }
    }
    pclose(pipe);
}

// Sorts the addresses by the module they lie in, so that addr2line runs once per module instead of
// once per address. An address that dladdr cannot place is left out of the result.
std::map<void*, std::vector<Place>> NameAll(const std::vector<void*>& addresses) {
    Dl_info self{};
    // A function known to be in this executable yields its load base, by which the main program's
    // frames are told from those of shared libraries.
    dladdr(reinterpret_cast<void*>(&sl::bench::AllocationCount), &self);
    const std::string executable = ReadLink("/proc/self/exe");
    std::map<std::string, std::vector<std::pair<void*, uintptr_t>>> byModule;
    for (void* address : addresses) {
        Dl_info info{};
        if (!dladdr(address, &info) || !info.dli_fname)
            continue;
        const bool main = info.dli_fbase == self.dli_fbase;
        // For the main program dladdr may give just the name it was started by, so the path behind
        // /proc/self/exe is used instead.
        const std::string module = main ? executable : std::string(info.dli_fname);
        // A return address points after its call: the call's line is one byte before.
        const uintptr_t at = reinterpret_cast<uintptr_t>(address) - 1;
        const uintptr_t base = reinterpret_cast<uintptr_t>(info.dli_fbase);
        const bool relative = !main || IsPositionIndependent(module);
        // For a relative module loaded at 0x5000, the return address 0x6235 becomes 0x6234 and is
        // asked for as 0x1234. An executable linked to fixed addresses is asked for 0x6234 itself.
        byModule[module].push_back({address, relative ? at - base : at});
    }
    std::map<void*, std::vector<Place>> places;
    for (const auto& [module, wanted] : byModule) NameAddresses(module, wanted, places);
    return places;
}

bool InBenchmark(const Place& place) {
    return place.file.rfind("bench/", 0) == 0;
}

bool InProjectCode(const Place& place) {
    const std::string& f = place.file;
    return f.rfind("/", 0) != 0 && f.rfind("?", 0) != 0 && f.rfind("./", 0) != 0 &&
           !InBenchmark(place);
}

bool InStandardLibrary(const Place& place) {
    return place.file.rfind("/usr/include/c++", 0) == 0;
}

struct Group {
    size_t count = 0;
    // Starts at the largest value so that the first size seen replaces it.
    size_t smallest = SIZE_MAX;
    size_t largest = 0;
};
// A group's stack, and whether it was another thread's: the key of its entry.
using StackKey = std::pair<bool, std::vector<void*>>;

// Folds the records into groups of equal stacks, names every address in one go, prints the groups
// by falling count and then sums them by source. Prints nothing when nothing was recorded.
void Report() {
    const size_t recorded = TraceRecordCount();
    if (recorded == 0)
        return;
    // The count can exceed the array: 20000 recorded means 16384 kept, and only those are grouped.
    const size_t kept = std::min(recorded, kTraceRecords);
    std::map<StackKey, Group> groups;
    std::vector<void*> addresses;
    for (size_t i = 0; i < kept; ++i) {
        const TraceRecord& r = TraceRecords()[i];
        // The std::min keeps the start from passing the end when backtrace delivered fewer than
        // two frames; the stack is then empty.
        std::vector<void*> frames(r.frames + std::min(r.depth, kHookFrames), r.frames + r.depth);
        Group& g = groups[{r.otherThread, frames}];
        g.count++;
        g.smallest = std::min(g.smallest, r.size);
        g.largest = std::max(g.largest, r.size);
        addresses.insert(addresses.end(), frames.begin(), frames.end());
    }
    // Stacks share most of their outer frames, so duplicates are removed before the costly naming.
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    const std::map<void*, std::vector<Place>> places = NameAll(addresses);

    using Entry = std::pair<const StackKey, Group>;
    // Pointers to the map's entries avoid copying the stacks, and stay valid because `groups` is
    // not changed from here on.
    std::vector<const Entry*> sorted;
    for (const Entry& entry : groups) sorted.push_back(&entry);
    // Groups with equal counts keep the map's key order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) {
        return a->second.count > b->second.count;
    });

    // The first place in the project's own code names the source in the summary.
    std::map<std::string, size_t> bySource;
    // Walks from the innermost frame outwards and returns the first project place, so an
    // allocation inside a library is charged to the project line that led to it.
    auto sourceOf = [&](const std::vector<void*>& frames) {
        for (void* frame : frames) {
            auto found = places.find(frame);
            if (found == places.end())
                continue;
            for (const Place& place : found->second) {
                if (InProjectCode(place))
                    return place.function + "  " + place.file;
            }
        }
        return std::string("(outside the project's code)");
    };

    std::fprintf(stderr, "\nallocation trace: %zu allocations recorded", recorded);
    if (recorded > kept)
        std::fprintf(stderr, " (the first %zu kept)", kept);
    std::fprintf(stderr, ", %zu different stacks\n", groups.size());
    for (const Entry* entry : sorted) {
        const Group* g = &entry->second;
        const bool otherThread = entry->first.first;
        const std::vector<void*>& frames = entry->first.second;
        std::fprintf(stderr, "\n%zu x, %zu..%zu bytes%s\n", g->count, g->smallest, g->largest,
                     otherThread ? ", on another thread" : "");
        // Counts printed places, not frames. The limit of 20 is tested only after a whole frame,
        // so an address with several inlined calls can go past it, and unnamed frames do not count
        // towards it.
        int shown = 0;
        bool reachedBenchmark = false;
        for (void* frame : frames) {
            auto found = places.find(frame);
            if (found == places.end()) {
                std::fprintf(stderr, "    %p\n", frame);
                continue;
            }
            // One address can stand for several inlined calls: the innermost comes first.
            for (const Place& place : found->second) {
                // Library places are dropped only until something has been printed, so the stack
                // opens with the caller of the library and keeps library calls further out.
                if (InStandardLibrary(place) && shown == 0)
                    continue;
                std::fprintf(stderr, "    %s  %s\n", place.function.c_str(), place.file.c_str());
                ++shown;
                reachedBenchmark = reachedBenchmark || InBenchmark(place);
            }
            // Above the benchmark's own loop the stack is the same for every allocation.
            if (shown >= 20 || reachedBenchmark)
                break;
        }
        // Different stacks can end at the same source, so their counts add up: stacks seen 30 and
        // 12 times show as 42.
        bySource[sourceOf(frames) + (otherThread ? "  [another thread]" : "")] += g->count;
    }
    std::vector<std::pair<std::string, size_t>> summary(bySource.begin(), bySource.end());
    std::stable_sort(summary.begin(), summary.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::fprintf(stderr, "\nallocation trace by the first place in the project's code:\n");
    for (const auto& [source, count] : summary)
        std::fprintf(stderr, "%6zu  %s\n", count, source.c_str());
}

// The destructor of this static object runs when the program exits normally, after main. The
// records are plain storage without destructors, so they can still be read then.
struct ReportAtExit {
    ~ReportAtExit() { Report(); }
} gReportAtExit;
}  // namespace
