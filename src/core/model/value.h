// The values held by documents: what an object stream builds and what the writer writes.
// Containers hold shared pointers, so one value met twice in a file stays one value
// (a change through one reference is seen through the other) and is written once.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "support/error.h"

namespace hyx {

class Value;
using ValuePtr = std::shared_ptr<Value>;

enum class Kind : std::uint8_t {
    None,
    Bool,
    Int,
    Float,
    Text,      // 8-bit text: bytes as the instrument sent them
    WideText,  // wide-character text, held as UTF-8
    List,
    Tuple,
    Map,
    Global,     // reference to a named constructor (module, name)
    Object,     // constructor applied to arguments, with an optional state
    NumArray,   // numeric array of the isotherm files
    NumScalar,  // numeric scalar (one element of a numeric array type)
};

// A type mismatch between what a caller expects and what a document holds.
class ValueError : public HyxError {
public:
    using HyxError::HyxError;
};

struct GlobalRef {
    std::string module;
    std::string name;
};

struct ObjectData {
    ValuePtr callable;  // usually a Global
    ValuePtr args;      // usually a Tuple
    ValuePtr state;     // null pointer when no state was set
};

// Numeric array or scalar: element type ("f8", "f4", "i8", ...), byte order ('<', '>', '|')
// and the raw element bytes, kept exactly so that files round-trip unchanged.
struct NumericData {
    std::string typeCode = "f8";
    char byteOrder = '<';
    std::vector<std::int64_t> shape;  // empty for a scalar
    std::string raw;

    std::size_t elementSize() const;
    std::size_t count() const;
    double at(std::size_t i) const;  // element i converted to double
    std::vector<double> toDoubles() const;
    static NumericData fromDoubles(const std::vector<double>& values,
                                   const std::string& typeCode = "f8");
    static NumericData scalar(double value, const std::string& typeCode = "f8");
};

class Value {
public:
    using List = std::vector<ValuePtr>;
    using MapEntries = std::vector<std::pair<ValuePtr, ValuePtr>>;

    Value() = default;

    // Builders.
    static ValuePtr none();
    static ValuePtr boolean(bool b);
    static ValuePtr integer(std::int64_t i);
    static ValuePtr real(double d);
    static ValuePtr text(std::string s);
    static ValuePtr wide(std::string utf8);
    static ValuePtr list(List items = {});
    static ValuePtr tuple(List items = {});
    static ValuePtr map();
    static ValuePtr global(std::string module, std::string name);
    static ValuePtr object(ValuePtr callable, ValuePtr args, ValuePtr state = nullptr);
    static ValuePtr numArray(NumericData data);
    static ValuePtr numScalar(NumericData data);

    Kind kind() const { return kind_; }
    bool isNone() const { return kind_ == Kind::None; }
    bool isText() const { return kind_ == Kind::Text || kind_ == Kind::WideText; }
    bool isNumber() const;  // Bool, Int, Float or NumScalar
    bool isSequence() const { return kind_ == Kind::List || kind_ == Kind::Tuple; }

    // Accessors; each throws ValueError when the kind does not fit.
    bool asBool() const;
    std::int64_t asInt() const;         // Bool, Int, or a Float/NumScalar holding a whole number
    double asDouble() const;            // any number
    const std::string& asText() const;  // Text (bytes) or WideText (UTF-8)
    std::string& textRef();
    const List& items() const;  // List or Tuple
    List& items();
    const MapEntries& entries() const;
    MapEntries& entries();
    const GlobalRef& globalRef() const;
    const ObjectData& objectData() const;
    ObjectData& objectData();
    const NumericData& numeric() const;  // NumArray or NumScalar

    // Map access by text key (8-bit or wide key alike). get() gives nullptr when missing;
    // a stored null comes back as a None value. Callers treat both as absent.
    ValuePtr get(std::string_view key) const;
    bool has(std::string_view key) const;            // present and not null
    void set(std::string_view key, ValuePtr v);      // replaces the value of an existing key
    void setWide(std::string_view key, ValuePtr v);  // new keys written as wide text
    bool erase(std::string_view key);

    // Deep copy; sharing inside the copied value is kept.
    ValuePtr clone() const;

    const char* kindName() const;

private:
    // The rare, large payloads live behind a pointer so that the node of a number, a text
    // or a container stays small (a long test holds one node per record and per field).
    template <typename T>
    class Boxed {
    public:
        explicit Boxed(T v) : p_(std::make_unique<T>(std::move(v))) {}
        Boxed(const Boxed& o) : p_(std::make_unique<T>(*o.p_)) {}
        Boxed(Boxed&&) noexcept = default;
        Boxed& operator=(const Boxed& o) {
            if (this != &o) p_ = std::make_unique<T>(*o.p_);
            return *this;
        }
        Boxed& operator=(Boxed&&) noexcept = default;
        T& operator*() const { return *p_; }

    private:
        std::unique_ptr<T> p_;
    };
    using Data = std::variant<std::monostate, bool, std::int64_t, double, std::string, List,
                              MapEntries, Boxed<GlobalRef>, Boxed<ObjectData>, Boxed<NumericData>>;
    static ValuePtr make(Kind kind, Data data);

    Kind kind_ = Kind::None;
    Data data_;

    ValuePtr cloneWith(std::vector<std::pair<const Value*, ValuePtr>>& seen) const;
};

// The whole part of v as an integer, or fallback when v is not finite or lies beyond the
// 64-bit range (a plain conversion of such a value is undefined).
inline std::int64_t truncToInt64(double v, std::int64_t fallback) {
    return v > -9.2e18 && v < 9.2e18 ? static_cast<std::int64_t>(v) : fallback;
}

// Convenience for optional numbers in documents: absent or null gives the fallback.
double getDouble(const Value& map, std::string_view key, double fallback);
std::string getText(const Value& map, std::string_view key, const std::string& fallback = {});

}  // namespace hyx
