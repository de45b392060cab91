// The disc readers through their file-function seam: faults put where a
// disc would have them, images held in memory and damaged there, offsets
// past 4 GiB, and cue sheets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "block_device.h"
#include "cue.h"
#include "disc_input.h"
#include "ifo.h"
#include "memory_files.h"
#include "udf.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// With the variable unset this gives an empty string, not a failure: `media` then looks for
// "/udf.iso", and the size check in `SetUp` is what tells the reader which variable to set.
std::string media_dir() {
    const char *dir = std::getenv("VETRO_DISC_MEDIA");
    return dir == nullptr ? std::string() : dir;
}

// A file that cannot be opened comes back as an empty vector without an error, because the
// iterator on a failed stream is at its end at once. Callers have to check the size.
bytes media(const std::string &name) {
    std::ifstream in(media_dir() + "/" + name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

class disc_input_test : public ::testing::Test {
protected:
    void SetUp() override {
        udf_iso = media("udf.iso");
        // A fatal failure here keeps the test body from running. The bodies write at fixed
        // offsets, the furthest being 256 * 2048 + 40 = 524,328, so the floor of a million bytes
        // also keeps those writes inside the image.
        ASSERT_GT(udf_iso.size(), 1000000u) << "VETRO_DISC_MEDIA has no udf.iso";
    }

    disc_input::opened open(const bytes &image, disc_input::disc &out, std::string &error) {
        // The image is copied over the one held before, so a loop can open one damaged copy after
        // another. A fault already set in `disc` stays in force for the opening.
        disc.files["disc.iso"] = image;
        return disc_input::open_disc(ops, "disc.iso", out, error);
    }

    // Reads stream `unit` of `d` to its end.
    bool read_unit(const disc_input::disc &d, std::size_t unit, program_stream::probe_result &result,
                   std::string &error) {
        // `unit` has to be below `d.units.size()`; it is not checked here. When the source opens,
        // `error` is overwritten with the reader's message whether the read succeeds or not.
        auto source = disc_input::open_unit(ops, d, d.units[unit], error);
        if (!source) return false;
        program_stream::read_error fault;
        const bool ok = program_stream::read_program_stream(*source, result, fault);
        error = fault.message;
        return ok;
    }

    bytes udf_iso;
    disc_io::memory_file_set disc;
    // Made from `disc`, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    const disc_io::file_ops &ops = disc_io::memory_files(disc);
};

TEST_F(disc_input_test, an_image_in_memory_reads_as_from_the_file) {
    disc_input::disc d;
    std::string error;
    ASSERT_EQ(open(udf_iso, d, error), disc_input::opened::disc) << error;
    EXPECT_EQ(d.kind, "DVD-Video image (UDF)");
    ASSERT_EQ(d.units.size(), 3u);
    program_stream::probe_result r;
    ASSERT_TRUE(read_unit(d, 1, r, error)) << error;
    EXPECT_TRUE(r.navigation_packs);
    EXPECT_EQ(r.first_video()->units, 75);  // three seconds at 25 frames
}

TEST_F(disc_input_test, a_read_fault_inside_a_title_is_a_read_error_not_a_cut) {
    disc_input::disc d;
    std::string error;
    ASSERT_EQ(open(udf_iso, d, error), disc_input::opened::disc) << error;
    // The fault is set only after the image has opened, so the directories read well and the
    // title's own data meets it.
    disc.fail_in = "disc.iso";
    // 100,000 bytes into the first piece of unit 0, so that some of the title is read before the
    // fault.
    disc.fail_from = d.units[0].pieces[0].offset + 100000;
    program_stream::probe_result r;
    EXPECT_FALSE(read_unit(d, 0, r, error));
    EXPECT_NE(error.find("cannot read the input after byte offset"), std::string::npos) << error;
}

TEST_F(disc_input_test, a_fault_in_the_directories_names_the_image_and_the_reason) {
    disc.fail_in = "disc.iso";
    // Byte 32,768, where the volume descriptors of a disc image begin. Set before `open`, the
    // fault is met while the image is being recognised, and the answer is `broken`.
    disc.fail_from = 16 * 2048;
    disc_input::disc d;
    std::string error;
    EXPECT_EQ(open(udf_iso, d, error), disc_input::opened::broken);
    EXPECT_FALSE(error.empty());
}

// Each damage to a UDF descriptor is caught by its tag; the image is then
// read by its ISO 9660, and says so.
TEST_F(disc_input_test, a_damaged_udf_descriptor_falls_back_to_iso9660) {
    struct damage {
        std::size_t at;
        const char *found;
    };
    // Block 256 holds the UDF anchor. Its tag is the first 16 bytes, summed in byte 4, so a change
    // at 4 or 12 shows as a checksum error; byte 40 lies past the tag, where only the CRC can
    // tell.
    const damage cases[] = {
        {256 * 2048 + 4, "checksum"},        // the anchor's tag checksum
        {256 * 2048 + 40, "CRC"},            // inside the anchor, under its CRC
        {256 * 2048 + 12, "checksum"},       // the location the anchor names
    };
    for (const damage &c : cases) {
        bytes image = udf_iso;
        // Flipping one bit changes the byte whatever it held, and moves a sum of bytes by one, so
        // the damage cannot cancel out.
        image[c.at] ^= 0x01;
        disc_input::disc d;
        std::string error;
        ASSERT_EQ(open(image, d, error), disc_input::opened::disc) << error;
        EXPECT_EQ(d.kind, "DVD-Video image (ISO 9660)");
        ASSERT_FALSE(d.warnings.empty());
        EXPECT_NE(d.warnings[0].find(c.found), std::string::npos) << d.warnings[0];
        EXPECT_EQ(d.units.size(), 3u);
    }
}

// genisoimage writes a name with a character past Latin-1 in 16 bits
// (big-endian), the others in 8; both read, that character as '?'.
TEST(udf_names, in_8_and_16_bits) {
    const bytes image = media("wide_names.iso");
    ASSERT_FALSE(image.empty());
    disc_io::memory_blocks device(image.data(), image.size());
    udf::volume v;
    std::string error;
    ASSERT_TRUE(udf::read_volume(device, v, error)) << error;
    std::vector<udf::entry> root, notes;
    ASSERT_TRUE(udf::list(device, v, v.root, root, error)) << error;
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].name, "NOTES");
    ASSERT_TRUE(udf::list(device, v, root[0], notes, error)) << error;
    std::vector<std::string> names;
    for (const udf::entry &e : notes) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"?NOTE.TXT", "README.TXT"}));
}

