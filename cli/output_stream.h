#pragma once

// Output of a command that writes long files: buffered writes that stop at the first failure,
// finished lines held back in memory or a temporary file, and a thread that formats and writes
// while the caller reads and computes.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class OutputFile;

// Writes are gathered up to about this much before they go to the stream.
inline constexpr std::size_t kFlushBytes = std::size_t(1) << 20;

// Buffered writes to a stream. A failed write stops the run at once with the system's reason
// (a full disk), rather than reading the rest of the input for nothing.
class Sink
{
public:
    // `file` is null for the standard output.
    Sink(std::ostream &os, OutputFile *file);
    std::string &buffer() { return buffer_; }
    void maybeFlush()
    {
        if (buffer_.size() >= kFlushBytes)
            flush();
    }
    // Throws UsageError "cannot write PATH: reason" (or <stdout>) when the stream fails.
    void flush();
    void finish();

private:
    [[noreturn]] void fail();

    std::ostream &os_;
    OutputFile *file_;
    std::string buffer_;
};

// An unnamed temporary file in the temporary folder ($TMPDIR, else /tmp), gone when closed.
// Every write, seek and read is checked: a lost spill would silently drop rows.
class SpillFile
{
public:
    SpillFile();
    ~SpillFile();
    SpillFile(const SpillFile &) = delete;
    SpillFile &operator=(const SpillFile &) = delete;

    void write(std::string_view data);
    // Everything written, in order, in chunks; then empty again.
    void drain(const std::function<void(std::string_view)> &consume);

private:
    [[noreturn]] void fail(const char *what);

    std::string dir_;
    int fd_ = -1;
};

// Finished output lines held back behind a line not yet complete. A long run of such lines
// moves to a temporary file, so memory stays flat whatever the input.
class HeldLines
{
public:
    std::string &buffer() { return memory_; }
    bool empty() const { return !spilled_ && memory_.empty(); }
    void maybeSpill();
    // Everything held, in order, to `consume` in chunks; then empty.
    void drain(const std::function<void(std::string_view)> &consume);

private:
    std::string memory_;
    std::optional<SpillFile> spill_;
    bool spilled_ = false;
};

// Items handed from the calling thread to a thread that consumes them in order. At most
// `capacity` items exist, recycled through take(), so memory stays flat however fast the caller
// is. An exception in the consumer stops it; the caller's next push() or finish() rethrows it,
// so neither side waits for the other for ever.
template <class Item> class Handover
{
public:
    Handover(std::size_t capacity, std::function<void(Item &)> consume)
        : capacity_(capacity), consume_(std::move(consume)), thread_([this] { run(); })
    {
    }
    ~Handover()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    Handover(const Handover &) = delete;
    Handover &operator=(const Handover &) = delete;

    // An emptied item to fill: a recycled one, or a new one while fewer than `capacity` exist.
    Item take()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !free_.empty() || made_ < capacity_ || error_; });
        rethrow();
        if (!free_.empty()) {
            Item item = std::move(free_.back());
            free_.pop_back();
            return item;
        }
        ++made_;
        return Item();
    }
    void push(Item item)
    {
        {
            std::lock_guard lock(mutex_);
            rethrow();
            queue_.push_back(std::move(item));
        }
        changed_.notify_all();
    }
    // Waits until every item is consumed; rethrows the consumer's exception.
    void finish()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
        thread_.join();
        std::lock_guard lock(mutex_);
        rethrow();
    }
    // How many items were ever made (at most the capacity).
    std::size_t made() const
    {
        std::lock_guard lock(mutex_);
        return made_;
    }

private:
    void rethrow()
    {
        if (error_)
            std::rethrow_exception(error_);
    }
    void run()
    {
        for (;;) {
            Item item;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !queue_.empty() || closed_; });
                if (queue_.empty())
                    return;
                item = std::move(queue_.front());
                queue_.pop_front();
            }
            try {
                consume_(item);
            } catch (...) {
                std::lock_guard lock(mutex_);
                error_ = std::current_exception();
                queue_.clear();
            }
            {
                std::lock_guard lock(mutex_);
                free_.push_back(std::move(item));
                if (error_) {
                    changed_.notify_all();
                    return;
                }
            }
            changed_.notify_all();
        }
    }

    const std::size_t capacity_;
    std::function<void(Item &)> consume_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    std::vector<Item> free_;
    std::size_t made_ = 0;
    bool closed_ = false;
    std::exception_ptr error_;
    std::thread thread_; // last: started once the rest is in place
};
