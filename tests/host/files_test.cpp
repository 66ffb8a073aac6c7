// Linux's DOS file services with their read-ahead: whatever the mix of
// one-byte reads, long reads and moves of the file pointer, and however
// many files are open, each read returns the file's next bytes, as DOS
// does, and a handle used again after a close starts from its new file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/files.h"
#include "support/pcx_fixture.h"

namespace {

class HostFiles : public ::testing::Test {
protected:
    // A file whose every byte differs from its neighbours, seeded apart.
    std::string make(const char* name, size_t size, unsigned seed) {
        std::string bytes(size, '\0');
        for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>((k * 7 + k / 251 + seed) & 0xFF);
        write_file(folder_ / name, bytes);
        contents_.push_back(bytes);
        return folder_ / name;
    }
    uint16_t open(const std::string& path) {
        uint16_t handle = 0;
        EXPECT_EQ(dos_open_read(path.c_str(), &handle), 0);
        return handle;
    }
    static std::string read(uint16_t handle, uint16_t count) {
        std::string bytes(count, '\0');
        uint16_t got = 0xFFFF;
        EXPECT_EQ(dos_read(handle, &bytes[0], count, &got), 0);
        bytes.resize(got);
        return bytes;
    }

    const TemporaryFolder folder_{"files"};
    std::vector<std::string> contents_;
};

TEST_F(HostFiles, ByteByByteAcrossTheReadAheadThenNothingAtTheEnd) {
    uint16_t handle = open(make("a", 20000, 1));
    std::string all;
    for (int k = 0; k < 20000; ++k) all += read(handle, 1);
    EXPECT_EQ(all, contents_[0]);
    // The end of the file is a success with no bytes: read() still expects a result of 0.
    EXPECT_EQ(read(handle, 1), "");
    EXPECT_EQ(read(handle, 768), "");
    dos_close(handle);
}

TEST_F(HostFiles, MovesAndReadsOfEveryLengthAsTheLoaderMixesThem) {
    uint16_t handle = open(make("a", 30000, 2));
    const std::string& file = contents_[0];
    uint32_t position = 0;
    EXPECT_EQ(read(handle, 1), file.substr(0, 1));
    ASSERT_EQ(dos_seek(handle, DOS_SEEK_FROM_START, 128, &position), 0);
    EXPECT_EQ(position, 128u);
    EXPECT_EQ(read(handle, 1), file.substr(128, 1));
    EXPECT_EQ(read(handle, 768), file.substr(129, 768));
    EXPECT_EQ(read(handle, 12000), file.substr(897, 12000));  // longer than the read-ahead
    EXPECT_EQ(read(handle, 1), file.substr(12897, 1));
    ASSERT_EQ(dos_seek(handle, DOS_SEEK_FROM_END, -768, &position), 0);
    EXPECT_EQ(position, 30000u - 768u);
    EXPECT_EQ(read(handle, 768), file.substr(30000 - 768));
    // A move past the end succeeds; it is the read there that comes back empty.
    ASSERT_EQ(dos_seek(handle, DOS_SEEK_FROM_START, 40000, &position), 0);
    EXPECT_EQ(read(handle, 1), "");
    ASSERT_EQ(dos_seek(handle, DOS_SEEK_FROM_START, 5, &position), 0);
    EXPECT_EQ(read(handle, 3), file.substr(5, 3));
    dos_close(handle);
}

TEST_F(HostFiles, MoveBeforeTheStartFailsAndTheFileReadsOnFromWhereItWas) {
    uint16_t handle = open(make("a", 100, 3));
    EXPECT_EQ(read(handle, 10), contents_[0].substr(0, 10));
    uint32_t position = 0;
    // 100 - 768 is below 0. The next read must start at byte 10, however much the read-ahead has
    // already taken.
    EXPECT_NE(dos_seek(handle, DOS_SEEK_FROM_END, -768, &position), 0);
    EXPECT_EQ(read(handle, 90), contents_[0].substr(10));
    dos_close(handle);
}

TEST_F(HostFiles, ManyOpenFilesReadInTurnEachGiveTheirOwnBytes) {
    std::vector<uint16_t> handles;
    for (unsigned k = 0; k < 7; ++k)  // more files than read-ahead buffers
        handles.push_back(open(make(("f" + std::to_string(k)).c_str(), 9000 + k, k)));
    std::vector<std::string> read_back(handles.size());
    for (int step = 0; step < 9000; ++step)
        for (size_t k = 0; k < handles.size(); ++k) read_back[k] += read(handles[k], 1);
    for (size_t k = 0; k < handles.size(); ++k) {
        // Only k bytes are left of file k, 0 to 6, so this read is cut short at the tail.
        read_back[k] += read(handles[k], 100);
        EXPECT_EQ(read_back[k], contents_[k]) << "file " << k;
        dos_close(handles[k]);
    }
}

TEST_F(HostFiles, AHandleUsedAgainAfterACloseReadsItsNewFile) {
    std::string first = make("first", 5000, 4), second = make("second", 5000, 5);
    uint16_t handle = open(first);
    // The 4999 bytes left unread must not turn up under the same handle number later; seeds 4 and
    // 5 make the two files differ at every byte.
    EXPECT_EQ(read(handle, 1), contents_[0].substr(0, 1));
    dos_close(handle);
    uint16_t again = open(second);
    ASSERT_EQ(again, handle);  // the lowest free descriptor comes back
    EXPECT_EQ(read(again, 5000), contents_[1]);
    dos_close(again);
}

}  // namespace
