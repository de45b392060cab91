// Saved combined records: a bounded read, and a write that never leaves a
// partial file behind.
#ifndef VETRO_CHECK_RECORD_FILE_H
#define VETRO_CHECK_RECORD_FILE_H

#include <cstddef>
#include <string>

#include "vetro.h"

namespace vetro_check {

struct save_calls;  // replace_file.h
extern const save_calls system_save_calls;

// Reads a 1033-byte record from a regular file, or from standard input for
// "-". Reads at most one byte more than a record, so a device or a huge file
// costs nothing. False, with `error` naming the file and the reason, for
// anything else.
bool read_record(const std::string &path, mpeg_all_settings &record, std::string &error);

// Writes the record to standard output for "-". Otherwise follows `path`
// through any symbolic links to the file they lead to and replaces that
// file (see replace_file), so it is always either as it was or the complete
// new record. Refuses, leaving it as it is, an empty path, anything there
// that is not a regular file (a folder, a device, a FIFO, a socket), a
// device name on Windows, and more than 40 links in a row.
bool write_record(const std::string &path, const mpeg_all_settings &record, std::string &error,
                  const save_calls &calls = system_save_calls);

// The same for any file an option names (never standard output): `size`
// bytes saved at `path`, or `error` naming `option`, the path and why.
bool save_file(const std::string &option, const std::string &path, const void *bytes, std::size_t size,
               std::string &error, const save_calls &calls = system_save_calls);

}  // namespace vetro_check

#endif
