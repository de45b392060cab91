#include "navigation.h"

#include <algorithm>
#include <string>

#include "disc_formats.h"

namespace navigation {
namespace {

constexpr std::uint64_t sector_bytes = formats::dvd.sector_bytes;
constexpr std::uint32_t end_of_cell = 0x3FFFFFFF;  // a VOBU pointer past its cell
constexpr std::uint32_t pointer_bits = 0x3FFFFFFF;
// Where the DSI's fields lie, counted from its substream byte.
constexpr std::size_t dsi_lbn = 5, dsi_vobu_ea = 9, dsi_vob_id = 25, dsi_cell_id = 28, dsi_next_vobu = 315,
                      dsi_prev_vobu = 319, dsi_size = 403;
constexpr std::size_t pci_lbn = 1;

std::uint32_t be32(const std::uint8_t *p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// A kind of fault: how often, and the first.
struct tally {
    long long count = 0;
    long long offset = -1;
    std::string found;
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
    long long offset = -1;
};

}  // namespace

struct checker::state {
    std::vector<cell> cells;
    long long pack_offset = -1;
    std::uint32_t pack_sector = 0;
    std::size_t pack_cell = 0;
    bool have_prev = false;
    vobu prev;
    tally empty, own_sector, pointers, ids;

    void check_dsi(long long offset, const std::uint8_t *d) {
        const bool blank = std::all_of(d + 1, d + dsi_size, [](std::uint8_t b) { return b == 0; });
        if (blank) {
            empty.add(offset, "a DSI of zeros at sector " + std::to_string(pack_sector));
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
            pointers.add(prev.offset, "next_vobu " + std::to_string(prev.next & pointer_bits) + " at sector " +
                                          std::to_string(prev.sector) + ", the last VOBU of its cell");
        }
        have_prev = true;
        prev = {pack_sector, pack_cell, be32(d + dsi_vobu_ea), be32(d + dsi_next_vobu), offset};
    }
};

checker::checker(std::vector<cell> cells) : state_(std::make_unique<state>()) {
    state_->cells = std::move(cells);
    if (state_->cells.empty()) state_->cells.push_back({});
    hear_no_stamps();
}

checker::~checker() = default;

void checker::pack(long long offset, long long, long long, long long) {
    state &w = *state_;
    w.pack_offset = offset;
    std::size_t c = w.pack_cell < w.cells.size() ? w.pack_cell : 0;
    if (static_cast<std::uint64_t>(offset) < w.cells[c].stream_offset) c = 0;
    while (c + 1 < w.cells.size() && w.cells[c + 1].stream_offset <= static_cast<std::uint64_t>(offset)) ++c;
    w.pack_cell = c;
    w.pack_sector = w.cells[c].first_sector +
                    static_cast<std::uint32_t>((static_cast<std::uint64_t>(offset) - w.cells[c].stream_offset) / sector_bytes);
}

void checker::navigation(long long offset, const std::uint8_t *payload, std::size_t size) {
    state &w = *state_;
    if (size >= dsi_size && payload[0] == 1) w.check_dsi(offset, payload);
    if (size >= pci_lbn + 4 && payload[0] == 0 && be32(payload + pci_lbn) != w.pack_sector &&
        !std::all_of(payload + 1, payload + size, [](std::uint8_t b) { return b == 0; }))
        w.own_sector.add(offset, "nv_pck_lbn " + std::to_string(be32(payload + pci_lbn)) + " in the PCI at sector " +
                                     std::to_string(w.pack_sector));
}

std::vector<findings::finding> checker::found() const {
    std::vector<findings::finding> out;
    const auto add = [&out](findings::tag tag, const tally &t, const std::string &what, const std::string &limit) {
        if (t.count == 0) return;
        findings::finding f;
        f.code = tag;
        f.count = t.count;
        f.offset = t.offset;
        f.found = t.found;
        f.limit = limit;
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
    add(findings::tag::V013, w.ids, "Navigation packs of another cell", "the DSI's VOB and cell ids are its cell's");
    return out;
}

}  // namespace navigation
