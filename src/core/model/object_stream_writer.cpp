// Writer of the object stream, following this program's writing rules: remember numbers from
// 1 for texts of two or more characters, lists, maps, non-empty fixed sequences, global
// references and constructed objects; the same value met again is recalled, not repeated.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/object_stream.h"
#include "model/object_stream_forms.h"

namespace hyx {

namespace {

class Writer {
public:
    explicit Writer(LineEnd lineEnd, const GeneratedList* generated = nullptr)
        : eol_(lineEnd == LineEnd::CRLF ? "\r\n" : "\n"), generated_(generated) {}

    std::size_t write(const ValuePtr& v);  // returns the nesting depth of v
    std::string take() { return std::move(out_); }
    // Hands the text written so far to sink whenever it has grown past a piece's size.
    void streamTo(const ByteSink* sink) { sink_ = sink; }
    void flush() {
        if (sink_ && !out_.empty()) {
            (*sink_)(out_);
            out_.clear();
        }
    }

private:
    static constexpr std::size_t kPiece = 1 << 20;
    const ByteSink* sink_ = nullptr;
    std::string out_;
    std::string_view eol_;
    std::uint64_t next_ = 1;
    std::unordered_map<const Value*, std::uint64_t> memo_;
    std::unordered_map<std::string, std::uint64_t> globals_;
    std::size_t depth_ = 0;  // containers open at this point
    // Nesting depth of every container written so far; kOpen while it is being written.
    static constexpr std::size_t kOpen = SIZE_MAX;
    std::unordered_map<const Value*, std::size_t> nest_;
    const GeneratedList* generated_ = nullptr;
    // Values of generated items that are remembered for a recall: kept so that no later value
    // takes the address of one let go.
    std::vector<ValuePtr> keptForRecall_;
    bool inGenerated_ = false;

    template <typename T>
    void number(T n) {
        // The longest 64-bit number, sign included, takes 20 characters, so to_chars cannot run
        // out of room here.
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, n);
        out_.append(buf, r.ptr);
    }
    void line(char op, std::int64_t n) {
        out_ += op;
        number(n);
        out_ += eol_;
    }
    // Remembers the value just written; key null for a part that is never met again.
    void put(const Value* key) {
        // A number is used up even with a null key, so later numbers still count every part the
        // writing rules number.
        out_ += 'p';
        number(next_);
        out_ += eol_;
        if (key) memo_.emplace(key, next_);
        ++next_;
    }
    bool recalled(const Value* v) {
        auto it = memo_.find(v);
        if (it == memo_.end()) return false;
        out_ += 'g';
        number(it->second);
        out_ += eol_;
        return true;
    }

    // True for a value that may be remembered for a recall (numbers and short texts never are).
    static bool remembered(const Value& v) {
        switch (v.kind()) {
            case Kind::None:
            case Kind::Bool:
            case Kind::Int:
            case Kind::Float:
            case Kind::Global:
                return false;
            case Kind::Text:
            case Kind::WideText:
                return v.asText().size() >= 2;
            default:
                return true;
        }
    }

