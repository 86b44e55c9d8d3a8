// The folder a benchmark program writes its files into: a fresh one under the temporary folder,
// made on first use and removed with everything in it when the program ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace ryxbench
{

inline const std::string& Folder()
{
    // Never destroyed: the exit handler that removes the folder runs after static destructors.
    static const std::string* const folder = []
    {
        auto* made = new std::string((std::filesystem::temp_directory_path() / "ryxbench.XXXXXX").string());
        if (mkdtemp(made->data()) == nullptr) std::abort();
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return made;
    }();
    return *folder;
}

} // namespace ryxbench
