// Reader of the object stream: a stack machine over the operations of the text form.
// It works on the bytes in place (one pass, no per-byte stream calls) and keeps every value it
// builds bounded: nesting is limited, a value may not contain itself, and numbers in the input
// never decide how much memory is reserved. What the values take grows with the file: the
// reader keeps an estimate of the memory it has built and refuses a file that would need far
// more than its size (a few bytes of operations can otherwise make a node each).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/object_stream.h"
#include "model/object_stream_forms.h"

namespace hyx {

namespace {

using osforms::kMaxDepth;
constexpr std::size_t kSmallMap = 32;  // maps up to this size look keys up by a linear scan

// Memory the values of a stream may take: a multiple of its size plus a little for small
// files. A test of 100,000 records takes about twice its size.
constexpr std::size_t kMemoryPerByte = 16;
constexpr std::size_t kMemorySlack = 1 << 20;
// Estimates of what the parts take, including the spare room of growing vectors.
constexpr std::size_t kNodeBytes = sizeof(Value) + 2 * sizeof(void*);
constexpr std::size_t kSlotBytes = 2 * sizeof(ValuePtr);
constexpr std::size_t kIndexBytes = 64;  // one entry of a hash table of ours
// Immutable values met again and again (nulls, truth values, small numbers) are shared.
constexpr std::int64_t kSmallIntMin = -5, kSmallIntMax = 256;

bool isContainer(const Value& v) {
    switch (v.kind()) {
        case Kind::List:
        case Kind::Tuple:
        case Kind::Map:
        case Kind::Object:
            return true;
        default:
            return false;
    }
}

// Child i of a container (items, map keys and values in turn, or callable/args/state).
// Returns false past the last child; out may be null for an object without state.
bool childAt(const Value& v, std::size_t i, const Value*& out) {
    switch (v.kind()) {
        case Kind::List:
        case Kind::Tuple: {
            const auto& items = v.items();
            if (i >= items.size()) return false;
            out = items[i].get();
            return true;
        }
        case Kind::Map: {
            const auto& e = v.entries();
            if (i / 2 >= e.size()) return false;
            out = (i % 2 ? e[i / 2].second : e[i / 2].first).get();
            return true;
        }
        case Kind::Object: {
            const auto& o = v.objectData();
            if (i >= 3) return false;
            out = (i == 0 ? o.callable : i == 1 ? o.args : o.state).get();
            return true;
        }
        default:
            return false;
    }
}

// Identity of a map key for replacing an existing entry, as Python's dict compares keys:
// texts by content (8-bit and wide alike), numbers by value. Other keys never replace.
std::optional<std::string> keyId(const Value& k) {
    switch (k.kind()) {
        case Kind::Text:
        case Kind::WideText:
            return "s" + k.asText();
        case Kind::Bool:
        case Kind::Int:
            return "i" + std::to_string(k.asInt());
        case Kind::Float: {
            double d = k.asDouble();
            // The range is checked first: converting a float beyond int64 is undefined.
            if (d > -9.2e18 && d < 9.2e18 && d == static_cast<double>(static_cast<std::int64_t>(d)))
                return "i" + std::to_string(static_cast<std::int64_t>(d));
            char buf[40];
            auto r = std::to_chars(buf, buf + sizeof buf, d);
            return "f" + std::string(buf, r.ptr);
        }
        case Kind::None:
            return std::string("n");
        default:
            return std::nullopt;
    }
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string printable(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127) return std::string(1, c);
    static const char* hex = "0123456789abcdef";
    return std::string("\\x") + hex[u >> 4] + hex[u & 15];
}

// Thrown when record texts cannot be kept apart from the document without changing what the
// document means (a record text shared, escaped or recalled): the stream is then read again
// with every text in the document.
struct RecordsNotDetachable {};

class Reader {
public:
    // records: when given, the texts of the top-level map's "data" list are not made values but
    // kept as views into the input, in order, and the list stays empty.
    explicit Reader(std::string_view in, std::vector<std::string_view>* records = nullptr)
        : in_(in),
          budget_(8 * in.size() + 100000),
          memoryLeft_(kMemoryPerByte * in.size() + kMemorySlack),
          records_(records) {}

