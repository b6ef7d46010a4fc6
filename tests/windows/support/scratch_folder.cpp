/*
 * Gives a test its own folder under the temporary directory, along with helpers to read, write and
 * list files. The constructor creates the folder and keeps its path, with a trailing backslash, as
 * a prefix for file names; the destructor removes the whole tree. The lookups answer a missing
 * path with an empty, zero or false result.
 */
#include "scratch_folder.h"

#include "wide_text.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

CScratchFolder::CScratchFolder()
{
    // Shared by all objects of the process; together with the process id it gives folders made on
    // parallel threads different names.
    static std::atomic<unsigned> counter{0};
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    for (;;) {
        std::string candidate = std::string(temp) + "ihtest-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                std::to_string(counter++);
        if (::CreateDirectoryA(candidate.c_str(), nullptr)) {
            m_prefix = candidate + "\\";
            return;
        }
        // A name already taken, perhaps left by an earlier process with the same id, just leads to
        // the next number. Any other error would repeat for ever, so it ends the loop.
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            throw std::runtime_error("cannot create a scratch folder in " + std::string(temp));
        }
    }
}

CScratchFolder::~CScratchFolder()
{
    // With an error code, a file that cannot be deleted does not throw out of the destructor; it
    // simply stays behind.
    std::error_code ignored;
    std::filesystem::remove_all(m_prefix, ignored);
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// True for a folder as well as a file.
bool FileExists(const std::string& path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

unsigned long long FileSizeOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        // Zero means a missing file as well as an empty one.
        return 0;
    }
    // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32.
    // High 1 and low 5 give 4294967301.
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

namespace {

// Calls `visit` for each entry of the folder of `path` but "." and "..".
template <typename Visit>
void ListBeside(const std::string& path, Visit visit)
{
    const std::size_t slash = path.find_last_of("\\/");
    // The slash stays on: "C:\t\a.zip" searches "C:\t\*", while a bare name searches the current
    // directory.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    WIN32_FIND_DATAA found = {};
    HANDLE search = ::FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") {
            visit(found);
        }
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
}

} // namespace

unsigned long long LargestFileBeside(const std::string& path)
{
    unsigned long long largest = 0;
    ListBeside(path, [&largest](const WIN32_FIND_DATAA& found) {
        const unsigned long long size = (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        largest = size > largest ? size : largest;
    });
    return largest;
}

// The names include that of the path itself, if it exists, and those of subfolders.
std::vector<std::string> NamesBeside(const std::string& path)
{
    std::vector<std::string> names;
    ListBeside(path, [&names](const WIN32_FIND_DATAA& found) { names.push_back(found.cFileName); });
    return names;
}

std::wstring CScratchFolder::WidePrefix() const
{
    return WideFromAnsi(m_prefix);
}

std::string ReadWholeFile(const std::wstring& path)
{
    // Going through a filesystem path keeps the name wide, so characters outside the ANSI code
    // page still open the right file.
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PathExists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// False also when the folder already exists.
bool MakeFolder(const std::wstring& path)
{
    return ::CreateDirectoryW(path.c_str(), nullptr) != FALSE;
}

// Keys are paths relative to the folder, and values are file contents. Folders get a trailing
// backslash and an empty value, which tells an empty folder "a\" from an empty file "a".
std::map<std::wstring, std::string> TreeBelow(const std::wstring& folder)
{
    std::map<std::wstring, std::string> tree;
    const std::filesystem::path root(folder);
    std::error_code error;
    // A failure to open or advance ends the walk, and what was gathered up to then is returned.
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::wstring relative = it->path().lexically_relative(root).make_preferred().wstring();
        if (it->is_directory()) {
            tree[relative + L"\\"] = std::string();
        } else {
            tree[relative] = ReadWholeFile(it->path().wstring());
        }
    }
    return tree;
}
