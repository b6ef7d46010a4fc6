// installhelper.dll as a host meets it: loading, the exports and their calling
// convention, the process error mode, the version block and the string table.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "builtin_strings.h"
#include "loaded_dll.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace {

const std::set<std::string> kExportNames = {
    "GetFileFromURL",    "Unpack",    "UnpackMultipaths",                          // the three
    "GetFileFromURLW",   "UnpackW",   "UnpackMultipathsW",                         // their wide twins
    "GetFileFromURLExW", "GetFileFromURLExA", "UnpackExW", "UnpackExA",            // the extended calls
    "GetFilesFromURLsExW",                                                         // the queue
    "GetLastErrorTextW", "GetLastErrorTextA",
};

// The names in the loaded module's export directory.
std::set<std::string> ExportDirectoryNames(HMODULE module)
{
    // A module handle is the address where the image is mapped, so the relative addresses in its
    // headers need only this base added, without the section lookup a file on disk would need.
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // The 32-bit header layout is right only for a 32-bit DLL; in a 64-bit one the data
    // directories lie at another offset.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::set<std::string> names;
    // Address 0 means that there is no export directory; going on would read the DOS header as
    // one.
    if (entry.VirtualAddress == 0) {
        return names;
    }
    const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    // A relative address of an array of relative addresses, hence the base is added here and again
    // for each name. An export with only an ordinal has no entry in it.
    const auto* nameAddresses = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
    for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
        names.insert(reinterpret_cast<const char*>(base + nameAddresses[i]));
    }
    return names;
}

TEST(ModuleTest, ExportsAreFoundByTheirPlainNamesAndThereAreNoOthers)
{
    CLoadedDll dll;
    ASSERT_TRUE(dll.Loaded()) << "error " << ::GetLastError();
    for (const std::string& name : kExportNames) {
        EXPECT_NE(dll.Export(name.c_str()), nullptr) << name;
    }
    // The loop above tells which name is missing; this comparison also catches a name too many.
    EXPECT_EQ(ExportDirectoryNames(dll.Module()), kExportNames);
    // Decorated forms would mean the .def file was not used.
    for (const char* name : {"_Unpack", "Unpack@8", "_Unpack@8", "UnpackMultipaths@12", "_UnpackW", "UnpackExW@16",
                             "GetFileFromURLExA@12", "GetLastErrorTextW@8"}) {
        // "Unpack@8", for example, is the stdcall form for two arguments of 4 bytes each.
        EXPECT_EQ(dll.Export(name), nullptr) << name;
    }
}

// SetErrorMode replaces the whole mode, so the test starts from one known flag. The inner block
// ends the DLL's life before the second reading.
TEST(ModuleTest, ErrorModeFlagsAreAddedAtLoadAndKeptAfterUnload)
{
    ::SetErrorMode(SEM_NOGPFAULTERRORBOX);
    {
        CLoadedDll dll;
        ASSERT_TRUE(dll.Loaded());
        UINT mode = ::GetErrorMode();
        EXPECT_EQ(mode & SEM_FAILCRITICALERRORS, SEM_FAILCRITICALERRORS);
        EXPECT_EQ(mode & SEM_NOOPENFILEERRORBOX, SEM_NOOPENFILEERRORBOX);
        EXPECT_EQ(mode & SEM_NOGPFAULTERRORBOX, SEM_NOGPFAULTERRORBOX) << "flags already set are kept";
    }
    // Without this the checks below could pass with the DLL still loaded and would say nothing
    // about the time after it.
    ASSERT_EQ(::GetModuleHandleA("installhelper.dll"), nullptr) << "the DLL should be unloaded";
    UINT mode = ::GetErrorMode();
    EXPECT_EQ(mode & (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX),
              static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
}

// The callee must leave its arguments on the stack (cdecl), and the unpack results must be
// exactly 0 or 1 in the whole 32-bit register, however a host reads them.
TEST(ModuleTest, UnpackExportsAreCdeclAndAnswerFull32BitResults)
{
    CLoadedDll dll;
    ASSERT_TRUE(dll.Loaded());
    CScratchFolder scratch;
    std::string pack = scratch.Path("empty.pak");
    // A file holding just "0" is accepted as a pack, so the rows that use it expect 1.
    WriteWholeFile(pack, "0");
    std::string missing = scratch.Path("missing.pak");

    struct Case {
        const char* exportName;
        int argumentCount;
        std::string packPath;
        // Compared with all 32 bits of eax: a callee that set only the low byte could leave
        // 0x12345601, which is not 1.
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"Unpack", 2, pack, 1},
        {"Unpack", 2, missing, 0},
        {"UnpackMultipaths", 3, pack, 1},
        {"UnpackMultipaths", 3, missing, 0},
    };
    for (const Case& c : cases) {
        const std::vector<const void*> arguments = {c.packPath.c_str(), scratch.Prefix().c_str(),
                                                    scratch.Prefix().c_str()};
        // Only the first argumentCount pointers are passed, so Unpack gets two and the third is
        // dropped.
        RawCall call = CallRaw(dll.Export(c.exportName),
                               {arguments.begin(), arguments.begin() + c.argumentCount});
        EXPECT_EQ(call.eax, c.expected) << c.exportName << " " << c.packPath;
        // Two arguments still on the stack after the return make 8 and three make 12; a callee
        // that popped them would change the figure.
        EXPECT_EQ(call.stackMovedBy, 4 * c.argumentCount) << c.exportName << " removed its own arguments";
    }
}