    ValuePtr run();

private:
    std::string_view in_;
    std::size_t pos_ = 0;
    std::size_t opStart_ = 0;
    std::vector<ValuePtr> stack_;
    std::vector<std::size_t> marks_;
    std::vector<ValuePtr> memo_;
    std::unordered_map<std::uint64_t, ValuePtr> sparseMemo_;
    std::unordered_set<const Value*> aliased_;  // containers pushed more than once
    // Nesting depth of containers that hold containers (others are 1); the pointers are
    // kept alive so an address is never reused for another value during the parse.
    std::unordered_map<const Value*, std::uint32_t> depth_;
    std::vector<ValuePtr> depthKeep_;
    std::unordered_map<const Value*, std::unordered_map<std::string, std::size_t>> keyIndex_;
    std::size_t budget_;      // work allowed for checks of shared values
    std::size_t memoryLeft_;  // estimated bytes the values may still take
    ValuePtr none_, true_, false_;
    std::vector<ValuePtr> smallInts_;
    // Records kept apart: the map and list they belong to, the text read and not yet appended
    // (its stand-in on the stack) and the memo numbers given to such texts, as ranges.
    std::vector<std::string_view>* records_;
    ValuePtr recordMap_, recordList_, recordStandIn_;
    std::string_view pendingRecord_;
    bool recordPending_ = false;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> recordMemos_;

    bool takesRecordText();
    void rememberRecord(std::uint64_t n);
    void appendRecord();
    void checkRecordsApart(const ValuePtr& result) const;

    [[noreturn]] void fail(const std::string& why) const;
    std::string_view line();
    std::size_t frameSize() const { return stack_.size() - (marks_.empty() ? 0 : marks_.back()); }
    void need(std::size_t n, char op) const;
    ValuePtr pop();
    Value::List popToMark(char op);

    std::int64_t parseInt(std::string_view s) const;
    double parseFloat(std::string_view s) const;
    std::uint64_t parseMemoIndex(std::string_view s) const;
    std::string decodeText(std::string_view body) const;
    std::string decodeWide(std::string_view body) const;

    void remember(std::uint64_t n, const ValuePtr& v);
    ValuePtr recall(std::uint64_t n) const;

    std::uint32_t depthOf(const Value& v) const;
    void noteDepth(const ValuePtr& parent, std::uint32_t d);
    void childAdded(const ValuePtr& parent, const Value& child);
    void beforeAdding(const ValuePtr& parent, const Value& child);
    void checkAllDepths();
    void spend(std::size_t n);
    void hold(std::size_t bytes);
    void push(ValuePtr v);
    ValuePtr fresh(ValuePtr v);
    ValuePtr shared(ValuePtr& slot, ValuePtr (*make)());
    ValuePtr integer(std::int64_t i);

