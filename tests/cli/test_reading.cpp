#include "csv.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Record
{
    std::size_t line;
    std::string raw;
    std::vector<std::string> fields;
    bool operator==(const Record &) const = default;
};

std::vector<Record> readAll(const std::string &text, std::size_t maxRecord = 1 << 20)
{
    std::istringstream in(text);
    CsvReader reader(in, maxRecord);
    std::vector<Record> records;
    while (reader.next())
        records.push_back({reader.line(),
                           std::string(reader.raw()),
                           {reader.fields().begin(), reader.fields().end()}});
    return records;
}

TEST(CsvReader, ReadsTheCommonDialect)
{
    const struct
    {
        const char *name;
        std::string text;
        std::vector<Record> records;
    } cases[] = {
        {"plain", "a,b\n1,2\n", {{1, "a,b", {"a", "b"}}, {2, "1,2", {"1", "2"}}}},
        {"no final line ending", "a,b\n1,2", {{1, "a,b", {"a", "b"}}, {2, "1,2", {"1", "2"}}}},
        {"CRLF", "a,b\r\n1,2\r\n", {{1, "a,b", {"a", "b"}}, {2, "1,2", {"1", "2"}}}},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "a,b\n",
         {{1, "a,b", {"a", "b"}}}},
        {"empty fields", ",\n", {{1, ",", {"", ""}}}},
        {"blank line kept as blank", "a\n\nb\n", {{1, "a", {"a"}}, {2, "", {""}}, {3, "b", {"b"}}}},
        {"quoted comma and quote",
         "\"x, y\",\"say \"\"hi\"\"\"\n",
         {{1, "\"x, y\",\"say \"\"hi\"\"\"", {"x, y", "say \"hi\""}}}},
        {"quoted line break counts lines",
         "\"two\nlines\",z\r\nnext\n",
         {{1, "\"two\nlines\",z", {"two\nlines", "z"}}, {3, "next", {"next"}}}},
        {"quoted CRLF ending", "\"q\"\r\n", {{1, "\"q\"", {"q"}}}},
        {"text after a closing quote is kept", "\"ab\"c,d\n", {{1, "\"ab\"c,d", {"abc", "d"}}}},
        {"quote inside a field is literal", "a\"b,c\n", {{1, "a\"b,c", {"a\"b", "c"}}}},
        {"CR at the end of the input", "a,b\r", {{1, "a,b", {"a", "b"}}}},
        {"CR inside a later record is text",
         "h\na\rb,c\n",
         {{1, "h", {"h"}}, {2, "a\rb,c", {"a\rb", "c"}}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readAll(c.text), c.records) << c.name;
}

TEST(CsvReader, RecordsLongerThanTheReadBlockAndSpanningRefills)
{
    // Records cross the reader's internal block boundaries at every offset.
    std::string text;
    std::vector<Record> expected;
    for (std::size_t i = 0; i < 3000; ++i) {
        const std::string field(i % 97, char('a' + i % 26));
        const std::string raw = "\"" + field + "\"\",x\"," + std::to_string(i);
        text += raw + (i % 2 ? "\r\n" : "\n");
        expected.push_back({i + 1, raw, {field + "\",x", std::to_string(i)}});
    }
    const std::string big(200000, 'z'); // longer than one read block
    text += big + "\n";
    expected.push_back({3001, big, {big}});
    EXPECT_EQ(readAll(text), expected);
}

TEST(CsvReader, PlainAndQuotedRecordsMixedAcrossRefills)
{
    // Records without quotes, split in place, between quoted ones, crossing the reader's block
    // boundaries at every offset.
    std::string text;
    std::vector<Record> expected;
    for (std::size_t i = 0; i < 6000; ++i) {
        const std::string field(i % 89, char('a' + i % 26)), number = std::to_string(i);
        Record r{i + 1, field + ",," + number, {field, "", number}};
        if (i % 3 == 0)
            r = {i + 1, "\"" + field + ",\"," + number, {field + ",", number}};
        text += r.raw + (i % 2 ? "\r\n" : "\n");
        expected.push_back(r);
    }
    text += "last,line"; // no line ending
    expected.push_back({6001, "last,line", {"last", "line"}});
    EXPECT_EQ(readAll(text), expected);
}

TEST(CsvReader, UnreadableFilesNameTheLine)
{
    try {
        readAll("a\nb\n\"never closed\nc\n");
        FAIL() << "no error";
    } catch (const CsvError &e) {
        EXPECT_EQ(e.line, 3u);
        EXPECT_STREQ(e.what(), "a quoted field opened on this line is never closed");
    }
    try {
        readAll("a\n" + std::string(5000, 'x') + "\n", 4096);
        FAIL() << "no error";
    } catch (const CsvError &e) {
        EXPECT_EQ(e.line, 2u);
    }
}

TEST(CsvWriter, QuotesOnlyWhatNeedsIt)
{
    std::string out;
    for (const char *field : {"ok", "a, b", "say \"x\"", "two\nlines", "cr\r", ""}) {
        AppendCsvField(out, field);
        out += '|';
    }
    EXPECT_EQ(out, "ok|\"a, b\"|\"say \"\"x\"\"\"|\"two\nlines\"|\"cr\r\"||");
    // With semicolons, a comma needs no quotes and a semicolon does.
    out.clear();
    for (const char *field : {"a, b", "ok;warn=tpr-range"}) {
        AppendCsvField(out, field, ';');
        out += '|';
    }
    EXPECT_EQ(out, "a, b|\"ok;warn=tpr-range\"|");
}

} // namespace
