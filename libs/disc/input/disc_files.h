// Inside the disc reader: a disc's files as pieces of the files on the
// host, whatever holds them (a folder, an image's ISO 9660 or UDF tree).
#ifndef VETRO_DISC_INPUT_DISC_FILES_H
#define VETRO_DISC_INPUT_DISC_FILES_H

#include <string>
#include <vector>

#include "disc_input.h"
#include "names.h"

namespace disc_input::detail {

using disc_io::lower;

struct disc_file {
    std::string name;  // as the disc writes it
    std::uint64_t size = 0;
    std::vector<piece> pieces;  // bytes, in order
    // Its bytes where they were read as the file was found (a folder's
    // information files, read while open for their size), so that no file
    // is opened twice.
    std::vector<std::uint8_t> held;
    bool is_held = false;
};

// The most an information file may hold: a title set's, at its largest,
// is a few MiB.
constexpr std::size_t ifo_limit = 16u << 20;

// All of `f`, at most `limit` bytes.
bool read_file(const disc_io::file_ops &ops, const disc &d, const disc_file &f, std::size_t limit,
               std::vector<std::uint8_t> &out, std::string &error);

// `length` bytes from `from` of the bytes `space` holds, as pieces; false
// when they run past its end.
bool slice(const std::vector<piece> &space, std::uint64_t from, std::uint64_t length, std::vector<piece> &out);

// A DVD-Video's streams from the files of its VIDEO_TS folder.
bool read_dvd(const disc_io::file_ops &ops, const std::vector<disc_file> &video_ts, disc &d, std::string &error);

// A VCD's or SVCD's tracks from the raw image d.files[0] (and its cue sheet).
bool read_video_cd(const disc_io::file_ops &ops, disc &d, const std::string *cue_text, std::string &error);

// What a player needs of a DVD image beyond its files: a UDF, names it
// finds, an AUDIO_TS folder, each title set's files in order with the
// backup apart from its information file, and a size a disc holds. Adds
// the findings to `d`.
void judge_image(const std::vector<disc_file> &video_ts, bool by_udf, bool has_audio_ts, disc &d);

// An image d.files[0]: a Video CD's raw sectors, or a DVD's VIDEO_TS files
// by its UDF where it has one, else by its ISO 9660.
bool read_image(const disc_io::file_ops &ops, disc &d, std::string &error);

}  // namespace disc_input::detail

#endif
