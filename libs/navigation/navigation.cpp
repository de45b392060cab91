/*
 * Checks a DVD title's navigation packs while the title is walked and reports what does not agree.
 * pack() must come first for each pack: it works out the cell and sector that data() and
 * navigation() then rely on. navigation() records a VOBU per pack, takes its times from the PCI
 * and holds its DSI to the one before, while data() and picture() together find the first picture
 * of a cell. Faults are counted as they turn up, with the first of each kind kept; found() then
 * checks the two maps, which need the whole list of VOBUs, and turns the counts into findings.
 */
#include "navigation.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "disc_formats.h"

namespace navigation {
namespace {

constexpr std::uint64_t sector_bytes = formats::dvd.sector_bytes;
constexpr std::uint32_t end_of_cell = 0x3FFFFFFF;  // a VOBU pointer past its cell
// The low 30 bits hold the distance; the top two are masked off before comparing, so 0x800000C8
// reads as 200 sectors.
constexpr std::uint32_t pointer_bits = 0x3FFFFFFF;
// Where the DSI's fields lie, counted from its substream byte.
constexpr std::size_t dsi_lbn = 5, dsi_vobu_ea = 9, dsi_vob_id = 25, dsi_cell_id = 28, dsi_next_vobu = 315,
                      dsi_prev_vobu = 319, dsi_size = 403;
// Also counted from the substream byte; pci_size reaches just to the end of the four bytes of
// pci_end_ptm, 17 + 4.
constexpr std::size_t pci_lbn = 1, pci_start_ptm = 13, pci_end_ptm = 17, pci_size = 21;
constexpr double ticks = 90000.0;
// A time map entry may name either VOBU at a boundary within a frame.
constexpr double boundary_seconds = 0.04;

// Reads four bytes, highest first: 00 00 01 2C gives 300. The casts come before the shifts so that
// a first byte of 0x80 or more does not shift into the sign of an int.
std::uint32_t be32(const std::uint8_t *p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// A kind of fault: how often, and the first.
struct tally {
    long long count = 0;
    long long offset = -1;
    std::string found;
    // Only the first call keeps its place and text, later ones just count; check_vobu_map also
    // raises count directly when one message stands for several sectors.
    void add(long long at, const std::string &what) {
        if (count++ == 0) {
            offset = at;
            found = what;
        }
    }
};

// The VOBU a DSI begins, as far as its neighbours need it.
struct vobu {
    std::uint32_t sector = 0;
    std::size_t cell = 0;
    std::uint32_t last = 0, next = 0;  // vobu_ea and next_vobu as the DSI gives them
    // Kept because a wrong forward pointer is reported at the VOBU that holds it, not at the next
    // one, where it is noticed.
    long long offset = -1;
};

// A VOBU as its navigation pack places it, for the maps to be held to.
struct placed {
    std::uint32_t sector = 0;
    std::size_t cell = 0;
    long long offset = -1;
    bool timed = false;  // the PCI gave its presentation times
    double start = 0, end = 0;  // in the title's playback time, seconds
};

// A video stream's cells as its pictures reach them: where each cell's
// bytes of it begin, and which cells' first pictures are told.
struct cell_starts {
    std::vector<long long> first_position;  // -1: none of its bytes in the cell yet
    // Cells below this index are settled; it only grows, so a cell is judged at most once per
    // stream.
    std::size_t told = 0;
    long long open_cell = -1;  // a cell whose first GOP is open: its next picture decides
};

}  // namespace

// What the walk has gathered so far. cell_base_ptm and cell_has_base run parallel to cells and
// take the same index, as does first_position in each stream's cell_starts.
struct checker::state {
    std::vector<cell_starts> streams;
    tally cell_start;
    std::vector<cell> cells;
    seek_tables tables;
    std::vector<placed> vobus;
    std::vector<std::uint32_t> cell_base_ptm;  // each cell's first VOBU's start, where one gave it
    std::vector<bool> cell_has_base;
    // The pack being read, set by pack() and used by the calls that follow for its contents.
    long long pack_offset = -1;
    std::uint32_t pack_sector = 0;
    std::size_t pack_cell = 0;
    bool have_prev = false;
    vobu prev;
    tally empty, own_sector, pointers, ids;

