// Object stream reader and writer, checked against Python's own pickle (protocol 0) and NumPy
// as an independent reader and writer of the same format.
#include "model/object_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "model/object_stream_compare.h"
#include "python_runner.h"
#include "temp_dir.h"

using namespace hyx;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void writeAll(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary) << s;
}

std::string toLf(std::string s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}

using hyx::testsupport::TempDir;

// Runs a Python script with the independent interpreter; returns its standard output and errors.
std::string runPython(const fs::path& dir, const std::string& script) {
    return hyx::testsupport::runPython(script, {}, true, dir).output;
}

ValuePtr T(std::string s) {
    return Value::text(std::move(s));
}
ValuePtr W(std::string s) {
    return Value::wide(std::move(s));
}
ValuePtr I(std::int64_t i) {
    return Value::integer(i);
}
ValuePtr F(double d) {
    return Value::real(d);
}
ValuePtr L(Value::List items) {
    return Value::list(std::move(items));
}
ValuePtr Tup(Value::List items) {
    return Value::tuple(std::move(items));
}
ValuePtr M(std::vector<std::pair<ValuePtr, ValuePtr>> entries) {
    auto m = Value::map();
    for (auto& e : entries) m->entries().push_back(e);
    return m;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// What this writer writes, Python reads as the intended value.

struct WriteCase {
    const char* name;
    std::function<ValuePtr()> make;
    const char* python;  // the expected value as a Python expression
};

TEST(ObjectStreamInterop, PythonReadsWhatWeWrite) {
    std::vector<WriteCase> cases = {
        {"map and list",
         [] {
             return M({{T("software"), L({I(1), I(0), I(1391)})}});
         },
         "{'software': [1, 0, 1391]}"},
        {"tuples",
         [] {
             return L({Tup({}), Tup({I(1), T("ab")}), Tup({Tup({})})});
         },
         "[(), (1, 'ab'), ((),)]"},
        {"text quotes and escapes",
         [] {
             return L({T("it's"), T("say \"hi\""), T("both ' and \""), T("back\\slash"),
                       T(std::string("ctl\t\n\r\x01\x7f\0end", 12)), T("caf\xe9\xff")});
         },
         "['it\\'s', 'say \"hi\"', 'both \\' and \"', 'back\\\\slash', "
         "'ctl\\t\\n\\r\\x01\\x7f\\x00end', 'caf\\xe9\\xff']"},
        {"wide texts",
         [] {
             return L({W("Wet Basis"), W("back\\slash"), W("line\nfeed\rcr"),
                       W("caf\xc3\xa9 \xe2\x82\xac"), W("\xf0\x9f\x98\x80!"), W("x")});
         },
         "['Wet Basis', 'back\\\\slash', 'line\\nfeed\\rcr', 'caf\\xe9 \\u20ac', "
         "'\\U0001f600!', 'x']"},
        {"numbers",
         [] {
             return L({I(0), I(-42), I(INT64_C(9007199254740993)), Value::boolean(true),
                       Value::boolean(false), F(0.1), F(4.0), F(-2.5e-300), F(1e300),
                       Value::none()});
         },
         "[0, -42, 9007199254740993, True, False, 0.1, 4.0, -2.5e-300, 1e300, None]"},
        {"numeric arrays and scalar",
         [] {
             return M(
                 {{T("dlpCoef"), Value::numArray(NumericData::fromDoubles({0.5, -1.25, 3, 1e-9}))},
                  {T("dlp"), Value::numArray(NumericData::fromDoubles({0.25, 1.5}, "f4"))},
                  {T("empty"), Value::numArray(NumericData::fromDoubles({}))},
                  {T("eop"), Value::numScalar(NumericData::scalar(0.1))}});
         },
         "{'dlpCoef': numpy.array([0.5, -1.25, 3, 1e-9]), "
         "'dlp': numpy.array([0.25, 1.5], dtype='f4'), 'empty': numpy.array([], dtype='f8'), "
         "'eop': numpy.float64(0.1)}"},
        {"shared list",
         [] {
             auto shared = L({I(1), I(2)});
             return L({shared, shared, M({{T("again"), shared}})});
         },
         "[[1, 2], [1, 2], {'again': [1, 2]}]"},
    };

    TempDir dir;
    std::string script =
        "import pickle, numpy, sys\n"
        "def same(a, b):\n"
        "    if isinstance(a, numpy.ndarray) or isinstance(b, numpy.ndarray):\n"
        "        return type(a) is type(b) and a.dtype == b.dtype and a.shape == b.shape and "
        "(a == b).all()\n"
        "    if isinstance(a, numpy.generic) or isinstance(b, numpy.generic):\n"
        "        return type(a) is type(b) and a == b\n"
        "    if isinstance(a, (list, tuple)):\n"
        "        return type(a) is type(b) and len(a) == len(b) and all(same(x, y) for x, y in "
        "zip(a, b))\n"
        "    if isinstance(a, dict):\n"
        "        return type(b) is dict and a.keys() == b.keys() and all(same(a[k], b[k]) for k "
        "in a)\n"
        "    if isinstance(a, str) and isinstance(b, str):\n"
        "        a, b = [s.encode('utf-16', 'surrogatepass').decode('utf-16') for s in (a, b)]\n"
        "    return type(a) is type(b) and a == b\n"
        "cases = []\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string bytes = writeObjectStream(cases[i].make(), LineEnd::CRLF);
        writeAll(dir.path() / (std::to_string(i) + ".p"), toLf(bytes));
        script += "cases.append(" + std::string(cases[i].python) + ")\n";
    }
    script +=
        "for i, want in enumerate(cases):\n"
        "    got = pickle.loads(open(sys.argv[0].replace('check.py', '%d.p' % i), 'rb').read(), "
        "encoding='latin1')\n"
        "    print('ok' if same(got, want) else 'case %d: got %r' % (i, got))\n";
    std::string out = runPython(dir.path(), script);
    std::string expected;
    for (std::size_t i = 0; i < cases.size(); ++i) expected += "ok\n";
    EXPECT_EQ(out, expected);

    // The shared list is written once and recalled afterwards.
    std::string shared = writeObjectStream(cases.back().make(), LineEnd::LF);
    EXPECT_EQ(shared, "(lp1\n(lp2\nI1\naI2\naag2\na(dp3\nS'again'\np4\ng2\nsa.");
}

