#include "model/object_stream_compare.h"

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

namespace hyx {

namespace {

class Comparer {
public:
    bool same(const Value* a, const Value* b) {
        if (a == b) return true;
        if (!a || !b) return (a ? a : b)->isNone();
        if (a->kind() != b->kind()) return false;
        switch (a->kind()) {
            case Kind::None:
                return true;
            case Kind::Bool:
                return a->asBool() == b->asBool();
            case Kind::Int:
                return a->asInt() == b->asInt();
            case Kind::Float: {
                double x = a->asDouble(), y = b->asDouble();
                if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
                return std::memcmp(&x, &y, sizeof x) == 0;
            }
            case Kind::Text:
            case Kind::WideText:
                return a->asText() == b->asText();
            case Kind::Global:
                return a->globalRef().module == b->globalRef().module &&
                       a->globalRef().name == b->globalRef().name;
            case Kind::NumArray:
            case Kind::NumScalar: {
                const NumericData& x = a->numeric();
                const NumericData& y = b->numeric();
                return x.typeCode == y.typeCode && x.byteOrder == y.byteOrder &&
                       x.shape == y.shape && x.raw == y.raw;
            }
            default:
                break;
        }
        // Containers: a pair already compared (or being compared) needs no second look, which
        // keeps values with much sharing linear.
        if (!seen_.emplace(a, b).second) return true;
        switch (a->kind()) {
            case Kind::List:
            case Kind::Tuple: {
                const auto& x = a->items();
                const auto& y = b->items();
                if (x.size() != y.size()) return false;
                for (std::size_t i = 0; i < x.size(); ++i)
                    if (!same(x[i].get(), y[i].get())) return false;
                return true;
            }
            case Kind::Map: {
                const auto& x = a->entries();
                const auto& y = b->entries();
                if (x.size() != y.size()) return false;
                for (std::size_t i = 0; i < x.size(); ++i)
                    if (!same(x[i].first.get(), y[i].first.get()) ||
                        !same(x[i].second.get(), y[i].second.get()))
                        return false;
                return true;
            }
            case Kind::Object: {
                const auto& x = a->objectData();
                const auto& y = b->objectData();
                return same(x.callable.get(), y.callable.get()) &&
                       same(x.args.get(), y.args.get()) && same(x.state.get(), y.state.get());
            }
            default:
                return false;
        }
    }

private:
    std::set<std::pair<const Value*, const Value*>> seen_;
};

}  // namespace

bool sameContent(const Value& a, const Value& b) {
    Comparer c;
    return c.same(&a, &b);
}

}  // namespace hyx
