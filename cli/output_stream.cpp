/*
 * Sink gathers output in a string and writes it to its stream in blocks of about kFlushBytes,
 * turning any stream failure into a UsageError after first telling the OutputFile, when there is
 * one. SpillFile owns an already unlinked temporary file: bytes are appended to it, and draining
 * reads them back from the start in 64 KiB chunks, then truncates the file so it can be reused.
 * HeldLines keeps finished lines in a string and moves them into a SpillFile, made on first need,
 * once they reach kFlushBytes. Its drain gives the spilled bytes first and the in-memory rest
 * after, so the order of lines is kept.
 */
#include "output_stream.h"

#include "errors.h"
#include "output_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <unistd.h>

Sink::Sink(std::ostream &os, OutputFile *file) : os_(os), file_(file)
{
    // Past the flush size by the few dozen lines written before a flush is checked.
    buffer_.reserve(kFlushBytes + (std::size_t(1) << 16));
}

void Sink::flush()
{
    // Cleared first so that fail() reports the reason for this write and not a stale errno from
    // earlier work.
    errno = 0;
    os_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    if (!os_)
        fail();
}

void Sink::finish()
{
    flush();
    errno = 0;
    os_.flush();
    if (!os_)
        fail();
}

void Sink::fail()
{
    if (file_)
        file_->fail();
    // The standard streams keep no reason; errno holds the failed write's, if any.
    const int error = errno;
    throw UsageError(error ? fmt::format("cannot write <stdout>: {}", std::strerror(error))
                           : std::string("cannot write <stdout>"));
}

SpillFile::SpillFile()
{
    const char *tmpdir = std::getenv("TMPDIR");
    dir_ = tmpdir && *tmpdir ? tmpdir : "/tmp";
    std::string pattern = dir_ + "/tarnwell-XXXXXX";
    // mkstemp rewrites the X's in place, so the pattern must be a writable buffer; unlinking it
    // right away leaves only fd_, and the file disappears when fd_ is closed.
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0)
        fail("cannot make a temporary file in");
    ::unlink(pattern.c_str());
}

SpillFile::~SpillFile()
{
    ::close(fd_);
}

void SpillFile::write(std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write also counts as failure, so the loop cannot spin forever without making
        // progress.
        if (n <= 0)
            fail("cannot write a temporary file in");
        data.remove_prefix(std::size_t(n));
    }
}

void SpillFile::drain(const std::function<void(std::string_view)> &consume)
{
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        fail("cannot read back a temporary file in");
    std::vector<char> chunk(std::size_t(1) << 16);
    for (;;) {
        const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("cannot read back a temporary file in");
        if (n == 0)
            break;
        consume(std::string_view(chunk.data(), std::size_t(n)));
    }
    // Rewinding and truncating leaves the file empty at offset 0, so the next write() starts a
    // fresh batch.
    if (::lseek(fd_, 0, SEEK_SET) != 0 || ::ftruncate(fd_, 0) != 0)
        fail("cannot reuse a temporary file in");
}

void SpillFile::fail(const char *what)
{
    // EIO stands in when errno is zero, so the message never reads as "Success".
    const int error = errno ? errno : EIO;
    throw UsageError(fmt::format("{} {}: {}", what, dir_, std::strerror(error)));
}

void HeldLines::maybeSpill()
{
    if (memory_.size() < kFlushBytes)
        return;
    if (!spill_)
        spill_.emplace();
    spill_->write(memory_);
    spilled_ = true;
    memory_.clear();
}

void HeldLines::drain(const std::function<void(std::string_view)> &consume)
{
    if (spilled_) {
        spill_->drain(consume);
        spilled_ = false;
    }
    if (!memory_.empty())
        consume(memory_);
    memory_.clear();
}