// ---------------------------------------------------------------------------------------------
// What Python writes (protocol 0, NumPy included), this reader reads.

TEST(ObjectStreamInterop, WeReadWhatPythonWrites) {
    TempDir dir;
    std::string out = runPython(
        dir.path(),
        "import pickle, numpy, os\n"
        "d = os.path.dirname(os.path.abspath(__file__))\n"
        "shared = [7, 8]\n"
        "value = {'f8': numpy.array([0.25, -1.5, 3.0]), 'f4': numpy.array([1.5, 2.0], "
        "dtype='f4'),\n"
        "         'scalar': numpy.float64(0.1), 'bytes': b'ab\\x00\\r\\n\\xff', 'empty': b'',\n"
        "         'text': 'x\\\\y\\n\\u1234\\U0001f600\\r\\xe9', 'nums': [1, -2, 2**62, 1.0, 0.1, "
        "True, False, None],\n"
        "         'tuple': (1, ()), 'shared': [shared, shared], 'inf': float('inf'),\n"
        "         'grid': numpy.arange(6, dtype='f8').reshape(2, 3), 'ints': numpy.array([1, 2], "
        "dtype='i4')}\n"
        "open(os.path.join(d, 'py.p'), 'wb').write(pickle.dumps(value, protocol=0))\n"
        "print('written')\n");
    ASSERT_EQ(out, "written\n");
    ValuePtr v = readObjectStreamFile(dir.path() / "py.p");
    ASSERT_EQ(v->kind(), Kind::Map);

    auto f8 = v->get("f8");
    ASSERT_EQ(f8->kind(), Kind::NumArray);
    EXPECT_EQ(f8->numeric().typeCode, "f8");
    EXPECT_EQ(f8->numeric().shape, std::vector<std::int64_t>{3});
    EXPECT_EQ(f8->numeric().toDoubles(), (std::vector<double>{0.25, -1.5, 3.0}));
    auto f4 = v->get("f4");
    ASSERT_EQ(f4->kind(), Kind::NumArray);
    EXPECT_EQ(f4->numeric().typeCode, "f4");
    EXPECT_EQ(f4->numeric().toDoubles(), (std::vector<double>{1.5, 2.0}));
    auto grid = v->get("grid");
    ASSERT_EQ(grid->kind(), Kind::NumArray);
    EXPECT_EQ(grid->numeric().shape, (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(v->get("ints")->numeric().toDoubles(), (std::vector<double>{1, 2}));
    auto scalar = v->get("scalar");
    ASSERT_EQ(scalar->kind(), Kind::NumScalar);
    EXPECT_EQ(scalar->asDouble(), 0.1);

    EXPECT_EQ(v->get("bytes")->kind(), Kind::Text);
    EXPECT_EQ(v->get("bytes")->asText(), std::string("ab\0\r\n\xff", 6));
    EXPECT_EQ(v->get("empty")->kind(), Kind::Text);
    EXPECT_EQ(v->get("empty")->asText(), "");
    EXPECT_EQ(v->get("text")->kind(), Kind::WideText);
    EXPECT_EQ(v->get("text")->asText(), "x\\y\n\xe1\x88\xb4\xf0\x9f\x98\x80\r\xc3\xa9");

    const auto& nums = v->get("nums")->items();
    ASSERT_EQ(nums.size(), 8u);
    EXPECT_EQ(nums[0]->asInt(), 1);
    EXPECT_EQ(nums[1]->asInt(), -2);
    EXPECT_EQ(nums[2]->asInt(), INT64_C(1) << 62);
    EXPECT_EQ(nums[3]->kind(), Kind::Float);
    EXPECT_EQ(nums[4]->asDouble(), 0.1);
    EXPECT_EQ(nums[5]->kind(), Kind::Bool);
    EXPECT_TRUE(nums[5]->asBool());
    EXPECT_FALSE(nums[6]->asBool());
    EXPECT_TRUE(nums[7]->isNone());
    EXPECT_EQ(v->get("tuple")->kind(), Kind::Tuple);
    EXPECT_TRUE(std::isinf(v->get("inf")->asDouble()));

    // Recall gives the same value, not a copy.
    const auto& shared = v->get("shared")->items();
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0].get(), shared[1].get());

    // Written again and read back, nothing changes (arrays included).
    ValuePtr again = readObjectStream(writeObjectStream(v, LineEnd::CRLF));
    EXPECT_TRUE(sameContent(*v, *again));
    const auto& sharedAgain = again->get("shared")->items();
    EXPECT_EQ(sharedAgain[0].get(), sharedAgain[1].get());
}