// The bridge's two file systems disagreeing on a VOB is a warning; the
// UDF, which players read, is read.
TEST_F(disc_input_test, a_bridge_whose_iso9660_differs_from_its_udf) {
    bytes image = udf_iso;
    const std::string name = "VTS_01_1.VOB;1";
    // The ";1" is the version suffix of ISO 9660 file identifiers, which leads the search to that
    // file system's directory record and not to the UDF name.
    const auto at = std::search(image.begin(), image.end(), name.begin(), name.end());
    ASSERT_NE(at, image.end());
    // The identifier starts at byte 33 of an ISO 9660 directory record, so 33 back is the record's
    // start.
    std::uint8_t *record = &*at - 33;
    ++record[2];  // its extent, little-endian half
    disc_input::disc d;
    std::string error;
    ASSERT_EQ(open(image, d, error), disc_input::opened::disc) << error;
    EXPECT_EQ(d.kind, "DVD-Video image (UDF)");
    ASSERT_EQ(d.warnings.size(), 1u);
    EXPECT_NE(d.warnings[0].find("VTS_01_1.VOB differs between the UDF"), std::string::npos) << d.warnings[0];
    program_stream::probe_result r;
    EXPECT_TRUE(read_unit(d, 0, r, error)) << error;
}

TEST_F(disc_input_test, a_tag_with_its_checksum_mended_is_still_caught_by_its_location) {
    bytes image = udf_iso;
    std::uint8_t *tag = image.data() + 256 * 2048;
    tag[12] = 0x01;  // names block 257
    unsigned sum = 0;
    // Byte 4 is the checksum itself and is left out; the cast keeps the sum modulo 256. With the
    // sum right again and the bytes under the CRC untouched, only the comparison with the expected
    // block, 256, can refuse the tag.
    for (int i = 0; i < 16; ++i)
        if (i != 4) sum += tag[i];
    tag[4] = static_cast<std::uint8_t>(sum);
    std::string error;
    EXPECT_FALSE(udf::check_tag(tag, 2048, 256, error));
    EXPECT_NE(error.find("names block 257, not 256"), std::string::npos) << error;
}