// The same for the wide twins, the extended calls and the error text: cdecl, and every
// result exactly what it says in the whole register, success and failure alike.
TEST(ModuleTest, NewExportsAreCdeclAndAnswerFull32BitResults)
{
    CLoadedDll dll;
    ASSERT_TRUE(dll.Loaded());
    CHttpTestServer server;
    server.On("/file", ServeBody("the file"));
    CScratchFolder scratch;
    const std::string pack = scratch.Path("empty.pak");
    WriteWholeFile(pack, "0");
    const std::string missing = scratch.Path("missing.pak");
    const std::string prefix = scratch.Prefix();
    const std::string url = server.Url("/file");
    const std::string dest = scratch.Path("file.bin");
    const std::wstring widePack = scratch.WidePrefix() + L"empty.pak";
    const std::wstring wideMissing = scratch.WidePrefix() + L"missing.pak";
    const std::wstring widePrefix = scratch.WidePrefix();
    // Widening char by char is right only while the URL is plain ASCII.
    const std::wstring wideUrl(url.begin(), url.end());
    const std::wstring wideDest = scratch.WidePrefix() + L"file.bin";
    const std::wstring silent = L"/silent";
    const std::wstring unknown = L"/unknown";

    struct Case {
        const char* exportName;
        // These are bare pointers, so the strings behind them are named locals or literals that
        // outlive the table. A null counts as an argument too: four entries must give 16 bytes.
        std::vector<const void*> arguments;
        std::uint32_t expected;
    };
    // Downloads answer 0 for success and 1 for failure, the unpack calls the other way round. The
    // last row must stay an extended call that fails, because the error text is read after the
    // loop and a success would leave it empty.
    const Case cases[] = {
        {"GetFileFromURLW", {wideUrl.c_str(), wideDest.c_str()}, 0},
        {"GetFileFromURLW", {L"", wideDest.c_str()}, 1},
        {"GetFileFromURLExW", {wideUrl.c_str(), wideDest.c_str(), silent.c_str()}, 0},
        {"GetFileFromURLExW", {wideUrl.c_str(), wideDest.c_str(), unknown.c_str()}, 1},
        {"GetFileFromURLExA", {url.c_str(), dest.c_str(), "/silent"}, 0},
        {"GetFileFromURLExA", {nullptr, dest.c_str(), "/silent"}, 1},
        {"UnpackW", {widePack.c_str(), widePrefix.c_str()}, 1},
        {"UnpackW", {wideMissing.c_str(), widePrefix.c_str()}, 0},
        {"UnpackMultipathsW", {widePack.c_str(), widePrefix.c_str(), widePrefix.c_str()}, 1},
        {"UnpackMultipathsW", {wideMissing.c_str(), widePrefix.c_str(), widePrefix.c_str()}, 0},
        {"UnpackExW", {widePack.c_str(), widePrefix.c_str(), nullptr, nullptr}, 1},
        {"UnpackExW", {wideMissing.c_str(), widePrefix.c_str(), widePrefix.c_str(), silent.c_str()}, 0},
        {"UnpackExA", {pack.c_str(), prefix.c_str(), prefix.c_str(), "/silent"}, 1},
        {"UnpackExA", {missing.c_str(), prefix.c_str(), nullptr, nullptr}, 0},
    };
    for (const Case& c : cases) {
        RawCall call = CallRaw(dll.Export(c.exportName), c.arguments);
        EXPECT_EQ(call.eax, c.expected) << c.exportName << " with " << c.arguments.size() << " arguments";
        EXPECT_EQ(call.stackMovedBy, static_cast<std::int32_t>(4 * c.arguments.size()))
            << c.exportName << " removed its own arguments";
    }

    // The error text's length: the last call above failed with a text.
    const std::size_t length = dll.LastErrorText().size();
    // With an empty text the loop below would compare 0 with 0 and prove little.
    ASSERT_GT(length, 0u);
    for (const char* name : {"GetLastErrorTextW", "GetLastErrorTextA"}) {
        // A null buffer with size 0 asks for the length alone. The size travels as a pointer
        // because CallRaw takes its arguments in that form.
        RawCall call = CallRaw(dll.Export(name), {nullptr, reinterpret_cast<const void*>(0)});
        // One length serves both exports as long as each UTF-16 unit of this text becomes one byte
        // in the ANSI code page.
        EXPECT_EQ(call.eax, length) << name;
        EXPECT_EQ(call.stackMovedBy, 8) << name << " removed its own arguments";
    }
}

