// Every file-system access of the disc readers goes through a table of
// functions, so that tests can put a fault where a disc would have one.
// Offsets are 64-bit in both builds: images pass 4 GiB.
#ifndef VETRO_DISC_IO_FILE_ACCESS_H
#define VETRO_DISC_IO_FILE_ACCESS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace disc_io {

enum class path_kind { missing, file, folder, fifo, device, other };

// "not there", "a file", "a folder", "a FIFO", "a device", "a socket or the like".
const char *kind_words(path_kind kind);

struct file_ops {
    // A file opened for reading, or null with `error` set to the reason.
    void *(*open)(const std::string &path, std::string &error);
    // Up to `size` bytes from `offset`: how many, 0 at the end, -1 on a fault.
    long long (*read_at)(void *file, std::uint64_t offset, std::uint8_t *buffer, std::size_t size);
    long long (*size)(void *file);  // -1 when unknown
    void (*close)(void *file);
    // The names in a folder, sorted; false with `error` set.
    bool (*list)(const std::string &path, std::vector<std::string> &names, std::string &error);
    path_kind (*kind)(const std::string &path);
    // Where `path` lies with every link followed, absolute; empty when
    // that cannot be told.
    std::string (*real_path)(const std::string &path);
};

// The operating system's files.
const file_ops &system_files();

// A file opened through a table, closed when it goes.
class open_file {
public:
    explicit open_file(const file_ops &ops) : ops_(&ops) {}
    ~open_file();
    open_file(const open_file &) = delete;
    open_file &operator=(const open_file &) = delete;
    bool open(const std::string &path, std::string &error);
    long long read_at(std::uint64_t offset, std::uint8_t *buffer, std::size_t size) const;
    // All `size` bytes or false: a short read counts as a fault.
    bool read_fully(std::uint64_t offset, std::uint8_t *buffer, std::size_t size) const;
    long long size() const { return size_; }
    const std::string &path() const { return path_; }

private:
    const file_ops *ops_;
    void *handle_ = nullptr;
    long long size_ = -1;
    std::string path_;
};

// Whether `path` lies outside `folder` once links are followed, with
// `where` set to its real place; false when either cannot be told.
bool lies_outside(const file_ops &ops, const std::string &path, const std::string &folder, std::string &where);

// `folder` joined with `name`, with the separator the path already uses.
std::string join_path(const std::string &folder, const std::string &name);

}  // namespace disc_io

#endif