// ---------------------------------------------------------------------------------------------
// Exact bytes of the writer.

TEST(ObjectStreamWriter, StartOfATestFile) {
    auto doc = Value::map();
    doc->set("software", L({I(1), I(0), I(1391)}));
    doc->set("balance", T("1.000000"));
    doc->set("dry_weight", Value::none());
    std::string expected =
        "(dp1\r\nS'software'\r\np2\r\n(lp3\r\nI1\r\naI0\r\naI1391\r\nasS'balance'\r\np4\r\n"
        "S'1.000000'\r\np5\r\nsS'dry_weight'\r\np6\r\nNs.";
    EXPECT_EQ(writeObjectStream(doc, LineEnd::CRLF), expected);
}

TEST(ObjectStreamWriter, ExactForms) {
    struct Case {
        ValuePtr value;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {W("a\\b"), "Va\\u005cb\np1\n."},
        {W("a\nb\xc3\xa9\xe2\x82\xac"), "Va\\u000ab\xe9\\u20ac\np1\n."},
        {W("\xf0\x9f\x98\x80"), "V\\ud83d\\ude00\n."},
        {T("it's"), "S\"it's\"\np1\n."},
        {T("it's \"x\""), "S'it\\'s \"x\"'\np1\n."},
        {T("a\\\t\n\r\x1f\x7f\xe9"), "S'a\\\\\\t\\n\\r\\x1f\\x7f\\xe9'\np1\n."},
        {T("x"), "S'x'\n."},
        {Tup({}), "(t."},
        {Tup({I(1)}), "(I1\ntp1\n."},
        {Value::boolean(true), "I01\n."},
        {Value::boolean(false), "I00\n."},
        {F(4.0), "F4\n."},
        {F(0.1), "F0.10000000000000001\n."},
        {F(1e20), "F1e+20\n."},
        {F(0.2521), "F0.25209999999999999\n."},
        {Value::none(), "N."},
        {I(-7), "I-7\n."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writeObjectStream(c.value, LineEnd::LF), c.bytes);
        ValuePtr back = readObjectStream(c.bytes);
        EXPECT_TRUE(sameContent(*back, *c.value)) << c.bytes;
    }
}

