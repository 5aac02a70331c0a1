#pragma once
// Saved-game files for the benchmarks, made once per run in a folder of the process's own.

#include "game/SaveFormat.h"
#include "tests/support/StartLayout.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace orv::bench {

// The folder goes when the benchmark ends.
class TBenchFolder {
public:
    TBenchFolder()
        : Path(std::filesystem::temp_directory_path() /
               ("orvanta-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(Path);
    }
    ~TBenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TBenchFolder(const TBenchFolder&) = delete;
    TBenchFolder& operator=(const TBenchFolder&) = delete;
    const std::filesystem::path Path;
};

inline std::string BenchFile(const std::string& name) {
    static const TBenchFolder folder;
    return (folder.Path / name).string();
}

// Seats 1 and 4 step their tenth piece forth and back; `moves` played, a quarter undone.
inline std::string SyntheticFile(int64_t moves) {
    const std::string name = BenchFile("synthetic-" + std::to_string(moves) + ".sav");
    if (std::filesystem::exists(name))
        return name;
    TSavedGame g = test::StartPosition({1, 4});
    const TSavedMove out1{{-3, -5}, {-2, -4}}, back1{{-2, -4}, {-3, -5}};
    const TSavedMove out4{{3, 5}, {2, 4}}, back4{{2, 4}, {3, 5}};
    const int64_t played = moves / 4 * 3 / 4 * 4;
    for (int64_t i = 0; i < played; i += 4)
        g.History.insert(g.History.end(), {out1, out4, back1, back4});
    // Undone, the last entry played first: seat 1 steps out and back, seat 4 likewise.
    for (int64_t i = played; i + 4 <= moves; i += 4)
        g.Undone.insert(g.Undone.end(), {back4, back1, out4, out1});
    WriteSavedGame(name, g);
    return name;
}

// A file of `size` zero bytes; sparse, so that even gigabytes cost no disk.
inline std::string ZerosFile(const std::string& name, uint64_t size) {
    const std::string path = BenchFile(name);
    std::ofstream(path).close();
    std::filesystem::resize_file(path, size);
    return path;
}

} // namespace orv::bench
