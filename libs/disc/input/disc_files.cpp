/*
 * Turns a disc file, held as an ordered list of host file pieces, into bytes in memory or into a
 * shorter list of pieces. Reading copies bytes already held, or else opens and reads piece after
 * piece; slicing opens nothing and only computes offsets.
 */
#include "disc_files.h"

#include <algorithm>

namespace disc_input::detail {

bool read_file(const disc_io::file_ops &ops, const disc &d, const disc_file &f, std::size_t limit,
               std::vector<std::uint8_t> &out, std::string &error) {
    if (f.size > limit) {
        error = f.name + " is larger than " + std::to_string(limit >> 20) + " MiB";
        return false;
    }
    if (f.is_held) {
        out = f.held;
        return true;
    }
    out.assign(static_cast<std::size_t>(f.size), 0);
    std::size_t at = 0;
    for (const piece &p : f.pieces) {
        disc_io::open_file file(ops);
        if (!file.open(d.files[p.file], error)) return false;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(p.length, out.size() - at));
        if (!file.read_fully(p.offset, out.data() + at, n)) {
            error = "cannot read " + f.name + " (" + std::to_string(n) + " bytes at byte offset " +
                    std::to_string(p.offset) + " of '" + d.files[p.file] + "'): the file ends, or a read failed";
            return false;
        }
        at += n;
    }
    return true;
}

bool slice(const std::vector<piece> &space, std::uint64_t from, std::uint64_t length, std::vector<piece> &out) {
    out.clear();
    for (const piece &p : space) {
        if (length == 0) break;
        // Skipped pieces use up `from`, so it becomes relative to the current one: with pieces of
        // 100 and 50 bytes, 120 skips the first and starts 20 bytes into the second.
        if (from >= p.length) {
            from -= p.length;
            continue;
        }
        const std::uint64_t n = std::min(length, p.length - from);
        if (!out.empty() && out.back().file == p.file && out.back().offset + out.back().length == p.offset + from)
            out.back().length += n;
        else
            out.push_back({p.file, p.offset + from, n});
        length -= n;
        from = 0;
    }
    // On false, `out` still holds the part that was found.
    return length == 0;
}

}  // namespace disc_input::detail