    // Holds a DSI to its pack, to its cell and to the DSI before it. A VOBU's forward pointers can
    // be judged only when the next DSI shows where the next VOBU begins, so the current one is
    // saved in prev at the end. The caller makes sure that dsi_size bytes can be read.
    void check_dsi(long long offset, const std::uint8_t *d) {
        const bool blank = std::all_of(d + 1, d + dsi_size, [](std::uint8_t b) { return b == 0; });
        if (blank) {
            empty.add(offset, "a DSI of zeros at sector " + std::to_string(pack_sector));
            // The next DSI then starts afresh, and no pointers are compared across the gap.
            have_prev = false;
            return;
        }
        const std::uint32_t lbn = be32(d + dsi_lbn);
        if (lbn != pack_sector)
            own_sector.add(offset, "nv_pck_lbn " + std::to_string(lbn) + " in the DSI at sector " +
                                       std::to_string(pack_sector));
        const cell &c = cells[pack_cell];
        const int vob_id = d[dsi_vob_id] << 8 | d[dsi_vob_id + 1], cell_id = d[dsi_cell_id];
        if (vob_id != c.vob_id || cell_id != c.cell_id)
            ids.add(offset, "VOB " + std::to_string(vob_id) + " cell " + std::to_string(cell_id) + " in a DSI of VOB " +
                                std::to_string(c.vob_id) + " cell " + std::to_string(c.cell_id));
        const std::uint32_t prev_field = be32(d + dsi_prev_vobu);
        const bool same_cell = have_prev && prev.cell == pack_cell;
        if (same_cell) {
            // For VOBUs at sectors 1000 and 1200 step is 200: the first must give vobu_ea 199, its
            // last sector counted from its own start, and next_vobu 200, and the second prev_vobu
            // 200. The chain stops at the first mismatch, so a pair adds at most one fault.
            const std::uint32_t step = pack_sector - prev.sector;
            if (prev.last != step - 1)
                pointers.add(prev.offset, "vobu_ea " + std::to_string(prev.last) + " at sector " +
                                              std::to_string(prev.sector) + ", the next VOBU " + std::to_string(step) +
                                              " sectors on");
            else if ((prev.next & pointer_bits) != step)
                pointers.add(prev.offset, "next_vobu " + std::to_string(prev.next & pointer_bits) + " at sector " +
                                              std::to_string(prev.sector) + ", the next VOBU " + std::to_string(step) +
                                              " sectors on");
            else if ((prev_field & pointer_bits) != step)
                pointers.add(offset, "prev_vobu " + std::to_string(prev_field & pointer_bits) + " at sector " +
                                         std::to_string(pack_sector) + ", the VOBU before " + std::to_string(step) +
                                         " sectors back");
        } else if (have_prev && prev.next != end_of_cell) {
            // A new cell has begun, so the pointer before it has to be the end mark exactly; that
            // comparison takes in the top two bits, which the other tests mask off.
            pointers.add(prev.offset, "next_vobu " + std::to_string(prev.next & pointer_bits) + " at sector " +
                                          std::to_string(prev.sector) + ", the last VOBU of its cell");
        }
        have_prev = true;
        prev = {pack_sector, pack_cell, be32(d + dsi_vobu_ea), be32(d + dsi_next_vobu), offset};
    }

    // The VOBU's times from its PCI, counted from its cell's first VOBU:
    // presentation times start afresh in each VOB.
    void time(std::uint32_t start_ptm, std::uint32_t end_ptm) {
        placed &v = vobus.back();
        // The first timed VOBU of a cell sets its zero point. With a base of 90000 and a cell
        // starting at 60 s, a start_ptm of 135000 gives 60 + 45000 / 90000 = 60.5 s.
        if (!cell_has_base[v.cell]) {
            cell_has_base[v.cell] = true;
            cell_base_ptm[v.cell] = start_ptm;
        }
        const double base = cells[v.cell].start_seconds;
        v.timed = true;
        // The difference is taken in 32 unsigned bits, so it stays right when the stamps wrap past
        // zero within a cell.
        v.start = base + static_cast<double>(start_ptm - cell_base_ptm[v.cell]) / ticks;
        v.end = base + static_cast<double>(end_ptm - cell_base_ptm[v.cell]) / ticks;
    }

