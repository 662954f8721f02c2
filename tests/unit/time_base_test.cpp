#include "model/time_base.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/log.h"
#include "temp_dir.h"

namespace hyx {
namespace {

struct FormatCase {
    QuorSec t;
    std::string clean, clean24, filename, date;
};

TEST(TimeBase, FormsOfAQuorsecond) {
    const FormatCase cases[] = {
        {0, "01 Jan 2000 12:00 AM", "01 Jan 2000 00:00", "01Jan2000-0000", "01-Jan-2000"},
        {409321604, "20 Dec 2012 12:26 PM", "20 Dec 2012 12:26", "20Dec2012-1226", "20-Dec-2012"},
        {364037819, "15 Jul 2011 09:36 AM", "15 Jul 2011 09:36", "15Jul2011-0936", "15-Jul-2011"},
        {5183999, "29 Feb 2000 11:59 PM", "29 Feb 2000 23:59", "29Feb2000-2359", "29-Feb-2000"},
        {3155759999, "31 Dec 2099 11:59 PM", "31 Dec 2099 23:59", "31Dec2099-2359", "31-Dec-2099"},
        {43200, "01 Jan 2000 12:00 PM", "01 Jan 2000 12:00", "01Jan2000-1200", "01-Jan-2000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(quorToAsciiClean(c.t), c.clean);
        EXPECT_EQ(quorToAsciiClean24(c.t), c.clean24);
        EXPECT_EQ(quorToAsciiClean24Filename(c.t), c.filename);
        EXPECT_EQ(quorToDate(c.t), c.date);
    }
    EXPECT_EQ(quorToDate(409321604, "%d/%b/%Y %H:%M"), "20/Dec/2012 12:26");
    EXPECT_EQ(quorToDate(409321604, "%Hh%Mm%Ss %y %m %%"), "12h26m44s 12 12 %");
    const auto [date, time] = quorToAsciiQuor(409321604);
    EXPECT_EQ(date, "2012-Dec-20");
    EXPECT_EQ(time, "12:26:44");
}

TEST(TimeBase, CalendarConversionsBothWays) {
    EXPECT_EQ(getQuorSec(QuorEpoch), 0);
    EXPECT_EQ(DeltaEpoch, -946684800);
    EXPECT_EQ(getUnixSec(409321604), 409321604 + 946684800);
    EXPECT_EQ(getQuorSec(CalendarTime{2012, 12, 20, 12, 26, 44}), 409321604);
    const CalendarTime c = quorToDatetime(409321604);
    EXPECT_EQ(c, (CalendarTime{2012, 12, 20, 12, 26, 44}));
    EXPECT_EQ(c.weekday, 3);  // a Thursday
    EXPECT_EQ(quorToDatetime("409321604"), c);
    EXPECT_EQ(quorToDatetime(" 409321604 "), c);
    EXPECT_THROW(quorToDatetime("12:26"), TimeFormatError);
    EXPECT_THROW(quorToDatetime(""), TimeFormatError);
    for (QuorSec t : {0LL, 1LL, 59LL, 86399LL, 86400LL, 5183999LL, 409321604LL, 3155759999LL}) {
        EXPECT_EQ(getQuorSec(quorToDatetime(t)), t) << t;
    }
}

TEST(TimeBase, RecordsThatCannotBeConvertedGiveZero) {
    const CalendarTime bad[] = {
        {2012, 13, 1, 0, 0, 0}, {2012, 0, 1, 0, 0, 0},  {2011, 2, 29, 0, 0, 0},
        {2012, 4, 31, 0, 0, 0}, {2012, 1, 1, 24, 0, 0}, {2012, 1, 1, 0, 60, 0},
        {2012, 1, 0, 0, 0, 0},  {2012, 1, 1, -1, 0, 0},
    };
    for (const auto& c : bad) {
        EXPECT_EQ(getQuorSec(c), 0) << c.year << "-" << c.month << "-" << c.day << " " << c.hour;
    }
    EXPECT_EQ(getQuorSec(CalendarTime{2012, 2, 29, 0, 0, 0}),
              getQuorSec(CalendarTime{2012, 3, 1}) - 86400);
}

TEST(TimeBase, NegativeAndOutOfRangeTimesShowAsTheEpochAndAreLogged) {
    hyx::testsupport::TempDir dir;
    const auto log = dir.path() / "time_base_test.log";
    ASSERT_TRUE(openLogFile(log));
    const QuorSec cases[] = {-5, kLatestQuorSec + 1, INT64_MAX, INT64_MIN};
    for (QuorSec t : cases) {
        EXPECT_EQ(getUnixSec(t), 946684800) << t;
        EXPECT_EQ(quorToAsciiClean24(t), "01 Jan 2000 00:00") << t;
    }
    EXPECT_EQ(quorToAsciiClean24(kLatestQuorSec), "31 Dec 9999 23:59");
    closeLogFile();
    std::ifstream in(log);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_THAT(content, testing::HasSubstr("Warning: corrupted time data: -5"));
    EXPECT_THAT(content, testing::HasSubstr("Warning: corrupted time data: 9223372036854775807"));
}

struct ParseCase {
    std::string text, format;
    QuorSec expected;
};

TEST(TimeBase, ParsesTextWithAFormat) {
    const ParseCase cases[] = {
        {"2011-Jul-15 09:36:59", "%Y-%b-%d %H:%M:%S", 364037819},
        {"15/jUl/2011 9:36:59", "%d/%b/%Y %H:%M:%S", 364037819},
        {"13Dec2023", "%d%b%Y", 755740800},
        {"13DEC2023", "%d%b%Y", 755740800},
        {"20 Dec 2012 12:26 PM", "%d %b %Y %I:%M %p", 409321560},
        {"01 Jan 2000 12:00 am", "%d %b %Y %I:%M %p", 0},
        {"20/12/12 12h26m44s", "%d/%m/%y %Hh%Mm%Ss", 409321604},
        {"20  Dec   2012", "%d %b %Y", 409276800},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseQuorTimeStr(c.text, c.format), c.expected) << c.text;
    }
    EXPECT_EQ(parseQuorTimeStr("2011-Jul-15 09:36:59"), 364037819);
}

TEST(TimeBase, TextThatDoesNotMatchItsFormatFails) {
    const ParseCase cases[] = {
        {"13Dec2023", "%d-%b-%Y", 0},
        {"notes", "%d%b%Y", 0},
        {"13Dex2023", "%d%b%Y", 0},
        {"13Dec2023x", "%d%b%Y", 0},
        {"13Dec23", "%d%b%Y", 0},
        {"30Feb2023", "%d%b%Y", 0},
        {"", "%d%b%Y", 0},
        {"2023-Dec-13 25:00:00", "%Y-%b-%d %H:%M:%S", 0},
        {"13 Dec 2023 13:00 PM", "%d %b %Y %I:%M %p", 0},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(parseQuorTimeStr(c.text, c.format), TimeFormatError) << c.text;
    }
}

TEST(TimeBase, NothingDependsOnTheTimeZone) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    const std::string reference = quorToAsciiClean(409321604) +
                                  quorToAsciiClean24Filename(5183999) +
                                  std::to_string(parseQuorTimeStr("13Dec2023", "%d%b%Y"));
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata", "Pacific/Chatham",
                             "Australia/Lord_Howe", "EST5EDT"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        EXPECT_EQ(quorToAsciiClean(409321604) + quorToAsciiClean24Filename(5183999) +
                      std::to_string(parseQuorTimeStr("13Dec2023", "%d%b%Y")),
                  reference)
            << zone;
        // "Now" is the local wall clock counted as UTC: it matches the local breakdown.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const QuorSec q = getQuorSec();
        const CalendarTime c = quorToDatetime(q);
        EXPECT_EQ(c.year, local.tm_year + 1900) << zone;
        EXPECT_EQ(c.hour, local.tm_hour) << zone;
        EXPECT_LE(std::abs(c.minute * 60 + c.second - (local.tm_min * 60 + local.tm_sec)), 2)
            << zone;
    }
    if (old) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

}  // namespace
}  // namespace hyx
