/*
 * Keeps the embedded resource tables that other objects register, and serves their entries by
 * number and type. registerResources appends a table to one process-wide list. loadResource
 * searches the tables in the order they were added and returns the first entry with the same id
 * and type as a DataSource under the caller's name, or throws ResourceLoadExc.
 * DataSource::extension gives the lowercased suffix of a source's name.
 */
#include "kit/resources.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kit {

namespace {

struct Table {
    const EmbeddedResource* entries;
    std::size_t count;
};

// A function-local static, so registration from other objects' static initialisers is safe
// whatever order they run in.
std::vector<Table>& tables() {
    static std::vector<Table> all;
    return all;
}

}  // namespace

std::string DataSource::extension() const {
    auto slash = name_.find_last_of("/\\");
    auto dot = name_.find_last_of('.');
    // The dot must come after the last slash or backslash: "dir.d/file" has no extension, while
    // "Sound.WAV" gives "wav".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = name_.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

void registerResources(const EmbeddedResource* table, std::size_t count) { tables().push_back({table, count}); }

namespace app {

namespace {

std::string loadFailure(int id, std::string_view type) {
    char buf[160];
    // %.*s prints the string_view by its length, as it need not end in a null. A longer message is
    // cut to fit the 160-byte buffer.
    std::snprintf(buf, sizeof buf, "Failed to load resource: #%d type: %.*s", id, int(type.size()), type.data());
    return buf;
}

}  // namespace

ResourceLoadExc::ResourceLoadExc(int id, std::string_view type) : Exception(loadFailure(id, type)) {}

DataSourceRef loadResource(const std::string& name, int id, const std::string& type) {
    for (const Table& t : tables())
        for (std::size_t i = 0; i < t.count; ++i) {
            const EmbeddedResource& r = t.entries[i];
            // A later table with the same id and type is never reached, since the first match
            // returns.
            if (r.id == id && type == r.type) return std::make_shared<DataSource>(name, r.data, r.size);
        }
    throw ResourceLoadExc(id, type);
}

}  // namespace app
}  // namespace kit
