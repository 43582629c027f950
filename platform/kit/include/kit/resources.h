// Resources embedded in the executable at build time, found by numeric id and type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kit {

// Failures inside the kit; what() names what failed.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes with a name; the name's extension tells decoders what they hold.
class DataSource {
public:
    DataSource(std::string name, const std::uint8_t* data, std::size_t size)
        : name_(std::move(name)), data_(data), size_(size) {}
    const std::string& getName() const { return name_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::string_view text() const { return {reinterpret_cast<const char*>(data_), size_}; }
    // Lower-case extension of the name without the dot; empty when there is none.
    std::string extension() const;

private:
    std::string name_;
    const std::uint8_t* data_;
    std::size_t size_;
};
using DataSourceRef = std::shared_ptr<DataSource>;

struct EmbeddedResource {
    int id;
    const char* type;
    const char* name;
    const std::uint8_t* data;
    std::size_t size;
};

// Makes a table of resources findable; the build's generated resource objects call it while the
// program starts. The table must outlive the program.
void registerResources(const EmbeddedResource* table, std::size_t count);

namespace app {

class ResourceLoadExc : public Exception {
public:
    ResourceLoadExc(int id, std::string_view type);
};

// The embedded resource of that id and type; `name` only names the data source. Throws
// ResourceLoadExc when there is none.
DataSourceRef loadResource(const std::string& name, int id, const std::string& type);

}  // namespace app
}  // namespace kit