    // Turns a sector of cell c back into a byte offset in the title's stream, the reverse of the
    // sum in pack(); the sector must not lie before the cell's first.
    long long offset_of(std::size_t c, std::uint32_t sector) const {
        const cell &x = cells[c];
        return static_cast<long long>(x.stream_offset + std::uint64_t{sector - x.first_sector} * sector_bytes);
    }

    // Per cell, the map's entries inside it against the VOBUs found there,
    // in the map's order.
    void check_vobu_map(tally &out) const {
        if (!tables.vobu_map) return;
        const std::vector<std::uint32_t> &map = *tables.vobu_map;
        // Sorted by sector, with the place in the map beside it, so that a cell's entries can be
        // found by a search and then put back into map order.
        std::vector<std::pair<std::uint32_t, std::size_t>> by_sector;
        for (std::size_t i = 0; i < map.size(); ++i) by_sector.emplace_back(map[i], i);
        std::sort(by_sector.begin(), by_sector.end());
        // Runs on through vobus from cell to cell without going back, so it relies on the VOBUs
        // standing in cell order.
        std::size_t v = 0;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // The 0 in the search key makes it land on the first entry at or after first_sector,
            // even when the map lists that sector twice.
            const auto from =
                std::lower_bound(by_sector.begin(), by_sector.end(), std::make_pair(cells[c].first_sector, std::size_t{0}));
            std::vector<std::pair<std::size_t, std::uint32_t>> listed;  // by place in the map
            for (auto e = from; e != by_sector.end() && e->first <= cells[c].last_sector; ++e)
                listed.emplace_back(e->second, e->first);
            // Back in map order, so that the right sectors in a wrong order are caught as well.
            std::sort(listed.begin(), listed.end());
            std::vector<std::uint32_t> found;
            for (; v < vobus.size() && vobus[v].cell <= c; ++v)
                if (vobus[v].cell == c) found.push_back(vobus[v].sector);
            std::vector<std::uint32_t> in_map, a = found, b;
            for (const auto &e : listed) in_map.push_back(e.second);
            if (in_map == found) continue;
            b = in_map;
            // set_symmetric_difference needs sorted ranges; in_map and found keep their order to
            // show where the lists first part.
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            std::vector<std::uint32_t> differ;
            std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(differ));
            std::size_t i = 0;
            while (i < in_map.size() && i < found.size() && in_map[i] == found[i]) ++i;
            const std::string where = " in cell " + std::to_string(c + 1);
            std::string what;
            long long at = 0;
            if (i < in_map.size() && i < found.size()) {
                what = "the map lists sector " + std::to_string(in_map[i]) + " where the VOBU" + where + " is at sector " +
                       std::to_string(found[i]);
                at = offset_of(c, found[i]);
            } else if (i < found.size()) {
                what = "the VOBU at sector " + std::to_string(found[i]) + where + " is not in the map";
                at = offset_of(c, found[i]);
            } else {
                // Both lists cannot have run out here, or they would have been equal, so in_map[i]
                // exists.
                what = "the map lists sector " + std::to_string(in_map[i]) + where + ", where no VOBU starts";
                at = offset_of(c, in_map[i]);
            }
            out.add(at, what);
            // add() has counted one, so the other differing sectors are put on top: a map of 10,
            // 20, 40 against VOBUs at 10, 30, 40 differs in 20 and 30 and counts 2. The same
            // sectors in another order count 1.
            out.count += static_cast<long long>(differ.empty() ? 1 : differ.size()) - 1;
        }
    }

    // Entry k names the VOBU playing at k time units into the title; past
    // its last VOBU, that one.
    void check_time_map(tally &out) const {
        if (tables.time_unit <= 0) return;
        // The timed VOBU with the latest end, which answers for entries beyond the title's playing
        // time.
        const placed *last = nullptr;
        for (const placed &v : vobus)
            if (v.timed && (last == nullptr || v.end > last->end)) last = &v;
        if (last == nullptr) return;
        for (std::size_t k = 1; k <= tables.time_map.size(); ++k) {
            // Index 0 is entry 1, so with a unit of 4 s it is held to t = 4 s, not 0.
            const double t = static_cast<double>(k) * tables.time_unit;
            const std::uint32_t entry = tables.time_map[k - 1];
            const placed *holder = nullptr;
            bool held = false;
            // With VOBUs at 3.5 to 4 s and 4 to 4.5 s, both pass for t = 4 s and an entry naming
            // either is accepted; a message names the first of them.
            for (const placed &v : vobus) {
                if (!v.timed || t < v.start - boundary_seconds || t > v.end + boundary_seconds) continue;
                if (holder == nullptr) holder = &v;
                held = held || v.sector == entry;
            }
            if (holder == nullptr && t > last->end) {
                holder = last;
                held = last->sector == entry;
            }
            // A time in a gap between timed VOBUs has no holder, and its entry is left unjudged.
            if (held || holder == nullptr) continue;
            out.add(holder->offset, "entry " + std::to_string(k) + " (" +
                                        std::to_string(k * static_cast<std::size_t>(tables.time_unit)) + " s) names sector " +
                                        std::to_string(entry) + ", the VOBU playing then is at sector " +
                                        std::to_string(holder->sector));
        }
    }
};

