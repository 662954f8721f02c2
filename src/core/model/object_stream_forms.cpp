#include "model/object_stream_forms.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace hyx::osforms {

namespace {

bool isGlobalNamed(const ValuePtr& v, std::string_view name) {
    return v && v->kind() == Kind::Global && v->globalRef().name == name;
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

const Value::List* tupleItems(const ValuePtr& v) {
    if (!v || !v->isSequence()) return nullptr;
    return &v->items();
}

bool isNull(const ValuePtr& v) {
    return !v || v->isNone();
}

// Element types NumericData can convert to numbers.
bool supportedTypeCode(std::string_view code) {
    static constexpr std::array<std::string_view, 11> codes = {"f4", "f8", "i1", "i2", "i4", "i8",
                                                               "u1", "u2", "u4", "u8", "b1"};
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

std::optional<ElementType> elementType(const Value& v) {
    if (v.kind() != Kind::Object) return std::nullopt;
    const ObjectData& obj = v.objectData();
    if (!isGlobalNamed(obj.callable, kTypeClass)) return std::nullopt;
    const Value::List* args = tupleItems(obj.args);
    if (!args || args->empty() || !(*args)[0] || !(*args)[0]->isText()) return std::nullopt;
    ElementType et;
    et.typeCode = (*args)[0]->asText();
    if (!supportedTypeCode(et.typeCode)) return std::nullopt;
    et.byteOrder = et.typeCode[1] == '1' ? '|' : '<';
    if (obj.state) {
        const Value::List* st = tupleItems(obj.state);
        if (!st || st->size() < 2) return std::nullopt;
        const ValuePtr& order = (*st)[1];
        if (!order || !order->isText() || order->asText().size() != 1) return std::nullopt;
        char c = order->asText()[0];
        if (c != '<' && c != '>' && c != '|' && c != '=') return std::nullopt;
        et.byteOrder = c;
        // Sub-arrays and named fields are records, not plain numbers.
        for (std::size_t i = 2; i < std::min<std::size_t>(st->size(), 5); ++i)
            if (!isNull((*st)[i])) return std::nullopt;
    }
    return et;
}

ValuePtr recogniseCall(const ValuePtr& callable, const ValuePtr& args) {
    if (!callable || callable->kind() != Kind::Global) return nullptr;
    const GlobalRef& ref = callable->globalRef();
    const Value::List* items = tupleItems(args);
    if (!items) return nullptr;

    if (ref.name == kScalarRebuild && endsWith(ref.module, "multiarray")) {
        if (items->size() != 2 || !(*items)[0] || !(*items)[1]) return nullptr;
        auto et = elementType(*(*items)[0]);
        const ValuePtr& raw = (*items)[1];
        if (!et || raw->kind() != Kind::Text) return nullptr;
        NumericData nd;
        nd.typeCode = et->typeCode;
        nd.byteOrder = et->byteOrder;
        nd.raw = raw->asText();
        if (nd.raw.size() != nd.elementSize()) return nullptr;
        return Value::numScalar(std::move(nd));
    }

    if (ref.module == "_codecs" && ref.name == "encode") {
        if (items->size() != 2 || !(*items)[0] || !(*items)[1]) return nullptr;
        if (!(*items)[0]->isText() || !(*items)[1]->isText()) return nullptr;
        std::string enc = (*items)[1]->asText();
        std::transform(enc.begin(), enc.end(), enc.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (enc != "latin1" && enc != "latin-1" && enc != "iso-8859-1" && enc != "iso8859-1")
            return nullptr;
        const std::string& src = (*items)[0]->asText();
        if ((*items)[0]->kind() == Kind::Text) return Value::text(src);
        std::string bytes;
        bytes.reserve(src.size());
        for (std::size_t i = 0; i < src.size();) {
            char32_t cp = nextCodePoint(src, i);
            if (cp > 0xFF) return nullptr;
            bytes.push_back(static_cast<char>(cp));
        }
        return Value::text(std::move(bytes));
    }

    if ((ref.module == "__builtin__" || ref.module == "builtins") && ref.name == "bytes" &&
        items->empty())
        return Value::text({});

    return nullptr;
}

ValuePtr recogniseArray(const Value& object) {
    if (object.kind() != Kind::Object) return nullptr;
    const ObjectData& obj = object.objectData();
    if (!isGlobalNamed(obj.callable, kArrayRebuild)) return nullptr;
    const Value::List* args = tupleItems(obj.args);
    if (!args || args->size() != 3 || !isGlobalNamed((*args)[0], kArrayClass)) return nullptr;
    const Value::List* st = tupleItems(obj.state);
    if (!st || (st->size() != 5 && st->size() != 4)) return nullptr;
    std::size_t base = st->size() == 5 ? 1 : 0;
    const ValuePtr& shapeV = (*st)[base];
    const ValuePtr& typeV = (*st)[base + 1];
    const ValuePtr& fortranV = (*st)[base + 2];
    const ValuePtr& rawV = (*st)[base + 3];
    if (!shapeV || !typeV || !fortranV || !rawV) return nullptr;
    const Value::List* shape = tupleItems(shapeV);
    auto et = elementType(*typeV);
    if (!shape || !et || rawV->kind() != Kind::Text) return nullptr;
    if (fortranV->kind() != Kind::Bool && fortranV->kind() != Kind::Int) return nullptr;

    NumericData nd;
    nd.typeCode = et->typeCode;
    nd.byteOrder = et->byteOrder;
    const std::string& raw = rawV->asText();
    std::size_t count = 1;
    for (const ValuePtr& dim : *shape) {
        if (!dim || dim->kind() != Kind::Int || dim->asInt() < 0) return nullptr;
        auto n = static_cast<std::uint64_t>(dim->asInt());
        if (n > raw.size() + 1) return nullptr;  // cannot match the raw size; avoids overflow
        count *= n;
        if (count > raw.size() + 1) return nullptr;
        nd.shape.push_back(dim->asInt());
    }
    // Fortran order only matters with more than one dimension; such arrays stay generic.
    if (fortranV->asInt() != 0 && shape->size() > 1) return nullptr;
    if (raw.size() != count * nd.elementSize()) return nullptr;
    nd.raw = raw;
    return Value::numArray(std::move(nd));
}

char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return b0;
    }
    char32_t cp = b0 & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return b0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return b0;
    }
    i += len;
    return cp;
}

char32_t nextWideCodePoint(std::string_view s, std::size_t& i) {
    // ED A0 80 to ED BF BF: a surrogate half.
    if (i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xED) {
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        const auto b2 = static_cast<unsigned char>(s[i + 2]);
        if (b1 >= 0xA0 && b1 <= 0xBF && (b2 & 0xC0) == 0x80) {
            i += 3;
            return 0xD000 | static_cast<char32_t>((b1 & 0x3F) << 6) | (b2 & 0x3F);
        }
    }
    return nextCodePoint(s, i);
}

}  // namespace hyx::osforms