// The writer refuses what the reader would refuse, instead of writing an unreadable file.
TEST(ObjectStreamWriter, RefusesValuesTheReaderCannotRead) {
    auto selfList = L({I(1)});
    selfList->items().push_back(selfList);
    auto tuple = Tup({L({})});
    tuple->items()[0]->items().push_back(tuple);

    // A value of depth 400 met again 150 levels down: its recall would nest 550 levels.
    ValuePtr deep = L({});
    for (int i = 0; i < 399; ++i) deep = L({deep});
    ValuePtr outer = deep;
    for (int i = 0; i < 150; ++i) outer = L({outer});
    ValuePtr sharedTooDeep = L({deep, outer});
    ValuePtr sharedFine = L({deep, L({L({deep})})});

    for (const auto& v : {selfList, tuple, sharedTooDeep, Value::global("mod", "a\rb")})
        EXPECT_THROW(writeObjectStream(v, LineEnd::LF), ObjectStreamError);
    EXPECT_TRUE(
        sameContent(*readObjectStream(writeObjectStream(sharedFine, LineEnd::LF)), *sharedFine));
    selfList->items().clear();
    tuple->items()[0]->items().clear();
}

// A stage-configuration file: generic global references, a call and a set state, written back
// byte for byte.
TEST(ObjectStreamWriter, GenericObjectsRoundTripExactly) {
    std::string file =
        "ccopy_reg\n_reconstructor\np1\n(cstage_list\nStages\np2\nc__builtin__\nlist\np3\n"
        "(lp4\n(dp5\nVstagetype\np6\nI1\nsVstartcb\np7\nI01\nsVsteptc\np8\nV0.10\np9\nsa"
        "tp10\nRp11\n(dp12\nVextraData\np13\n(dp14\nVnote\np15\nVkeep\np16\nssb.";
    ValuePtr v = readObjectStream(file);
    ASSERT_EQ(v->kind(), Kind::Object);
    const auto& args = v->objectData().args->items();
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0]->globalRef().name, "Stages");
    EXPECT_EQ(args[2]->items()[0]->get("steptc")->asText(), "0.10");
    EXPECT_EQ(v->objectData().state->get("extraData")->get("note")->asText(), "keep");
    EXPECT_EQ(writeObjectStream(v, LineEnd::LF), file);
}

