/*
 * Moves a record between memory and a file as its raw bytes, with no conversion. read_record looks
 * at what a path is before opening it and accepts only a byte count of exactly one record.
 * write_record serves standard output itself and hands a named path to save_file, which walks the
 * links, turns away what is no regular file and leaves the writing to replace_file. A failure
 * returns false with a message that starts with the option.
 */
#include "record_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "progress_line.h"
#include "quoted.h"
#include "replace_file.h"

namespace vetro_check {
namespace {

namespace fs = std::filesystem;

// As many links in a row as the system itself follows.
constexpr int max_links = 40;

// Windows text mode would write each 0x0A byte of a record as 0x0D 0x0A and take 0x1A as the end
// of input; elsewhere there is nothing to switch.
void binary_mode([[maybe_unused]] std::FILE *stream) {
#if defined(_WIN32)
    _setmode(_fileno(stream), _O_BINARY);
#endif
}

std::string reason(int error_number) { return std::strerror(error_number); }

// Up to sizeof record + 1 bytes; the count read.
std::size_t read_bounded(std::FILE *in, unsigned char *buffer, std::size_t capacity) {
    std::size_t total = 0;
    while (total < capacity) {
        const std::size_t got = std::fread(buffer + total, 1, capacity - total, in);
        // 0 means end of input or an error; the caller tells them apart with ferror.
        if (got == 0) break;
        total += got;
    }
    return total;
}

}  // namespace

bool read_record(const std::string &path, mpeg_all_settings &record, std::string &error) {
    const std::string what = "--record " + quoted(path) + ": ";
    std::FILE *in = nullptr;
    bool from_stdin = path == "-";
    if (from_stdin) {
        // A terminal holds no record; reading one would wait for typing.
        if (is_terminal(stdin)) {
            error = what + "standard input is a terminal, not a record: pipe one in (... | vetro-check --record -) "
                           "or name its file";
            return false;
        }
        in = stdin;
        binary_mode(stdin);
    } else {
        std::error_code ec;
        // Looked at before fopen, since opening a FIFO would wait for a writer. status() follows
        // links, so a link to a regular file passes.
        const fs::file_status status = fs::status(path, ec);
        if (ec || !fs::exists(status)) {
            error = what + (ec ? ec.message() : "no such file");
            return false;
        }
        if (fs::is_directory(status)) {
            error = what + "is a directory, not a record file";
            return false;
        }
        if (!fs::is_regular_file(status)) {
            error = what + "is not a regular file (a record is a file of " +
                    std::to_string(sizeof record) + " bytes)";
            return false;
        }
        errno = 0;
        in = std::fopen(path.c_str(), "rb");
        if (in == nullptr) {
            error = what + "cannot be opened: " + reason(errno);
            return false;
        }
    }
    // The extra byte exposes an input that is too long: a full buffer means more than a record,
    // without reading the rest.
    unsigned char bytes[sizeof record + 1];
    const std::size_t got = read_bounded(in, bytes, sizeof bytes);
    // Asked before fclose, which ends the use of the stream.
    const bool failed = std::ferror(in) != 0;
    if (!from_stdin) std::fclose(in);
    if (failed) {
        error = what + "cannot be read";
        return false;
    }
    if (got != sizeof record) {
        error = what + (got > sizeof record ? "holds more than " : "holds " + std::to_string(got) + " bytes, not ") +
                std::to_string(sizeof record) + (got > sizeof record ? " bytes" : "");
        return false;
    }
    // Reached only with the exact size, so a failed read leaves the caller's record as it was.
    std::memcpy(&record, bytes, sizeof record);
    return true;
}

bool write_record(const std::string &path, const mpeg_all_settings &record, std::string &error,
                  const save_calls &calls) {
    if (path == "-") {
        binary_mode(stdout);
        // Cleared so that a failure that sets no errno gets the plain words below, not the reason
        // of some earlier call.
        errno = 0;
        // fwrite may only fill the buffer; the flush brings out an error such as a full disk.
        if (std::fwrite(&record, 1, sizeof record, stdout) != sizeof record || std::fflush(stdout) != 0) {
            error = "--dump: cannot write the record to standard output: " +
                    (errno != 0 ? reason(errno) : std::string("a failed write"));
            return false;
        }
        return true;
    }
    return save_file("--dump", path, &record, sizeof record, error, calls);
}

bool save_file(const std::string &option, const std::string &path, const void *bytes, std::size_t size,
               std::string &error, const save_calls &calls) {
    if (path.empty()) {
        error = option + ": an empty path";
        return false;
    }
    const std::string what = option + " " + quoted(path) + ": ";
    fs::path target(path);
    // The file a link leads to is the one to replace; the link stays.
    fs::file_status status;
    for (int links = 0;; ++links) {
        // Asked again after each link, so a link to a device name is refused too.
        if (names_a_device(target)) {
            error = what + (links ? "leads to " + quoted(target.string()) + ", which names" : "names") +
                    " a device on this system, not a file; nothing is written";
            return false;
        }
        std::error_code ec;
        status = fs::symlink_status(target, ec);
        // A missing target is no error here: it leaves the loop as a non-link and goes on to
        // replace_file as a new file.
        if (ec && status.type() != fs::file_type::not_found) {
            error = what + ec.message();
            return false;
        }
        if (!fs::is_symlink(status)) break;
        const fs::path link = fs::read_symlink(target, ec);
        // links counts those already followed, so the 40th is followed and the 41st refused, which
        // also ends a circle of links.
        if (ec || links == max_links) {
            error = what + (ec ? ec.message() : "more than " + std::to_string(max_links) + " symbolic links in a row");
            return false;
        }
        // A relative link counts from the folder that holds it, not the current one: out/a leading
        // to b gives out/b.
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    if (fs::is_directory(status)) {
        error = what + "is a directory";
        return false;
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        error = what + (target == fs::path(path) ? "is" : "leads to " + quoted(target.string()) + ", which is") +
                " not a regular file (a device, a FIFO or a socket) and is left as it is";
        return false;
    }
    if (!replace_file(target, bytes, size, error, calls)) {
        // error comes back holding the bare reason, and the option and path are put before it.
        error = what + error + "; the file is unchanged";
        return false;
    }
    return true;
}

}  // namespace vetro_check
