// The program's resource files (icons, pictures, the standard-check test file). They are
// looked up by name in the resource folder: $HYX_RESOURCE_DIR, "resources" beside the
// executable, ../share/hygrana/resources from it, and for a program run from its build tree,
// the build's and the source tree's resources folders.
// Copies handed out as files live in the private temporary folder and are deleted at exit.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hyx {

// The names the program may ask for.
const std::vector<std::string_view>& resourceNames();
bool isResourceName(std::string_view name);

// The folders searched, in order (only those that exist).
std::vector<std::filesystem::path> resourceFolders();
// The first regular file called fileName (a plain name the program chooses, such as the
// help book) directly inside one of the resource folders; empty when there is none.
std::filesystem::path findInResourceFolders(std::string_view fileName);
// The file of a resource; throws SupportError for a name outside the table or a missing file.
std::filesystem::path findResourceFile(std::string_view name);
// The resource's bytes; throws SupportError as above.
std::string resourceBytes(std::string_view name);

// A file path for a resource: assetLoc/assetName when a folder is given; otherwise a private
// temporary copy ending in the resource's extension, written once per process and written
// again when it has been deleted meanwhile. Thread-safe.
std::filesystem::path getResource(const std::filesystem::path& assetLoc,
                                  std::string_view assetName);
// Deletes every temporary copy made by getResource, ignoring failures. Also runs at exit.
void cleanup();

}  // namespace hyx
