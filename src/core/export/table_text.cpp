/*
 * Formats table rows as CSV or JSON and feeds them to a sink in row order. The row functions
 * append each row to a caller's string, quoting or escaping each cell as it is added.
 * writeRowBlocks splits the rows into blocks and either formats them on the calling thread or lets
 * workers fill a ring of slots that the calling thread empties in order. The workers and the
 * writer share the ring, two counters and a stop flag, guarded by one mutex and signalled through
 * one condition variable.
 */
#include "export/table_text.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace hyx {

namespace {

// Bytes that make a CSV field quoted.
constexpr bool csvSpecial(unsigned char c) {
    return c == ',' || c == '"' || c == '\r' || c == '\n';
}

// Appends text and quotes what was appended when it needs it: one pass over the new bytes.
void quoteTail(std::string& out, std::size_t start) {
    const auto* p = reinterpret_cast<const unsigned char*>(out.data()) + start;
    const auto* end = reinterpret_cast<const unsigned char*>(out.data()) + out.size();
    bool special = false;
    for (; p != end; ++p)
        if (csvSpecial(*p)) {
            special = true;
            break;
        }
    if (!special) return;
    // The field is copied out first because the quoted form is longer and is written over the same
    // place: a"b becomes "a""b".
    const std::string field = out.substr(start);
    out.resize(start);
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Length of the valid UTF-8 sequence at p (at most n bytes), 0 when it is not one.
std::size_t utf8Length(const unsigned char* p, std::size_t n) {
    // Reads p[0] unchecked, so n must be at least 1.
    const unsigned char c = p[0];
    // The index is tested before the byte is read, so a sequence cut off at the end of the text
    // gives 0 instead of reading past it.
    auto cont = [&](std::size_t i) { return i < n && (p[i] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (c == 0xE0 && p[1] < 0xA0) return 0;   // overlong
        if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
        if (c == 0xF4 && p[1] >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

// True when the JSON form of the text is the text itself between quotes.
bool jsonPlain(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            // A false here only costs speed, as the library then writes the text; a wrong true
            // would put unescaped bytes into the JSON.
            if (c < 0x20 || c == '"' || c == '\\' || c == 0x7F) return false;
            ++i;
            continue;
        }
        const std::size_t len = utf8Length(p + i, n - i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

}  // namespace

void appendCsvField(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    out += text;
    quoteTail(out, start);
}

void appendJsonString(std::string& out, std::string_view text) {
    if (jsonPlain(text)) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    // Dumping with the replace handler keeps bytes that are not UTF-8 from throwing, which the
    // default handler would do.
    out += nlohmann::json(std::string(text))
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void appendCsvRows(std::string& out, const std::vector<const TableColumn*>& columns,
                   std::size_t first, std::size_t last, CellTextWriter& cells) {
    for (std::size_t r = first; r < last; ++r) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i) out += ',';
            // The cell goes straight into out, and start marks where its bytes begin, so quoteTail
            // looks at this cell alone.
            const std::size_t start = out.size();
            cells.append(out, *columns[i], r);
            quoteTail(out, start);
        }
        out += "\r\n";
    }
}

void appendJsonRows(std::string& out, const std::vector<const TableColumn*>& columns,
                    std::size_t first, std::size_t last, CellTextWriter& cells) {
    std::string cell;
    for (std::size_t r = first; r < last; ++r) {
        // r counts from the start of the table, not of the block, so a block starting at row 4096
        // begins with a comma and joins the text before it.
        out += r ? ",\n  [" : "\n  [";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i) out += ',';
            cell.clear();
            cells.append(cell, *columns[i], r);
            appendJsonString(out, cell);
        }
        out += ']';
    }
}

bool writeRowBlocks(std::size_t rows, const RowBlockFormat& format,
                    const std::function<bool(const std::string&)>& write, unsigned threads) {
    // Rounds up: 4097 rows make 2 blocks. With no rows there are no blocks, write is not called
    // and the result is true.
    const std::size_t blocks = (rows + kRowBlock - 1) / kRowBlock;
    if (threads == 0) {
        // The calling thread writes while up to four others format.
        const unsigned cores = std::thread::hardware_concurrency();
        // hardware_concurrency may return 0 when the count is unknown, which is treated like one
        // core. Three cores give 2 formatting threads, eight give 4.
        threads = cores <= 1 ? 1 : std::min(cores - 1, 4u);
    }
    if (threads <= 1 || blocks <= 1) {
        std::string text;
        CellTextWriter cells;
        for (std::size_t b = 0; b < blocks; ++b) {
            text.clear();
            format(b * kRowBlock, std::min(rows, (b + 1) * kRowBlock), text, cells);
            if (!write(text)) return false;
        }
        return true;
    }

    // Blocks in flight are bounded: a block is formatted only when its slot of the ring has
    // been written.
    const std::size_t ring = 2 * threads;
    struct Slot {
        std::string text;
        bool ready = false;
    };
    std::vector<Slot> slots(ring);
    std::mutex m;
    std::condition_variable cv;
    // nextBlock is the next block to claim, written the number the writer has taken out of the
    // ring. nextBlock never exceeds written + ring, so two blocks in flight cannot share a slot:
    // with 4 threads the ring has 8 slots, and block 8 waits until block 0 has left slot 0.
    std::size_t nextBlock = 0, written = 0;
    bool stop = false;
    std::exception_ptr failure;

    auto work = [&] {
        CellTextWriter cells;
        std::string text;
        for (;;) {
            std::size_t b;
            {
                std::unique_lock lock(m);
                cv.wait(lock,
                        [&] { return stop || nextBlock >= blocks || nextBlock < written + ring; });
                if (stop || nextBlock >= blocks) return;
                b = nextBlock++;
            }
            text.clear();
            try {
                // Runs without the lock, so blocks are formatted in parallel; format must
                // therefore bear concurrent calls. Text and cell writer belong to the thread.
                format(b * kRowBlock, std::min(rows, (b + 1) * kRowBlock), text, cells);
            } catch (...) {
                std::lock_guard lock(m);
                if (!failure) failure = std::current_exception();
                stop = true;
                cv.notify_all();
                return;
            }
            std::lock_guard lock(m);
            // Swapping hands the text over without a copy and gives the worker the slot's old
            // buffer to reuse.
            slots[b % ring].text.swap(text);
            slots[b % ring].ready = true;
            cv.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);

    bool ok = true;
    std::string text;
    for (std::size_t b = 0; b < blocks && ok; ++b) {
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return stop || slots[b % ring].ready; });
            if (!slots[b % ring].ready) break;  // a formatting thread failed
            text.swap(slots[b % ring].text);
            slots[b % ring].ready = false;
            // Counted once the text is out of the slot, before write runs, so a worker can refill
            // the slot meanwhile.
            ++written;
            cv.notify_all();
        }
        ok = write(text);
    }
    {
        // Reached after success, a refused write or a failure; workers waiting for room in the
        // ring need this wake-up, or join would hang.
        std::lock_guard lock(m);
        stop = true;
        cv.notify_all();
    }
    for (auto& t : pool) t.join();
    // Read without the lock, which is fine once the threads are joined. An exception of format
    // takes precedence over the result of write.
    if (failure) std::rethrow_exception(failure);
    return ok;
}

}  // namespace hyx