checker::checker(std::vector<cell> cells, seek_tables tables) : state_(std::make_unique<state>()) {
    state_->cells = std::move(cells);
    // One default cell takes the place of an empty list, so that index 0 is valid in pack() and
    // data().
    if (state_->cells.empty()) state_->cells.push_back({});
    state_->tables = std::move(tables);
    state_->cell_base_ptm.assign(state_->cells.size(), 0);
    state_->cell_has_base.assign(state_->cells.size(), false);
    hear_no_stamps();
}

checker::~checker() = default;

void checker::pack(long long offset, long long, long long, long long) {
    state &w = *state_;
    w.pack_offset = offset;
    // The search goes on from the last pack's cell and returns to cell 0 only when the offset lies
    // before it. A pack three sectors into a cell whose first_sector is 500 gets sector 503.
    std::size_t c = w.pack_cell < w.cells.size() ? w.pack_cell : 0;
    if (static_cast<std::uint64_t>(offset) < w.cells[c].stream_offset) c = 0;
    while (c + 1 < w.cells.size() && w.cells[c + 1].stream_offset <= static_cast<std::uint64_t>(offset)) ++c;
    w.pack_cell = c;
    w.pack_sector = w.cells[c].first_sector +
                    static_cast<std::uint32_t>((static_cast<std::uint64_t>(offset) - w.cells[c].stream_offset) / sector_bytes);
}

void checker::data(std::size_t stream, long long, long long position, long long length, long long) {
    state &w = *state_;
    if (length <= 0) return;
    if (stream >= w.streams.size()) w.streams.resize(stream + 1);
    cell_starts &s = w.streams[stream];
    // Made on first use, with -1 for the cells not reached; picture() compares these positions
    // with its own to tell which cell a picture opens.
    if (s.first_position.empty()) s.first_position.assign(w.cells.size(), -1);
    if (s.first_position[w.pack_cell] < 0) s.first_position[w.pack_cell] = position;
}

// A cell's first picture: an I picture after a sequence header and a GOP
// header, its GOP closed, or open with no B picture leading it, which
// would reach into the cell before.
void checker::picture(std::size_t stream, const program_stream::picture_info &p) {
    state &w = *state_;
    if (stream >= w.streams.size() || w.streams[stream].first_position.empty()) return;
    cell_starts &s = w.streams[stream];
    const auto where = [&w](long long c) {
        return "cell " + std::to_string(c + 1) + " (sector " +
               std::to_string(w.cells[static_cast<std::size_t>(c)].first_sector) + ")";
    };
    const auto offset = [&w](long long c) {
        return static_cast<long long>(w.cells[static_cast<std::size_t>(c)].stream_offset);
    };
    // This picture follows the one that began the open GOP and settles its cell. It must come
    // before the search below, which may set open_cell anew for the same picture.
    if (s.open_cell >= 0) {
        if (p.coding_type == program_stream::picture_info::bidirectional)
            w.cell_start.add(offset(s.open_cell),
                             where(s.open_cell) + " starts an open GOP whose B pictures refer to the cell before");
        s.open_cell = -1;
    }
    long long first = -1;
    // Passes the cells that begin at or before this picture and keeps the last. With first
    // positions 0, 5000 and 9000, told at 1 and a picture at 9100, indexes 1 and 2 are passed and
    // only 2 is judged.
    while (s.told < w.cells.size() && s.first_position[s.told] >= 0 && s.first_position[s.told] <= p.position)
        first = static_cast<long long>(s.told++);
    if (first < 0) return;
    // Headers are tested first, then the picture type, so one picture adds one fault here at most.
    // An open GOP without broken_link is no fault yet: the next picture decides through open_cell.
    if (!p.after_sequence_header || !p.after_gop)
        w.cell_start.add(offset(first),
                         where(first) + " starts with a picture without a sequence header and a GOP header before it");
    else if (p.coding_type != program_stream::picture_info::intra)
        w.cell_start.add(offset(first), where(first) + " starts with a picture that is not an I picture");
    else if (!p.closed_gop && !p.broken_link)
        s.open_cell = first;
}

