// Outputs written whole or not at all: where each goes, its temporary file
// and the signals that must remove it (whole_output.h).
#include "whole_output.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace whole_output {

namespace {

// The pending temporary files, as the signal handler reads them.
constexpr size_t MOST_PENDING = 64;
std::atomic<const char*> pending_temporaries[MOST_PENDING];
static_assert(std::atomic<const char*>::is_always_lock_free, "read by a signal handler");

void remove_pending_and_end(int signal_number) {
    for (std::atomic<const char*>& slot : pending_temporaries)
        if (const char* temporary = slot.load()) unlink(temporary);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(signal_number, &default_action, nullptr);
    raise(signal_number);  // delivered with its default action once this returns
}

// Every signal whose default action ends the process (all but those that
// cannot be caught, those ignored by default and those that stop it).
bool ends_the_process_by_default(int signal_number) {
    switch (signal_number) {
    case SIGKILL: case SIGSTOP: case SIGCHLD: case SIGCONT: case SIGURG: case SIGWINCH:
    case SIGTSTP: case SIGTTIN: case SIGTTOU:
        return false;
    default:
        return true;
    }
}

// The ending signals left at their default action when the first set of
// outputs was made, taken until the last one ends.
struct TakenSignals {
    int sets = 0;
    bool taken[NSIG] = {};
    struct sigaction previous[NSIG];
    sigset_t set;
} taken_signals;

void take_ending_signals() {
    if (taken_signals.sets++ > 0) return;
    sigemptyset(&taken_signals.set);
    struct sigaction removing {};
    removing.sa_handler = remove_pending_and_end;
    sigfillset(&removing.sa_mask);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (!ends_the_process_by_default(signal_number)) continue;
        struct sigaction& previous = taken_signals.previous[signal_number];
        // Those the C library keeps for itself cannot be asked.
        if (sigaction(signal_number, nullptr, &previous) != 0) continue;
        if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) continue;
        if (sigaction(signal_number, &removing, nullptr) != 0) continue;
        taken_signals.taken[signal_number] = true;
        sigaddset(&taken_signals.set, signal_number);
    }
}

void give_back_ending_signals() {
    if (--taken_signals.sets > 0) return;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (!taken_signals.taken[signal_number]) continue;
        sigaction(signal_number, &taken_signals.previous[signal_number], nullptr);
        taken_signals.taken[signal_number] = false;
    }
}

// Runs the step with the ending signals held back, errno kept.
template <typename Step>
int unsignalled(Step step) {
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &taken_signals.set, &previous);
    const int result = step();
    const int cause = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = cause;
    return result;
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

Error cannot(const char* verb, const std::string& name, int cause) {
    return Error(std::string("cannot ") + verb + " " + name + ": " + std::strerror(cause));
}

