/*
 * Keeps one parsed JSON document behind a private struct. Load reads the text and leaves the rest
 * to Parse; when either fails, the root becomes null and the error is set, so no earlier data
 * remains.
 */
#include "platform/core/data_file.h"

#include "platform/core/internal/json_text.h"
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
// Defined here because destroying or moving the pointer needs the complete Json type.
DataFile::~DataFile() = default;
// The source is left without a Json, so it must be assigned to before Load, Parse or Root is
// called on it.
DataFile::DataFile(DataFile&&) noexcept = default;
DataFile& DataFile::operator=(DataFile&&) noexcept = default;

bool DataFile::Load(const std::string& path)
{
    std::string text;
    std::string why;
    if (!ReadTextFile(path, text, &why))
    {
        _json->value = nullptr;
        _error = fmt::format("{}: cannot be read: {}", path, why);
        return false;
    }
    return Parse(text, path);
}

bool DataFile::Parse(std::string_view text, std::string_view fileName)
{
    _error.clear();
    std::string syntax;
    _json->value = ParseJson(text, syntax);
    if (_json->value.is_discarded())
    {
        _json->value = nullptr;
        _error = fmt::format("{}: not valid JSON {}", fileName, syntax);
        return false;
    }
    return true;
}

SceneValue DataFile::Root() const { return SceneValue(&_json->value); }

} // namespace platform
