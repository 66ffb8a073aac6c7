// Writing the converter's output: standard output, a device or a named
// pipe written directly; a regular file, or the target of a link to one,
// written whole under a temporary name beside it and renamed onto it. A
// signal that ends the program removes the temporary file first; the file
// size limit is a write error (EFBIG), not a signal. It leaves out keeping
// a replaced file's permissions and owner: the new file has those of any
// new file.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "convert.h"

namespace ecc16pcx {

namespace {

// The temporary file that a signal must remove, or null.
const char* volatile temporary_to_remove = nullptr;

void remove_temporary_and_end(int signal_number) {
    if (const char* temporary = temporary_to_remove) unlink(temporary);
    signal(signal_number, SIG_DFL);
    raise(signal_number);  // delivered with its default action once this returns
}

// The signals whose default action ends the process and that may come from
// outside at any moment.
constexpr int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGPIPE};

// While it lives, an ending signal removes the recorded temporary file
// (signals ignored on entry stay ignored).
class TemporaryFileGuard {
public:
    TemporaryFileGuard() {
        struct sigaction removing {};
        removing.sa_handler = remove_temporary_and_end;
        sigfillset(&removing.sa_mask);
        sigemptyset(&ending_);
        for (size_t k = 0; k < std::size(ENDING_SIGNALS); ++k) {
            sigaction(ENDING_SIGNALS[k], nullptr, &previous_[k]);
            if (previous_[k].sa_handler == SIG_IGN) continue;
            sigaction(ENDING_SIGNALS[k], &removing, nullptr);
            sigaddset(&ending_, ENDING_SIGNALS[k]);
        }
    }
    ~TemporaryFileGuard() {
        unsignalled([] {
            temporary_to_remove = nullptr;
            return 0;
        });
        for (size_t k = 0; k < std::size(ENDING_SIGNALS); ++k) sigaction(ENDING_SIGNALS[k], &previous_[k], nullptr);
    }
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

    // Creates the temporary file from the template and records it; returns
    // its descriptor or -1 (errno set).
    int create(std::string& name_template) {
        return unsignalled([&] {
            const int descriptor = mkostemp(name_template.data(), O_CLOEXEC);
            if (descriptor >= 0) temporary_to_remove = name_template.c_str();
            return descriptor;
        });
    }
    // Renames the temporary file onto the destination, or removes it, and
    // forgets it; returns as rename() or unlink() does.
    int rename_onto(const std::string& temporary, const std::string& destination) {
        return unsignalled([&] {
            const int result = rename(temporary.c_str(), destination.c_str());
            temporary_to_remove = nullptr;
            return result;
        });
    }
    int remove(const std::string& temporary) {
        return unsignalled([&] {
            const int result = unlink(temporary.c_str());
            temporary_to_remove = nullptr;
            return result;
        });
    }

private:
    // Runs the step with the ending signals held back, errno kept.
    template <typename Step>
    int unsignalled(Step step) {
        sigset_t previous;
        sigprocmask(SIG_BLOCK, &ending_, &previous);
        const int result = step();
        const int cause = errno;
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        errno = cause;
        return result;
    }
    struct sigaction previous_[std::size(ENDING_SIGNALS)];
    sigset_t ending_;
};

// Writes everything; false with errno set on failure.
bool write_all(int descriptor, const std::string& bytes) {
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) {
            errno = EIO;
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Where the output goes: a path to open and write directly (a device, a
// named pipe, a descriptor of this process such as /dev/stdout), or the
// regular file, existing or not, to replace.
struct Destination {
    std::string path;
    bool direct;
};

// Follows the links at the path's end, each target taken from its link's
// folder. The links of /proc (/dev/stdout leads to /proc/self/fd/1) name
// open files, not paths: they are opened as they are.
Destination destination_of(std::string path) {
    constexpr int MOST_LINKS = 40;  // as the kernel's own limit
    const std::string original = path;
    auto refuse = [&original](const std::string& cause) { return ConversionError("cannot write " + original + ": " + cause); };
    for (int links = 0;; ++links) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0) return {path, false};
        if (S_ISREG(status.st_mode)) return {path, false};
        if (S_ISDIR(status.st_mode)) throw refuse("it is a folder");
        if (!S_ISLNK(status.st_mode)) return {path, true};
        if (links == MOST_LINKS) throw refuse(std::strerror(ELOOP));
        const std::string folder = folder_of(path);
        char canonical_folder[PATH_MAX];
        if (realpath(folder.empty() ? "." : folder.c_str(), canonical_folder) != nullptr &&
            std::strncmp(canonical_folder, "/proc/", 6) == 0)
            return {path, true};
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length < 0) throw refuse(std::strerror(errno));
        if (static_cast<size_t>(length) == sizeof target) throw refuse(std::strerror(ENAMETOOLONG));
        const std::string resolved(target, static_cast<size_t>(length));
        path = resolved[0] == '/' ? resolved : folder + resolved;
    }
}

