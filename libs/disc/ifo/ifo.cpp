/*
 * Reads the information files of a DVD-Video disc from memory: the manager's list of titles, and a
 * title set's parts, program chains, cells and address maps. Both readers check the signature and
 * a minimum size, take the fixed header fields directly, then follow sector numbers from the
 * header to the tables. Offsets inside a table count from that table's own start, and the bounds
 * checker is asked before a table is read. The first broken table ends the reading, with the
 * output filled up to that point.
 */
#include "ifo.h"

#include <cstring>

namespace ifo {
namespace {

constexpr std::size_t sector = 2048;

// Fields are big-endian at any alignment, so they are put together byte by byte.
unsigned be16(const std::uint8_t *p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }
std::uint32_t be32(const std::uint8_t *p) { return static_cast<std::uint32_t>(be16(p)) << 16 | be16(p + 2); }

// Two decimal digits, one in each half of the byte: 0x59 gives 59, while 0x5A is refused and
// leaves out untouched.
bool bcd(unsigned byte, int &out) {
    if ((byte >> 4) > 9 || (byte & 15) > 9) return false;
    out = static_cast<int>((byte >> 4) * 10 + (byte & 15));
    return true;
}

// The top two bits of the last byte pick the frame rate and the low six hold the frames in BCD.
// Bytes 01 23 45 D2 give 1:23:45 and 12 frames at 30 a second. A malformed time only clears valid;
// it does not stop the reading. Without a known rate the frame count has no upper limit to be
// checked against.
playback_time read_time(const std::uint8_t *p) {
    playback_time t;
    const unsigned rate = p[3] >> 6;
    t.frame_rate = rate == 1 ? 25 : rate == 3 ? 30 : 0;
    t.valid = bcd(p[0], t.hours) && bcd(p[1], t.minutes) && bcd(p[2], t.seconds) && bcd(p[3] & 0x3F, t.frames) &&
              t.minutes < 60 && t.seconds < 60 && (t.frame_rate == 0 || t.frames < t.frame_rate);
    return t;
}

// Bounds on every table, so that a damaged file ends the reading.
class bytes {
public:
    bytes(const std::uint8_t *data, std::size_t size, std::string &error) : data_(data), size_(size), error_(error) {}
    // Compares n with what is left after at, since at + n could wrap around and pass. With 2048
    // bytes, 8 at offset 2040 fit and 9 do not.
    bool has(std::size_t at, std::size_t n, const char *what) {
        if (at <= size_ && n <= size_ - at) return true;
        error_ = std::string(what) + " runs past the end of the file (byte " + std::to_string(at) + ")";
        return false;
    }
    // Checks nothing itself: the range must have passed has() first.
    const std::uint8_t *at(std::size_t offset) const { return data_ + offset; }
    bool fail(const std::string &why) {
        error_ = why;
        return false;
    }

private:
    // Borrowed from the caller, as is the error string below, so both must outlive this object.
    const std::uint8_t *data_;
    std::size_t size_;
    std::string &error_;
};

// The fixed part is 0xEC bytes long and ends with the 16-bit offsets of the tables, counted from
// the chain's own start. An offset of 0 means the table is absent, which is accepted for the
// program map but not for the cell tables of a chain that has cells.
bool read_chain(bytes &b, std::size_t at, program_chain &pgc) {
    if (!b.has(at, 0xEC, "a program chain")) return false;
    const std::uint8_t *p = b.at(at);
    pgc.programs = p[2];
    const std::size_t cells = p[3];
    pgc.time = read_time(p + 4);
    const std::size_t playback = be16(p + 0xE8), position = be16(p + 0xEA), map = be16(p + 0xE6);
    if (map != 0 && pgc.programs > 0) {
        if (!b.has(at + map, static_cast<std::size_t>(pgc.programs), "a program map")) return false;
        pgc.program_map.assign(b.at(at + map), b.at(at + map) + pgc.programs);
    }
    if (cells == 0) return true;
    if (playback == 0 || position == 0) return b.fail("a program chain with cells but no cell tables");
    if (!b.has(at + playback, cells * 24, "a cell playback table") ||
        !b.has(at + position, cells * 4, "a cell position table"))
        return false;
    // The two tables run in parallel: entry i of each, 24 and 4 bytes long, describes the same
    // cell.
    for (std::size_t i = 0; i < cells; ++i) {
        const std::uint8_t *c = b.at(at + playback + i * 24);
        const std::uint8_t *q = b.at(at + position + i * 4);
        cell x;
        // Two 2-bit fields from the top of the byte: 0x50 gives mode 1 and type 1.
        x.block_mode = c[0] >> 6;
        x.block_type = (c[0] >> 4) & 3;
        x.time = read_time(c + 4);
        x.first_sector = be32(c + 8);
        x.last_sector = be32(c + 20);
        x.vob_id = static_cast<int>(be16(q));
        x.cell_id = q[3];
        // Both sectors belong to the cell, so equal numbers are a cell of one sector.
        if (x.last_sector < x.first_sector) return b.fail("a cell that ends before it starts");
        pgc.cells.push_back(x);
    }
    return true;
}

// The VOBU address map: its last byte's place, then a sector a VOBU.
bool read_vobu_map(bytes &b, std::size_t at, std::vector<std::uint32_t> &out) {
    if (!b.has(at, 4, "the VOBU address map")) return false;
    const std::size_t end = be32(b.at(at));
    if (end < 3 || !b.has(at, end + 1, "the VOBU address map")) return false;
    // end is the offset of the last byte, so the table is end + 1 bytes long, 4 of them its
    // header. An end of 11 gives two sectors, at offsets 4 and 8; an end of 3 gives none.
    for (std::size_t e = at + 4; e + 4 <= at + end + 1; e += 4) out.push_back(be32(b.at(e)));
    return true;
}

bool read_time_maps(bytes &b, std::size_t at, std::vector<time_map> &out) {
    if (!b.has(at, 8, "the time map table")) return false;
    const std::size_t maps = be16(b.at(at));
    if (!b.has(at + 8, maps * 4, "the time map table")) return false;
    for (std::size_t i = 0; i < maps; ++i) {
        // The offset counts from the start of the whole table, not from the list of offsets.
        const std::size_t map = at + be32(b.at(at + 8 + i * 4));
        if (!b.has(map, 4, "a time map")) return false;
        time_map t;
        t.unit_seconds = *b.at(map);
        const std::size_t entries = be16(b.at(map + 2));
        if (!b.has(map + 4, entries * 4, "a time map")) return false;
        // Drops the top bit and keeps a 31-bit sector number: 0x80000123 gives 0x123.
        for (std::size_t e = 0; e < entries; ++e) t.sectors.push_back(be32(b.at(map + 4 + e * 4)) & 0x7FFFFFFF);
        out.push_back(std::move(t));
    }
    return true;
}

}  // namespace

// -1 stands for a time without a known frame rate. 1:23:45 and 12 frames at 30 gives 5025 * 30 +
// 12 = 150762. It does not look at valid, so that is for the caller to test.
long long playback_time::total_frames() const {
    if (frame_rate == 0) return -1;
    return ((hours * 60LL + minutes) * 60 + seconds) * frame_rate + frames;
}

bool read_manager(const std::uint8_t *data, std::size_t size, manager &out, std::string &error) {
    bytes b(data, size, error);
    out = manager{};
    // The size is tested first, so memcmp and the header reads below 0x100 stay inside the data.
    if (size < 0x100 || std::memcmp(data, "DVDVIDEO-VMG", 12) != 0)
        return b.fail("not a video manager's information file (no DVDVIDEO-VMG)");
    out.last_sector = be32(data + 0x1C);
    // The table places are kept as the file gives them, in sectors and unchecked; 0 is kept too.
    out.tables = {{"TT_SRPT", be32(data + 0xC4)},      {"VMGM_PGCI_UT", be32(data + 0xC8)},
                  {"PTL_MAIT", be32(data + 0xCC)},     {"VTS_ATRT", be32(data + 0xD0)},
                  {"TXTDT_MGI", be32(data + 0xD4)},    {"VMGM_C_ADT", be32(data + 0xD8)},
                  {"VMGM_VOBU_ADMAP", be32(data + 0xDC)}};
    // The menu's streams, where the file is long enough to hold them.
    if (size >= 0x156) {
        out.menu_audio_streams = static_cast<int>(be16(data + 0x102));
        out.menu_subpicture_streams = static_cast<int>(be16(data + 0x154));
    }
    out.title_sets = static_cast<int>(be16(data + 0x3E));
    out.menu_vobs = be32(data + 0xC0);
    const std::size_t table = static_cast<std::size_t>(be32(data + 0xC4)) * sector;
    if (table == 0) return b.fail("no title search pointer table");
    if (!b.has(table, 8, "the title search pointer table")) return false;
    // The 12-byte entries follow an 8-byte header: a table in sector 1 starts at byte 2048, its
    // first title at 2056 and its second at 2068.
    const std::size_t count = be16(data + table);
    if (!b.has(table + 8, count * 12, "the title search pointer table")) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t *t = data + table + 8 + i * 12;
        title x;
        x.angles = t[1];
        x.chapters = static_cast<int>(be16(t + 2));
        x.title_set = t[6];
        x.set_title = t[7];
        // Title sets are numbered from 1, and title_sets must have been read before this loop.
        if (x.title_set < 1 || x.title_set > out.title_sets)
            return b.fail("title " + std::to_string(i + 1) + " names title set " + std::to_string(x.title_set) +
                          " of " + std::to_string(out.title_sets));
        out.titles.push_back(x);
    }
    return true;
}