// A list whose items are made while it is written reads as the list holding them: values
// shared inside one item or with the rest of the value are recalled alike, and an item let go
// never makes a later value look like a recall of it.
TEST(ObjectStreamWriter, GeneratedListWritesAsTheListOfItsItems) {
    const ValuePtr outside = Value::text("shared with the map");
    auto item = [&](std::size_t i) {
        const ValuePtr inner = Value::text("twice in item " + std::to_string(i % 2));
        Value::List cells{inner, inner, Value::real(0.5 * static_cast<double>(i)), Value::list()};
        if (i % 3 == 0) cells.push_back(outside);
        return Value::list(std::move(cells));
    };
    constexpr std::size_t kCount = 50;
    auto whole = Value::map();
    whole->set("name", outside);
    Value::List items;
    for (std::size_t i = 0; i < kCount; ++i) items.push_back(item(i));
    whole->set("data", Value::list(std::move(items)));
    std::string expected;
    writeObjectStream(whole, LineEnd::CRLF, [&](std::string_view piece) { expected += piece; });

    auto generated = Value::map();
    generated->set("name", outside);
    generated->set("data", Value::list());
    std::string written;
    writeObjectStream(generated, LineEnd::CRLF, [&](std::string_view piece) { written += piece; },
                      {generated->get("data").get(), kCount, item});
    EXPECT_EQ(written, expected);
}