    void text(std::string_view bytes, const Value* key);
    void wide(std::string_view utf8, const Value* key);
    void real(double d);
    void global(const std::string& module, const std::string& name);
    void elementType(const NumericData& nd);
    void numeric(const Value& v, const Value* key);
};

std::size_t Writer::write(const ValuePtr& p) {
    if (!p) {
        out_ += 'N';
        return 0;
    }
    const Value& v = *p;
    // A value with one owner cannot be met again: it is neither remembered for a recall nor
    // tracked for containing itself, which keeps the writer's tables small for large files.
    const Value* key = p.use_count() > 1 ? &v : nullptr;
    if (key && inGenerated_ && remembered(v)) keptForRecall_.push_back(p);
    switch (v.kind()) {
        case Kind::None:
            out_ += 'N';
            return 0;
        case Kind::Bool:
            out_ += v.asBool() ? "I01" : "I00";
            out_ += eol_;
            return 0;
        case Kind::Int:
            line('I', v.asInt());
            return 0;
        case Kind::Float:
            real(v.asDouble());
            return 0;
        case Kind::Text:
            if (!key || !recalled(key)) text(v.asText(), key);
            return 0;
        case Kind::WideText:
            if (!key || !recalled(key)) wide(v.asText(), key);
            return 0;
        case Kind::Global:
            global(v.globalRef().module, v.globalRef().name);
            return 0;
        case Kind::NumArray:
        case Kind::NumScalar:
            if (!key || !recalled(key)) numeric(v, key);
            return 0;
        default:
            break;
    }
    auto tooDeep = [] {
        return ObjectStreamError("cannot write values nested more than " +
                                 std::to_string(osforms::kMaxDepth) + " levels deep");
    };
    if (key) {
        auto known = nest_.find(key);
        if (known != nest_.end()) {
            if (known->second == kOpen)
                throw ObjectStreamError("cannot write a value that contains itself");
            if (depth_ + known->second > osforms::kMaxDepth) throw tooDeep();
            if (recalled(key)) return known->second;
        }
    }
    if (depth_ + 1 > osforms::kMaxDepth) throw tooDeep();
    if (key) nest_[key] = kOpen;
    ++depth_;
    std::size_t inner = 0;
    auto child = [&](const ValuePtr& c) { inner = std::max(inner, write(c)); };
    switch (v.kind()) {
        case Kind::List:
            out_ += "(l";
            put(key);
            if (generated_ && &v == generated_->placeholder) {
                const bool outer = inGenerated_;
                inGenerated_ = true;
                for (std::size_t i = 0; i < generated_->count; ++i) {
                    child(generated_->item(i));
                    out_ += 'a';
                    if (out_.size() >= kPiece) flush();
                }
                inGenerated_ = outer;
                break;
            }
            for (const auto& item : v.items()) {
                child(item);
                out_ += 'a';
                if (out_.size() >= kPiece) flush();
            }
            break;
        case Kind::Map:
            out_ += "(d";
            put(key);
            for (const auto& [key, value] : v.entries()) {
                child(key);
                child(value);
                out_ += 's';
                if (out_.size() >= kPiece) flush();
            }
            break;
        case Kind::Tuple:
            out_ += '(';
            for (const auto& item : v.items()) child(item);
            out_ += 't';
            if (!v.items().empty()) put(key);
            break;
        case Kind::Object: {
            const ObjectData& od = v.objectData();
            child(od.callable);
            if (od.args)
                child(od.args);
            else
                out_ += "(t";
            out_ += 'R';
            put(key);
            if (od.state) {
                child(od.state);
                out_ += 'b';
            }
            break;
        }
        default:
            break;
    }
    --depth_;
    if (key) nest_[key] = inner + 1;
    return inner + 1;
}

// 8-bit text in quotes with the escapes of Python 2's repr().
void Writer::text(std::string_view s, const Value* key) {
    static const char* hex = "0123456789abcdef";
    bool single = s.find('\'') != std::string_view::npos;
    bool dbl = s.find('"') != std::string_view::npos;
    // Double quotes are used only when the text has a single quote and no double one: it's becomes
    // "it's". With both kinds present, single quotes enclose it and inner single quotes get a
    // backslash.
    char quote = single && !dbl ? '"' : '\'';
    out_.reserve(out_.size() + s.size() + 8);
    out_ += 'S';
    out_ += quote;
    for (char c : s) {
        // Plain char may be signed; the unsigned copy keeps the range test and the hex table index
        // right for bytes from 128 up, so byte 0xE9 becomes \xe9.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                out_ += "\\\\";
                break;
            case '\t':
                out_ += "\\t";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\'':
                if (quote == '\'') out_ += '\\';
                out_ += '\'';
                break;
            default:
                if (u < 32 || u >= 127) {
                    out_ += "\\x";
                    out_ += hex[u >> 4];
                    out_ += hex[u & 15];
                } else {
                    out_ += c;
                }
        }
    }
    out_ += quote;
    out_ += eol_;
    // Counts the bytes before escaping, so a lone line feed, though written as two characters,
    // gets no number.
    if (s.size() >= 2) put(key);
}

