#include "csv.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t kReadBlock = std::size_t(1) << 16;

// A CR not followed by LF: the file's lines end in CR alone, so the first record would run on
// to the end of the file.
bool hasBareCr(std::string_view text)
{
    for (std::size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', i + 1))
        if (i + 1 < text.size() && text[i + 1] != '\n')
            return true;
    return false;
}

const char *const kCrLineEnds =
    "the lines end in CR alone (old Mac line ends); save the file with LF or CRLF line ends";
} // namespace

CsvReader::CsvReader(std::istream &in, std::size_t maxRecordBytes, char delimiter)
    : in_(in), maxRecord_(maxRecordBytes), delimiter_(delimiter),
      buffer_(maxRecordBytes + kReadBlock)
{
}

void CsvReader::refill()
{
    quoteKnown_ = false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const std::size_t room = std::min(kReadBlock, buffer_.size() - end_);
    if (eof_ || room == 0)
        return;
    const std::streamsize got =
        in_.rdbuf()->sgetn(buffer_.data() + end_, static_cast<std::streamsize>(room));
    if (got <= 0)
        eof_ = true;
    else
        end_ += static_cast<std::size_t>(got);
}

// Scans one record starting at begin_. Complete when a line ending, or the end of the input,
// closes it; NeedMore when the buffer ends first.
CsvReader::Scan CsvReader::scan()
{
    const char *const data = buffer_.data();
    newlines_ = 0;
    // Most records hold no quote: their fields are then the text between delimiters, found
    // with memchr and left in the buffer, with nothing to decode.
    {
        const char *const from = data + begin_;
        const char *const stop = data + end_;
        const auto *newline = static_cast<const char *>(std::memchr(from, '\n', end_ - begin_));
        if (!newline && !eof_)
            return Scan::NeedMore;
        const char *recordEnd = newline ? newline : stop;
        // The next quote is looked for once for many records: most files have none.
        if (!quoteKnown_ || quote_ < begin_) {
            const auto *quote = static_cast<const char *>(std::memchr(from, '"', end_ - begin_));
            quote_ = quote ? std::size_t(quote - data) : end_;
            quoteKnown_ = true;
        }
        if (quote_ >= std::size_t(recordEnd - data)) {
            consumed_ = newline ? std::size_t(newline - data) + 1 : end_;
            if (recordEnd > from && recordEnd[-1] == '\r')
                --recordEnd;
            fields_.clear();
            for (const char *p = from;;) {
                const auto *d = static_cast<const char *>(
                    std::memchr(p, delimiter_, std::size_t(recordEnd - p)));
                if (!d) {
                    fields_.emplace_back(p, std::size_t(recordEnd - p));
                    break;
                }
                fields_.emplace_back(p, std::size_t(d - p));
                p = d + 1;
            }
            raw_ = std::string_view(from, std::size_t(recordEnd - from));
            return Scan::Complete;
        }
    }
    std::size_t i = begin_;
    spans_.clear();
    decoded_.clear();
    for (;;) {
        const std::size_t fieldStart = i;
        if (i < end_ && data[i] == '"') {
            // Quoted: "" is a quote; anything after the closing quote up to the separator is
            // kept as it stands, as lenient readers do.
            const std::size_t offset = decoded_.size();
            ++i;
            for (;;) {
                if (i >= end_) {
                    if (!eof_)
                        return Scan::NeedMore;
                    throw CsvError(nextLine_, "a quoted field opened on this line is never closed");
                }
                const char c = data[i];
                if (c == '"') {
                    if (i + 1 >= end_ && !eof_)
                        return Scan::NeedMore;
                    if (i + 1 < end_ && data[i + 1] == '"') {
                        decoded_ += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (c == '\n')
                    ++newlines_;
                decoded_ += c;
                ++i;
            }
            while (i < end_ && data[i] != delimiter_ && data[i] != '\n')
                decoded_ += data[i++];
            spans_.push_back({true, offset, decoded_.size() - offset});
        } else {
            while (i < end_ && data[i] != delimiter_ && data[i] != '\n')
                ++i;
            spans_.push_back({false, fieldStart, i - fieldStart});
        }
        if (i >= end_) {
            if (!eof_)
                return Scan::NeedMore;
            consumed_ = i;
            break;
        }
        if (data[i] == delimiter_) {
            ++i;
            continue;
        }
        consumed_ = i + 1; // past the '\n'
        break;
    }
    // The record's own text ends before the line ending; a CR before the LF is part of it.
    std::size_t recordEnd =
        consumed_ > begin_ && data[consumed_ - 1] == '\n' ? consumed_ - 1 : consumed_;
    if (recordEnd > begin_ && data[recordEnd - 1] == '\r') {
        --recordEnd;
        Span &last = spans_.back();
        if (last.decoded) {
            if (last.size > 0 && decoded_[last.offset + last.size - 1] == '\r')
                --last.size;
        } else if (last.size > 0) {
            --last.size;
        }
    }
    raw_ = std::string_view(data + begin_, recordEnd - begin_);
    fields_.clear();
    for (const Span &s : spans_)
        fields_.push_back(s.decoded ? std::string_view(decoded_).substr(s.offset, s.size)
                                    : std::string_view(data + s.offset, s.size));
    return Scan::Complete;
}

bool CsvReader::next()
{
    if (line_ > 0) {
        begin_ = consumed_;
    }
    for (;;) {
        if (first_ && (end_ - begin_ < 3) && !eof_) {
            refill();
            continue;
        }
        if (first_) {
            first_ = false;
            if (end_ - begin_ >= 3 && std::memcmp(buffer_.data() + begin_, "\xEF\xBB\xBF", 3) == 0)
                begin_ += 3;
        }
        if (delimiter_ == 0) {
            // The header line decides; it is read whole first (up to the record limit).
            const auto pending = [&] {
                return std::string_view(buffer_.data() + begin_, end_ - begin_);
            };
            // Leading blank lines are skipped, as the batch skips them.
            std::string_view text = pending();
            const auto lineEnd = [&] {
                const std::size_t from = text.find_first_not_of("\r\n");
                return from == std::string_view::npos ? from : text.find('\n', from);
            };
            while (lineEnd() == std::string_view::npos && !eof_ && end_ - begin_ <= maxRecord_) {
                refill();
                text = pending();
            }
            const std::size_t from = std::min(text.find_first_not_of("\r\n"), text.size());
            text = text.substr(from,
                               lineEnd() == std::string_view::npos ? text.npos : lineEnd() - from);
            delimiter_ = DetectCsvDelimiter(text);
        }
        if (begin_ >= end_) {
            if (eof_)
                return false;
            refill();
            continue;
        }
        const bool complete = scan() == Scan::Complete;
        const std::size_t length = (complete ? consumed_ : end_) - begin_;
        if (nextLine_ == 1 && (complete || length > maxRecord_) &&
            hasBareCr(std::string_view(buffer_.data() + begin_, length)))
            throw CsvError(1, kCrLineEnds);
        if (length > maxRecord_)
            throw CsvError(nextLine_, "a record is longer than " + std::to_string(maxRecord_) +
                                          " bytes (a quote never closed?)");
        if (complete)
            break;
        refill();
    }
    line_ = nextLine_;
    nextLine_ += newlines_ + 1;
    return true;
}

char DetectCsvDelimiter(std::string_view line)
{
    std::size_t comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted) {
            comma += c == ',';
            semicolon += c == ';';
            tab += c == '\t';
        }
    }
    if (semicolon > comma && semicolon >= tab)
        return ';';
    if (tab > comma && tab > semicolon)
        return '\t';
    return ',';
}

char *WriteCsvField(char *out, std::string_view field, char delimiter)
{
    const auto special = [delimiter](char c) {
        return c == delimiter || c == '"' || c == '\r' || c == '\n';
    };
    if (std::none_of(field.begin(), field.end(), special))
        return std::copy(field.begin(), field.end(), out);
    *out++ = '"';
    for (char c : field) {
        if (c == '"')
            *out++ = '"';
        *out++ = c;
    }
    *out++ = '"';
    return out;
}

void AppendCsvField(std::string &out, std::string_view field, char delimiter)
{
    const std::size_t start = out.size();
    out.resize(start + CsvFieldRoom(field));
    out.resize(std::size_t(WriteCsvField(out.data() + start, field, delimiter) - out.data()));
}
