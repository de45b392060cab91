/*
 * Serves byte vectors held in a map as if they were files, with read faults on demand. The table's
 * functions carry no context, so memory_files stores the caller's set in `current`, where they
 * find it. Handles point into that set, which must therefore outlive them.
 */
#include "memory_files.h"

#include <algorithm>
#include <cstring>

namespace disc_io {
namespace {

memory_file_set *current = nullptr;

struct memory_file {
    const std::vector<std::uint8_t> *data;
    bool faulty;
};

void *memory_open(const std::string &path, std::string &error) {
    const auto it = current->files.find(path);
    if (it == current->files.end()) {
        error = "no such file";
        return nullptr;
    }
    // An empty `fail_in` is ruled out first, since find would match it in every path.
    return new memory_file{&it->second, !current->fail_in.empty() && path.find(current->fail_in) != std::string::npos};
}

long long memory_read_at(void *handle, std::uint64_t offset, std::uint8_t *buffer, std::size_t size) {
    const auto *f = static_cast<memory_file *>(handle);
    // With `fail_from` at 4096, 2048 bytes from 2048 still pass; one byte more fails the whole
    // read.
    if (f->faulty && offset + size > current->fail_from) return -1;
    if (offset >= f->data->size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, f->data->size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, f->data->data() + offset, n);
    return static_cast<long long>(n);
}

long long memory_size(void *handle) { return static_cast<long long>(static_cast<memory_file *>(handle)->data->size()); }

void memory_close(void *handle) { delete static_cast<memory_file *>(handle); }

bool memory_list(const std::string &, std::vector<std::string> &names, std::string &) {
    names.clear();
    return true;
}

path_kind memory_kind(const std::string &path) {
    return current->files.count(path) != 0 ? path_kind::file : path_kind::missing;
}

// Names in memory are where they say.
std::string memory_real_path(const std::string &path) { return path; }

constexpr file_ops memory_table{memory_open, memory_read_at, memory_size,     memory_close,
                                memory_list, memory_kind,    memory_real_path};

}  // namespace

const file_ops &memory_files(memory_file_set &set) {
    // A later call switches all users of the table to its set.
    current = &set;
    return memory_table;
}

}  // namespace disc_io