// An empty directory reads no block, and so writes nowhere (found by fuzzing).
// A sheet naming its .bin by an absolute path is read there, not beside
// the sheet.
TEST_F(disc_input_test, a_cue_sheet_naming_its_bin_by_an_absolute_path) {
    const bytes bin = media("svcd.bin");
    ASSERT_FALSE(bin.empty());
    disc.files["/elsewhere/svcd.bin"] = bin;
    disc.files["sheets/svcd.cue"] = bytes();
    const std::string sheet = "FILE \"/elsewhere/svcd.bin\" BINARY\r\nTRACK 01 MODE2/2352\r\nINDEX 01 00:00:00\r\n";
    disc.files["sheets/svcd.cue"].assign(sheet.begin(), sheet.end());
    disc_input::disc d;
    std::string error;
    ASSERT_EQ(disc_input::open_disc(ops, "sheets/svcd.cue", d, error), disc_input::opened::disc) << error;
    EXPECT_EQ(d.format, formats::disc_format::svcd);
    EXPECT_EQ(d.units.size(), 1u);
}

// A track reads as the stream vcdimager was given, byte for byte: the
// empty Form 2 sectors it lays after the stream are no part of it, here
// with the track's file grown over two of them.
TEST_F(disc_input_test, a_cd_track_reads_as_the_stream_it_was_made_of) {
    bytes bin = media("svcd.bin");
    const std::string name = "AVSEQ01.MPG;1";
    const auto at = std::search(bin.begin(), bin.end(), name.begin(), name.end());
    ASSERT_NE(at, bin.end());
    // The directory record's data length, both byte orders.
    std::uint8_t *record = &*at - 33;
    const std::uint32_t grown = (record[10] | record[11] << 8 | record[12] << 16 | static_cast<std::uint32_t>(record[13]) << 24) + 2 * 2048;
    for (int i = 0; i < 4; ++i) {
        record[10 + i] = static_cast<std::uint8_t>(grown >> (8 * i));
        record[17 - i] = static_cast<std::uint8_t>(grown >> (8 * i));
    }
    disc.files["svcd.cue"] = media("svcd.cue");
    disc.files["svcd.bin"] = bin;
    const bytes made = media("s.mpg");
    ASSERT_FALSE(made.empty());
    disc_input::disc d;
    std::string error;
    ASSERT_EQ(disc_input::open_disc(ops, "svcd.cue", d, error), disc_input::opened::disc) << error;
    ASSERT_EQ(d.units.size(), 1u);
    auto source = disc_input::open_unit(ops, d, d.units[0], error);
    ASSERT_TRUE(source) << error;
    bytes read;
    std::vector<std::uint8_t> buffer(1 << 16);
    for (long long got; (got = source->read(buffer.data(), buffer.size())) > 0;)
        read.insert(read.end(), buffer.begin(), buffer.begin() + got);
    EXPECT_EQ(read.size(), made.size());
    EXPECT_TRUE(read == made);
}

// An empty directory reads no block, and so writes nowhere (found by fuzzing).
TEST(memory_blocks, no_blocks_into_no_buffer) {
    const std::uint8_t block[2048] = {};
    disc_io::memory_blocks device(block, sizeof block);
    // The device has one block, so block 1 is just its end: zero blocks may be read there, with a
    // null buffer. Block 2 is beyond the end and is refused even for zero blocks.
    EXPECT_TRUE(device.read_blocks(1, 0, nullptr));
    EXPECT_FALSE(device.read_blocks(2, 0, nullptr));
}

// The system's files past 4 GiB: a sparse file with a mark there.
TEST(system_files, read_past_four_gib) {
    const std::string path = media_dir() + "/sparse_5g.bin";
    disc_io::open_file f(disc_io::system_files());
    std::string error;
    ASSERT_TRUE(f.open(path, error)) << error;
    EXPECT_EQ(f.size(), 5LL << 30);
    std::uint8_t mark[8] = {};
    // The offset is 4,294,979,641; cut to 32 bits it would become 12,345 and the read would miss
    // the mark.
    ASSERT_TRUE(f.read_fully((4ULL << 30) + 12345, mark, sizeof mark));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(mark), 8), "PAST4GIB");
}