bool read_title_set(const std::uint8_t *data, std::size_t size, title_set &out, std::string &error) {
    bytes b(data, size, error);
    out = title_set{};
    if (size < 0x100 || std::memcmp(data, "DVDVIDEO-VTS", 12) != 0)
        return b.fail("not a title set's information file (no DVDVIDEO-VTS)");
    out.last_sector = be32(data + 0x1C);
    out.tables = {{"VTS_PTT_SRPT", be32(data + 0xC8)}, {"VTS_PGCIT", be32(data + 0xCC)},
                  {"VTSM_PGCI_UT", be32(data + 0xD0)}, {"VTS_TMAPTI", be32(data + 0xD4)},
                  {"VTSM_C_ADT", be32(data + 0xD8)},   {"VTSM_VOBU_ADMAP", be32(data + 0xDC)},
                  {"VTS_C_ADT", be32(data + 0xE0)},    {"VTS_VOBU_ADMAP", be32(data + 0xE4)}};
    out.menu_vobs = be32(data + 0xC0);
    out.title_vobs = be32(data + 0xC4);
    // The menus' streams at 0x102 and 0x154, the titles' attributes at
    // 0x200 (video, then the audio and subpicture streams): where the file
    // is long enough to hold them.
    if (size >= 0x156) {
        out.menu_audio_streams = static_cast<int>(be16(data + 0x102));
        out.menu_subpicture_streams = static_cast<int>(be16(data + 0x154));
    }
    // The last field read here is two bytes at 0x254, hence the limit of 0x256.
    if (size >= 0x256) {
        stream_attributes &a = out.titles;
        const std::uint8_t *v = data + 0x200;
        // One byte holds several fields: 0x4C gives MPEG version 2, 525 lines and aspect code 3.
        a.mpeg_version = (v[0] >> 6) + 1;
        a.line_system = ((v[0] >> 4) & 3) == 0 ? 525 : 625;
        a.aspect = (v[0] >> 2) & 3;
        a.audio_streams = static_cast<int>(be16(data + 0x202));
        // At most eight formats are read, 8 bytes apart, though audio_streams keeps the file's own
        // count.
        for (int i = 0; i < 8 && i < a.audio_streams; ++i) a.audio_format[i] = data[0x204 + i * 8] >> 5;
        a.subpicture_streams = static_cast<int>(be16(data + 0x254));
    }

    // Titles: each one's first part names its program chain.
    const std::size_t ptt = static_cast<std::size_t>(be32(data + 0xC8)) * sector;
    if (ptt == 0) return b.fail("no part-of-title table");
    if (!b.has(ptt, 8, "the part-of-title table")) return false;
    const std::size_t titles = be16(data + ptt);
    if (!b.has(ptt + 8, titles * 4, "the part-of-title table")) return false;
    // A title's parts run to the next title's, the last to the table's end.
    const std::size_t ptt_end = static_cast<std::size_t>(be32(data + ptt + 4)) + 1;
    for (std::size_t i = 0; i < titles; ++i) {
        const std::size_t first = be32(data + ptt + 8 + i * 4);
        // With two titles at offsets 16 and 24 and a table ending at 28, the first has two 4-byte
        // parts and the second has one.
        const std::size_t next = i + 1 < titles ? be32(data + ptt + 12 + i * 4) : ptt_end;
        if (!b.has(ptt + first, 4, "a title's part list")) return false;
        out.title_chains.push_back(static_cast<int>(be16(data + ptt + first)));
        std::vector<part> parts;
        // Stops at the end of the file as well, because next comes from the file and has not been
        // checked.
        for (std::size_t at = first; at + 4 <= next && ptt + at + 4 <= size; at += 4)
            parts.push_back({static_cast<int>(be16(data + ptt + at)), static_cast<int>(be16(data + ptt + at + 2))});
        // When next leaves no room for a part, the title still gets its first one, whose 4 bytes
        // were checked above.
        if (parts.empty()) parts.push_back({out.title_chains.back(), static_cast<int>(be16(data + ptt + first + 2))});
        out.parts.push_back(std::move(parts));
    }

    const std::size_t pgcit = static_cast<std::size_t>(be32(data + 0xCC)) * sector;
    if (pgcit == 0) return b.fail("no program chain table");
    if (!b.has(pgcit, 8, "the program chain table")) return false;
    const std::size_t chains = be16(data + pgcit);
    if (!b.has(pgcit + 8, chains * 8, "the program chain table")) return false;
    for (std::size_t i = 0; i < chains; ++i) {
        program_chain pgc;
        // Each 8-byte entry holds the chain's offset in its second half, counted from the start of
        // this table.
        if (!read_chain(b, pgcit + be32(data + pgcit + 8 + i * 8 + 4), pgc)) return false;
        out.chains.push_back(std::move(pgc));
    }
    // Chain numbers count from 1, so chain n is chains[n - 1]. This can be tested only now that
    // the chains are read.
    for (std::size_t t = 0; t < out.title_chains.size(); ++t)
        if (out.title_chains[t] < 1 || static_cast<std::size_t>(out.title_chains[t]) > out.chains.size())
            return b.fail("title " + std::to_string(t + 1) + " of the set names program chain " +
                          std::to_string(out.title_chains[t]) + " of " + std::to_string(out.chains.size()));

    const std::size_t adt = static_cast<std::size_t>(be32(data + 0xE0)) * sector;
    // This table and the two maps after it are optional: sector 0 skips them, but one that is
    // present and broken fails the whole file.
    if (adt != 0) {
        if (!b.has(adt, 8, "the cell address table")) return false;
        const std::size_t end = be32(data + adt + 4);  // its last byte
        if (!b.has(adt, end + 1, "the cell address table")) return false;
        // An end of 31 makes 32 bytes: two 12-byte entries after the 8-byte header. The list stops
        // at 65536 entries, however long the table claims to be.
        for (std::size_t at = adt + 8; at + 12 <= adt + end + 1 && out.addresses.size() < 65536; at += 12)
            out.addresses.push_back({static_cast<int>(be16(data + at)), data[at + 2], be32(data + at + 4), be32(data + at + 8)});
    }
    const std::size_t tmapti = static_cast<std::size_t>(be32(data + 0xD4)) * sector;
    if (tmapti != 0 && !read_time_maps(b, tmapti, out.time_maps)) return false;
    const std::size_t admap = static_cast<std::size_t>(be32(data + 0xE4)) * sector;
    if (admap != 0 && !read_vobu_map(b, admap, out.vobu_map)) return false;
    return true;
}

}  // namespace ifo
