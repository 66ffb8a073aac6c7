// What the tests of the tools' outputs ask of temporary files: whether a
// folder's file system has files of no name (O_TMPFILE), so that even
// SIGKILL leaves none there, and how many files of a folder a process has
// open (its temporary files, hidden or of no name, which /proc shows as
// "FOLDER/#inode (deleted)").
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

inline bool has_unnamed_files(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (descriptor >= 0) close(descriptor);
    return descriptor >= 0;
}

inline size_t files_open_in(pid_t process, const std::string& folder) {
    const std::string descriptors = "/proc/" + std::to_string(process) + "/fd";
    size_t count = 0;
    DIR* listing = opendir(descriptors.c_str());
    for (dirent* entry; listing != nullptr && (entry = readdir(listing)) != nullptr;) {
        char target[4096];
        const ssize_t length = readlink((descriptors + "/" + entry->d_name).c_str(), target, sizeof target);
        count += length > 0 && std::string(target, static_cast<size_t>(length)).rfind(folder + "/", 0) == 0;
    }
    if (listing != nullptr) closedir(listing);
    return count;
}
