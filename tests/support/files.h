// What the tests do with files: a temporary folder, removed with all it
// holds at the end of its scope, and reading or writing a file whole. A
// folder that cannot be made or removed and a file that cannot be written
// fail the test; a file that cannot be read reads as empty.
#pragma once
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

// The bytes of a file, or an empty string.
inline std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Replaces the file's bytes, making it if need be.
inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    file.close();
    if (!file) ADD_FAILURE() << path << ": cannot be written";
}

// A new folder BASE/ecc16-<name>-XXXXXX of the user's alone (0700), in
// /tmp unless another file system is wanted.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& name = "test", const std::string& base = "/tmp") {
        std::string pattern = base + "/ecc16-" + name + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        else ADD_FAILURE() << pattern << ": cannot be made";
    }
    ~TemporaryFolder() {
        std::error_code error;
        if (!path_.empty() && std::filesystem::remove_all(path_, error) == static_cast<std::uintmax_t>(-1))
            ADD_FAILURE() << path_ << ": cannot be removed (" << error.message() << ")";
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Every entry, hidden ones too, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        if (DIR* folder = opendir(path_.c_str())) {
            while (const dirent* entry = readdir(folder))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
            closedir(folder);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};
