// The output units of a batch: the hand-over between the reading and the writing thread, lines
// held back (and spilled), and the line format.
#include "cli_run.h"
#include "errors.h"
#include "output_stream.h"
#include "row_lines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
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
    }
}

} // namespace