void checker::navigation(long long offset, const std::uint8_t *payload, std::size_t size) {
    state &w = *state_;
    // PCI and DSI come in separate calls, so the second finds the entry the first has made and
    // adds none. The entry must exist before time() writes to the last one.
    if (w.vobus.empty() || w.vobus.back().sector != w.pack_sector || w.vobus.back().cell != w.pack_cell)
        w.vobus.push_back({w.pack_sector, w.pack_cell, w.pack_offset});
    const bool blank = std::all_of(payload + 1, payload + size, [](std::uint8_t b) { return b == 0; });
    // A PCI of zeros gives no times: its start of 0 would become the cell's base and shift the
    // VOBUs after it.
    if (size >= pci_size && payload[0] == 0 && !blank) w.time(be32(payload + pci_start_ptm), be32(payload + pci_end_ptm));
    if (size >= dsi_size && payload[0] == 1) w.check_dsi(offset, payload);
    // Only the four bytes of nv_pck_lbn are needed, so a PCI too short for its times is still held
    // to its sector.
    if (size >= pci_lbn + 4 && payload[0] == 0 && be32(payload + pci_lbn) != w.pack_sector && !blank)
        w.own_sector.add(offset, "nv_pck_lbn " + std::to_string(be32(payload + pci_lbn)) + " in the PCI at sector " +
                                     std::to_string(w.pack_sector));
}

// Meant for the end of the walk. It leaves the state as it is, the map checks writing to local
// tallies, so a second call gives the same list.
std::vector<findings::finding> checker::found() const {
    std::vector<findings::finding> out;
    const auto add = [&out](findings::tag tag, const tally &t, const std::string &what, const std::string &limit,
                            findings::severity level = findings::severity::failure) {
        if (t.count == 0) return;
        findings::finding f;
        f.code = tag;
        f.level = level;
        f.count = t.count;
        f.offset = t.offset;
        f.found = t.found;
        f.limit = limit;
        // After the tag this reads like "VOBU pointers that lead elsewhere, 3 times, the first at
        // byte offset 4096: ..."; a single fault leaves the count out.
        f.text = std::string(findings::tag_name(tag)) + ":" + what +
                 (t.count > 1 ? ", " + std::to_string(t.count) + " times, the first" : std::string()) +
                 " at byte offset " + std::to_string(t.offset) + ": " + t.found + "; " + limit;
        out.push_back(std::move(f));
    };
    const state &w = *state_;
    add(findings::tag::V010, w.empty, "Navigation packs left empty, as a multiplexer writes them before authoring",
        "inside a VIDEO_TS each DSI gives its VOBU's place and its neighbours'");
    add(findings::tag::V011, w.own_sector, "Navigation packs that name another sector as their own",
        "nv_pck_lbn is the pack's own sector in its title set's VOBs");
    add(findings::tag::V012, w.pointers, "VOBU pointers that lead elsewhere",
        "vobu_ea, next_vobu and prev_vobu reach the VOBUs beside it in its cell");
    add(findings::tag::V013, w.ids, "Navigation packs of another cell", "the DSI's VOB and cell ids are its cell's",
        findings::severity::warning);
    tally vobu_map, time_map;
    w.check_vobu_map(vobu_map);
    w.check_time_map(time_map);
    add(findings::tag::V014, vobu_map, "A VOBU address map that is not the title's VOBUs",
        "the map lists every VOBU of the title VOBs, in order, at its first sector");
    add(findings::tag::V015, time_map, "Time map entries at VOBUs that do not play their time",
        "entry k names the VOBU playing k time units into the title");
    add(findings::tag::V026, w.cell_start, "Cells a player's seek lands in mid-picture",
        "each cell starts with a sequence header and a closed GOP", findings::severity::warning);
    return out;
}

}  // namespace navigation
