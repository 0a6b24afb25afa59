#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Where a command writes a file it was told to. A regular file, or a name that does not exist
// yet, is written under a temporary name beside it and renamed over it only when complete, so
// a failed run never leaves a partial file behind (nor harms an existing one). Anything else (a
// device such as /dev/null, a FIFO, /dev/stdout) is opened and written in place, since renaming
// over it would replace the device or pipe with a plain file. A symlink is followed: what it
// points at is written, the link stays.
class OutputFile
{
public:
    // Throws UsageError when the file cannot be opened or its temporary file created.
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    std::ostream &stream() { return stream_; }
    const std::string &name() const { return path_; }

    // After the stream has failed: throws UsageError "cannot write PATH: <the system's reason>".
    [[noreturn]] void fail() const;

    // Flushes, closes and (for a replaced file) renames; throws UsageError if anything failed.
    void commit();

private:
    class Buffer;
    std::string path_;   // as the user gave it, for messages
    std::string target_; // the file replaced: path_ with its symlinks followed
    std::string temp_;   // empty when written in place
    std::unique_ptr<Buffer> buffer_;
    std::ostream stream_;
    bool committed_ = false;
};

// Checks the files a command is to write before it writes any: "-" (the standard output) for
// one option at most, none the input file, no two the same file (by absolute, normalised path
// with symlinks resolved, or by device and inode). Empty names are no file. Throws UsageError
// naming the options.
void CheckOutputNames(const std::string &input,
                      const std::vector<std::pair<const char *, std::string>> &outputs);
