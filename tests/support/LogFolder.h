#pragma once
// A fresh, empty log folder for one test, made the log folder while it lives.

#include "diagnostics/Log.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace orv::test {

class TLogFolder {
public:
    TLogFolder() {
        Dir = std::filesystem::temp_directory_path() /
              ("orvanta-logs-" + std::to_string(getpid()) + "-" + std::to_string(Counter()++));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        SetLogDir(Dir.string() + "/");
    }
    ~TLogFolder() {
        SetLogDir("");
        std::filesystem::remove_all(Dir);
    }
    // The whole file, bytes as written.
    std::string Text(const std::string& name) const {
        std::ifstream in(Dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The lines of a log without their stamps (which end in ",<ms> ").
    std::vector<std::string> Lines(const std::string& name) const {
        std::ifstream in(Dir / name, std::ios::binary);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line.substr(line.find(' ', line.find(',')) + 1));
        }
        return out;
    }
    static int& Counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path Dir;
};

// Records the failures that switch logging off, while it lives (from any thread).
class TLogFailures {
public:
    TLogFailures() {
        SetLogFailureHandler(this, [this](const std::exception& e) {
            const std::lock_guard<std::mutex> g(Lock_);
            Messages_.emplace_back(e.what());
        });
    }
    ~TLogFailures() { ClearLogFailureHandler(this); }
    std::vector<std::string> Messages() const {
        const std::lock_guard<std::mutex> g(Lock_);
        return Messages_;
    }

private:
    mutable std::mutex Lock_;
    std::vector<std::string> Messages_;
};

} // namespace orv::test
