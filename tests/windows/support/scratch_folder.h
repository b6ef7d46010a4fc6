// A fresh folder under the temporary folder for one test, removed with everything in it
// when the test ends.
#ifndef INSTALLHELPER_TESTS_SCRATCH_FOLDER_H
#define INSTALLHELPER_TESTS_SCRATCH_FOLDER_H

#include <map>
#include <string>
#include <vector>

class CScratchFolder {
public:
    CScratchFolder();
    ~CScratchFolder();

    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // The folder's path with a trailing backslash, ready to be used as a prefix.
    const std::string& Prefix() const { return m_prefix; }
    std::string Path(const std::string& name) const { return m_prefix + name; }
    // The prefix as UTF-16, for the wide calls.
    std::wstring WidePrefix() const;

private:
    std::string m_prefix;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// 0 when the file does not exist; readable while another handle writes the file.
unsigned long long FileSizeOf(const std::string& path);

// The size of the largest file in the folder of `path` (the file itself or one beside it),
// as the folder lists it: also for a file that nobody else may open.
unsigned long long LargestFileBeside(const std::string& path);
// The names in the folder of `path`, "." and ".." left out.
std::vector<std::string> NamesBeside(const std::string& path);

// The same for any path Windows allows.
std::string ReadWholeFile(const std::wstring& path);
bool PathExists(const std::wstring& path);
// Creates a folder; false when it cannot.
bool MakeFolder(const std::wstring& path);

// Everything below `folder`: each file by its path relative to it, with its bytes, and each
// folder by its relative path with a trailing backslash, with no bytes.
std::map<std::wstring, std::string> TreeBelow(const std::wstring& folder);

#endif
