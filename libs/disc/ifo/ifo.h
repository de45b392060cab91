// DVD-Video information files, read-only: the video manager (VIDEO_TS.IFO:
// its title sets and titles) and a title set (VTS_nn_0.IFO: the titles'
// program chains with their playback times, their cells and sector
// ranges, the cell address table, the VOBU address map and the time maps). Sectors count 2048 bytes from the
// start of the title set's title VOBs.
#ifndef VETRO_IFO_H
#define VETRO_IFO_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ifo {

// A playback time as the files store it: BCD hours, minutes, seconds and
// frames, with the frame rate in the frames byte's two top bits. Like a
// time code it counts frames: at 29.97 a second holds 30 of them.
struct playback_time {
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
    int frame_rate = 0;  // 25 or 30 (29.97); 0 when the rate code is not one of them
    bool valid = false;  // BCD digits all below 10 and in range
    long long total_frames() const;  // -1 without a frame rate
};

struct title {
    int title_set = 0;   // 1..99
    int set_title = 0;   // its number within the title set (VTS_TTN)
    int chapters = 0;
    int angles = 0;
};

// A table's place as the file's header gives it, in sectors from the
// file's start: inside the file when at most its last sector.
struct table_pointer {
    const char *name = "";
    std::uint32_t sector = 0;  // 0 for none
};

struct manager {
    std::uint32_t last_sector = 0;  // of the information file alone, as it says
    std::vector<table_pointer> tables;
    int menu_audio_streams = 0, menu_subpicture_streams = 0;
    int title_sets = 0;
    std::uint32_t menu_vobs = 0;  // sector of VIDEO_TS.VOB in the manager's set; 0 for none
    std::vector<title> titles;
};

struct cell {
    playback_time time;
    std::uint32_t first_sector = 0, last_sector = 0;  // of its first and last VOBU
    int block_mode = 0;   // 0: in no block; 1 its first cell, 2 one inside, 3 its last
    int block_type = 0;   // 1: an angle block, a cell for each angle
    int vob_id = 0, cell_id = 0;
};

struct program_chain {
    playback_time time;
    int programs = 0;
    std::vector<int> program_map;  // each program's first cell, from 1
    std::vector<cell> cells;
};

struct cell_address {
    int vob_id = 0, cell_id = 0;
    std::uint32_t first_sector = 0, last_sector = 0;
};

// What a title set's information file says its titles' streams are.
struct stream_attributes {
    int mpeg_version = 0;    // 1 or 2
    int line_system = 0;     // 525 (NTSC) or 625 (PAL)
    int aspect = 0;          // 0 4:3, 3 16:9, as the file codes it
    int audio_streams = 0, subpicture_streams = 0;
    int audio_format[8] = {};  // 0 AC-3, 2 MPEG-1, 3 MPEG-2 extended, 4 LPCM, 6 DTS
};

// Where a player seeks to a time in a program chain: entry k at the VOBU
// holding k * unit_seconds, its sector in the title VOBs.
struct time_map {
    int unit_seconds = 0;
    std::vector<std::uint32_t> sectors;  // the discontinuity flag left off
};

// A chapter: the program of a program chain where it starts.
struct part {
    int chain = 0, program = 0;  // from 1
};

struct title_set {
    std::uint32_t last_sector = 0;  // of the information file alone, as it says
    std::vector<table_pointer> tables;
    std::uint32_t menu_vobs = 0, title_vobs = 0;  // sectors from the IFO's start; 0 for none
    int menu_audio_streams = 0, menu_subpicture_streams = 0;
    stream_attributes titles;  // VTS_V_ATR and the audio and subpicture tables beside it
    std::vector<int> title_chains;                 // per VTS_TTN (from 1), its first program chain (from 1)
    std::vector<std::vector<part>> parts;          // per VTS_TTN, its chapters
    std::vector<program_chain> chains;
    std::vector<cell_address> addresses;
    std::vector<std::uint32_t> vobu_map;  // each VOBU's first sector, in order; empty for none
    std::vector<time_map> time_maps;      // per program chain, from the first; empty for none
};

// False, with `error` naming the table and the reason, when the bytes are
// no such file or a table runs past them.
bool read_manager(const std::uint8_t *data, std::size_t size, manager &out, std::string &error);
bool read_title_set(const std::uint8_t *data, std::size_t size, title_set &out, std::string &error);

}  // namespace ifo

#endif