TEST(cue_sheet, what_is_taken_and_what_is_refused) {
    struct sheet_case {
        const char *text;
        const char *error;  // null: taken
    };
    const sheet_case cases[] = {
        {"FILE \"a b.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n", nullptr},
        {"FILE x.bin BINARY\r\nTRACK 1 MODE2/2352\r\nINDEX 01 00:00:00\r\nTRACK 2 MODE2/2352\r\nINDEX 00 00:04:00\r\nINDEX 01 00:06:00\r\n", nullptr},
        {"TRACK 01 MODE2/2352\n", "line 1 of the cue sheet: a TRACK before any FILE"},
        {"FILE x.bin BINARY\nTRACK 01 MODE2/2352\nINDEX 00 00:00:00\n", "track 1 of the cue sheet has no INDEX 01"},
        {"FILE x.bin BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:60:00\n", "line 3 of the cue sheet: INDEX needs a number and a time mm:ss:ff"},
        {"FILE x.bin BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:10:00\nTRACK 02 MODE2/2352\nINDEX 01 00:02:00\n",
         "track 2 of the cue sheet starts before the track before it"},
        {"FILE x.bin BINARY\nBOGUS\n", "line 2 of the cue sheet: an unknown command 'BOGUS'"},
        {"", "a cue sheet without tracks"},
    };
    for (const sheet_case &c : cases) {
        cue::sheet sheet;
        std::string error;
        const bool taken = cue::parse(c.text, sheet, error);
        EXPECT_EQ(taken, c.error == nullptr) << c.text << ": " << error;
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error) << c.text;
        }
    }
    cue::sheet sheet;
    std::string error;
    // The forms people write one sheet in read alike: line ends, case,
    // quotes, a name without its type.
    for (const char *form : {
             "FILE x.bin BINARY\nTRACK 1 MODE2/2352\nINDEX 01 00:00:00\nTRACK 2 MODE2/2352\nINDEX 00 00:04:00\nINDEX 01 00:06:00\n",
             "FILE \"x.bin\" BINARY\r\nTRACK 01 MODE2/2352\r\nINDEX 01 00:00:00\r\nTRACK 02 MODE2/2352\r\n"
             "INDEX 00 00:04:00\r\nINDEX 01 00:06:00\r\n",
             "\xEF\xBB\xBF" "file x.bin binary\r\n  track 01 mode2/2352\r\n    index 01 00:00:00\r\n  track 02 mode2/2352\r\n"
             "    index 00 00:04:00\r\n    index 01 00:06:00\r\n",
             "FILE x.bin\r\nTRACK 01 MODE2/2352\r\nINDEX 01 00:00:00\r\nTRACK 02 MODE2/2352\r\nINDEX 00 00:04:00\r\n"
             "INDEX 01 00:06:00\r\n"}) {
        SCOPED_TRACE(form);
        ASSERT_TRUE(cue::parse(form, sheet, error)) << error;
        ASSERT_EQ(sheet.files, std::vector<std::string>{"x.bin"});
        ASSERT_EQ(sheet.tracks.size(), 2u);
        for (const cue::track &t : sheet.tracks) {
            EXPECT_EQ(t.mode, "MODE2/2352");
            EXPECT_EQ(t.sector_bytes, 2352);
        }
        EXPECT_EQ(sheet.tracks[0].index1, 0);
        EXPECT_EQ(sheet.tracks[1].index0, 300);
        EXPECT_EQ(sheet.tracks[1].index1, 450);
    }
    ASSERT_TRUE(cue::parse(cases[1].text, sheet, error));
    ASSERT_EQ(sheet.tracks.size(), 2u);
    EXPECT_EQ(sheet.files[0], "x.bin");
    EXPECT_EQ(sheet.tracks[1].index0, 300);
    EXPECT_EQ(sheet.tracks[1].index1, 450);
}

// An information file no longer than its header: every field past its end
// is left unread (the sanitizer build sees any byte read beyond it).
TEST(ifo_file, a_file_of_its_header_alone_is_read_no_further) {
    std::vector<std::uint8_t> header(0x100, 0);
    std::memcpy(header.data(), "DVDVIDEO-VTS", 12);
    ifo::title_set set;
    std::string error;
    EXPECT_FALSE(ifo::read_title_set(header.data(), header.size(), set, error));
    EXPECT_EQ(set.menu_audio_streams, 0);
    EXPECT_FALSE(error.empty());
    std::memcpy(header.data(), "DVDVIDEO-VMG", 12);
    ifo::manager vmg;
    error.clear();
    EXPECT_FALSE(ifo::read_manager(header.data(), header.size(), vmg, error));
    EXPECT_EQ(vmg.menu_audio_streams, 0);
    EXPECT_FALSE(error.empty());
}

}  // namespace
