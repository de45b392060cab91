// A DVD title's navigation packs read, not just found: each one's PCI and
// DSI held to where the pack lies in its title set's VOBs, to the VOBUs
// around it and to the cell the information file says it is in.
#ifndef VETRO_NAVIGATION_H
#define VETRO_NAVIGATION_H

#include <cstdint>
#include <memory>
#include <vector>

#include "finding.h"
#include "program_stream.h"

namespace navigation {

// A cell of the title, as its program chain gives it: where it begins in
// the title's stream, and in the title set's VOBs, with its ids, and the
// title's playback time before it.
struct cell {
    std::uint64_t stream_offset = 0;
    std::uint32_t first_sector = 0, last_sector = 0;
    int vob_id = 0, cell_id = 0;
    double start_seconds = 0;
};

// What the title set's information file gives a player to seek by.
struct seek_tables {
    std::shared_ptr<const std::vector<std::uint32_t>> vobu_map;  // none: not held to the VOBUs
    int time_unit = 0;                                           // seconds; 0: no time map
    std::vector<std::uint32_t> time_map;                         // entry k's sector, from k = 1
};

// Listens to a title's walk. Its findings, after the walk: V010 (a pack
// left empty), V011 (a pack that names another sector as its own), V012
// (VOBU pointers that lead elsewhere), V013 (ids of another cell), V014
// (a VOBU address map that is not the VOBUs), V015 (time map entries at
// VOBUs that do not play their time), V026 (a cell that does not start
// with a picture a player can show on its own).
class checker final : public program_stream::walk_listener {
public:
    explicit checker(std::vector<cell> cells, seek_tables tables = {});
    ~checker() override;
    void pack(long long offset, long long scr, long long mux_rate, long long sector) override;
    void data(std::size_t stream, long long offset, long long position, long long length, long long) override;
    void picture(std::size_t stream, const program_stream::picture_info &p) override;
    void unit(std::size_t, long long, long long) override {}
    void navigation(long long offset, const std::uint8_t *payload, std::size_t size) override;
    std::vector<findings::finding> found() const;

private:
    struct state;
    std::unique_ptr<state> state_;
};

}  // namespace navigation

#endif
