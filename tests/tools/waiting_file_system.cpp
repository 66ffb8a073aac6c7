// A file system of one regular file whose reads wait for ever, as those of
// /proc/kmsg wait for the kernel's next message, for the picture tests:
//     waiting_file_system MOUNT_POINT
// mounts it (FUSE, spoken straight to /dev/fuse: root only) and serves it
// until the process that started it ends. MOUNT_POINT/waits.pcx is 100,000
// bytes long and seekable; a blocking read is answered only when a signal
// interrupts it, a non-blocking one fails with EAGAIN, and poll never
// finds it ready. It leaves out everything else a file system does
// (listing, writing).
#include <errno.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

static const uint64_t FILE_NODE = 2;
static const char FILE_NAME[] = "waits.pcx";
static uint8_t request[FUSE_MIN_READ_BUFFER + 256 * 1024];

static void reply(int device, uint64_t unique, int error, const void* payload, size_t payload_size) {
    uint8_t bytes[sizeof(fuse_out_header) + 256];
    fuse_out_header header = {static_cast<uint32_t>(sizeof header + payload_size), -error, unique};
    memcpy(bytes, &header, sizeof header);
    if (payload_size > 0) memcpy(bytes + sizeof header, payload, payload_size);
    if (write(device, bytes, header.len) < 0 && errno != ENOENT) perror("waiting_file_system: reply");
}

static fuse_attr attributes_of(uint64_t node) {
    fuse_attr attributes = {};
    attributes.ino = node;
    attributes.nlink = 1;
    if (node == FUSE_ROOT_ID) {
        attributes.mode = S_IFDIR | 0755;
    } else {
        attributes.mode = S_IFREG | 0444;
        attributes.size = 100000;
        attributes.blocks = (attributes.size + 511) / 512;
    }
    attributes.blksize = 4096;
    return attributes;
}

int main(int argument_count, char** arguments) {
    if (argument_count != 2) {
        fprintf(stderr, "usage: waiting_file_system MOUNT_POINT\n");
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    char options[128];
    snprintf(options, sizeof options, "fd=%d,rootmode=40000,user_id=0,group_id=0,allow_other", device);
    if (device < 0 || mount("waiting", arguments[1], "fuse", MS_NOSUID | MS_NODEV, options) != 0) {
        perror("waiting_file_system");
        return 1;
    }
    for (;;) {
        ssize_t got = read(device, request, sizeof request);
        if (got < 0 && (errno == EINTR || errno == ENOENT)) continue;
        if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) return got < 0 && errno == ENODEV ? 0 : 1;
        fuse_in_header header;
        memcpy(&header, request, sizeof header);
        const uint8_t* body = request + sizeof header;
        switch (header.opcode) {
            case FUSE_INIT: {
                fuse_init_out init = {};
                init.major = FUSE_KERNEL_VERSION;
                init.minor = FUSE_KERNEL_MINOR_VERSION;
                init.max_readahead = 65536;
                init.max_write = 4096;
                reply(device, header.unique, 0, &init, sizeof init);
                break;
            }
            case FUSE_LOOKUP: {
                if (header.nodeid != FUSE_ROOT_ID || strcmp(reinterpret_cast<const char*>(body), FILE_NAME) != 0) {
                    reply(device, header.unique, ENOENT, nullptr, 0);
                    break;
                }
                fuse_entry_out entry = {};
                entry.nodeid = FILE_NODE;
                entry.attr = attributes_of(FILE_NODE);
                reply(device, header.unique, 0, &entry, sizeof entry);
                break;
            }
            case FUSE_GETATTR: {
                fuse_attr_out attributes = {};
                attributes.attr = attributes_of(header.nodeid);
                reply(device, header.unique, 0, &attributes, sizeof attributes);
                break;
            }
            case FUSE_OPEN: {
                fuse_open_out opened = {};
                opened.open_flags = FOPEN_DIRECT_IO;  // every read comes here, with the file's flags
                reply(device, header.unique, 0, &opened, sizeof opened);
                break;
            }
            case FUSE_READ: {
                fuse_read_in read_request;
                memcpy(&read_request, body, sizeof read_request);
                // A blocking read stays unanswered: it waits for ever.
                if (read_request.flags & O_NONBLOCK) reply(device, header.unique, EAGAIN, nullptr, 0);
                break;
            }
            case FUSE_POLL: {
                fuse_poll_out poll_answer = {};  // nothing to read, now or later
                reply(device, header.unique, 0, &poll_answer, sizeof poll_answer);
                break;
            }
            case FUSE_FLUSH:
            case FUSE_RELEASE:
            case FUSE_RELEASEDIR:
                reply(device, header.unique, 0, nullptr, 0);
                break;
            case FUSE_INTERRUPT: {
                // The reader got a signal (a time limit's SIGKILL): its read
                // ends, or the kernel would keep it waiting for the answer.
                fuse_interrupt_in interrupted;
                memcpy(&interrupted, body, sizeof interrupted);
                reply(device, interrupted.unique, EINTR, nullptr, 0);
                break;
            }
            case FUSE_FORGET:
            case FUSE_BATCH_FORGET:
                break;  // no answer is expected
            case FUSE_DESTROY:
                return 0;
            default:
                reply(device, header.unique, ENOSYS, nullptr, 0);
                break;
        }
    }
}
