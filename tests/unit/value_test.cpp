/*
 * Exercises the dynamically typed Value: map lookup, checked accessors, packed numeric arrays and
 * deep copying. Values are handled through shared pointers, so several tests turn on whether two
 * places hold the same object or equal ones. A wrong kind or index raises ValueError, whereas a
 * missing map key gives a null pointer or the caller's default.
 */
#include "model/value.h"

#include <gtest/gtest.h>

using namespace hyx;

TEST(Value, MapKeysMatchTextAndWideTextAlikeAndNullReadsAsAbsent) {
    auto m = Value::map();
    m->set("basis", Value::wide("Wet Basis"));
    // Appended directly to store a wide key, which the narrow lookup below must still find.
    m->entries().emplace_back(Value::wide("name"), Value::text("Oats"));
    m->set("dry_weight", Value::none());

    EXPECT_EQ(m->get("name")->asText(), "Oats");
    EXPECT_TRUE(m->has("basis"));
    EXPECT_FALSE(m->has("dry_weight"));
    EXPECT_FALSE(m->has("data"));
    EXPECT_EQ(m->get("data"), nullptr);
    EXPECT_EQ(getDouble(*m, "dry_weight", 7.5), 7.5);

    // Replacing keeps one entry; keys with trailing blanks are different keys.
    m->set("basis", Value::wide("Dry Basis"));
    m->set("wtfactory ", Value::text("0.998153"));
    // basis, name, dry_weight and the key with the blank: the stored null still occupies an entry
    // even though has() denies it.
    EXPECT_EQ(m->entries().size(), 4u);
    EXPECT_FALSE(m->has("wtfactory"));
    EXPECT_TRUE(m->erase("wtfactory "));
    EXPECT_FALSE(m->erase("wtfactory "));
}

TEST(Value, AccessorsRejectTheWrongKindWithAReadableMessage) {
    auto t = Value::text("abc");
    EXPECT_THROW(t->asDouble(), ValueError);
    EXPECT_THROW(t->items(), ValueError);
    EXPECT_EQ(Value::boolean(true)->asInt(), 1);
    EXPECT_EQ(Value::real(4.0)->asInt(), 4);
    // A real converts to an integer when it is whole; a fraction throws instead of being
    // truncated.
    EXPECT_THROW(Value::real(4.5)->asInt(), ValueError);
    try {
        Value::none()->asText();
        // Reached if asText returns normally, which would otherwise let the test pass unnoticed.
        FAIL();
    } catch (const ValueError& e) {
        EXPECT_STREQ(e.what(), "expected a text, found null");
    }
}

TEST(Value, NumericDataRoundTripsDoublesAndFloats) {
    auto d = NumericData::fromDoubles({0.25, -1.5, 1e10});
    EXPECT_EQ(d.typeCode, "f8");
    EXPECT_EQ(d.count(), 3u);
    EXPECT_EQ(d.toDoubles(), (std::vector<double>{0.25, -1.5, 1e10}));

    auto f = NumericData::fromDoubles({0.1, 2.0}, "f4");
    EXPECT_EQ(f.raw.size(), 8u);
    // 0.1 has no exact binary form, so the value is compared at float precision after its trip
    // through four bytes.
    EXPECT_FLOAT_EQ(static_cast<float>(f.at(0)), 0.1f);
    EXPECT_THROW(f.at(2), ValueError);

    auto s = Value::numScalar(NumericData::scalar(3.25));
    EXPECT_TRUE(s->isNumber());
    EXPECT_EQ(s->asDouble(), 3.25);
}

TEST(Value, CloneKeepsSharingInsideTheCopy) {
    auto shared = Value::list({Value::integer(1)});
    auto outer = Value::list({shared, shared});
    auto copy = outer->clone();
    ASSERT_EQ(copy->items().size(), 2u);
    // Both slots must point to one new object, so the append through slot 0 is seen in slot 1
    // while the source list keeps its single item.
    EXPECT_EQ(copy->items()[0], copy->items()[1]);
    EXPECT_NE(copy->items()[0], shared);
    copy->items()[0]->items().push_back(Value::integer(2));
    EXPECT_EQ(copy->items()[1]->items().size(), 2u);
    EXPECT_EQ(shared->items().size(), 1u);
}
