// A unit's stream read in large blocks: pieces of files straight into the
// reader's buffer; raw sectors a few hundred at a time, their user data
// copied out.
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "block_device.h"
#include "disc_input.h"

namespace disc_input {
namespace {

constexpr std::size_t raw_batch = 448;  // sectors a read: about 1 MiB

class unit_source final : public program_stream::byte_source {
public:
    unit_source(const disc_io::file_ops &ops, const disc &d, const unit &u, progress_hook progress)
        : ops_(ops), disc_(d), unit_(u), progress_(std::move(progress)) {}

    // Only the files the stream's pieces lie in: a title reads its own
    // VOBs, never another's or the information files.
    bool open(std::string &error) {
        files_.resize(disc_.files.size());
        for (const piece &p : unit_.pieces) {
            if (files_[p.file]) continue;
            files_[p.file] = std::make_unique<disc_io::open_file>(ops_);
            if (!files_[p.file]->open(disc_.files[p.file], error)) return false;
        }
        if (unit_.raw_form2) raw_.resize(raw_batch * disc_io::raw_sector_bytes);
        return true;
    }

    ~unit_source() override {
        if (!worker_.joinable()) return;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;  // after the read in flight, if any: never free what it writes to
        }
        changed_.notify_all();
        worker_.join();
    }

    long long read(std::uint8_t *buffer, std::size_t size) override { return told(read_blocks(buffer, size)); }

    // The next block is read by a thread of the source's own while the
    // reader works on this one: an image's title is gathered from its
    // extents and sectors in large blocks, which a plain file is not. One
    // thread for all blocks: a new one each time tends to start on the
    // reader's own processor and so run in turn with it, not beside it.
    bool reads_ahead() const override { return true; }
    void begin_read(std::uint8_t *buffer, std::size_t size) override {
        if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
        const std::lock_guard<std::mutex> hold(lock_);
        job_ = {buffer, size, true, false, 0};
        changed_.notify_all();
    }
    long long end_read() override {
        std::unique_lock<std::mutex> hold(lock_);
        if (!job_.asked) return 0;
        changed_.wait(hold, [this] { return job_.done; });
        job_.asked = false;
        const long long got = job_.got;
        hold.unlock();
        return told(got);
    }

    std::size_t block_size() const override { return std::size_t{1} << 22; }

private:
    void work() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            changed_.wait(hold, [this] { return stop_ || (job_.asked && !job_.done); });
            if (job_.asked && !job_.done) {
                const auto [buffer, size] = std::pair(job_.buffer, job_.size);
                hold.unlock();
                const long long got = read_blocks(buffer, size);
                hold.lock();
                job_.got = got;
                job_.done = true;
                changed_.notify_all();
                continue;
            }
            return;  // stopped, nothing asked
        }
    }

    long long told(long long got) {
        if (progress_) progress_(read_, unit_.bytes);
        return got;
    }

    long long read_blocks(std::uint8_t *buffer, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            if (held_at_ < held_.size()) {  // user data a smaller read left
                const std::size_t n = std::min(size - done, held_.size() - held_at_);
                std::memcpy(buffer + done, held_.data() + held_at_, n);
                held_at_ += n;
                done += n;
                continue;
            }
            if (index_ >= unit_.pieces.size()) break;
            const piece &p = unit_.pieces[index_];
            if (into_ >= p.length) {
                ++index_;
                into_ = 0;
                continue;
            }
            const long long got = unit_.raw_form2 ? read_raw(p, buffer + done, size - done) : read_plain(p, buffer + done, size - done);
            if (got < 0) return done > 0 ? static_cast<long long>(done) : -1;
            done += static_cast<std::size_t>(got);
            if (got == 0 && held_at_ >= held_.size()) continue;  // empty sectors only: on to the next
        }
        return static_cast<long long>(done);
    }

    long long read_plain(const piece &p, std::uint8_t *to, std::size_t size) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, p.length - into_));
        const long long got = files_[p.file]->read_at(p.offset + into_, to, n);
        if (got <= 0) return -1;  // a piece the disc's tables promise must be there
        into_ += static_cast<std::uint64_t>(got);
        read_ += static_cast<std::uint64_t>(got);
        return got;
    }

    // Whole sectors' user data into `to`, or into `held_` when `size` is
    // less than a sector's.
    long long read_raw(const piece &p, std::uint8_t *to, std::size_t size) {
        std::size_t sectors = std::min<std::size_t>(raw_batch, size / disc_io::form2_bytes);
        std::uint8_t *out = to;
        if (sectors == 0) {
            held_.resize(disc_io::form2_bytes);
            held_at_ = 0;
            out = held_.data();
            sectors = 1;
        }
        sectors = static_cast<std::size_t>(std::min<std::uint64_t>(sectors, p.length - into_));
        const std::uint64_t first = p.offset + into_;
        if (!files_[p.file]->read_fully(first * disc_io::raw_sector_bytes, raw_.data(), sectors * disc_io::raw_sector_bytes))
            return -1;
        std::size_t put = 0;
        for (std::size_t i = 0; i < sectors; ++i) {
            const std::uint8_t *s = raw_.data() + i * disc_io::raw_sector_bytes;
            if (!disc_io::has_sector_sync(s)) return -1;
            const unsigned submode = s[18];
            const bool form2 = (submode & 0x20) != 0;
            // An empty Form 2 sector (no video, audio or data): padding the
            // disc's layout adds, no part of the stream.
            if (form2 && (submode & 0x0E) == 0) continue;
            const std::size_t user = form2 ? disc_io::form2_bytes : disc_io::block_bytes;
            std::memcpy(out + put, s + 24, user);
            put += user;
        }
        into_ += sectors;
        read_ += sectors * disc_io::form2_bytes;
        if (out != to) {
            held_.resize(put);
            return 0;
        }
        return static_cast<long long>(put);
    }

    const disc_io::file_ops &ops_;
    const disc &disc_;
    const unit &unit_;
    progress_hook progress_;
    std::vector<std::unique_ptr<disc_io::open_file>> files_;
    std::vector<std::uint8_t> raw_, held_;
    std::size_t held_at_ = 0;
    std::size_t index_ = 0;
    std::uint64_t into_ = 0;  // bytes, or sectors, into the current piece
    std::uint64_t read_ = 0;
    struct job {
        std::uint8_t *buffer;
        std::size_t size;
        bool asked, done;
        long long got;
    };
    std::thread worker_;
    std::mutex lock_;
    std::condition_variable changed_;
    job job_{nullptr, 0, false, false, 0};
    bool stop_ = false;
};

}  // namespace

std::unique_ptr<program_stream::byte_source> open_unit(const disc_io::file_ops &files, const disc &d, const unit &u,
                                                       std::string &error, progress_hook progress) {
    auto source = std::make_unique<unit_source>(files, d, u, std::move(progress));
    if (!source->open(error)) return nullptr;
    return source;
}

}  // namespace disc_input
