// The read-ahead that the platforms' files share: over a file that may
// give fewer bytes a read than asked or fail, any mix of reads of one
// byte, reads longer than the buffer and moves of the pointer gives the
// file's bytes in order, with one read of the file for a buffer's worth of
// small reads, and a failure stops the read after the bytes before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/read_ahead.h"

namespace {

struct FakeFile {
    std::string bytes;
    size_t pointer = 0;
    unsigned most_a_read = 1u << 30;  // a short read gives no more
    int reads = 0;
    int failing_read = -1;  // the read (counted from 0) that fails

    static long read(void* file, uint8_t* into, unsigned count) {
        FakeFile& self = *static_cast<FakeFile*>(file);
        if (self.reads++ == self.failing_read) return -1;
        size_t taken = std::min<size_t>({count, self.most_a_read, self.bytes.size() - self.pointer});
        std::copy(self.bytes.begin() + static_cast<long>(self.pointer),
                  self.bytes.begin() + static_cast<long>(self.pointer + taken), into);
        self.pointer += taken;
        return static_cast<long>(taken);
    }
};

std::string content(size_t size) {
    std::string bytes(size, '\0');
    for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>((k * 7 + k / 251) & 0xFF);
    return bytes;
}

// A step: read `count` bytes, or (count 0) move the pointer to `to`.
struct Step {
    unsigned count;
    size_t to;
};

TEST(ReadAhead, AnyMixOfReadsAndMovesGivesTheFilesBytesInOrder) {
    const std::vector<Step> mixes[] = {
        {{1, 0}, {1, 0}, {100, 0}, {9000, 0}, {1, 0}, {8191, 0}, {8192, 0}, {65535, 0}},
        {{128, 0}, {0, 19231}, {768, 0}, {1, 0}, {0, 128}, {1, 0}, {3, 0}, {0, 0}, {20000, 0}},
        {{0, 30000}, {1, 0}, {0, 29999}, {5, 0}},  // past the end, then the last byte
    };
    for (unsigned most_a_read : {1u << 30, 1000u, 1u}) {
        for (const auto& mix : mixes) {
            SCOPED_TRACE("at most " + std::to_string(most_a_read) + " bytes a read");
            FakeFile file{content(30000)};
            file.most_a_read = most_a_read;
            ReadAhead ahead;
            size_t expected_at = 0;
            for (const Step& step : mix) {
                if (step.count == 0) {
                    file.pointer = expected_at = step.to;
                    ahead.drop();
                    continue;
                }
                std::vector<uint8_t> got_bytes(step.count);
                uint16_t got = 0xFFFF;
                ASSERT_TRUE(ahead.read(FakeFile::read, &file, got_bytes.data(), static_cast<uint16_t>(step.count), &got));
                const size_t left = file.bytes.size() > expected_at ? file.bytes.size() - expected_at : 0;
                ASSERT_EQ(got, std::min<size_t>(step.count, left)) << "a read of " << step.count;
                ASSERT_EQ(std::string(got_bytes.begin(), got_bytes.begin() + got), file.bytes.substr(expected_at, got));
                expected_at += got;
            }
        }
    }
}

TEST(ReadAhead, SmallReadsCostOneReadOfTheFileABuffer) {
    FakeFile file{content(20000)};
    ReadAhead ahead;
    uint8_t byte;
    uint16_t got;
    for (int k = 0; k < 20000; ++k) ASSERT_TRUE(ahead.read(FakeFile::read, &file, &byte, 1, &got) && got == 1);
    EXPECT_EQ(file.reads, 3);  // 8192 + 8192 + 3616
    EXPECT_TRUE(ahead.read(FakeFile::read, &file, &byte, 1, &got));
    EXPECT_EQ(got, 0);
}

TEST(ReadAhead, AFailedReadStopsAfterTheBytesBeforeIt) {
    const struct {
        const char* name;
        unsigned count;
        unsigned most_a_read;
        int failing_read;
        uint16_t got;
    } cases[] = {
        {"the first fill", 10, 1u << 30, 0, 0},
        {"a fill after a short direct read", 10000, 6000, 1, 6000},
        {"the second fill after a short direct read", 9000, 4000, 2, 8000},
        {"the second of short fills", 100, 60, 1, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFile file{content(30000)};
        file.most_a_read = c.most_a_read;
        file.failing_read = c.failing_read;
        ReadAhead ahead;
        std::vector<uint8_t> bytes(c.count);
        uint16_t got = 0xFFFF;
        EXPECT_FALSE(ahead.read(FakeFile::read, &file, bytes.data(), static_cast<uint16_t>(c.count), &got));
        EXPECT_EQ(got, c.got);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + got), file.bytes.substr(0, got));
    }
}

}  // namespace
