// hyxtool info: a readable summary of a test file or an isotherm file.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "command.h"
#include "model/document_kind.h"
#include "model/object_stream.h"
#include "model/processing.h"
#include "model/test_document.h"
#include "model/time_base.h"

namespace {

using namespace hyx;

std::string fmt(const char* f, double v) {
    if (!std::isfinite(v)) return "***";
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

std::string optionalText(const Value& doc, std::string_view k) {
    ValuePtr v = doc.get(k);
    if (!v || v->isNone()) return "(not set)";
    if (v->isText()) return v->asText();
    if (v->isNumber()) return fmt("%g", v->asDouble());
    if (v->isSequence()) {
        std::string s;
        for (const auto& item : v->items()) {
            if (!s.empty()) s += ".";
            s += item && item->isNumber() ? std::to_string(item->asInt()) : "?";
        }
        return s;
    }
    return std::string("(") + v->kindName() + ")";
}

std::string stageValue(const Value& stage, std::string_view tc, std::string_view cb) {
    ValuePtr check = stage.get(cb);
    if (check && check->isNumber() && check->asDouble() != 0) return "current";
    ValuePtr v = stage.get(tc);
    if (!v || !v->isText()) return "?";
    char* end = nullptr;
    const std::string& t = v->asText();
    double d = std::strtod(t.c_str(), &end);
    if (!t.empty() && end && *end == '\0') return fmt("%.3f", d);
    return t;
}

void printStages(std::ostream& out, const Value& doc) {
    ValuePtr stages = doc.get(key::stages);
    if (!stages || !stages->isSequence()) {
        out << "Stages:          (none)\n";
        return;
    }
    out << "Stages:          " << stages->items().size() << "\n";
    int n = 0;
    for (const auto& s : stages->items()) {
        ++n;
        if (!s || s->kind() != Kind::Map) continue;
        ValuePtr type = s->get("stagetype");
        const bool dvs = type && type->isNumber() && type->asInt() == 1;
        out << "  " << n << ": " << (dvs ? "DVS" : "DDI") << ", "
            << stageValue(*s, "starttc", "startcb") << " aw, "
            << stageValue(*s, "finaltc", "finalcb") << " aw";
        if (dvs) {
            ValuePtr step = s->get("steptc");
            if (step && step->isText()) out << ", step " << step->asText();
        }
        out << "\n";
    }
}

int testInfo(const Value& doc) {
    std::ostream& out = std::cout;
    out << "Kind:            test\n";
    out << "Name:            " << optionalText(doc, key::name) << "\n";
    out << "Method:          " << optionalText(doc, key::dtype) << "\n";
    const std::size_t count = recordCount(doc);
    out << "Records:         " << count << "\n";
    printStages(out, doc);
    out << "Basis:           " << optionalText(doc, key::basis) << "\n";
    out << "Initial moisture content (%): " << optionalText(doc, key::initMcPercent) << "\n";
    out << "Dry weight (mg): " << optionalText(doc, key::dryWeight) << "\n";
    out << "Initial weight (mg): " << optionalText(doc, key::initWt) << "\n";
    std::string ref = getDocText(doc, key::refWeightType, std::string(REF_INITIAL_WEIGHT));
    if (ref == REF_CUSTOM) ref += " (" + optionalText(doc, key::refWeightVal) + " mg)";
    out << "Reference weight: " << ref << "\n";
    if (doc.has(key::wetMcPercentOffset)) {
        out << "Moisture offset (%): " << fmt("%g", getWetMcPercentOffset(doc)) << "\n";
    }
    out << "Firmware:        " << optionalText(doc, key::firmware) << "\n";
    out << "Serial:          " << optionalText(doc, key::serial) << "\n";
    out << "Software:        " << optionalText(doc, key::software) << "\n";
    if (count == 0) return 0;

    ProcessedData p;
    try {
        p = analyzeFileData(doc);
    } catch (const ProcessingError& e) {
        std::cerr << "hyxtool info: the test cannot be processed: " << e.what() << "\n";
        return 1;
    }
    const auto& c = p.columns;
    const std::int64_t first = c.timestamps.front();
    const std::int64_t last = c.timestamps.back();
    out << "Time span:       " << quorToAsciiClean(first) << " to " << quorToAsciiClean(last)
        << " (" << fmt("%.2f", (last - first) / 3600.0) << " h)\n";
    double lo = INFINITY, hi = -INFINITY;
    // The initial-weight row carries no reading of its own.
    for (std::size_t i = p.hasInitialWeightRow ? 1 : 0; i < c.size(); ++i) {
        if (std::isfinite(c.aws[i])) {
            lo = std::min(lo, c.aws[i]);
            hi = std::max(hi, c.aws[i]);
        }
    }
    if (lo <= hi)
        out << "Water activity:  " << fmt("%.4f", lo) << " to " << fmt("%.4f", hi) << "\n";
    out << "Weight (mg):     " << fmt("%.1f", c.weights.front()) << " to "
        << fmt("%.1f", c.weights.back()) << "\n";
    if (p.water.hasValues()) {
        out << "Dry weight used (mg): " << fmt("%.4f", *p.water.dryWeight) << "\n";
        const char* label = p.settings.basis && *p.settings.basis == WET_BASIS
                                ? "Moisture content (% wb): "
                                : "Moisture content (% db): ";
        out << label << fmt("%.2f", *p.moistureAt(0)) << " to "
            << fmt("%.2f", *p.moistureAt(c.size() - 1)) << "\n";
    } else {
        out << "Moisture content: (missing dry weight and initial moisture content)\n";
    }
    std::size_t equilibrium = 0;
    for (auto t : c.record_types) equilibrium += (t == kTypeEquilibrationPoint);
    out << "Equilibration points: " << equilibrium << "\n";
    return 0;
}

int isothermInfo(const Value& doc) {
    std::ostream& out = std::cout;
    out << "Kind:            isotherm\n";
    ValuePtr data = doc.get("data");
    out << "Rows:            " << (data && data->isSequence() ? data->items().size() : 0) << "\n";
    for (const char* model : {"dlp", "gab", "bet"}) {
        ValuePtr coef = doc.get(std::string(model) + "Coef");
        out << "Model " << model << ":       ";
        if (!coef || coef->isNone()) {
            out << "(not fitted)\n";
            continue;
        }
        try {
            std::string s;
            for (double v : coef->numeric().toDoubles())
                s += (s.empty() ? "" : ", ") + fmt("%.6g", v);
            out << s;
            ValuePtr err = doc.get(std::string(model) + "Err");
            if (err && err->kind() == Kind::Map) {
                ValuePtr r2 = err->get("rSquared");
                if (r2 && r2->isNumber()) out << " (r2 " << fmt("%.4f", r2->asDouble()) << ")";
            }
            out << "\n";
        } catch (const ValueError&) {
            out << "(unreadable)\n";
        }
    }
    return 0;
}

int runInfo(const std::vector<std::string>& args) {
    if (args.size() != 1) throw hyxtool::UsageError{"expected one file"};
    const std::string& path = args[0];
    ValuePtr doc = readObjectStreamFile(path);
    if (!doc || doc->kind() != Kind::Map) {
        throw std::runtime_error("The file does not hold a test or isotherm document.");
    }
    return isIsothermPath(path) ? isothermInfo(*doc) : testInfo(*doc);
}

hyxtool::Register reg{{"info", "summary of a test (.hyx) or isotherm file",
                       "usage: hyxtool info FILE\n"
                       "Prints the kind, name, records, stages, moisture settings, reference\n"
                       "weight, instrument and time span of a test file, or the rows and fitted\n"
                       "models of an isotherm file. Exit status 1 when the file cannot be read\n"
                       "or its records cannot be processed.\n",
                       runInfo}};

}  // namespace