TEST(ModuleTest, EveryStringOfTheTableIsLoadedFromTheDllsOwnResources)
{
    CLoadedDll dll;
    ASSERT_TRUE(dll.Loaded());
    std::size_t count = 0;
    const BuiltInString* strings = BuiltInStrings(&count);
    // An empty table would pass the loop without a single check.
    ASSERT_GT(count, 0u);
    for (std::size_t i = 0; i < count; ++i) {
        // A string of 1024 characters or more would be cut to 1023 and fail the comparison.
        char text[1024] = {};
        int length = ::LoadStringA(dll.Module(), strings[i].id, text, sizeof text);
        // LoadStringA answers 0 for an absent string; the empty text then differs from any entry
        // that is not empty, and the message gives its id.
        EXPECT_EQ(std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0), strings[i].text)
            << "string " << strings[i].id;
    }
    // The title keeps its trailing blank.
    char title[64] = {};
    ::LoadStringA(dll.Module(), 57344, title, sizeof title);
    EXPECT_STREQ(title, "Dunmeric ");
}

// The shipped binaries' version blocks, as a legal review reads them: the project, its
// authors as LICENSE names them, and each file under its own name.
struct VersionBlockCase {
    const char* path; // from the folder the tests run in
    const char* fileName;
    const char* internalName;
    DWORD fileType;
};

const VersionBlockCase kVersionBlocks[] = {
    {"installhelper.dll", "installhelper.dll", "installhelper", VFT_DLL},
#ifdef IH_NSIS_PLUGINS
    {"nsis\\x86-unicode\\installhelper_nsis.dll", "installhelper_nsis.dll", "installhelper_nsis", VFT_DLL},
    {"nsis\\x86-ansi\\installhelper_nsis.dll", "installhelper_nsis.dll", "installhelper_nsis", VFT_DLL},
#endif
    {"pack.exe", "pack.exe", "pack", VFT_APP},
};

std::string VersionValue(const std::vector<char>& block, const char* key)
{
    char* value = nullptr;
    UINT length = 0;
    const std::string query = std::string("\\StringFileInfo\\040904E4\\") + key;
    if (!::VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0) {
        return "(none)";
    }
    return std::string(value);
}

TEST(ModuleTest, VersionBlocksNameTheProjectItsAuthorsAndEachFile)
{
    for (const VersionBlockCase& c : kVersionBlocks) {
        SCOPED_TRACE(c.path);
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeA(c.path, &ignored);
        ASSERT_GT(size, 0u) << "no version block";
        std::vector<char> block(size);
        ASSERT_TRUE(::GetFileVersionInfoA(c.path, 0, size, block.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT fixedLength = 0;
        ASSERT_TRUE(::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedLength));
        EXPECT_EQ(fixed->dwFileType, c.fileType);
        EXPECT_EQ(fixed->dwFileVersionMS,
                  static_cast<DWORD>(IH_PROJECT_VERSION_MAJOR << 16 | IH_PROJECT_VERSION_MINOR));
        EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(IH_PROJECT_VERSION_PATCH << 16));

        EXPECT_EQ(VersionValue(block, "ProductName"), "installhelper");
        EXPECT_EQ(VersionValue(block, "CompanyName"), "the installhelper authors");
        EXPECT_EQ(VersionValue(block, "LegalCopyright"), "Copyright (c) 2026 the installhelper authors");
        EXPECT_EQ(VersionValue(block, "OriginalFilename"), c.fileName);
        EXPECT_EQ(VersionValue(block, "InternalName"), c.internalName);
        EXPECT_EQ(VersionValue(block, "FileVersion"), IH_PROJECT_VERSION);
        EXPECT_EQ(VersionValue(block, "ProductVersion"), IH_PROJECT_VERSION);
        EXPECT_NE(VersionValue(block, "FileDescription"), "(none)");
    }
}

} // namespace
