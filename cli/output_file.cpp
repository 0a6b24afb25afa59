#include "output_file.h"

#include "errors.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string systemError(const std::string &what, const std::string &path, int error)
{
    return what + " " + path + ": " + std::strerror(error);
}

// What a new file gets from open(2): 0666 less the umask.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

// A stream buffer on a file descriptor that keeps the reason of the first failed write, so
// that a full disk is reported as such rather than as a bare failure.
class OutputFile::Buffer : public std::streambuf
{
public:
    explicit Buffer(int fd) : fd_(fd), data_(std::size_t(1) << 16)
    {
        setp(data_.data(), data_.data() + data_.size());
    }
    ~Buffer() override { close(); }

    int error() const { return error_; }

    // Writes what is buffered and closes; false (with error()) if either failed.
    bool close()
    {
        if (fd_ < 0)
            return error_ == 0;
        sync();
        if (::close(fd_) != 0 && error_ == 0)
            error_ = errno;
        fd_ = -1;
        return error_ == 0;
    }

protected:
    int sync() override
    {
        if (error_ != 0)
            return -1;
        if (!writeAll(fd_, pbase(), std::size_t(pptr() - pbase()))) {
            error_ = errno;
            return -1;
        }
        setp(data_.data(), data_.data() + data_.size());
        return 0;
    }
    int_type overflow(int_type c) override
    {
        if (sync() != 0)
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

private:
    int fd_;
    int error_ = 0;
    std::vector<char> data_;
};

OutputFile::OutputFile(std::string path) : path_(std::move(path)), stream_(nullptr)
{
    namespace fs = std::filesystem;
    // Follow symlinks by hand: the link must stay, and a link into /proc (/dev/stdout is one)
    // names an open file of this process, which only an open in place reaches.
    fs::path p(path_);
    bool inPlace = false, throughProc = false;
    mode_t mode = newFileMode();
    for (int hops = 0;; ++hops) {
        // The folder with its links resolved, so that /dev/fd/1 is seen as the /proc entry
        // it is and a link's relative target is taken from where the link really sits.
        if (std::error_code ec; p.has_parent_path() && !p.filename().empty())
            if (const fs::path dir = fs::canonical(p.parent_path(), ec); !ec)
                p = dir / p.filename();
        if (p.is_absolute() && p.lexically_normal().string().rfind("/proc/", 0) == 0) {
            inPlace = throughProc = true;
            break;
        }
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno == ENOENT)
                break; // a new file
            throw UsageError(systemError("cannot write", path_, errno));
        }
        if (S_ISLNK(st.st_mode)) {
            if (hops >= 40)
                throw UsageError(systemError("cannot write", path_, ELOOP));
            std::error_code ec;
            const fs::path link = fs::read_symlink(p, ec);
            if (ec)
                throw UsageError(systemError("cannot write", path_, ec.value()));
            p = link.is_absolute() ? link : p.parent_path() / link;
            continue;
        }
        if (S_ISDIR(st.st_mode))
            throw UsageError(path_ + " is a directory");
        if (S_ISREG(st.st_mode))
            mode = st.st_mode & 07777; // the replacement keeps the file's permissions
        else
            inPlace = true;
        break;
    }

    int fd = -1;
    if (inPlace) {
        // One of this process's own open files (/dev/stdout, /dev/fd/N): written through a
        // copy of that descriptor, as the shell opened it (appending, a pipe, a socket, a file
        // this user could not open), not opened again.
        const std::string dir = p.parent_path().lexically_normal().string();
        const std::string number = p.filename().string();
        int n = -1;
        const char *first = number.data(), *last = number.data() + number.size();
        if (const auto [end, ec] = std::from_chars(first, last, n);
            ec == std::errc() && end == last && first != last &&
            (dir == "/proc/self/fd" || dir == "/proc/" + std::to_string(::getpid()) + "/fd")) {
            fd = ::fcntl(n, F_DUPFD_CLOEXEC, 3);
        } else {
            fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC | (throughProc ? O_APPEND : 0));
        }
        if (fd < 0)
            throw UsageError(systemError("cannot write", path_, errno));
    } else {
        target_ = p.string();
        const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
        std::string pattern = (dir / ("." + p.filename().string() + ".XXXXXX")).string();
        fd = ::mkstemp(pattern.data());
        if (fd < 0)
            throw UsageError(systemError("cannot write", path_, errno));
        temp_ = pattern;
        ::fchmod(fd, mode);
    }
    buffer_ = std::make_unique<Buffer>(fd);
    stream_.rdbuf(buffer_.get());
}

OutputFile::~OutputFile()
{
    stream_.rdbuf(nullptr);
    buffer_.reset();
    if (!committed_ && !temp_.empty())
        std::remove(temp_.c_str());
}

void OutputFile::fail() const
{
    throw UsageError(systemError("cannot write", path_, buffer_->error() ? buffer_->error() : EIO));
}

void OutputFile::commit()
{
    stream_.flush();
    if (!stream_ || !buffer_->close())
        fail();
    if (!temp_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0)
        throw UsageError(systemError("cannot write", path_, errno));
    committed_ = true;
}

namespace {

// Whether two names reach one file: the same absolute, normalised path with symlinks resolved
// as far as they exist, or (for files that exist) the same device and inode.
bool sameFile(const std::string &a, const std::string &b)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::equivalent(a, b, ec))
        return true;
    const auto resolved = [](const std::string &name) {
        std::error_code e;
        const fs::path absolute = fs::absolute(name, e).lexically_normal();
        const fs::path canonical = fs::weakly_canonical(absolute, e);
        return e ? absolute : canonical;
    };
    return resolved(a) == resolved(b);
}

} // namespace

void CheckOutputNames(const std::string &input,
                      const std::vector<std::pair<const char *, std::string>> &outputs)
{
    const char *toStdout = nullptr;
    for (const auto &[flag, name] : outputs) {
        if (name != "-")
            continue;
        if (toStdout)
            throw UsageError(fmt::format("{} and {} both name the standard output; give one a file",
                                         toStdout, flag));
        toStdout = flag;
    }
    const auto isFile = [](const std::string &name) { return name != "-" && !name.empty(); };
    if (input != "-") {
        for (const auto &[flag, name] : outputs)
            if (isFile(name) && sameFile(input, name))
                throw UsageError(fmt::format("{} is the input file; write to another file", name));
    }
    for (std::size_t a = 0; a < outputs.size(); ++a)
        for (std::size_t b = a + 1; b < outputs.size(); ++b)
            if (isFile(outputs[a].second) && isFile(outputs[b].second) &&
                sameFile(outputs[a].second, outputs[b].second))
                throw UsageError(fmt::format("{} and {} name the same file", outputs[a].first,
                                             outputs[b].first));
}