TEST(ObjectStreamReader, LineEndsAndSpellings) {
    struct Case {
        std::string bytes;
        std::function<void(const Value&)> check;
    };
    std::vector<Case> cases = {
        {"(dp1\r\nS'a'\r\nI5\r\ns.", [](const Value& v) { EXPECT_EQ(v.get("a")->asInt(), 5); }},
        {"S\"it's\"\n.", [](const Value& v) { EXPECT_EQ(v.asText(), "it's"); }},
        {"S'\\101\\x41\\q\\\"'\n.", [](const Value& v) { EXPECT_EQ(v.asText(), "AA\\q\""); }},
        {"V\\\\u0041\n.", [](const Value& v) { EXPECT_EQ(v.asText(), "\\\\u0041"); }},
        {"V\\U0001F600\\ud83d\n.",
         [](const Value& v) { EXPECT_EQ(v.asText(), "\xf0\x9f\x98\x80\xed\xa0\xbd"); }},  // kept
        {"L12345678901L\n.", [](const Value& v) { EXPECT_EQ(v.asInt(), 12345678901); }},
        {"F-inf\n.", [](const Value& v) { EXPECT_TRUE(std::isinf(v.asDouble())); }},
        {"Fnan\n.", [](const Value& v) { EXPECT_TRUE(std::isnan(v.asDouble())); }},
        {"F1e999\n.", [](const Value& v) { EXPECT_TRUE(std::isinf(v.asDouble())); }},
        {"F 2.5 \n.", [](const Value& v) { EXPECT_EQ(v.asDouble(), 2.5); }},
        {"(I1\nI2\nl.", [](const Value& v) { EXPECT_EQ(v.items().size(), 2u); }},
        {"(S'k'\nI1\nS'k'\nI2\nd.",
         [](const Value& v) {
             ASSERT_EQ(v.entries().size(), 1u);
             EXPECT_EQ(v.get("k")->asInt(), 2);
         }},
        {"(lp0\n(I1\nI2\ne.", [](const Value& v) { EXPECT_EQ(v.items().size(), 2u); }},
        {"(dp0\n(S'a'\nI1\nu.", [](const Value& v) { EXPECT_EQ(v.get("a")->asInt(), 1); }},
        {"I1\nI2\n0.", [](const Value& v) { EXPECT_EQ(v.asInt(), 1); }},
        {"I1\n(I2\n1.", [](const Value& v) { EXPECT_EQ(v.asInt(), 1); }},
        {"I1\n.trailing", [](const Value& v) { EXPECT_EQ(v.asInt(), 1); }},
        {"(I1\nimod\nCls\n.", [](const Value& v) { EXPECT_EQ(v.kind(), Kind::Object); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        ValuePtr v = readObjectStream(c.bytes);
        c.check(*v);
    }
}

// ---------------------------------------------------------------------------------------------
// Input that is not an object stream fails with a reason, never a crash or a hang.

// A wide text holding a UTF-16 surrogate half without its partner (Python allows it) is
// written back as the same escape: converting a file never changes its content.
TEST(ObjectStreamReader, LoneSurrogatesSurviveARoundTrip) {
    struct Case {
        const char* stream;
        const char* written;  // what the writer gives back (LF line ends)
    };
    const Case cases[] = {
        {"V\\ud800\n.", "V\\ud800\n."},                    // a lone high half
        {"V\\udc00\n.", "V\\udc00\n."},                    // a lone low half
        {"Va\\udbffb\n.", "Va\\udbffb\np1\n."},            // between other characters
        {"V\\udc00\\ud800\n.", "V\\udc00\\ud800\np1\n."},  // two halves in the wrong order
        {"V\\ud800\\ud800\n.", "V\\ud800\\ud800\np1\n."},  // two high halves
        {"V\\ud83d\\ude00\n.", "V\\ud83d\\ude00\n."},      // a real pair stays one character
        {"V\\U0001f600\n.", "V\\ud83d\\ude00\n."},         // the same character spelled long
        {"V\xed\xa0\x80\n.", "V\xed\xa0\x80\np1\n."},      // raw bytes stay bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        const ValuePtr v = readObjectStream(c.stream);
        ASSERT_EQ(v->kind(), Kind::WideText);
        const std::string once = writeObjectStream(v, LineEnd::LF);
        EXPECT_EQ(once, c.written);
        EXPECT_EQ(writeObjectStream(readObjectStream(once), LineEnd::LF), once);
    }
    // The pair is joined into one character (U+1F600 in UTF-8).
    EXPECT_EQ(readObjectStream("V\\ud83d\\ude00\n.")->asText(), "\xf0\x9f\x98\x80");
}

TEST(ObjectStreamReader, FailuresGiveAReason) {
    // Deep enough to pass the nesting limit, small enough to stay within the memory a file of
    // its size may take.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "(l";
    for (int i = 0; i < 4999; ++i) deep += "a";
    deep += ".";
    std::string deepTuple = std::string(100000, '(') + std::string(100000, 't') + ".";
    struct Case {
        std::string bytes;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"", "the file is empty"},
        {"(dp1\nZ.", "unknown operation 'Z' at line 2"},
        {"\x01.", "unknown operation '\\x01' at line 1"},
        {"S'abc\n.", "unterminated text"},
        {"Sabc\n.", "text not in quotes"},
        {"S'a\\x4'\n.", "bad \\x escape"},
        {"S'a\\'\n.", "lone backslash"},
        {"V\\u12\n.", "truncated \\u escape"},
        {"V\\U00110000\n.", "out of range"},
        {"g7\n.", "recall of unknown memo 7 at line 1"},
        {"a.", "stack underflow in operation 'a'"},
        {"(I1\nI2\na.", "append to a integer"},
        {"(lI1\ns.", "stack underflow"},
        {"(I1\n(.", "stack underflow"},
        {"(lp1\n", "no end mark at line 2"},
        {"I12", "file ends inside an operation"},
        {"Iabc\n.", "bad integer 'abc'"},
        {"I99999999999999999999\n.", "integer out of range"},
        {"F1.2.3\n.", "bad float '1.2.3'"},
        {"pxyz\n.", "bad memo number"},
        {"l.", "without a mark"},
        {"(I1\nd.", "map with a key but no value"},
        {"I1\n(tb.", "set state on a integer"},
        {"(lp0\ng0\na.", "a value that contains itself"},
        {"(dp0\nS'k'\ng0\ns.", "a value that contains itself"},
        {"(l2a.", "a value that contains itself"},
        {"(dp0\nVld\x01\xff\x03\ncnpy043.252&a\r\np13\r\r\ns.", "bad global reference"},
        {deep, "nested more than 500 levels"},
        {deepTuple, "nested more than 500 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        try {
            readObjectStream(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const ObjectStreamError& e) {
            EXPECT_THAT(e.what(), HasSubstr("invalid object stream: "));
            EXPECT_THAT(e.what(), HasSubstr(c.reason));
        }
    }
}

// The sample files (also the fuzzing seeds) read, and write back to the same content; the
// samples in this program's own layout write back byte for byte.
TEST(ObjectStreamReader, SamplesRoundTrip) {
    fs::path dir = fs::path(TEST_DATA_DIR) / "object_stream";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".py") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++seen;
        std::string bytes = readAll(entry.path());
        ValuePtr v = readObjectStream(bytes);
        LineEnd le = entry.path().extension() == ".hyx" ? LineEnd::CRLF : LineEnd::LF;
        std::string written = writeObjectStream(v, le);
        EXPECT_TRUE(sameContent(*v, *readObjectStream(written)));
        if (entry.path().extension() != ".p") {
            EXPECT_EQ(written, bytes);
        }
    }
    EXPECT_EQ(seen, 3);
}

