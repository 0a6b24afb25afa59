// Where tarnwell batch writes: standard output, devices, FIFOs, symlinks, names that clash, and
// what it says when a write or its temporary file fails.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kInput = "time,pressure,differential,temperature\n"
                           "2024-01-01 00:00,100,4.9,55\n"
                           "2024-01-01 01:00,100,4.9,55\n";

std::vector<std::string> batchArgs(const std::string &input, std::vector<std::string> more)
{
    std::vector<std::string> args = {"batch",  input, "--meter",   "2.067",
                                     "--bore", "0.5", "--gravity", "0.615"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The rows and the totals of kInput, as written to standard output.
std::string expectedRows()
{
    return runCli(batchArgs("-", {}), kInput).out;
}

// Runs the test in `dir`, so that relative names land there.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const fs::path &dir) : old_(fs::current_path())
    {
        fs::current_path(dir);
    }
    ~WorkingDirectory() { fs::current_path(old_); }

private:
    fs::path old_;
};

mode_t fileType(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// A character device like /dev/null (1,3) or /dev/full (1,7). As root a private node in `dir`,
// so that a fault never harms the system's own; otherwise the system's, which a normal user
// cannot replace anyway.
std::string device(const TempDir &dir, const char *name, unsigned minor)
{
    if (::geteuid() != 0)
        return std::string("/dev/") + name;
    const std::string path = dir / name;
    EXPECT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)), 0) << path;
    return path;
}

