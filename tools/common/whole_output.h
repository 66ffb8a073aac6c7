// Outputs written whole or not at all, for the tools (ecc16-pcx, ecc16-lab,
// ecc16-explain). A regular file, or the target of a link to one (the link
// kept), is written to a file of no name in its folder (O_TMPFILE), which
// goes with the process however it ends, even by SIGKILL; once every
// output of the set is written, each is linked in under a hidden
// temporary name beside its target and renamed onto it (linkat cannot
// replace a file). Where the file system has no such files (or /proc is
// not mounted), the file has its hidden name from the start. "-", a device, a named pipe and a
// descriptor of this process (/dev/stdout, /dev/fd/N, /proc/self/fd/N) are
// written directly, the descriptor through itself. While a set lives,
// each signal whose action is the default one that ends the process first
// removes every hidden temporary file (a signal ignored or handled by
// someone else stays so), and the file size limit is a write error (EFBIG)
// rather than a signal.
//
// Leaves out: a SIGKILL between a link and its rename, or, without
// O_TMPFILE, at any time, which leaves the hidden file; keeping a replaced
// file's permissions and owner (the new file has those of any new file);
// syncing to the disk before the rename; and temporary files of other
// threads: open and commit outputs while the program has one thread, or
// with the ending signals blocked in the others.
#pragma once
#include <sys/types.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace whole_output {

// A failure, as the user reads it: "cannot write NAME: CAUSE" (or "cannot
// create" for the temporary file), NAME "standard output" for "-".
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Whether an output may be a terminal (a binary file may not).
enum class Terminal { ALLOWED, REFUSED };

class PendingOutputs {
public:
    PendingOutputs();
    // Discards what was not committed.
    ~PendingOutputs();
    PendingOutputs(const PendingOutputs&) = delete;
    PendingOutputs& operator=(const PendingOutputs&) = delete;

    // Makes the output of this name ready: its temporary file is created,
    // of no name or hidden, or its device or pipe opened (a named pipe waits for its reader). A
    // folder, a loop of links, a terminal refused: Error. Returns the
    // output's number for write().
    size_t open(const std::string& name, Terminal terminal = Terminal::ALLOWED);
    // Adds bytes to the output; Error on failure (the set is then best
    // discarded).
    void write(size_t output, std::string_view bytes);
    // Finishes every output: all temporary files given their hidden names
    // and closed, then each renamed onto its target in the order opened;
    // the direct ones closed. On the
    // first failure, Error, and what is not renamed yet is removed.
    void commit();
    // Removes every temporary file not yet renamed and closes the direct
    // outputs; targets stay as they were.
    void discard();

    struct Output;

private:
    std::vector<std::unique_ptr<Output>> outputs_;
};

// One output, whole: open, write, commit.
void write_whole(const std::string& name, std::string_view bytes, Terminal terminal = Terminal::ALLOWED);

// Which file a name leads to, through links: the file there, or for one
// not made yet the folder it would be made in and the name in it.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    std::string name_to_make;  // empty when the file is there
    bool regular;              // as a file still to be made will be
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && name_to_make == other.name_to_make;
    }
};
// None when the name leads nowhere (its folder missing, a loop of links).
std::optional<FileIdentity> identity_of_name(const std::string& name);
std::optional<FileIdentity> identity_of_descriptor(int descriptor);
// Whether two output names ("-": standard output) lead to one file, by
// device and inode, or to one file still to be made.
bool same_file(const std::string& first, const std::string& second);

// Whether an output is written through standard output itself: "-",
// /dev/stdout, /dev/fd/1, /proc/self/fd/1. Such an output takes the place
// of what the program prints there; another name of the same file or
// pipe (/dev/stderr with 2>&1) is written beside it.
bool written_through_standard_output(const std::string& name);

// An output as the command line names it: its option ("--tsv") and name.
struct NamedOutput {
    std::string option, name;
};
// What keeps these outputs from being written together, as one line, or
// "" when nothing does: two of them that are one file, or one that is the
// regular file standard output or standard error goes to (by device and
// inode, whatever its name) without being written through that stream
// itself ("-", /dev/stdout, /dev/stderr), since replacing the file or
// writing it apart would lose what the program prints there.
std::string clash_among(const std::vector<NamedOutput>& outputs);

}  // namespace whole_output