// Writes everything; false with errno set on failure.
bool write_all(int descriptor, std::string_view bytes) {
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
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

std::string last_name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The descriptor that a link of /proc names, when it is one of this
// process's (/proc/PID/fd/N or /proc/PID/task/TID/fd/N), else -1.
int own_descriptor_named(const char* canonical_folder, const std::string& last_name) {
    const std::string own = "/proc/" + std::to_string(getpid()) + "/";
    const std::string folder = canonical_folder;
    if (folder.compare(0, own.size(), own) != 0 || folder.size() < 3 || folder.compare(folder.size() - 3, 3, "/fd") != 0)
        return -1;
    if (last_name.empty() || last_name.size() > 9 || last_name.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(last_name.c_str());
}

enum class Way { REPLACE, OPEN_DIRECTLY, OWN_DESCRIPTOR };
struct Destination {
    std::string path;  // the regular file to replace, or what to open
    Way way;
    int descriptor = -1;  // for own_descriptor
};

// Follows the links at the name's end, each target taken from its link's
// folder. The links of /proc (/dev/stdout leads to /proc/self/fd/1) name
// open files, not paths: this process's own are written through their
// descriptor, another's opened as they are.
Destination destination_of(const std::string& name) {
    constexpr int MOST_LINKS = 40;  // as the kernel's own limit
    std::string path = name;
    auto refuse = [&name](const std::string& cause) { return Error("cannot write " + name + ": " + cause); };
    for (int links = 0;; ++links) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return {path, Way::REPLACE};
        if (S_ISDIR(status.st_mode)) throw refuse("it is a folder");
        if (!S_ISLNK(status.st_mode)) return {path, Way::OPEN_DIRECTLY};
        if (links == MOST_LINKS) throw refuse(std::strerror(ELOOP));
        const std::string folder = folder_of(path);
        char canonical_folder[PATH_MAX];
        if (realpath(folder.empty() ? "." : folder.c_str(), canonical_folder) != nullptr &&
            std::strncmp(canonical_folder, "/proc/", 6) == 0) {
            const int descriptor = own_descriptor_named(canonical_folder, last_name_of(path));
            return {path, descriptor >= 0 ? Way::OWN_DESCRIPTOR : Way::OPEN_DIRECTLY, descriptor};
        }
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length < 0) throw refuse(std::strerror(errno));
        if (static_cast<size_t>(length) == sizeof target) throw refuse(std::strerror(ENAMETOOLONG));
        const std::string resolved(target, static_cast<size_t>(length));
        path = resolved[0] == '/' ? resolved : folder + resolved;
    }
}

std::string proc_name_of(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

// A file of no name (O_TMPFILE) in the folder, or -1 with errno set; -1
// with errno 0 where the folder's file system has no such files, or where
// /proc, through which it is linked in, is not mounted (linkat() of the
// descriptor itself, AT_EMPTY_PATH, is for the privileged alone).
int open_unnamed_file(const std::string& folder) {
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // A file system without them says EOPNOTSUPP; a kernel without them
    // takes the flags for a folder opened to be written (EISDIR).
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) errno = 0;
    if (descriptor >= 0 && access(proc_name_of(descriptor).c_str(), F_OK) != 0) {
        close(descriptor);
        errno = 0;
        return -1;
    }
    return descriptor;
}

// Gives the file of no name open as `descriptor` the name `path`, which
// must be free.
int link_unnamed_file(int descriptor, const char* path) {
    return linkat(AT_FDCWD, proc_name_of(descriptor).c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

// Replaces each X at the end of the pattern by a letter or digit at random.
void fill_pattern(char* pattern) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (char* at = pattern + std::strlen(pattern); at > pattern && at[-1] == 'X';) {
        unsigned char random = 0;
        if (getrandom(&random, 1, 0) != 1) random = static_cast<unsigned char>(std::rand());
        *--at = letters[random % (sizeof letters - 1)];
    }
}

FileIdentity identity_of(const struct stat& status) {
    return FileIdentity{status.st_dev, status.st_ino, {}, S_ISREG(status.st_mode)};
}

}  // namespace

struct PendingOutputs::Output {
    std::string name;         // as the user gave it, for messages
    std::string target;       // the regular file to replace, or empty
    std::string pattern;      // its hidden temporary name, the Xs to fill
    std::unique_ptr<char[]> temporary;  // the hidden name, while a file has it
    size_t slot = 0;          // the temporary's place in pending_temporaries
    int descriptor = -1;
    bool own_descriptor = false;  // opened here, to be closed
    bool unnamed = false;         // a file of no name yet (O_TMPFILE)
};

namespace {

// Gives the output its hidden temporary name, with a file there: a new
// one (mkostemp: the descriptor), or its file of no name linked in.
int name_temporary(PendingOutputs::Output& output) {
    output.temporary = std::make_unique<char[]>(output.pattern.size() + 1);
    output.slot = MOST_PENDING;
    for (size_t k = 0; k < MOST_PENDING && output.slot == MOST_PENDING; ++k)
        if (pending_temporaries[k].load() == nullptr) output.slot = k;
    if (output.slot == MOST_PENDING) {
        errno = EMFILE;
        return -1;
    }
    constexpr int MOST_TRIES = 100;
    int result = -1;
    for (int tries = 0; tries < MOST_TRIES && result < 0; ++tries) {
        std::memcpy(output.temporary.get(), output.pattern.c_str(), output.pattern.size() + 1);
        result = unsignalled([&] {
            int made;
            if (output.unnamed) {
                fill_pattern(output.temporary.get());
                made = link_unnamed_file(output.descriptor, output.temporary.get());
            } else {
                made = mkostemp(output.temporary.get(), O_CLOEXEC);
            }
            if (made >= 0) pending_temporaries[output.slot].store(output.temporary.get());
            return made;
        });
        if (result < 0 && errno != EEXIST) break;
    }
    if (result < 0) output.temporary.reset();
    return result;
}

}  // namespace

