// The layers of the source tree, held by a test rather than by care: a file includes the
// headers of its own folder and of the folders below it, never one of a folder above it or
// beside it; and a portable file (outside win/ and posix/) includes no Windows header and
// no header of a win/ folder. The files are read from the source tree (IH_SOURCE_DIR).
// Headers are included by name through the targets' include folders, so a name is the
// header it names wherever it stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every top-level folder of shipped code and its layer. A file may include from its own
// folder and from any folder of a lower layer: the front doors (the DLL, the NSIS plugin,
// the pack tool), the calls both DLLs make, the two subsystems, the Win32 layer, and the
// leaves (the public header, the string table and dialog, the portable text rules).
struct Layer {
    const char* folder;
    int level;
};
const Layer kLayers[] = {
    {"module", 4},   {"plugin", 4},    {"tools", 4},                    //
    {"calls", 3},                                                       //
    {"download", 2}, {"unpack", 2},                                     //
    {"platform", 1},                                                    //
    {"include", 0},  {"resources", 0}, {"text", 0},                     //
};

// Folders of the tree that hold code but ship none, and may include anything.
const char* const kUnlayered[] = {"tests", "bench", "examples"};

// The system's Windows headers, which no portable file includes.
const char* const kWindowsHeaders[] = {"windows.h",  "wininet.h", "winhttp.h",  "winsock.h", "winsock2.h",
                                       "ws2tcpip.h", "commctrl.h", "shellapi.h", "bcrypt.h", "wincrypt.h",
                                       "wintrust.h", "softpub.h",  "wincred.h",  "process.h"};

bool IsHeader(const fs::path& path)
{
    return path.extension() == ".h" || path.extension() == ".inc";
}

bool IsCode(const fs::path& path)
{
    return IsHeader(path) || path.extension() == ".c" || path.extension() == ".cpp";
}

struct Include {
    std::string name;  // as written between the quotes or angle brackets
    bool quoted;
};

struct SourceFile {
    std::string path;    // relative to the source tree, with '/'
    std::string folder;  // its top-level folder
    bool portable;       // outside every win/ and posix/ folder
    std::vector<Include> includes;
};

std::vector<Include> IncludesOf(const fs::path& path)
{
    std::vector<Include> includes;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] != '#') {
            continue;
        }
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line.compare(i, 7, "include") != 0) {
            continue;
        }
        i = line.find_first_not_of(" \t", i + 7);
        if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) {
            continue;
        }
        const std::size_t end = line.find(line[i] == '"' ? '"' : '>', i + 1);
        if (end != std::string::npos) {
            includes.push_back({line.substr(i + 1, end - i - 1), line[i] == '"'});
        }
    }
    return includes;
}

// The code of the shipped folders, and every header of them by file name.
class CSourceTree {
public:
    CSourceTree()
    {
        const fs::path root = IH_SOURCE_DIR;
        for (const Layer& layer : kLayers) {
            if (!fs::is_directory(root / layer.folder)) {
                continue;
            }
            for (const auto& entry : fs::recursive_directory_iterator(root / layer.folder)) {
                if (!entry.is_regular_file() || !IsCode(entry.path())) {
                    continue;
                }
                SourceFile file;
                file.path = fs::relative(entry.path(), root).generic_string();
                file.folder = layer.folder;
                file.portable = file.path.find("/win/") == std::string::npos &&
                                file.path.find("/posix/") == std::string::npos;
                file.includes = IncludesOf(entry.path());
                if (IsHeader(entry.path())) {
                    headers[entry.path().filename().string()].push_back(files.size());
                }
                files.push_back(std::move(file));
            }
        }
    }

    std::vector<SourceFile> files;
    std::map<std::string, std::vector<std::size_t>> headers;  // file name -> files
};

const CSourceTree& Tree()
{
    static const CSourceTree tree;
    return tree;
}

int LevelOf(const std::string& folder)
{
    for (const Layer& layer : kLayers) {
        if (folder == layer.folder) {
            return layer.level;
        }
    }
    return -1;
}

std::string FileName(const std::string& include)
{
    const std::size_t slash = include.find_last_of('/');
    return slash == std::string::npos ? include : include.substr(slash + 1);
}

std::string Lower(std::string text)
{
    for (char& c : text) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

// The project header that a quoted include names; null for one of the system's or of the
// build (version.h).
const SourceFile* HeaderOf(const Include& include)
{
    const auto found = Tree().headers.find(FileName(include.name));
    if (!include.quoted || found == Tree().headers.end() || found->second.size() != 1) {
        return nullptr;
    }
    return &Tree().files[found->second.front()];
}

TEST(IncludeGraph, EveryFolderWithCodeHasItsLayer)
{
    ASSERT_FALSE(Tree().files.empty()) << "no source files under " << IH_SOURCE_DIR;
    for (const auto& entry : fs::directory_iterator(IH_SOURCE_DIR)) {
        const std::string name = entry.path().filename().string();
        bool unlayered = name.rfind("build", 0) == 0 || name[0] == '.' || name == "dist";
        for (const char* folder : kUnlayered) {
            unlayered = unlayered || name == folder;
        }
        if (!entry.is_directory() || unlayered || LevelOf(name) >= 0) {
            continue;
        }
        for (const auto& inner : fs::recursive_directory_iterator(entry.path())) {
            EXPECT_FALSE(inner.is_regular_file() && IsCode(inner.path()))
                << name << "/ holds code (" << inner.path().filename().string()
                << ") but has no layer in this test's table";
        }
    }
}

// A name in two folders would be two headers that one include cannot tell apart.
TEST(IncludeGraph, EveryHeaderNameIsOneFile)
{
    for (const auto& [name, files] : Tree().headers) {
        if (files.size() > 1) {
            std::string where;
            for (const std::size_t index : files) {
                where += " " + Tree().files[index].path;
            }
            ADD_FAILURE() << name << " is in more than one folder:" << where;
        }
    }
}

// No arrow up and none sideways; the graph between the folders is printed for the record.
TEST(IncludeGraph, EachFolderIncludesOnlyItselfAndTheLayersBelow)
{
    std::map<std::pair<std::string, std::string>, int> arrows;
    for (const SourceFile& file : Tree().files) {
        for (const Include& include : file.includes) {
            const SourceFile* header = HeaderOf(include);
            if (header == nullptr || header->folder == file.folder) {
                continue;
            }
            ++arrows[{file.folder, header->folder}];
            EXPECT_LT(LevelOf(header->folder), LevelOf(file.folder))
                << file.path << " includes " << header->path << ": " << header->folder << "/ is not below "
                << file.folder << "/";
        }
    }
    for (const auto& [arrow, count] : arrows) {
        std::cout << "  " << arrow.first << "/ -> " << arrow.second << "/  (" << count << ")\n";
    }
}

TEST(IncludeGraph, PortableFilesIncludeNothingOfWindows)
{
    for (const SourceFile& file : Tree().files) {
        if (!file.portable) {
            continue;
        }
        for (const Include& include : file.includes) {
            for (const char* windowsHeader : kWindowsHeaders) {
                EXPECT_FALSE(!include.quoted && Lower(FileName(include.name)) == windowsHeader)
                    << file.path << " is portable but includes <" << include.name << ">";
            }
            const SourceFile* header = HeaderOf(include);
            EXPECT_FALSE(header != nullptr && !header->portable)
                << file.path << " is portable but includes " << header->path;
        }
    }
}

} // namespace
