// The floor for reading a file of readings: a bare single-thread parse with std::from_chars of
// the file bench/cli/batch.py writes (time,pressure,differential,temperature), with no checks
// beyond what from_chars does, nothing computed and nothing written. `tarnwell batch` on the
// same file is measured against it.
//   parse_floor FILE [RUNS]   prints rows, wall seconds of each run, and ns per row
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

struct Totals
{
    std::size_t rows = 0;
    long long seconds = 0;
    double sum = 0;
};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097LL + doe - 719468;
}

void parseLine(std::string_view line, Totals &t)
{
    const char *p = line.data(), *end = line.data() + line.size();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    p = std::from_chars(p, end, y).ptr + 1;
    p = std::from_chars(p, end, mo).ptr + 1;
    p = std::from_chars(p, end, d).ptr + 1;
    p = std::from_chars(p, end, h).ptr + 1;
    p = std::from_chars(p, end, mi).ptr + 1;
    p = std::from_chars(p, end, s).ptr + 1;
    t.seconds += daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
    for (int i = 0; i < 3 && p < end; ++i) {
        double v = 0;
        p = std::from_chars(p, end, v).ptr + 1;
        t.sum += v;
    }
    ++t.rows;
}

Totals parseFile(const char *path)
{
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) {
        std::perror(path);
        std::exit(2);
    }
    Totals t;
    std::vector<char> buffer(std::size_t(1) << 20);
    std::size_t kept = 0;
    bool header = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data() + kept, buffer.size() - kept);
        if (n < 0) {
            std::perror(path);
            std::exit(2);
        }
        const std::size_t filled = kept + std::size_t(n);
        std::size_t start = 0;
        for (;;) {
            const void *nl = std::memchr(buffer.data() + start, '\n', filled - start);
            if (!nl)
                break;
            const std::size_t stop = std::size_t(static_cast<const char *>(nl) - buffer.data());
            if (!header)
                parseLine(std::string_view(buffer.data() + start, stop - start), t);
            header = false;
            start = stop + 1;
        }
        kept = filled - start;
        std::memmove(buffer.data(), buffer.data() + start, kept);
        if (n == 0)
            break;
    }
    ::close(fd);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: parse_floor FILE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::vector<double> walls;
    Totals t;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        t = parseFile(argv[1]);
        walls.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(walls.begin(), walls.end());
    std::printf("rows %zu (checksum %lld %.6g)\n", t.rows, t.seconds, t.sum);
    std::printf("wall s:");
    for (double w : walls)
        std::printf(" %.3f", w);
    std::printf("\nmin %.3f s, median %.3f s, %.1f ns/row at the median\n", walls.front(),
                walls[walls.size() / 2], walls[walls.size() / 2] / double(t.rows) * 1e9);
}
