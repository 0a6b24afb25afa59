// The output units of a batch: the hand-over between the reading and the writing thread, lines
// held back (and spilled), and the line format.
#include "cli_run.h"
#include "errors.h"
#include "output_stream.h"
#include "row_lines.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <random>
#include <stdexcept>

namespace {

TEST(Handover, ItemsArriveInOrderAndNoMoreThanTheCapacityExist)
{
    std::vector<int> seen;
    Handover<std::vector<int>> handover(3, [&](std::vector<int> &item) {
        // Slower than the caller, so the caller must wait for items to come back.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        seen.insert(seen.end(), item.begin(), item.end());
        item.clear();
    });
    for (int i = 0; i < 200; ++i) {
        std::vector<int> item = handover.take();
        EXPECT_TRUE(item.empty());
        item = {2 * i, 2 * i + 1};
        handover.push(std::move(item));
    }
    handover.finish();
    ASSERT_EQ(seen.size(), 400u);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(seen[std::size_t(i)], i);
    EXPECT_LE(handover.made(), 3u);
}

TEST(Handover, TheConsumersFailureReachesTheCallerWithoutAHang)
{
    // The consumer fails on its third item, as a write to a full disk does; the caller keeps
    // going and must get that error, not wait for ever.
    const auto run = [] {
        int consumed = 0;
        Handover<std::string> handover(2, [&](std::string &) {
            if (++consumed == 3)
                throw UsageError("cannot write out.csv: No space left on device");
        });
        for (int i = 0; i < 1000; ++i) {
            std::string item = handover.take();
            item = "row";
            handover.push(std::move(item));
        }
        handover.finish();
    };
    auto result = std::async(std::launch::async, [&] {
        try {
            run();
        } catch (const UsageError &e) {
            return std::string(e.what());
        }
        return std::string("no error");
    });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "hung";
    EXPECT_EQ(result.get(), "cannot write out.csv: No space left on device");
}

TEST(HeldLines, ManyMegabytesComeBackInOrder)
{
    // Past the memory limit several times, so most of it goes through the temporary file.
    HeldLines held;
    std::string expected;
    for (int i = 0; i < 300000; ++i) {
        const std::string line = "held line " + std::to_string(i) + "\n";
        held.buffer() += line;
        expected += line;
        held.maybeSpill();
    }
    ASSERT_GT(expected.size(), 3 * kFlushBytes);
    EXPECT_FALSE(held.empty());
    std::string back;
    held.drain([&](std::string_view chunk) { back += chunk; });
    EXPECT_EQ(back, expected);
    EXPECT_TRUE(held.empty());
    // And again, after the file was reused.
    held.buffer() += "again\n";
    back.clear();
    held.drain([&](std::string_view chunk) { back += chunk; });
    EXPECT_EQ(back, "again\n");
}

TEST(Sink, AFailedStreamIsAnErrorNamingTheStandardOutput)
{
    std::ostream broken(nullptr); // every write fails
    Sink sink(broken, nullptr);
    sink.buffer() = "a line\n";
    EXPECT_THROW(
        {
            try {
                sink.flush();
            } catch (const UsageError &e) {
                EXPECT_EQ(std::string(e.what()).rfind("cannot write <stdout>", 0), 0u) << e.what();
                throw;
            }
        },
        UsageError);
}

// The output's numbers are fmt's "{}" text, which files written so far hold: the same characters
// for every kind of double, and nothing written past the room the writer is given.
TEST(ShortestNumber, TheTextOfFmtsGeneralFormat)
{
    const struct
    {
        double value;
        const char *text;
    } fixed[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {1e-4, "0.0001"},
        {1e-5, "1e-05"},
        {0.00012345, "0.00012345"},
        {3331.1575573495907, "3331.1575573495907"},
        {0.038555064321175815, "0.038555064321175815"},
        {1234567890123456.8, "1234567890123456.8"},
        {1e15, "1000000000000000"},
        {1e16, "1e+16"},
        {-1.5e-300, "-1.5e-300"},
        {1e100, "1e+100"},
        {5e-324, "5e-324"},
        {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    std::vector<double> values;
    for (const auto &f : fixed) {
        std::string text;
        AppendShortestNumber(text, f.value);
        EXPECT_EQ(text, f.text);
        values.push_back(f.value);
    }
    // Every exponent (random bit patterns, subnormals among them), every decimal exponent with
    // 16-17 digits, integers, and short decimals like the readings'.
    std::mt19937_64 random(20);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-325, 308);
    for (int i = 0; i < 50000; ++i) {
        values.push_back(std::bit_cast<double>(random()));
        values.push_back((i % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0, exponent(random)));
        values.push_back(double(std::int64_t(random() >> (random() % 64))));
        values.push_back(std::round(mantissa(random) * 1e6) / std::pow(10.0, int(random() % 12)));
    }
    for (double v : values) {
        const std::string expected = fmt::format("{}", v);
        char room[kNumberRoom + 8];
        std::fill(std::begin(room), std::end(room), 'X');
        const char *end = WriteShortestNumber(room, v);
        ASSERT_EQ(std::string_view(room, std::size_t(end - room)), expected);
        ASSERT_EQ(std::string_view(room + kNumberRoom, 8), "XXXXXXXX") << expected;
        std::string comma;
        AppendShortestNumber(comma, v, ',');
        std::string expectedComma = expected;
        std::replace(expectedComma.begin(), expectedComma.end(), '.', ',');
        ASSERT_EQ(comma, expectedComma);
    }
}

TEST(RowLines, LinesAsTheBatchWritesThem)
{
    RowNumbers all;
    all.hasFlow = all.hasVolume = all.hasEnergy = true;
    all.flow = 1234.5;
    all.volume = 0.1;
    all.energy = 51.4375;
    RowNumbers flowOnly;
    flowOnly.hasFlow = true;
    flowOnly.flow = 2.5;
    const struct
    {
        const char *name;
        std::string raw;
        std::size_t pad;
        RowNumbers numbers;
        std::string status;
        LineFormat format;
        std::string line;
    } cases[] = {
        {"every number", "t,1,2,3", 0, all, "ok", {',', '.', false}, "t,1,2,3,1234.5,0.1,ok\n"},
        {"energy last",
         "t,1,2,3",
         0,
         all,
         "ok",
         {',', '.', true},
         "t,1,2,3,1234.5,0.1,ok,51.4375\n"},
        {"no volume, fields padded",
         "t,1",
         2,
         flowOnly,
         "gap",
         {',', '.', true},
         "t,1,,,2.5,,gap,\n"},
        {"nothing, a reason quoted",
         "t,x",
         0,
         RowNumbers(),
         "bad number in pressure, twice",
         {',', '.', false},
         "t,x,,,\"bad number in pressure, twice\"\n"},
        {"decimal comma and semicolons",
         "t;1,5",
         0,
         all,
         "ok;warn=tpr-range",
         {';', ',', true},
         "t;1,5;1234,5;0,1;\"ok;warn=tpr-range\";51,4375\n"},
    };
    for (const auto &c : cases) {
        std::string out;
        AppendRowLine(out, c.raw, c.pad, c.numbers, c.status, c.format);
        EXPECT_EQ(out, c.line) << c.name;
        // The same through a block, as the writing thread formats it.
        RowLines block;
        block.before = "header\n";
        RowLines::Row &row = block.add(c.raw, c.pad);
        row.numbers = c.numbers;
        block.setStatus(row, c.status);
        std::string written = block.before;
        block.appendTo(written, block.rows[0], c.format);
        EXPECT_EQ(written, "header\n" + c.line) << c.name;
        // And as the writing thread writes many at once, behind what the buffer holds.
        block.add("t,2", 0).numbers = flowOnly;
        block.setStatus(block.rows[1], kStatusNoFlow);
        written = "held\n";
        RowLineWriter(c.format).append(written, block, 0, 2);
        EXPECT_EQ(written, "held\n" + c.line + "t,2" + std::string(1, c.format.delimiter) +
                               (c.format.decimal == ',' ? "2,5" : "2.5") +
                               std::string(2, c.format.delimiter) + "no-flow" +
                               (c.format.energy ? std::string(1, c.format.delimiter) : "") + "\n")
            << c.name;
    }
}

// A block's records are taken whole; rows that still refer to the records before keep their
// text, and a status set again (a gap found later) replaces the first.
TEST(RowLines, RecordsTakenWholeKeepEveryRowsText)
{
    const LineFormat format{',', '.', false};
    RowLines lines;
    std::string read = "t0,1t1,2";
    lines.takeRecords(read);
    EXPECT_TRUE(read.empty());
    lines.setStatus(lines.addRead(0, 4, 0), kStatusOk);
    lines.setStatus(lines.addRead(4, 4, 1), kStatusOk, ";warn=beta-range");
    read = "t2,3";
    lines.takeRecords(read);
    EXPECT_TRUE(read.empty());
    lines.setStatus(lines.addRead(0, 4, 0), kStatusNoFlow);
    lines.setStatus(lines.add("t3,4", 0), "bad number in pressure, twice");
    lines.setStatus(lines.rows[0], "gap");
    std::string out;
    for (const RowLines::Row &row : lines.rows)
        lines.appendTo(out, row, format);
    EXPECT_EQ(out, "t0,1,,,gap\n"
                   "t1,2,,,,ok;warn=beta-range\n"
                   "t2,3,,,no-flow\n"
                   "t3,4,,,\"bad number in pressure, twice\"\n");
}

} // namespace