PendingOutputs::PendingOutputs() { take_ending_signals(); }

PendingOutputs::~PendingOutputs() {
    discard();
    give_back_ending_signals();
}

size_t PendingOutputs::open(const std::string& name, Terminal terminal) {
    auto output = std::make_unique<Output>();
    output->name = name == "-" ? "standard output" : name;
    auto refuse_terminal = [&] {
        if (terminal == Terminal::REFUSED && isatty(output->descriptor))
            throw Error("cannot write " + output->name + ": it is a terminal");
    };
    if (name.empty()) throw cannot("write", "''", ENOENT);
    if (name == "-") {
        output->descriptor = STDOUT_FILENO;
        refuse_terminal();
        outputs_.push_back(std::move(output));
        return outputs_.size() - 1;
    }
    const Destination destination = destination_of(name);
    switch (destination.way) {
    case Way::OWN_DESCRIPTOR: {
        output->descriptor = destination.descriptor;
        const int flags = fcntl(output->descriptor, F_GETFL);
        if (flags < 0) throw cannot("write", name, errno);
        if ((flags & O_ACCMODE) == O_RDONLY) throw cannot("write", name, EBADF);
        refuse_terminal();
        break;
    }
    case Way::OPEN_DIRECTLY:
        output->descriptor = ::open(destination.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (output->descriptor < 0) throw cannot("write", name, errno);
        output->own_descriptor = true;
        try {
            refuse_terminal();
        } catch (...) {
            close(output->descriptor);
            throw;
        }
        break;
    case Way::REPLACE: {
        // A file of no name, which no ending of the process leaves behind;
        // where the file system has none, a hidden one beside the target.
        output->target = destination.path;
        const std::string folder = folder_of(destination.path);
        output->pattern = folder + "." + last_name_of(destination.path) + ".XXXXXX";
        output->descriptor = open_unnamed_file(folder);
        output->unnamed = output->descriptor >= 0;
        if (output->descriptor < 0 && errno == 0) output->descriptor = name_temporary(*output);
        if (output->descriptor < 0) throw cannot("create", destination.path, errno);
        output->own_descriptor = true;
        break;
    }
    }
    outputs_.push_back(std::move(output));
    return outputs_.size() - 1;
}

void PendingOutputs::write(size_t number, std::string_view bytes) {
    Output& output = *outputs_.at(number);
    const FileSizeLimitAsWriteError file_size_limit;
    if (output.descriptor < 0 || !write_all(output.descriptor, bytes))
        throw cannot("write", output.target.empty() ? output.name : output.target,
                     output.descriptor < 0 ? EBADF : errno);
}

void PendingOutputs::commit() {
    const FileSizeLimitAsWriteError file_size_limit;
    // mkstemp makes the file private; give it the permissions of any new file.
    const mode_t mask = umask(0);
    umask(mask);
    auto fail = [this](const std::string& name, int cause) {
        const Error error = cannot("write", name, cause);
        discard();  // which ends the output that `name` belongs to
        throw error;
    };
    for (const std::unique_ptr<Output>& output : outputs_) {
        if (!output->own_descriptor) continue;
        const std::string& name = output->target.empty() ? output->name : output->target;
        if (output->unnamed && name_temporary(*output) < 0) fail(name, errno);
        if (!output->unnamed && output->temporary && fchmod(output->descriptor, 0666 & ~mask) != 0) fail(name, errno);
        const int closed = close(output->descriptor);
        output->descriptor = -1;
        output->own_descriptor = false;
        if (closed != 0) fail(name, errno);
    }
    for (const std::unique_ptr<Output>& output : outputs_) {
        if (!output->temporary) continue;
        const int renamed = unsignalled([&] {
            const int result = rename(output->temporary.get(), output->target.c_str());
            if (result == 0) pending_temporaries[output->slot].store(nullptr);
            return result;
        });
        if (renamed != 0) fail(output->target, errno);
        output->temporary.reset();
    }
    outputs_.clear();
}

void PendingOutputs::discard() {
    for (const std::unique_ptr<Output>& output : outputs_) {
        if (output->own_descriptor) close(output->descriptor);
        output->own_descriptor = false;
        output->descriptor = -1;
        if (!output->temporary) continue;
        unsignalled([&] {
            const int result = unlink(output->temporary.get());
            pending_temporaries[output->slot].store(nullptr);
            return result;
        });
        output->temporary.reset();
    }
    outputs_.clear();
}

void write_whole(const std::string& name, std::string_view bytes, Terminal terminal) {
    PendingOutputs outputs;
    const size_t output = outputs.open(name, terminal);
    outputs.write(output, bytes);
    outputs.commit();
}

std::optional<FileIdentity> identity_of_descriptor(int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) return std::nullopt;
    return identity_of(status);
}

