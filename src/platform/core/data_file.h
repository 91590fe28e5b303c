#pragma once

#include "platform/core/registry.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform
{

/// A JSON data file under assets/ (tables the designers fill: weapons and the like), parsed whole and read
/// through SceneValue so that the game never sees the JSON library. The values live as long as the DataFile.
class DataFile
{
public:
    DataFile();
    ~DataFile();
    DataFile(DataFile&&) noexcept;
    DataFile& operator=(DataFile&&) noexcept;

    /// Reads and parses the file at `path`; false, with Error() naming the file, when it is missing or malformed.
    bool Load(const std::string& path);
    /// Parses `text`; `fileName` names it in the error.
    bool Parse(std::string_view text, std::string_view fileName);
    /// The root value (null before a successful load).
    SceneValue Root() const;
    const std::string& Error() const { return _error; }

private:
    struct Json;
    std::unique_ptr<Json> _json;
    std::string _error;
};

} // namespace platform