void write_directly(int descriptor, const std::string& name, const std::string& bytes) {
    if (!write_all(descriptor, bytes)) throw ConversionError("cannot write " + name + ": " + std::strerror(errno));
}

void write_beside_and_rename(const std::string& path, const std::string& bytes) {
    TemporaryFileGuard guard;
    std::string temporary = path + ".XXXXXX";
    const int descriptor = guard.create(temporary);
    if (descriptor < 0) throw ConversionError("cannot create " + path + ": " + std::strerror(errno));
    auto fail = [&](int cause) {
        guard.remove(temporary);
        throw ConversionError("cannot write " + path + ": " + std::strerror(cause));
    };
    // mkstemp makes the file private; give it the permissions of any new file.
    const mode_t mask = umask(0);
    umask(mask);
    if (!write_all(descriptor, bytes) || fchmod(descriptor, 0666 & ~mask) != 0) {
        const int cause = errno;
        close(descriptor);
        fail(cause);
    }
    if (close(descriptor) != 0) fail(errno);
    if (guard.rename_onto(temporary, path) != 0) {
        const int cause = errno;
        guard.remove(temporary);
        throw ConversionError("cannot write " + path + ": " + std::strerror(cause));
    }
}

// While it lives SIGXFSZ is ignored, so that the file size limit makes
// write() fail with EFBIG, a write error like any other.
class FileSizeLimitAsWriteError {
public:
    FileSizeLimitAsWriteError() {
        struct sigaction ignoring {};
        ignoring.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignoring, &previous_);
    }
    ~FileSizeLimitAsWriteError() { sigaction(SIGXFSZ, &previous_, nullptr); }
    FileSizeLimitAsWriteError(const FileSizeLimitAsWriteError&) = delete;
    FileSizeLimitAsWriteError& operator=(const FileSizeLimitAsWriteError&) = delete;

private:
    struct sigaction previous_;
};

}  // namespace

bool same_regular_file(const std::string& input_path, const std::string& output_path) {
    struct stat input, output;
    if ((input_path == "-" ? fstat(STDIN_FILENO, &input) : stat(input_path.c_str(), &input)) != 0) return false;
    if ((output_path == "-" ? fstat(STDOUT_FILENO, &output) : stat(output_path.c_str(), &output)) != 0) return false;
    return S_ISREG(input.st_mode) && S_ISREG(output.st_mode) && input.st_dev == output.st_dev &&
           input.st_ino == output.st_ino;
}

void write_output(const std::string& path, const std::string& bytes) {
    const FileSizeLimitAsWriteError file_size_limit;
    if (path == "-") return write_directly(STDOUT_FILENO, "standard output", bytes);
    const Destination destination = destination_of(path);
    if (!destination.direct) return write_beside_and_rename(destination.path, bytes);
    const int descriptor = open(destination.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) throw ConversionError("cannot write " + path + ": " + std::strerror(errno));
    try {
        write_directly(descriptor, path, bytes);
    } catch (...) {
        close(descriptor);
        throw;
    }
    if (close(descriptor) != 0) throw ConversionError("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace ecc16pcx
