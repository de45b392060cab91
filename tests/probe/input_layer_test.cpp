// The input layer through its public face, a byte_source: whatever sizes
// the source asks for and hands out (a pipe's short reads, blocks that cut
// packets and start codes anywhere), the reading is the one from memory;
// a read error part-way ends it with the error and where it struck.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "probe_media.h"
#include "program_stream.h"
#include "stream_builder.h"
#include "walk_recorder.h"

namespace {

using namespace program_stream;
using bytes = std::vector<std::uint8_t>;
using stream_builder::as_cdxa;

// Hands out `data` in reads of the sizes in `reads` in turn, asks for
// blocks of `block` bytes, and fails every read from byte `fail_at` on
// (-1: never); with `ahead`, says it reads ahead, so that the window asks
// for the next block into its second buffer before it needs it.
class uneven_source final : public byte_source {
public:
    uneven_source(const bytes &data, std::vector<std::size_t> reads, std::size_t block, long long fail_at = -1,
                  bool ahead = false)
        : data_(data), reads_(std::move(reads)), block_(block), fail_at_(fail_at), ahead_(ahead) {}
    long long read(std::uint8_t *buffer, std::size_t size) override {
        const std::size_t at = at_;
        if (fail_at_ >= 0 && static_cast<long long>(at) >= fail_at_) return -1;
        std::size_t n = std::min({size, reads_[calls_++ % reads_.size()], data_.size() - at});
        if (fail_at_ >= 0) n = std::min(n, static_cast<std::size_t>(fail_at_) - at);
        std::memcpy(buffer, data_.data() + at, n);
        at_ += n;
        return static_cast<long long>(n);
    }
    std::size_t block_size() const override { return block_; }
    bool reads_ahead() const override { return ahead_; }

private:
    const bytes &data_;
    std::vector<std::size_t> reads_;
    std::size_t block_;
    long long fail_at_;
    bool ahead_;
    std::size_t at_ = 0, calls_ = 0;
};

void expect_same_reading(const reading &a, const reading &b) {
    ASSERT_EQ(a.ok, b.ok) << a.error.message << " / " << b.error.message;
    EXPECT_EQ(a.error.message, b.error.message);
    EXPECT_EQ(a.result.packs, b.result.packs);
    EXPECT_EQ(a.result.bytes, b.result.bytes);
    EXPECT_EQ(a.result.zero_sectors, b.result.zero_sectors);
    EXPECT_EQ(a.result.sequence_headers, b.result.sequence_headers);
    EXPECT_EQ(a.result.sequence_headers_aligned, b.result.sequence_headers_aligned);
    EXPECT_EQ(a.result.cut, b.result.cut);
    EXPECT_EQ(a.result.cut_offset, b.result.cut_offset);
    EXPECT_EQ(a.result.oddities, b.result.oddities);
    ASSERT_EQ(a.result.streams.size(), b.result.streams.size());
    for (std::size_t i = 0; i < a.result.streams.size(); ++i) {
        EXPECT_EQ(a.result.streams[i].payload_bytes, b.result.streams[i].payload_bytes);
        EXPECT_EQ(a.result.streams[i].units, b.result.streams[i].units);
        EXPECT_EQ(a.result.streams[i].header_seen, b.result.streams[i].header_seen);
    }
    // Every event, in order.
    EXPECT_TRUE(a.walk.packs == b.walk.packs);
    EXPECT_TRUE(a.walk.data_events == b.walk.data_events);
    EXPECT_TRUE(a.walk.units == b.walk.units);
    EXPECT_TRUE(a.walk.stamp_events == b.walk.stamp_events);
}

struct source_shape {
    const char *name;
    std::vector<std::size_t> reads;
    std::size_t block;
};

// Block sizes of 1 to 3 bytes put every start code across blocks; 4093
// and 2323 cut packs and packets anywhere; reads of 1, 7 and 4093 bytes
// are what a pipe hands over.
const source_shape shapes[] = {
    {"bytes_one_at_a_time", {1}, 1},
    {"blocks_of_2", {1 << 20}, 2},
    {"blocks_of_3_short_reads", {1, 7, 3}, 3},
    {"pipe_reads", {1, 7, 4093, 65536, 2}, 4093},
    {"sector_less_one", {2323}, 2323},
    {"large_blocks_short_reads", {4096, 1, 65535}, 1 << 18},
};

class input_layer : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        file = media(GetParam());
        ASSERT_GT(file.size(), 100000u) << "VETRO_PROBE_MEDIA has no " << GetParam();
        memory_source source(file.data(), file.size());
        whole = read_from(source);
        ASSERT_TRUE(whole.ok) << whole.error.message;
    }
    bytes file;
    reading whole;
};

TEST_P(input_layer, ReadsAsFromMemoryWhateverTheSourcesSizes) {
    for (const source_shape &shape : shapes)
        for (const bool ahead : {false, true}) {
            SCOPED_TRACE(std::string(shape.name) + (ahead ? ", read ahead" : ""));
            uneven_source source(file, shape.reads, shape.block, -1, ahead);
            expect_same_reading(whole, read_from(source));
        }
}

TEST_P(input_layer, CdxaSectorsReadAsTheStreamWhateverTheSourcesSizes) {
    bytes stream = file;
    stream.resize(stream.size() / 2324 * 2324);
    memory_source plain_source(stream.data(), stream.size());
    const reading plain = read_from(plain_source);
    const bytes wrapped = as_cdxa(stream);
    for (const source_shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        uneven_source source(wrapped, shape.reads, shape.block);
        const reading r = read_from(source);
        EXPECT_TRUE(r.result.cdxa);
        // Packs in 2324-byte sectors: the same reading sector for sector.
        expect_same_reading(plain, r);
    }
}

TEST_P(input_layer, AReadErrorPartWayEndsTheReadingWithWhereItStruck) {
    for (const long long fail_at : {0LL, 3LL, 12LL, 2324LL * 3 + 100, static_cast<long long>(file.size() / 2),
                                    static_cast<long long>(file.size()) - 1}) {
        for (const source_shape &shape : {shapes[2], shapes[3], shapes[5]})
            for (const bool ahead : {false, true}) {
                SCOPED_TRACE(std::string(shape.name) + ", failing at " + std::to_string(fail_at) +
                             (ahead ? ", read ahead" : ""));
                uneven_source source(file, shape.reads, shape.block, fail_at, ahead);
                const reading r = read_from(source);
                EXPECT_FALSE(r.ok);
                EXPECT_NE(r.error.message.find("cannot read the input"), std::string::npos) << r.error.message;
                EXPECT_NE(r.error.message.find(std::to_string(fail_at)), std::string::npos) << r.error.message;
                EXPECT_EQ(r.error.offset, fail_at);
            }
    }
}

// Inside a sector of a CDXA file, the error is the read's, not an end.
TEST_P(input_layer, AReadErrorInsideACdxaSectorIsNamedAsOne) {
    bytes stream = file;
    stream.resize(stream.size() / 2324 * 2324);
    const bytes wrapped = as_cdxa(stream);
    const long long fail_at = 44 + 2352 * 5 + 1000;  // the header, five sectors, and into the sixth
    uneven_source source(wrapped, {4093}, 4093, fail_at);
    const reading r = read_from(source);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.message.find("cannot read the input"), std::string::npos) << r.error.message;
    EXPECT_EQ(r.error.offset, fail_at);
}

INSTANTIATE_TEST_SUITE_P(reader, input_layer, ::testing::Values("ffmpeg_vcd.mpg", "ffmpeg_dvd.vob", "mplex_4.mpg"),
                         media_test_name);

}  // namespace
