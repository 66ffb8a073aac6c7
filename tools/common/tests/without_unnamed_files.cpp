// Runs a program as on a file system without files of no name: every
// open() asking for O_TMPFILE fails with EOPNOTSUPP, as such a file system
// answers, through a seccomp filter that the program and its children
// inherit. So the tests run the writers' other way on any machine.
//
// Leaves out: processors other than x86-64 and AArch64 (where it fails,
// as it checks that the filter holds), and openat2(), which says ENOSYS,
// as an older kernel would.
#include <errno.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

#if defined(__x86_64__)
constexpr unsigned ARCHITECTURE = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned ARCHITECTURE = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned ARCHITECTURE = 0;
#endif

constexpr unsigned UNNAMED_FLAG = O_TMPFILE & ~O_DIRECTORY;
constexpr unsigned REFUSED = SECCOMP_RET_ERRNO | EOPNOTSUPP;

// The low half of the system call's argument `index` (the flags of open).
constexpr unsigned argument(unsigned index) { return offsetof(seccomp_data, args) + 8 * index; }

bool refuse_unnamed_files() {
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ARCHITECTURE, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
#ifdef SYS_open
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(1)),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, UNNAMED_FLAG, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, REFUSED),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(2)),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, UNNAMED_FLAG, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, REFUSED),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fputs("usage: without_unnamed_files PROGRAM [ARGUMENT]...\n", stderr);
        return 2;
    }
    if (!refuse_unnamed_files()) {
        perror("without_unnamed_files: seccomp");
        return 1;
    }
    const int unnamed = open(".", O_TMPFILE | O_WRONLY, 0600);
    if (unnamed >= 0 || errno != EOPNOTSUPP) {
        fputs("without_unnamed_files: the filter does not hold on this processor\n", stderr);
        return 1;
    }
    execvp(argv[1], argv + 1);
    perror(argv[1]);
    return 127;
}
