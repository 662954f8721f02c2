// hyxtool convert: reads any object-stream file and writes it again with this program's writer.
#include <filesystem>
#include <iostream>

#include "command.h"
#include "model/document_kind.h"
#include "model/object_stream.h"

namespace {

// Test and isotherm files take CR LF; stage configurations, preferences and the rest LF.
hyx::LineEnd lineEndFor(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return hyx::hasTestExtension(name) || hyx::isIsothermPath(name) ? hyx::LineEnd::CRLF
                                                                    : hyx::LineEnd::LF;
}

int runConvert(const std::vector<std::string>& args) {
    if (args.size() != 2) throw hyxtool::UsageError{"expected IN and OUT"};
    for (const auto& a : args)
        if (a.size() > 1 && a[0] == '-') throw hyxtool::UsageError{"unknown option '" + a + "'"};
    std::filesystem::path in = args[0];
    std::filesystem::path out = args[1];
    hyx::ValuePtr value = hyx::readObjectStreamFile(in);
    hyx::LineEnd lineEnd = lineEndFor(out);
    hyx::writeObjectStreamFile(out, value, lineEnd);
    // Written into a pipe or terminal (/dev/stdout), the note would join the content there.
    std::error_code ec;
    std::ostream& note = std::filesystem::is_regular_file(out, ec) ? std::cout : std::cerr;
    note << "wrote " << out.string() << " (" << (lineEnd == hyx::LineEnd::CRLF ? "CR LF" : "LF")
         << " line ends)\n";
    return 0;
}

hyxtool::Register reg{{
    "convert",
    "read an object-stream file and write it again with this program's writer",
    "usage: hyxtool convert IN OUT\n"
    "\n"
    "Reads IN (a test file, isotherm file, stage configuration, preferences file or any other\n"
    "object stream) and writes the same content to OUT, keeping every kind of value and every\n"
    "shared value. OUT gets CR LF line ends when it ends in .hyx or .isotherm, LF otherwise.\n"
    "OUT may also be a pipe or a character device (such as /dev/stdout), written into as it\n"
    "is; a folder, a link to nothing or a read-only file is refused. On an error OUT is left\n"
    "as it was and the exit status is 1.\n",
    runConvert,
}};

}  // namespace
