/*
 * Turns the text of a CUE sheet into files and tracks in one pass over its lines, then checks the
 * tracks as a whole. A TRACK belongs to the latest FILE and an INDEX to the latest TRACK, so the
 * order of the lines carries meaning. A missing INDEX 01 shows only once the lines have ended, so
 * that and the order of the starts are judged after the loop. After a failure the output may hold
 * what was read up to then.
 */
#include "cue.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace cue {
namespace {

// toupper takes only unsigned char values and EOF, so a byte above 0x7F must not reach it as a
// negative number.
std::string upper(std::string s) {
    for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// mm:ss:ff to sectors; false when it is not one.
bool read_time(const std::string &text, std::int64_t &sectors) {
    // A part has one to four digits, so the int cannot overflow; a fifth stands where the colon or
    // the end must be and fails. 02:10:37 gives (2 * 60 + 10) * 75 + 37 = 9787.
    int part[3] = {0, 0, 0};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t start = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - start < 4)
            part[i] = part[i] * 10 + (text[at++] - '0');
        if (at == start || (i < 2 && (at >= text.size() || text[at++] != ':'))) return false;
    }
    if (at != text.size() || part[1] >= 60 || part[2] >= 75) return false;
    sectors = (static_cast<std::int64_t>(part[0]) * 60 + part[1]) * 75 + part[2];
    return true;
}

// The rest of a line after its command: a quoted name, or the first word.
std::string file_name(const std::string &rest) {
    std::size_t at = rest.find_first_not_of(" \t");
    if (at == std::string::npos) return "";
    // A name without its closing quote comes back empty, which parse refuses.
    if (rest[at] == '"') {
        const std::size_t end = rest.find('"', at + 1);
        return end == std::string::npos ? "" : rest.substr(at + 1, end - at - 1);
    }
    // Unquoted: up to the last word, which is the file's type.
    const std::size_t last = rest.find_last_of(" \t");
    // "my disc.bin BINARY" gives "my disc.bin"; a single word is itself the name.
    return last == std::string::npos || last < at ? rest.substr(at) : rest.substr(at, last - at);
}

}  // namespace

bool parse(const std::string &text, sheet &out, std::string &error) {
    out = sheet{};
    if (text.size() > 65536) {
        error = "a cue sheet larger than 64 KiB";
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A UTF-8 byte order mark would otherwise stick to the first command and make it unknown.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        std::istringstream words(line);
        std::string command;
        if (!(words >> command)) continue;
        command = upper(command);
        const auto fail = [&](const std::string &why) {
            error = "line " + std::to_string(number) + " of the cue sheet: " + why;
            return false;
        };
        if (command == "FILE") {
            std::string rest;
            std::getline(words, rest);
            const std::string name = file_name(rest);
            if (name.empty()) return fail("FILE names no file");
            out.files.push_back(name);
        } else if (command == "TRACK") {
            if (out.files.empty()) return fail("a TRACK before any FILE");
            if (out.tracks.size() >= 99) return fail("more than 99 tracks");
            track t;
            std::string mode;
            if (!(words >> t.number >> mode) || t.number < 1 || t.number > 99) return fail("TRACK needs a number and a mode");
            t.mode = upper(mode);
            const std::size_t slash = t.mode.find('/');
            // "MODE2/2352" gives 2352; a mode without a slash, other than AUDIO, keeps 0.
            if (slash != std::string::npos) t.sector_bytes = std::atoi(t.mode.c_str() + slash + 1);
            else if (t.mode == "AUDIO") t.sector_bytes = 2352;
            t.file = out.files.size() - 1;
            out.tracks.push_back(t);
        } else if (command == "INDEX") {
            if (out.tracks.empty()) return fail("an INDEX before any TRACK");
            int index = -1;
            std::string time;
            std::int64_t sectors = 0;
            if (!(words >> index >> time) || index < 0 || index > 99 || !read_time(time, sectors))
                return fail("INDEX needs a number and a time mm:ss:ff");
            track &t = out.tracks.back();
            // Indexes 2 to 99 must be well formed but are not kept; a repeated 0 or 1 replaces the
            // earlier one.
            if (index == 0) t.index0 = sectors;
            if (index == 1) t.index1 = sectors;
        } else if (command != "FLAGS" && command != "REM" && command != "TITLE" && command != "PERFORMER" &&
                   command != "CATALOG" && command != "ISRC" && command != "PREGAP" && command != "POSTGAP" &&
                   command != "SONGWRITER" && command != "CDTEXTFILE") {
            return fail("an unknown command '" + command + "'");
        }
    }
    std::int64_t previous = -1;
    std::size_t previous_file = 0;
    for (const track &t : out.tracks) {
        if (t.index1 < 0) {
            error = "track " + std::to_string(t.number) + " of the cue sheet has no INDEX 01";
            return false;
        }
        // Times count from the start of a file, so only neighbours in one file are compared. After
        // a track with INDEX 01 at 17000, INDEX 00 at 17850 with INDEX 01 at 18000 passes, while
        // INDEX 00 at 16999 fails.
        if (t.file == previous_file && (t.index1 < previous || (t.index0 >= 0 && (t.index0 > t.index1 || t.index0 < previous)))) {
            error = "track " + std::to_string(t.number) + " of the cue sheet starts before the track before it";
            return false;
        }
        if (t.file != previous_file) previous_file = t.file;
        previous = t.index1;
    }
    if (out.tracks.empty()) {
        error = "a cue sheet without tracks";
        return false;
    }
    return true;
}

}  // namespace cue
