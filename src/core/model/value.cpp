#include "model/value.h"

#include <cmath>
#include <cstring>

namespace hyx {

namespace {

template <typename T>
T readLittle(const char* p, bool swap) {
    char buf[sizeof(T)];
    std::memcpy(buf, p, sizeof(T));
    if (swap) {
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(buf[i], buf[sizeof(T) - 1 - i]);
    }
    T v;
    std::memcpy(&v, buf, sizeof(T));
    return v;
}

}  // namespace

std::size_t NumericData::elementSize() const {
    if (typeCode.size() < 2) return 8;
    int n = std::atoi(typeCode.c_str() + 1);
    return n > 0 ? static_cast<std::size_t>(n) : 8;
}

std::size_t NumericData::count() const {
    std::size_t es = elementSize();
    return es ? raw.size() / es : 0;
}

double NumericData::at(std::size_t i) const {
    std::size_t es = elementSize();
    if ((i + 1) * es > raw.size()) throw ValueError("numeric index out of range");
    const char* p = raw.data() + i * es;
    bool swap = byteOrder == '>';
    char t = typeCode.empty() ? 'f' : typeCode[0];
    if (t == 'f' && es == 8) return readLittle<double>(p, swap);
    if (t == 'f' && es == 4) return readLittle<float>(p, swap);
    if (t == 'i' && es == 8) return static_cast<double>(readLittle<std::int64_t>(p, swap));
    if (t == 'i' && es == 4) return readLittle<std::int32_t>(p, swap);
    if (t == 'i' && es == 2) return readLittle<std::int16_t>(p, swap);
    if ((t == 'i' || t == 'b') && es == 1) return static_cast<signed char>(*p);
    if (t == 'u' && es == 8) return static_cast<double>(readLittle<std::uint64_t>(p, swap));
    if (t == 'u' && es == 4) return readLittle<std::uint32_t>(p, swap);
    if (t == 'u' && es == 2) return readLittle<std::uint16_t>(p, swap);
    if ((t == 'u' || t == 'b' || t == '?') && es == 1) return static_cast<unsigned char>(*p);
    throw ValueError("unsupported numeric element type " + typeCode);
}

std::vector<double> NumericData::toDoubles() const {
    std::vector<double> out(count());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = at(i);
    return out;
}

NumericData NumericData::fromDoubles(const std::vector<double>& values, const std::string& code) {
    NumericData d;
    d.typeCode = code;
    d.byteOrder = '<';
    d.shape = {static_cast<std::int64_t>(values.size())};
    if (code == "f4") {
        d.raw.resize(values.size() * 4);
        for (std::size_t i = 0; i < values.size(); ++i) {
            float f = static_cast<float>(values[i]);
            std::memcpy(d.raw.data() + i * 4, &f, 4);
        }
    } else {
        d.typeCode = "f8";
        d.raw.resize(values.size() * 8);
        if (!values.empty()) std::memcpy(d.raw.data(), values.data(), values.size() * 8);
    }
    return d;
}

NumericData NumericData::scalar(double value, const std::string& code) {
    NumericData d = fromDoubles({value}, code);
    d.shape.clear();
    return d;
}

ValuePtr Value::make(Kind kind, Data data) {
    auto v = std::make_shared<Value>();
    v->kind_ = kind;
    v->data_ = std::move(data);
    return v;
}

ValuePtr Value::none() {
    return std::make_shared<Value>();
}
ValuePtr Value::boolean(bool b) {
    return make(Kind::Bool, b);
}
ValuePtr Value::integer(std::int64_t i) {
    return make(Kind::Int, i);
}
ValuePtr Value::real(double d) {
    return make(Kind::Float, d);
}
ValuePtr Value::text(std::string s) {
    return make(Kind::Text, std::move(s));
}
ValuePtr Value::wide(std::string utf8) {
    return make(Kind::WideText, std::move(utf8));
}
ValuePtr Value::list(List items) {
    return make(Kind::List, std::move(items));
}
ValuePtr Value::tuple(List items) {
    return make(Kind::Tuple, std::move(items));
}
ValuePtr Value::map() {
    return make(Kind::Map, MapEntries{});
}

ValuePtr Value::global(std::string module, std::string name) {
    return make(Kind::Global, Boxed<GlobalRef>(GlobalRef{std::move(module), std::move(name)}));
}

ValuePtr Value::object(ValuePtr callable, ValuePtr args, ValuePtr state) {
    return make(Kind::Object, Boxed<ObjectData>(ObjectData{std::move(callable), std::move(args),
                                                           std::move(state)}));
}

ValuePtr Value::numArray(NumericData data) {
    return make(Kind::NumArray, Boxed<NumericData>(std::move(data)));
}
ValuePtr Value::numScalar(NumericData data) {
    return make(Kind::NumScalar, Boxed<NumericData>(std::move(data)));
}

bool Value::isNumber() const {
    return kind_ == Kind::Bool || kind_ == Kind::Int || kind_ == Kind::Float ||
           kind_ == Kind::NumScalar;
}

const char* Value::kindName() const {
    switch (kind_) {
        case Kind::None:
            return "null";
        case Kind::Bool:
            return "truth value";
        case Kind::Int:
            return "integer";
        case Kind::Float:
            return "float";
        case Kind::Text:
            return "text";
        case Kind::WideText:
            return "wide text";
        case Kind::List:
            return "list";
        case Kind::Tuple:
            return "fixed sequence";
        case Kind::Map:
            return "map";
        case Kind::Global:
            return "global reference";
        case Kind::Object:
            return "object";
        case Kind::NumArray:
            return "numeric array";
        case Kind::NumScalar:
            return "numeric scalar";
    }
    return "value";
}

static ValueError mismatch(const Value& v, const char* wanted) {
    return ValueError(std::string("expected ") + wanted + ", found " + v.kindName());
}

bool Value::asBool() const {
    switch (kind_) {
        case Kind::Bool:
            return std::get<bool>(data_);
        case Kind::Int:
            return std::get<std::int64_t>(data_) != 0;
        case Kind::Float:
            return std::get<double>(data_) != 0.0;
        default:
            throw mismatch(*this, "a truth value");
    }
}

std::int64_t Value::asInt() const {
    switch (kind_) {
        case Kind::Bool:
            return std::get<bool>(data_) ? 1 : 0;
        case Kind::Int:
            return std::get<std::int64_t>(data_);
        case Kind::Float:
        case Kind::NumScalar: {
            double d = asDouble();
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
                return static_cast<std::int64_t>(d);
            throw mismatch(*this, "an integer");
        }
        default:
            throw mismatch(*this, "an integer");
    }
}

double Value::asDouble() const {
    switch (kind_) {
        case Kind::Bool:
            return std::get<bool>(data_) ? 1.0 : 0.0;
        case Kind::Int:
            return static_cast<double>(std::get<std::int64_t>(data_));
        case Kind::Float:
            return std::get<double>(data_);
        case Kind::NumScalar:
            return (*std::get<Boxed<NumericData>>(data_)).at(0);
        default:
            throw mismatch(*this, "a number");
    }
}

const std::string& Value::asText() const {
    if (!isText()) throw mismatch(*this, "a text");
    return std::get<std::string>(data_);
}

std::string& Value::textRef() {
    if (!isText()) throw mismatch(*this, "a text");
    return std::get<std::string>(data_);
}

const Value::List& Value::items() const {
    if (!isSequence()) throw mismatch(*this, "a list");
    return std::get<List>(data_);
}

Value::List& Value::items() {
    if (!isSequence()) throw mismatch(*this, "a list");
    return std::get<List>(data_);
}

const Value::MapEntries& Value::entries() const {
    if (kind_ != Kind::Map) throw mismatch(*this, "a map");
    return std::get<MapEntries>(data_);
}

Value::MapEntries& Value::entries() {
    if (kind_ != Kind::Map) throw mismatch(*this, "a map");
    return std::get<MapEntries>(data_);
}

const GlobalRef& Value::globalRef() const {
    if (kind_ != Kind::Global) throw mismatch(*this, "a global reference");
    return *std::get<Boxed<GlobalRef>>(data_);
}

const ObjectData& Value::objectData() const {
    if (kind_ != Kind::Object) throw mismatch(*this, "an object");
    return *std::get<Boxed<ObjectData>>(data_);
}

ObjectData& Value::objectData() {
    if (kind_ != Kind::Object) throw mismatch(*this, "an object");
    return *std::get<Boxed<ObjectData>>(data_);
}

const NumericData& Value::numeric() const {
    if (kind_ != Kind::NumArray && kind_ != Kind::NumScalar)
        throw mismatch(*this, "a numeric array");
    return *std::get<Boxed<NumericData>>(data_);
}

ValuePtr Value::get(std::string_view key) const {
    for (const auto& [k, v] : entries()) {
        if (k && k->isText() && k->asText() == key) return v;
    }
    return nullptr;
}

bool Value::has(std::string_view key) const {
    auto v = get(key);
    return v && !v->isNone();
}

void Value::set(std::string_view key, ValuePtr v) {
    for (auto& [k, val] : entries()) {
        if (k && k->isText() && k->asText() == key) {
            val = std::move(v);
            return;
        }
    }
    entries().emplace_back(text(std::string(key)), std::move(v));
}

void Value::setWide(std::string_view key, ValuePtr v) {
    for (auto& [k, val] : entries()) {
        if (k && k->isText() && k->asText() == key) {
            val = std::move(v);
            return;
        }
    }
    entries().emplace_back(wide(std::string(key)), std::move(v));
}

bool Value::erase(std::string_view key) {
    auto& e = entries();
    for (auto it = e.begin(); it != e.end(); ++it) {
        if (it->first && it->first->isText() && it->first->asText() == key) {
            e.erase(it);
            return true;
        }
    }
    return false;
}

ValuePtr Value::clone() const {
    std::vector<std::pair<const Value*, ValuePtr>> seen;
    return cloneWith(seen);
}

ValuePtr Value::cloneWith(std::vector<std::pair<const Value*, ValuePtr>>& seen) const {
    for (auto& [orig, copy] : seen)
        if (orig == this) return copy;
    auto out = std::make_shared<Value>();
    out->kind_ = kind_;
    seen.emplace_back(this, out);
    auto cl = [&](const ValuePtr& p) -> ValuePtr { return p ? p->cloneWith(seen) : nullptr; };
    if (auto* l = std::get_if<List>(&data_)) {
        List copy;
        copy.reserve(l->size());
        for (auto& item : *l) copy.push_back(cl(item));
        out->data_ = std::move(copy);
    } else if (auto* m = std::get_if<MapEntries>(&data_)) {
        MapEntries copy;
        copy.reserve(m->size());
        for (auto& [k, v] : *m) copy.emplace_back(cl(k), cl(v));
        out->data_ = std::move(copy);
    } else if (auto* b = std::get_if<Boxed<ObjectData>>(&data_)) {
        const ObjectData& o = **b;
        out->data_ = Boxed<ObjectData>(ObjectData{cl(o.callable), cl(o.args), cl(o.state)});
    } else {
        out->data_ = data_;
    }
    return out;
}

double getDouble(const Value& map, std::string_view key, double fallback) {
    auto v = map.get(key);
    if (!v || v->isNone()) return fallback;
    return v->asDouble();
}

std::string getText(const Value& map, std::string_view key, const std::string& fallback) {
    auto v = map.get(key);
    if (!v || v->isNone()) return fallback;
    return v->asText();
}

}  // namespace hyx