// The probe's inputs that once showed faults: a float map key beyond the 64-bit range (the
// sanitizer build saw an undefined conversion), lone surrogates (rewritten as U+FFFD), out-of-
// range times (read here; refused by processing). Each reads, writes and reads back the same.
TEST(ObjectStreamReader, ProbeInputsRoundTrip) {
    const fs::path dir = fs::path(TEST_DATA_DIR) / "probe";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".py") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++seen;
        const ValuePtr v = readObjectStream(readAll(entry.path()));
        const std::string once = writeObjectStream(v, LineEnd::CRLF);
        EXPECT_TRUE(sameContent(*v, *readObjectStream(once)));
        EXPECT_EQ(writeObjectStream(readObjectStream(once), LineEnd::CRLF), once);
    }
    EXPECT_EQ(seen, 4);

    const ValuePtr keys = readObjectStream(readAll(dir / "float-key.p"));
    ASSERT_EQ(keys->entries().size(), 4u);
    for (const auto& [key, value] : keys->entries()) EXPECT_EQ(key->kind(), Kind::Float);
    const ValuePtr doc = readObjectStream(readAll(dir / "lone-surrogate.hyx"));
    EXPECT_EQ(doc->get("name")->asText(), "Probe \xed\xa0\x80 end");
    EXPECT_THAT(writeObjectStream(doc, LineEnd::LF), HasSubstr("VProbe \\ud800 end\n"));
    EXPECT_THAT(writeObjectStream(doc, LineEnd::LF), HasSubstr("VInitial \\udfff Weight\n"));
}

