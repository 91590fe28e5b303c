#include "platform/core/data_file.h"

#include "platform/core/scene.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace platform
{

struct DataFile::Json
{
    nlohmann::json value;
};

DataFile::DataFile() : _json(std::make_unique<Json>()) {}
DataFile::~DataFile() = default;
DataFile::DataFile(DataFile&&) noexcept = default;
DataFile& DataFile::operator=(DataFile&&) noexcept = default;

bool DataFile::Load(const std::string& path)
{
    std::string text;
    if (!ReadTextFile(path, text))
    {
        _json->value = nullptr;
        _error = fmt::format("{}: cannot be read", path);
        return false;
    }
    return Parse(text, path);
}

bool DataFile::Parse(std::string_view text, std::string_view fileName)
{
    _error.clear();
    try
    {
        _json->value = nlohmann::json::parse(text.begin(), text.end());
        return true;
    }
    catch (const nlohmann::json::parse_error& e)
    {
        // The library's message carries the line and column.
        _json->value = nullptr;
        _error = fmt::format("{}: not valid JSON: {}", fileName, e.what());
        return false;
    }
}

SceneValue DataFile::Root() const { return SceneValue(&_json->value); }

} // namespace platform