// Wide text: characters below 256 as one byte; backslash, line feed, carriage return and
// everything from 256 up as \uXXXX (surrogate halves beyond the 16-bit range).
void Writer::wide(std::string_view utf8, const Value* key) {
    static const char* hex = "0123456789abcdef";
    auto escape = [&](char32_t u) {
        out_ += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out_ += hex[(u >> shift) & 15];
    };
    out_ += 'V';
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++chars) {
        char32_t cp = osforms::nextWideCodePoint(utf8, i);
        if (cp == '\\' || cp == '\n' || cp == '\r') {
            escape(cp);
        } else if (cp < 256) {
            out_ += static_cast<char>(cp);
        } else if (cp < 0x10000) {
            escape(cp);
        } else {
            escape(0xD800 + ((cp - 0x10000) >> 10));
            escape(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    out_ += eol_;
    if (chars >= 2) put(key);
}

// %.17g, independent of the locale; infinities and NaN as Python writes them.
void Writer::real(double d) {
    char buf[40];
    // Seventeen significant digits restore any double exactly, at the price of forms such as
    // 0.10000000000000001 for 0.1.
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 17);
    out_ += 'F';
    out_.append(buf, r.ptr);
    out_ += eol_;
}

void Writer::global(const std::string& module, const std::string& name) {
    // A stored id has exactly one line feed, so a name containing a line break cannot match one
    // and goes on to the check below.
    std::string id = module + '\n' + name;
    auto it = globals_.find(id);
    if (it != globals_.end()) {
        out_ += 'g';
        number(it->second);
        out_ += eol_;
        return;
    }
    if (module.find_first_of("\r\n") != std::string::npos ||
        name.find_first_of("\r\n") != std::string::npos)
        throw ObjectStreamError("cannot write a global reference with a line break in its name");
    out_ += 'c';
    out_ += module;
    out_ += eol_;
    out_ += name;
    out_ += eol_;
    // Must come before put(), which advances next_; otherwise later recalls would point one number
    // too high.
    globals_.emplace(std::move(id), next_);
    put(nullptr);
}

// numpy.dtype(code, 0, 1) with the state (3, order, None, None, None, -1, -1, 0).
void Writer::elementType(const NumericData& nd) {
    global(osforms::kNumpyModule, osforms::kTypeClass);
    out_ += '(';
    // A two-character code such as f8 takes a number here, while the single byte-order character
    // below takes none.
    text(nd.typeCode, nullptr);
    line('I', 0);
    line('I', 1);
    out_ += 't';
    put(nullptr);
    out_ += 'R';
    put(nullptr);
    out_ += '(';
    line('I', 3);
    text(std::string(1, nd.byteOrder), nullptr);
    out_ += "NNN";
    line('I', -1);
    line('I', -1);
    line('I', 0);
    out_ += 't';
    put(nullptr);
    out_ += 'b';
}

void Writer::numeric(const Value& v, const Value* key) {
    const NumericData& nd = v.numeric();
    if (v.kind() == Kind::NumScalar) {
        // scalar(dtype, raw)
        global(osforms::kArrayModule, osforms::kScalarRebuild);
        out_ += '(';
        elementType(nd);
        text(nd.raw, nullptr);
        out_ += 't';
        put(nullptr);
        out_ += 'R';
        put(key);
        return;
    }
    // _reconstruct(ndarray, (0,), 'b') built with (1, shape, dtype, False, raw)
    global(osforms::kArrayModule, osforms::kArrayRebuild);
    out_ += '(';
    global(osforms::kNumpyModule, osforms::kArrayClass);
    out_ += '(';
    line('I', 0);
    out_ += 't';
    put(nullptr);
    text("b", nullptr);
    out_ += 't';
    put(nullptr);
    out_ += 'R';
    put(key);
    out_ += '(';
    line('I', 1);
    out_ += '(';
    for (std::int64_t n : nd.shape) line('I', n);
    out_ += 't';
    if (!nd.shape.empty()) put(nullptr);
    elementType(nd);
    out_ += "I00";
    out_ += eol_;
    text(nd.raw, nullptr);
    out_ += 't';
    put(nullptr);
    out_ += 'b';
}

}  // namespace

void writeObjectStream(const ValuePtr& value, LineEnd lineEnd, const ByteSink& sink,
                       const GeneratedList& generated) {
    Writer w(lineEnd, generated.placeholder ? &generated : nullptr);
    w.streamTo(&sink);
    w.write(value);
    std::string rest = w.take();
    rest += '.';
    sink(rest);
}

// An exception from write() discards the partial text, so callers get a complete stream or none. A
// list holding the integer 1, with LF line ends, becomes (lp1, I1 and a. on three lines, the final
// dot closing the stream.
std::string writeObjectStream(const ValuePtr& value, LineEnd lineEnd) {
    Writer w(lineEnd);
    w.write(value);
    std::string out = w.take();
    out += '.';
    return out;
}

}  // namespace hyx
