// Names on a disc match in any case: ISO 9660 writes them in upper case, a
// folder copied from a disc may hold them in lower case.
#ifndef VETRO_DISC_IO_NAMES_H
#define VETRO_DISC_IO_NAMES_H

#include <algorithm>
#include <string>
#include <vector>

namespace disc_io {

std::string lower(std::string s);  // ASCII letters only

// The entry whose `name` is `name` in any case, or null.
template <typename Entry>
const Entry *find_named(const std::vector<Entry> &entries, const std::string &name) {
    const std::string want = lower(name);
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return lower(e.name) == want; });
    return it == entries.end() ? nullptr : &*it;
}

}  // namespace disc_io

#endif