std::optional<FileIdentity> identity_of_name(const std::string& name) {
    struct stat status;
    if (stat(name.c_str(), &status) == 0) return identity_of(status);
    try {
        const Destination destination = destination_of(name);
        if (destination.way != Way::REPLACE) return std::nullopt;
        const std::string folder = folder_of(destination.path);
        if (stat(folder.empty() ? "." : folder.c_str(), &status) != 0) return std::nullopt;
        return FileIdentity{status.st_dev, status.st_ino, last_name_of(destination.path), true};
    } catch (const Error&) {
        return std::nullopt;
    }
}

bool same_file(const std::string& first, const std::string& second) {
    auto identity = [](const std::string& name) {
        return name == "-" ? identity_of_descriptor(STDOUT_FILENO) : identity_of_name(name);
    };
    const std::optional<FileIdentity> one = identity(first), other = identity(second);
    return one && other && *one == *other;
}

bool written_through_standard_output(const std::string& name) {
    if (name == "-") return true;
    try {
        const Destination destination = destination_of(name);
        return destination.way == Way::OWN_DESCRIPTOR && destination.descriptor == STDOUT_FILENO;
    } catch (const Error&) {
        return false;
    }
}

std::string clash_among(const std::vector<NamedOutput>& outputs) {
    auto named = [](const NamedOutput& output) { return output.option + " '" + output.name + "'"; };
    for (size_t k = 0; k < outputs.size(); ++k)
        for (size_t later = k + 1; later < outputs.size(); ++later)
            if (same_file(outputs[k].name, outputs[later].name))
                return named(outputs[k]) + " and " + named(outputs[later]) +
                       " are the same file; one of the two would be lost";
    const struct {
        int descriptor;
        const char* stream;
    } streams[] = {{STDOUT_FILENO, "standard output"}, {STDERR_FILENO, "standard error"}};
    for (const NamedOutput& output : outputs) {
        if (output.name == "-") continue;
        try {
            const Destination destination = destination_of(output.name);
            if (destination.way == Way::OWN_DESCRIPTOR &&
                (destination.descriptor == STDOUT_FILENO || destination.descriptor == STDERR_FILENO))
                continue;
        } catch (const Error&) {
            continue;  // said when it is opened
        }
        const std::optional<FileIdentity> file = identity_of_name(output.name);
        for (const auto& stream : streams) {
            const std::optional<FileIdentity> that = identity_of_descriptor(stream.descriptor);
            if (file && that && file->regular && that->regular && *file == *that)
                return named(output) + " is the file " + stream.stream + " goes to; one of the two would be lost";
        }
    }
    return "";
}

}  // namespace whole_output
