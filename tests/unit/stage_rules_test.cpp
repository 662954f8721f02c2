#include "model/stage_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "model/stage_config.h"

namespace hyx {
namespace {

using namespace stagekey;

// A stage from the fresh form with some fields replaced.
struct Edit {
    std::string_view key;
    ValuePtr value;
};
ValuePtr stageWith(std::initializer_list<Edit> edits) {
    ValuePtr s = newStage();
    for (const auto& e : edits) s->set(e.key, e.value);
    return s;
}
ValuePtr w(const char* text) {
    return Value::wide(text);
}
ValuePtr i(int v) {
    return Value::integer(v);
}
ValuePtr b(bool v) {
    return Value::boolean(v);
}

TEST(StageRules, ValidityAtTheLimits) {
    const ValuePtr dvs = i(STAGE_DVS);
    const struct {
        const char* what;
        ValuePtr stage;
        bool valid;
    } cases[] = {
        {"fresh form", stageWith({}), true},
        {"start 0.03", stageWith({{startcb, b(false)}, {starttc, w("0.03")}}), true},
        {"start 0.95", stageWith({{startcb, b(false)}, {starttc, w("0.95")}}), true},
        {"start 0.02", stageWith({{startcb, b(false)}, {starttc, w("0.02")}}), false},
        {"start 0.951", stageWith({{startcb, b(false)}, {starttc, w("0.951")}}), false},
        {"start current, text ignored", stageWith({{starttc, w("9")}}), true},
        {"start empty without current", stageWith({{startcb, b(false)}}), false},
        {"final 0.96", stageWith({{finaltc, w("0.96")}}), false},
        {"final with comma", stageWith({{finaltc, w("0,5")}}), false},
        {"temperature 12.0 (tool-tip says 15)", stageWith({{temperaturetc, w("12.0")}}), true},
        {"temperature 10.0", stageWith({{temperaturetc, w("10.0")}}), true},
        {"temperature 9.9", stageWith({{temperaturetc, w("9.9")}}), false},
        {"temperature 60.1", stageWith({{temperaturetc, w("60.1")}}), false},
        {"temperature off", stageWith({{temperaturetc, w("")}, {temperaturecb, b(true)}}), true},
        {"resolution 0.001", stageWith({{resolutiontc, w("0.001")}}), true},
        {"resolution 0.0009", stageWith({{resolutiontc, w("0.0009")}}), false},
        {"flow 163", stageWith({{flowtc, w("163")}}), true},
        {"flow 600 (tool-tip says 600)", stageWith({{flowtc, w("600")}}), false},
        {"flow 9", stageWith({{flowtc, w("9")}}), false},
        {"DDI ignores a bad step", stageWith({{steptc, w("x")}}), true},
        {"DVS ignores a bad flow", stageWith({{stagetype, dvs}, {flowtc, w("x")}}), true},
        {"DVS step 0.003", stageWith({{stagetype, dvs}, {steptc, w("0.003")}}), true},
        {"DVS step 0.002", stageWith({{stagetype, dvs}, {steptc, w("0.002")}}), false},
        {"DVS step 1.0", stageWith({{stagetype, dvs}, {steptc, w("1.0")}}), true},
        {"DVS trigger off, text ignored",
         stageWith({{stagetype, dvs}, {triggerch, i(0)}, {triggertc, w("5")}}), true},
        {"DVS 3 events, empty trigger", stageWith({{stagetype, dvs}, {triggerch, i(3)}}), false},
        {"DVS 3 events, trigger 0.1",
         stageWith({{stagetype, dvs}, {triggerch, i(3)}, {triggertc, w("0.1")}}), true},
        {"DVS 3 events, trigger 0.11",
         stageWith({{stagetype, dvs}, {triggerch, i(3)}, {triggertc, w("0.11")}}), false},
        {"decoded stage, trigger off by triggercb",
         stageWith({{stagetype, dvs}, {triggerch, i(2)}, {triggercb, b(true)}}), true},
        {"timeout 5 minutes", stageWith({{timeoutcb, b(false)}, {timeouttc, w("5")}}), true},
        {"timeout 59 minutes", stageWith({{timeoutcb, b(false)}, {timeouttc, w("59")}}), true},
        {"timeout 60 minutes", stageWith({{timeoutcb, b(false)}, {timeouttc, w("60")}}), false},
        {"timeout 4 minutes", stageWith({{timeoutcb, b(false)}, {timeouttc, w("4")}}), false},
        {"timeout 1 hour",
         stageWith({{timeoutcb, b(false)}, {timeouttc, w("1")}, {timeoutch, i(1)}}), true},
        {"timeout 24 hours",
         stageWith({{timeoutcb, b(false)}, {timeouttc, w("24")}, {timeoutch, i(1)}}), false},
        {"timeout 1 day",
         stageWith({{timeoutcb, b(false)}, {timeouttc, w("1")}, {timeoutch, i(2)}}), true},
        {"timeout 30 days",
         stageWith({{timeoutcb, b(false)}, {timeouttc, w("30")}, {timeoutch, i(2)}}), true},
        {"timeout 31 days",
         stageWith({{timeoutcb, b(false)}, {timeouttc, w("31")}, {timeoutch, i(2)}}), false},
        {"timeout empty but on", stageWith({{timeoutcb, b(false)}}), false},
        {"timeout off, text ignored", stageWith({{timeouttc, w("999")}}), true},
        {"unknown unit counts as minutes",
         stageWith({{timeoutcb, b(false)}, {timeouttc, w("30")}, {timeoutch, i(7)}}), true},
        {"value of the wrong kind", stageWith({{finaltc, Value::real(0.5)}}), false},
        {"not a number", stageWith({{finaltc, w("nan")}}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValid(*c.stage), c.valid) << c.what;
        EXPECT_EQ(stageProblems(*c.stage).empty(), c.valid) << c.what;
    }
}

TEST(StageRules, ProblemsNameTheFieldTheRangeAndTheText) {
    const ValuePtr s = stageWith({{startcb, b(false)},
                                  {starttc, w("0.99")},
                                  {timeoutcb, b(false)},
                                  {timeouttc, w("24")},
                                  {timeoutch, i(1)}});
    EXPECT_THAT(stageProblems(*s),
                testing::ElementsAre("\"Start (aw):\" must be a number from 0.03 to 0.95, not "
                                     "\"0.99\".",
                                     "\"Timeout (Hours):\" must be a number from 1 to 23, not "
                                     "\"24\"."));
}

TEST(StageRules, ColourFollowsTextAndUnit) {
    const StageFieldRule& timeout = *stageFieldRule(timeouttc);
    const StageFieldRule& start = *stageFieldRule(starttc);
    EXPECT_FALSE(fieldShowsRed(start, "", 0));
    EXPECT_FALSE(fieldShowsRed(start, "0.5", 0));
    EXPECT_TRUE(fieldShowsRed(start, "0.", 0));  // reads as 0: outside
    EXPECT_TRUE(fieldShowsRed(start, "abc", 0));
    EXPECT_TRUE(fieldShowsRed(timeout, "30", 1));
    EXPECT_FALSE(fieldShowsRed(timeout, "30", 2));
    EXPECT_EQ(stageFieldRule("looprb"), nullptr);
    EXPECT_EQ(std::string(stageFieldRule(temperaturetc)->tooltip),
              "Constant temperature at which the test is performed  between 15.0\u00b0 C and "
              "60.0\u00b0 C.");
}

TEST(StageRules, LeavingThePageAndTheNextButton) {
    const ValuePtr dvs = i(STAGE_DVS);
    const ValuePtr ok = stageWith({});
    const ValuePtr noStop = stageWith({{stagetype, dvs}});  // time-out and trigger "Off"
    const ValuePtr triggerOnly =
        stageWith({{stagetype, dvs}, {triggerch, i(2)}, {triggertc, w("0.02")}});
    const ValuePtr timeoutOnly =
        stageWith({{stagetype, dvs}, {timeoutcb, b(false)}, {timeouttc, w("10")}});

    EXPECT_TRUE(isValid(*noStop));
    auto refused = checkLeavePage({ok, triggerOnly, noStop}, "Test");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->title, "Incomplete data");
    EXPECT_EQ(refused->text, "DVS stage 3 must have either a timeout or a trigger!");
    EXPECT_FALSE(checkLeavePage({ok, triggerOnly, timeoutOnly}, "My_test"));
    refused = checkLeavePage({ok}, "A*B");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->title, "Illegal Name");
    EXPECT_EQ(refused->text, "The test name cannot contain '*'!");