// A test's record texts read apart from the document: the document with the texts put back is
// the one read as usual; where keeping them apart would change what it holds, the stream is
// read as usual and no records are apart.
TEST(ObjectStreamReader, RecordsApartKeepTheDocument) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t apart;  // records kept apart (0: read as usual)
    };
    const std::vector<Case> cases = {
        {"remembered texts",
         "(dp0\nS'data'\np1\n(lp2\nS'r1'\np3\naS'r2'\naS'r3'\np4\nas"
         "S'name'\np5\nS'x'\np6\ns.",
         3},
        {"CR LF", "(dp0\r\nS'data'\r\n(lS'r1'\r\np1\r\naS'r2'\r\nas.", 2},
        {"a record recalled", "(dp0\nS'data'\np1\n(lp2\nS'r1'\np3\naS'r2'\nasS'name'\ng3\ns.", 0},
        {"an escaped record", "(dp0\nS'data'\n(lS'r1'\naS'r\\'2'\nas.", 0},
        {"an item that is no text", "(dp0\nS'data'\n(lS'r1'\naI5\nas.", 0},
        {"a wide record", "(dp0\nS'data'\n(lS'r1'\naVr2\nas.", 0},
        {"the list met twice", "(dp0\nS'data'\n(lp1\nS'r1'\nasS'copy'\ng1\ns.", 0},
        {"the list replaced", "(dp0\nS'data'\n(lS'r1'\nasS'data'\n(lS'r2'\nas.", 0},
        {"a text dropped", "(dp0\nS'data'\n(lS'r1'\n0S'r2'\nas.", 0},
        {"records in a nested map", "(l(dS'data'\n(lS'r1'\nasa.", 0},
        {"no records", "(dS'data'\n(lsS'name'\nS'x'\ns.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string_view> records;
        const ValuePtr apart = readObjectStreamRecordsApart(c.bytes, records);
        const ValuePtr usual = readObjectStream(c.bytes);
        ASSERT_EQ(records.size(), c.apart);
        if (!records.empty()) {
            ValuePtr data = apart->get("data");
            ASSERT_TRUE(data && data->items().empty());
            for (auto r : records) data->items().push_back(Value::text(std::string(r)));
        }
        EXPECT_TRUE(sameContent(*apart, *usual));
    }

    // A broken stream gives the reason the usual reading gives.
    const std::string broken = "(dp0\nS'data'\n(lS'r1'\naS'r2'\nap";
    std::vector<std::string_view> records;
    std::string usual, apart;
    try {
        readObjectStream(broken);
    } catch (const ObjectStreamError& e) {
        usual = e.what();
    }
    try {
        readObjectStreamRecordsApart(broken, records);
    } catch (const ObjectStreamError& e) {
        apart = e.what();
    }
    EXPECT_THAT(usual, HasSubstr("invalid object stream"));
    EXPECT_EQ(apart, usual);

    // A shipped test file: every record apart, as the usual reading holds them.
    const TestFileRecords test =
        readTestFileRecordsApart(TEST_DATA_DIR "/../../resources/samples/sample.hyx");
    const ValuePtr doc = readObjectStreamFile(TEST_DATA_DIR "/../../resources/samples/sample.hyx");
    const auto& items = doc->get("data")->items();
    ASSERT_EQ(test.records.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(test.records[i], items[i]->asText()) << i;
}

// ---------------------------------------------------------------------------------------------
// Files.

TEST(ObjectStreamFile, WritesAtomicallyAndReadsBack) {
    TempDir dir;
    fs::path target = dir.path() / "test.hyx";
    auto doc = Value::map();
    doc->set("name", T("first"));
    writeObjectStreamFile(target, doc, LineEnd::CRLF);
    ::chmod(target.c_str(), 0640);
    doc->set("name", T("second"));
    writeObjectStreamFile(target, doc, LineEnd::CRLF);

    EXPECT_EQ(readAll(target), "(dp1\r\nS'name'\r\np2\r\nS'second'\r\np3\r\ns.");
    EXPECT_EQ(readObjectStreamFile(target)->get("name")->asText(), "second");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ObjectStreamFile, FailuresLeaveTheTargetUntouched) {
    TempDir dir;
    fs::path target = dir.path() / "keep.hyx";
    writeAll(target, "I1\n.");

    // A value that cannot be written: nothing on disk changes, no temporary file is left.
    ValuePtr deep = L({});
    for (int i = 0; i < 600; ++i) deep = L({deep});
    EXPECT_THROW(writeObjectStreamFile(target, deep, LineEnd::LF), ObjectStreamError);
    EXPECT_EQ(readAll(target), "I1\n.");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // A folder that does not exist.
    try {
        writeObjectStreamFile(dir.path() / "missing" / "x.hyx", Value::none(), LineEnd::LF);
        ADD_FAILURE() << "no error";
    } catch (const ObjectStreamError& e) {
        EXPECT_THAT(e.what(), HasSubstr("x.hyx"));
    }

    // Reading: a missing file, a folder, and a broken stream name the file and the reason.
    auto readError = [](const fs::path& p) -> std::string {
        try {
            readObjectStreamFile(p);
        } catch (const ObjectStreamError& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_THAT(readError(dir.path() / "none.hyx"), HasSubstr("No such file"));
    EXPECT_THAT(readError(dir.path()), HasSubstr("folder"));
    writeAll(dir.path() / "bad.hyx", "(dp1\r\nQ");
    EXPECT_THAT(readError(dir.path() / "bad.hyx"),
                HasSubstr("bad.hyx\": invalid object stream: unknown operation 'Q' at line 2"));
}