TEST(Outputs, DashIsTheStandardOutput)
{
    TempDir dir;
    WorkingDirectory cwd(dir / "");
    writeFile("in.csv", kInput);
    const CliRun r = runCli(batchArgs("in.csv", {"-o", "out.csv", "--totals", "-"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("day,volume_mcf,rows,rejected\n2024-01-01,", 0), 0u) << r.out;
    EXPECT_EQ(readFile("out.csv"), expectedRows());
    EXPECT_EQ(sorted(dir.files()), (std::vector<std::string>{"in.csv", "out.csv"}));

    const CliRun both = runCli(batchArgs("in.csv", {"-o", "-", "--totals", "-"}));
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.out, "");
    EXPECT_EQ(both.err,
              "tarnwell: --output and --totals both name the standard output; give one a file\n");
}

TEST(Outputs, OneFileUnderTwoNamesIsAUsageError)
{
    const struct
    {
        const char *output, *totals;
    } cases[] = {
        {"a.csv", "./a.csv"},      // neither exists yet
        {"a.csv", "sub/../a.csv"}, // through a folder
        {"a.csv", "ABSOLUTE"},     // the same by its absolute name
        {"b.csv", "link.csv"},     // a symlink to an existing file
        {"b.csv", "hard.csv"},     // a hard link: another name, the same inode
    };
    for (const auto &c : cases) {
        TempDir dir;
        WorkingDirectory cwd(dir / "");
        writeFile("in.csv", kInput);
        writeFile("b.csv", "precious\n");
        fs::create_directory("sub");
        fs::create_symlink("b.csv", "link.csv");
        fs::create_hard_link("b.csv", "hard.csv");
        const auto before = sorted(dir.files());
        const std::string totals = c.totals == std::string("ABSOLUTE") ? dir / "a.csv" : c.totals;
        const CliRun r = runCli(batchArgs("in.csv", {"-o", c.output, "--totals", totals}));
        EXPECT_EQ(r.status, 2) << c.output << " " << totals;
        EXPECT_EQ(r.err, "tarnwell: --output and --totals name the same file\n") << totals;
        EXPECT_EQ(sorted(dir.files()), before) << totals;
        EXPECT_EQ(readFile("b.csv"), "precious\n");
    }

    TempDir dir;
    WorkingDirectory cwd(dir / "");
    writeFile("in.csv", kInput);
    const CliRun r = runCli(batchArgs("in.csv", {"-o", "sub/../in.csv"}));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tarnwell: sub/../in.csv is the input file; write to another file\n");
    EXPECT_EQ(readFile("in.csv"), kInput);
}

TEST(Outputs, WhatIsNotARegularFileIsWrittenInPlace)
{
    TempDir dir;
    writeFile(dir / "in.csv", kInput);
    const std::string rows = expectedRows();

    // A device stays a device.
    const std::string null = device(dir, "null", 3);
    const CliRun r = runCli(batchArgs(dir / "in.csv", {"-o", null}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileType(null), S_IFCHR);

    // A FIFO stays a FIFO, and its reader gets the rows. The reader is opened first, without
    // waiting for a writer; the rows fit in the pipe's buffer.
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const CliRun toFifo = runCli(batchArgs(dir / "in.csv", {"-o", fifo}));
    EXPECT_EQ(toFifo.status, 0) << toFifo.err;
    std::string got;
    char chunk[4096];
    for (ssize_t n; (n = ::read(reader, chunk, sizeof chunk)) > 0;)
        got.append(chunk, std::size_t(n));
    ::close(reader);
    EXPECT_EQ(got, rows);
    EXPECT_EQ(fileType(fifo), S_IFIFO);

    // A symlink is followed: its target is replaced, the link stays; a dangling one gets its
    // target made.
    writeFile(dir / "real.csv", "old\n");
    fs::create_symlink("real.csv", dir / "link.csv");
    fs::create_directory(dir / "sub");
    fs::create_symlink("sub/new.csv", dir / "dangling.csv");
    for (const char *link : {"link.csv", "dangling.csv"}) {
        const CliRun viaLink = runCli(batchArgs(dir / "in.csv", {"-o", dir / link}));
        EXPECT_EQ(viaLink.status, 0) << viaLink.err;
        EXPECT_EQ(fileType(dir / link), S_IFLNK) << link;
    }
    EXPECT_EQ(readFile(dir / "real.csv"), rows);
    EXPECT_EQ(readFile(dir / "sub/new.csv"), rows);
    for (const std::string &name : dir.files())
        EXPECT_NE(name[0], '.') << "a temporary file left behind: " << name;
}

TEST(Outputs, AFailedWriteSaysWhyAndCommitsNothing)
{
    TempDir dir;
    writeFile(dir / "in.csv", kInput);
    writeFile(dir / "out.csv", "precious\n");
    const std::string full = device(dir, "full", 7);
    const struct
    {
        std::vector<std::string> outputs;
        std::string failing;
    } cases[] = {
        {{"-o", full}, full},
        {{"-o", dir / "out.csv", "--totals", full}, full},
    };
    for (const auto &c : cases) {
        const CliRun r = runCli(batchArgs(dir / "in.csv", c.outputs));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "tarnwell: cannot write " + c.failing + ": No space left on device\n");
        EXPECT_EQ(readFile(dir / "out.csv"), "precious\n");
    }
}

// Rows held behind one that waits for its successor: more than the memory limit, so they go to
// a temporary file.
std::string heldRows()
{
    std::string input = "time,pressure,differential,temperature,n\n"
                        "2024-01-01 00:00,100,4.9,55,0\n";
    for (int i = 1; i <= 60000; ++i)
        input += "not a time,100,4.9,55," + std::to_string(i) + "\n";
    return input + "2024-01-01 02:00,100,4.9,55,60001\n";
}

// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const std::string &value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char *name_;
    std::optional<std::string> old_;
};

TEST(Outputs, ATemporaryFileThatFailsStopsTheRun)
{
    TempDir dir;
    writeFile(dir / "in.csv", heldRows());
    writeFile(dir / "out.csv", "precious\n");
    const auto args = batchArgs(dir / "in.csv", {"-o", dir / "out.csv"});

    // None can be made: said once, status 2, the output left as it was.
    {
        ScopedEnv tmpdir("TMPDIR", dir / "none");
        const CliRun r = runCli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "tarnwell: cannot make a temporary file in " + (dir / "none") +
                             ": No such file or directory\n");
        EXPECT_EQ(readFile(dir / "out.csv"), "precious\n");
    }

    // One that cannot grow (a file size limit stands in for a full disk): the rows are not
    // dropped silently.
    ScopedEnv tmpdir("TMPDIR", dir / "");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 256 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const CliRun r = runCli(args);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "tarnwell: cannot write a temporary file in " + (dir / "") + ": File too large\n");
    EXPECT_EQ(readFile(dir / "out.csv"), "precious\n");
    EXPECT_EQ(sorted(dir.files()), (std::vector<std::string>{"in.csv", "out.csv"}));
}

} // namespace