    const ValuePtr bad = stageWith({{finaltc, w("2")}});
    EXPECT_TRUE(nextAllowed("T", {ok}, ""));
    EXPECT_TRUE(nextAllowed("T", {ok}, "100"));
    EXPECT_TRUE(nextAllowed("T", {ok}, "0"));
    EXPECT_FALSE(nextAllowed("T", {ok}, "100.5"));
    EXPECT_FALSE(nextAllowed("T", {ok}, "-1"));
    EXPECT_FALSE(nextAllowed("T", {ok}, "four"));
    EXPECT_FALSE(nextAllowed("", {ok}, ""));
    EXPECT_FALSE(nextAllowed("T", {}, ""));
    EXPECT_FALSE(nextAllowed("T", {ok, bad}, ""));
}

TEST(StageRules, KeyFilter) {
    for (const char* text : {"", "0", "0.", ".", "-", "+", "1e", "1e-", "12.5"})
        EXPECT_TRUE(numberKeyAcceptable(text)) << text;
    for (const char* text : {"a", "1a", "0..", "1 ", " ", "--", "1,5"})
        EXPECT_FALSE(numberKeyAcceptable(text)) << text;
    EXPECT_THAT(stagetext::triggerChoices(),
                testing::AllOf(testing::SizeIs(11), testing::Contains("1 event"),
                               testing::Contains("10 events")));
}

}  // namespace
}  // namespace hyx