    ValuePtr container(Kind kind, Value::List items);
    void append(const ValuePtr& list, ValuePtr item);
    void setEntry(const ValuePtr& map, ValuePtr key, ValuePtr value);
    ValuePtr global();
    void build();
};

void Reader::fail(const std::string& why) const {
    std::size_t lineNo =
        1 + std::count(in_.begin(), in_.begin() + std::min(opStart_, in_.size()), '\n');
    throw ObjectStreamError("invalid object stream: " + why + " at line " + std::to_string(lineNo));
}

// The argument of the current operation, up to its line end (LF or CR LF, not included).
std::string_view Reader::line() {
    const char* start = in_.data() + pos_;
    const void* nl = std::memchr(start, '\n', in_.size() - pos_);
    if (!nl) fail("file ends inside an operation");
    std::size_t len = static_cast<const char*>(nl) - start;
    pos_ += len + 1;
    if (len > 0 && start[len - 1] == '\r') --len;
    return {start, len};
}

void Reader::need(std::size_t n, char op) const {
    if (frameSize() < n) fail("stack underflow in operation '" + printable(op) + "'");
}

ValuePtr Reader::pop() {
    ValuePtr v = std::move(stack_.back());
    stack_.pop_back();
    return v;
}

Value::List Reader::popToMark(char op) {
    if (marks_.empty()) fail("operation '" + printable(op) + "' without a mark");
    std::size_t m = marks_.back();
    marks_.pop_back();
    Value::List items(std::make_move_iterator(stack_.begin() + m),
                      std::make_move_iterator(stack_.end()));
    stack_.resize(m);
    return items;
}

std::int64_t Reader::parseInt(std::string_view s) const {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        fail("integer out of range '" + std::string(s) + "'");
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        fail("bad integer '" + std::string(s.substr(0, 40)) + "'");
    return v;
}

double Reader::parseFloat(std::string_view s) const {
    s = trim(s);
    bool neg = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (s.empty() || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) ||
        r.ptr != s.data() + s.size())
        fail("bad float '" + std::string(s.substr(0, 40)) + "'");
    if (r.ec == std::errc::result_out_of_range) {
        // As Python's float(): too large gives infinity, too small gives zero.
        auto e = s.find_first_of("eE");
        bool tiny =
            e != std::string_view::npos
                ? (e + 1 < s.size() && s[e + 1] == '-')
                : s.find_first_not_of("0.") == std::string_view::npos ||
                      s.substr(0, s.find('.')).find_first_not_of('0') == std::string_view::npos;
        v = tiny ? 0.0 : HUGE_VAL;
    }
    return neg ? -v : v;
}

std::uint64_t Reader::parseMemoIndex(std::string_view s) const {
    s = trim(s);
    std::uint64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        fail("bad memo number '" + std::string(s.substr(0, 40)) + "'");
    return v;
}

// The escapes of an 8-bit text: \\ \' \" \a \b \f \n \r \t \v, \xhh and octal \ooo;
// a backslash before any other character stays as it is.
std::string Reader::decodeText(std::string_view b) const {
    std::string out;
    out.reserve(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        char c = b[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (++i >= b.size()) fail("text ends with a lone backslash");
        char e = b[i];
        switch (e) {
            case '\\':
                out.push_back('\\');
                break;
            case '\'':
                out.push_back('\'');
                break;
            case '"':
                out.push_back('"');
                break;
            case 'a':
                out.push_back('\a');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'v':
                out.push_back('\v');
                break;
            case 'x': {
                int h = i + 1 < b.size() ? hexDigit(b[i + 1]) : -1;
                int l = i + 2 < b.size() ? hexDigit(b[i + 2]) : -1;
                if (h < 0 || l < 0) fail("bad \\x escape in text");
                out.push_back(static_cast<char>(h * 16 + l));
                i += 2;
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int v = e - '0';
                    for (int k = 0; k < 2 && i + 1 < b.size() && b[i + 1] >= '0' && b[i + 1] <= '7';
                         ++k)
                        v = v * 8 + (b[++i] - '0');
                    out.push_back(static_cast<char>(v & 0xFF));
                } else {
                    out.push_back('\\');
                    out.push_back(e);
                }
        }
    }
    return out;
}

// A wide text: every byte is the code point of that value, except \uXXXX and \UXXXXXXXX
// escapes (after an odd number of backslashes). Surrogate pairs are joined; the result is
// UTF-8, a surrogate half without its partner kept in its three-byte form (written back as the
// same escape).
std::string Reader::decodeWide(std::string_view b) const {
    std::string out;
    out.reserve(b.size() + b.size() / 8);
    char32_t pendingHigh = 0;
    auto emit = [&](char32_t cp) {
        if (pendingHigh) {
            if (cp >= 0xDC00 && cp <= 0xDFFF) {
                osforms::appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (cp - 0xDC00));
                pendingHigh = 0;
                return;
            }
            osforms::appendUtf8(out, pendingHigh);
            pendingHigh = 0;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            pendingHigh = cp;
        } else {
            osforms::appendUtf8(out, cp);
        }
    };
    for (std::size_t i = 0; i < b.size();) {
        auto c = static_cast<unsigned char>(b[i]);
        if (c != '\\' || i + 1 >= b.size()) {
            emit(c);
            ++i;
            continue;
        }
        char e = b[i + 1];
        if (e != 'u' && e != 'U') {
            emit('\\');
            emit(static_cast<unsigned char>(e));
            i += 2;
            continue;
        }
        std::size_t n = e == 'u' ? 4 : 8;
        if (i + 2 + n > b.size()) fail("truncated \\u escape in wide text");
        char32_t cp = 0;
        for (std::size_t k = 0; k < n; ++k) {
            int h = hexDigit(b[i + 2 + k]);
            if (h < 0) fail("bad \\u escape in wide text");
            cp = cp * 16 + static_cast<char32_t>(h);
        }
        if (cp > 0x10FFFF) fail("\\U escape out of range in wide text");
        emit(cp);
        i += 2 + n;
    }
    if (pendingHigh) osforms::appendUtf8(out, pendingHigh);
    return out;
}

void Reader::remember(std::uint64_t n, const ValuePtr& v) {
    if (n < memo_.size()) {
        memo_[n] = v;
    } else if (n < memo_.size() + 1024) {
        hold((n + 1 - memo_.size()) * kSlotBytes);
        memo_.resize(n + 1);
        memo_[n] = v;
    } else {
        hold(kIndexBytes);
        sparseMemo_[n] = v;
        return;
    }
    if (!sparseMemo_.empty()) sparseMemo_.erase(n);
}

ValuePtr Reader::recall(std::uint64_t n) const {
    if (n < memo_.size() && memo_[n]) return memo_[n];
    auto it = sparseMemo_.find(n);
    if (it != sparseMemo_.end()) return it->second;
    for (const auto& [first, last] : recordMemos_)
        if (n >= first && n <= last) throw RecordsNotDetachable{};
    fail("recall of unknown memo " + std::to_string(n));
}

// True when the text about to be read is the next record of the document's "data" list: the
// stack holds just the top-level map, the key "data" and the list.
bool Reader::takesRecordText() {
    if (!records_ || !marks_.empty() || stack_.size() != 3) return false;
    if (recordList_) return stack_[2] == recordList_;
    const Value& map = *stack_[0];
    const Value& key = *stack_[1];
    const ValuePtr& list = stack_[2];
    if (map.kind() != Kind::Map || !key.isText() || key.asText() != "data" ||
        list->kind() != Kind::List || !list->items().empty() || aliased_.count(list.get()))
        return false;
    recordMap_ = stack_[0];
    recordList_ = list;
    recordStandIn_ = Value::none();
    return true;
}

void Reader::rememberRecord(std::uint64_t n) {
    if (n < memo_.size()) memo_[n] = nullptr;
    if (!sparseMemo_.empty()) sparseMemo_.erase(n);
    if (!recordMemos_.empty() && recordMemos_.back().second + 1 == n) {
        recordMemos_.back().second = n;
    } else {
        hold(kIndexBytes);
        recordMemos_.emplace_back(n, n);
    }
}

void Reader::appendRecord() {
    if (stack_.back() != recordStandIn_) throw RecordsNotDetachable{};
    stack_.pop_back();
    if (records_->size() == records_->capacity())
        hold((records_->capacity() + 1) * sizeof(std::string_view));
    records_->push_back(pendingRecord_);
    recordPending_ = false;
}

// The records kept apart must be those of the result's "data" list, which holds nothing else
// and is not met anywhere else in the stream.
void Reader::checkRecordsApart(const ValuePtr& result) const {
    if (!recordList_) return;
    if (result != recordMap_ || result->get("data") != recordList_ ||
        !recordList_->items().empty() || aliased_.count(recordList_.get()))
        throw RecordsNotDetachable{};
}

std::uint32_t Reader::depthOf(const Value& v) const {
    if (!isContainer(v)) return 0;
    auto it = depth_.find(&v);
    return it == depth_.end() ? 1 : it->second;
}

void Reader::noteDepth(const ValuePtr& parent, std::uint32_t d) {
    if (d > kMaxDepth)
        fail("values nested more than " + std::to_string(kMaxDepth) + " levels deep");
    if (d <= depthOf(*parent)) return;
    auto [it, inserted] = depth_.emplace(parent.get(), d);
    if (inserted) {
        hold(kIndexBytes + kSlotBytes);
        depthKeep_.push_back(parent);
    } else {
        it->second = d;
    }
}

void Reader::spend(std::size_t n) {
    if (n > budget_) fail("too many shared values to check");
    budget_ -= n;
}

void Reader::hold(std::size_t bytes) {
    if (bytes > memoryLeft_) {
        const std::size_t mb = (kMemoryPerByte * in_.size() + kMemorySlack) >> 20;
        fail("its values would take more than " + std::to_string(mb) +
             " MB, out of proportion to the size of the file");
    }
    memoryLeft_ -= bytes;
}

void Reader::push(ValuePtr v) {
    // The new block of a growing stack is charged before it exists (the old one is already).
    if (stack_.size() == stack_.capacity()) hold(2 * stack_.capacity() * sizeof(ValuePtr));
    stack_.push_back(std::move(v));
}

// A value made by this reader: its node and what its text holds outside the node.
ValuePtr Reader::fresh(ValuePtr v) {
    std::size_t bytes = kNodeBytes;
    if (v->isText() && v->asText().size() >= sizeof(std::string)) bytes += v->asText().size() + 1;
    hold(bytes);
    return v;
}

ValuePtr Reader::shared(ValuePtr& slot, ValuePtr (*make)()) {
    if (!slot) slot = fresh(make());
    return slot;
}

ValuePtr Reader::integer(std::int64_t i) {
    if (i < kSmallIntMin || i > kSmallIntMax) return fresh(Value::integer(i));
    if (smallInts_.empty()) smallInts_.resize(kSmallIntMax - kSmallIntMin + 1);
    ValuePtr& slot = smallInts_[static_cast<std::size_t>(i - kSmallIntMin)];
    if (!slot) slot = fresh(Value::integer(i));
    return slot;
}

// Before a container goes into a parent that is also referenced elsewhere: refuse it when it
// already holds the parent, since the value would then contain itself.
void Reader::beforeAdding(const ValuePtr& parent, const Value& child) {
    if (aliased_.empty() || !isContainer(child) || !aliased_.count(parent.get())) return;
    std::vector<const Value*> todo{&child};
    std::unordered_set<const Value*> seen{&child};
    while (!todo.empty()) {
        const Value* v = todo.back();
        todo.pop_back();
        spend(1);
        if (v == parent.get()) fail("a value that contains itself");
        const Value* c = nullptr;
        for (std::size_t i = 0; childAt(*v, i, c); ++i) {
            if (c && isContainer(*c) && seen.insert(c).second) todo.push_back(c);
        }
    }
}

void Reader::childAdded(const ValuePtr& parent, const Value& child) {
    if (!isContainer(child)) return;
    noteDepth(parent, depthOf(child) + 1);
    // The parent may sit inside other values, whose recorded depth no longer holds.
    if (!aliased_.empty() && aliased_.count(parent.get())) checkAllDepths();
}

// Walks everything still reachable and fails when any path nests too deep.
void Reader::checkAllDepths() {
    std::unordered_set<const Value*> done;
    struct Frame {
        const Value* v;
        std::size_t next;
    };
    std::vector<Frame> path;
    auto walk = [&](const ValuePtr& root) {
        if (!root || !isContainer(*root) || done.count(root.get())) return;
        path.push_back({root.get(), 0});
        while (!path.empty()) {
            Frame& f = path.back();
            const Value* c = nullptr;
            if (childAt(*f.v, f.next++, c)) {
                spend(1);
                if (!c || !isContainer(*c) || done.count(c)) continue;
                if (path.size() >= kMaxDepth)
                    fail("values nested more than " + std::to_string(kMaxDepth) + " levels deep");
                path.push_back({c, 0});
            } else {
                done.insert(f.v);
                path.pop_back();
            }
        }
    };
    for (const auto& v : stack_) walk(v);
    for (const auto& v : memo_) walk(v);
    for (const auto& [n, v] : sparseMemo_) walk(v);
}

ValuePtr Reader::container(Kind kind, Value::List items) {
    hold(kNodeBytes + items.size() * sizeof(ValuePtr));
    std::uint32_t d = 0;
    for (const auto& item : items) d = std::max(d, depthOf(*item));
    ValuePtr v =
        kind == Kind::List ? Value::list(std::move(items)) : Value::tuple(std::move(items));
    if (d > 0) noteDepth(v, d + 1);
    return v;
}

void Reader::append(const ValuePtr& list, ValuePtr item) {
    if (list->kind() != Kind::List) fail(std::string("append to a ") + list->kindName());
    if (list == recordList_) throw RecordsNotDetachable{};
    beforeAdding(list, *item);
    hold(kSlotBytes);
    const Value& ref = *item;
    list->items().push_back(std::move(item));
    childAdded(list, ref);
}

void Reader::setEntry(const ValuePtr& map, ValuePtr key, ValuePtr value) {
    if (map->kind() != Kind::Map) fail(std::string("set entry in a ") + map->kindName());
    beforeAdding(map, *key);
    beforeAdding(map, *value);
    const Value& k = *key;
    const Value& v = *value;
    auto& entries = map->entries();
    auto id = keyId(*key);
    std::optional<std::size_t> found;
    if (id) {
        auto idx = keyIndex_.find(map.get());
        if (idx != keyIndex_.end()) {
            auto [it, inserted] = idx->second.emplace(*id, entries.size());
            if (!inserted)
                found = it->second;
            else
                hold(kIndexBytes + it->first.size());
        } else {
            for (std::size_t i = 0; i < entries.size() && !found; ++i) {
                auto other = keyId(*entries[i].first);
                if (other && *other == *id) found = i;
            }
            if (!found && entries.size() >= kSmallMap) {
                hold(entries.size() * kIndexBytes);
                auto& index = keyIndex_[map.get()];
                for (std::size_t i = 0; i < entries.size(); ++i)
                    if (auto other = keyId(*entries[i].first)) index.emplace(*other, i);
                index.emplace(*id, entries.size());
                depthKeep_.push_back(map);  // keeps the index key's address unique
            }
        }
    }
    if (found) {
        entries[*found].second = std::move(value);
    } else {
        hold(2 * kSlotBytes);
        entries.emplace_back(std::move(key), std::move(value));
    }
    childAdded(map, k);
    childAdded(map, v);
}

ValuePtr Reader::global() {
    std::string module(line());
    std::string name(line());
    if (module.find('\r') != std::string::npos || name.find('\r') != std::string::npos)
        fail("bad global reference");
    hold(module.size() + name.size());
    return fresh(Value::global(std::move(module), std::move(name)));
}

void Reader::build() {
    need(2, 'b');
    ValuePtr state = pop();
    const ValuePtr& obj = stack_.back();
    if (obj->kind() != Kind::Object) fail(std::string("set state on a ") + obj->kindName());
    beforeAdding(obj, *state);
    ObjectData& od = obj->objectData();
    const Value& ref = *state;
    if (od.state && od.state->kind() == Kind::Map && state->kind() == Kind::Map) {
        for (auto& [k, v] : state->entries()) setEntry(od.state, k, v);
        childAdded(obj, *od.state);
    } else {
        od.state = std::move(state);
        childAdded(obj, ref);
    }
    if (ValuePtr arr = osforms::recogniseArray(*obj)) *obj = std::move(*arr);
}

ValuePtr Reader::run() {
    if (in_.empty()) throw ObjectStreamError("invalid object stream: the file is empty");
    stack_.reserve(64);
    while (true) {
        if (pos_ >= in_.size()) {
            opStart_ = pos_;
            fail("no end mark");
        }
        opStart_ = pos_;
        char op = in_[pos_++];
        // A record text kept apart is only remembered and appended.
        if (recordPending_ && op != 'p' && op != 'a') throw RecordsNotDetachable{};
        switch (op) {
            case '(':
                hold(2 * sizeof(std::size_t));
                marks_.push_back(stack_.size());
                break;
            case '.': {
                need(1, op);
                ValuePtr result = pop();
                checkRecordsApart(result);
                return result;
            }
            case '0':
                if (frameSize() > 0)
                    stack_.pop_back();
                else if (!marks_.empty())
                    marks_.pop_back();
                else
                    need(1, op);
                break;
            case '1':
                popToMark(op);
                break;
            case '2': {
                need(1, op);
                ValuePtr v = stack_.back();
                if (isContainer(*v) && aliased_.insert(v.get()).second) hold(kIndexBytes);
                push(std::move(v));
                break;
            }
            case 'N':
                push(shared(none_, Value::none));
                break;
            case 'I': {
                std::string_view a = line();
                if (a == "01")
                    push(shared(true_, [] { return Value::boolean(true); }));
                else if (a == "00")
                    push(shared(false_, [] { return Value::boolean(false); }));
                else
                    push(integer(parseInt(a)));
                break;
            }
            case 'L': {
                std::string_view a = trim(line());
                if (!a.empty() && a.back() == 'L') a.remove_suffix(1);
                push(integer(parseInt(a)));
                break;
            }
            case 'F':
                push(fresh(Value::real(parseFloat(line()))));
                break;
            case 'S': {
                std::string_view a = line();
                if (a.empty() || (a.front() != '\'' && a.front() != '"'))
                    fail("text not in quotes");
                if (a.size() < 2 || a.back() != a.front()) fail("unterminated text");
                std::string_view body = a.substr(1, a.size() - 2);
                const bool escaped = std::memchr(body.data(), '\\', body.size()) != nullptr;
                if (!escaped && takesRecordText()) {
                    pendingRecord_ = body;
                    recordPending_ = true;
                    push(recordStandIn_);
                } else if (escaped)
                    push(fresh(Value::text(decodeText(body))));
                else
                    push(fresh(Value::text(std::string(body))));
                break;
            }
            case 'V': {
                std::string_view a = line();
                bool plain = std::none_of(a.begin(), a.end(), [](char c) {
                    return c == '\\' || static_cast<unsigned char>(c) >= 0x80;
                });
                push(fresh(Value::wide(plain ? std::string(a) : decodeWide(a))));
                break;
            }
            case 'l':
                push(container(Kind::List, popToMark(op)));
                break;
            case 't':
                push(container(Kind::Tuple, popToMark(op)));
                break;
            case 'd': {
                Value::List items = popToMark(op);
                if (items.size() % 2) fail("map with a key but no value");
                ValuePtr m = fresh(Value::map());
                for (std::size_t i = 0; i < items.size(); i += 2)
                    setEntry(m, std::move(items[i]), std::move(items[i + 1]));
                push(std::move(m));
                break;
            }
            case 'a': {
                need(2, op);
                if (recordPending_) {
                    appendRecord();
                    break;
                }
                ValuePtr v = pop();
                append(stack_.back(), std::move(v));
                break;
            }
            case 'e': {
                Value::List items = popToMark(op);
                need(1, op);
                for (auto& item : items) append(stack_.back(), std::move(item));
                break;
            }
            case 's': {
                need(3, op);
                ValuePtr v = pop();
                ValuePtr k = pop();
                setEntry(stack_.back(), std::move(k), std::move(v));
                break;
            }
            case 'u': {
                Value::List items = popToMark(op);
                need(1, op);
                if (items.size() % 2) fail("map update with a key but no value");
                for (std::size_t i = 0; i < items.size(); i += 2)
                    setEntry(stack_.back(), std::move(items[i]), std::move(items[i + 1]));
                break;
            }
            case 'p': {
                std::uint64_t n = parseMemoIndex(line());
                need(1, op);
                if (recordPending_)
                    rememberRecord(n);
                else
                    remember(n, stack_.back());
                break;
            }
            case 'g': {
                ValuePtr v = recall(parseMemoIndex(line()));
                if (isContainer(*v) && aliased_.insert(v.get()).second) hold(kIndexBytes);
                push(std::move(v));
                break;
            }
            case 'c':
                push(global());
                break;
            case 'i': {
                ValuePtr callable = global();
                ValuePtr args = container(Kind::Tuple, popToMark(op));
                ValuePtr v = osforms::recogniseCall(callable, args);
                if (!v) {
                    std::uint32_t d = depthOf(*args);
                    v = fresh(Value::object(std::move(callable), std::move(args)));
                    if (d > 0) noteDepth(v, d + 1);
                }
                push(std::move(v));
                break;
            }
            case 'R': {
                need(2, op);
                ValuePtr args = pop();
                ValuePtr callable = pop();
                ValuePtr v = osforms::recogniseCall(callable, args);
                if (!v) {
                    std::uint32_t d = std::max(depthOf(*args), depthOf(*callable));
                    v = fresh(Value::object(std::move(callable), std::move(args)));
                    if (d > 0) noteDepth(v, d + 1);
                }
                push(std::move(v));
                break;
            }
            case 'b':
                build();
                break;
            default:
                fail("unknown operation '" + printable(op) + "'");
        }
    }
}

}  // namespace

ValuePtr readObjectStream(std::string_view bytes) {
    Reader reader(bytes);
    return reader.run();
}

ValuePtr readObjectStreamRecordsApart(std::string_view bytes,
                                      std::vector<std::string_view>& records) {
    records.clear();
    try {
        Reader reader(bytes, &records);
        return reader.run();
    } catch (const RecordsNotDetachable&) {
        records.clear();
        records.shrink_to_fit();
    }
    return readObjectStream(bytes);
}

}  // namespace hyx
