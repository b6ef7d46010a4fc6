// installhelper.dll as a host meets it: loading, the exports and their calling
// convention, the process error mode, the version block and the string table.
#include "builtin_strings.h"
#include "loaded_dll.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

TEST(ModuleTest, ExportsAreFoundByTheirPlainNames)
{
    CLoadedDll dll;
    ASSERT_TRUE(dll.Loaded()) << "error " << ::GetLastError();
    for (const char* name : {"GetFileFromURL", "Unpack", "UnpackMultipaths"}) {
        EXPECT_NE(dll.Export(name), nullptr) << name;
    }
    // Decorated forms would mean the .def file was not used.
    for (const char* name : {"_Unpack", "Unpack@8", "_Unpack@8", "UnpackMultipaths@12"}) {
        EXPECT_EQ(dll.Export(name), nullptr) << name;
    }
}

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
    WriteWholeFile(pack, "0");
    std::string missing = scratch.Path("missing.pak");

    struct Case {
        const char* exportName;
        int argumentCount;
        std::string packPath;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"Unpack", 2, pack, 1},
        {"Unpack", 2, missing, 0},
        {"UnpackMultipaths", 3, pack, 1},
        {"UnpackMultipaths", 3, missing, 0},
    };
    for (const Case& c : cases) {
        RawCall call = CallRaw(dll.Export(c.exportName), c.packPath.c_str(), scratch.Prefix().c_str(),
                               scratch.Prefix().c_str(), c.argumentCount);
        EXPECT_EQ(call.eax, c.expected) << c.exportName << " " << c.packPath;
        EXPECT_EQ(call.stackMovedBy, 4 * c.argumentCount) << c.exportName << " removed its own arguments";
    }
}

TEST(ModuleTest, EveryStringOfTheTableIsLoadedFromTheDllsOwnResources)
{
    CLoadedDll dll;
    ASSERT_TRUE(dll.Loaded());
    std::size_t count = 0;
    const BuiltInString* strings = BuiltInStrings(&count);
    ASSERT_GT(count, 0u);
    for (std::size_t i = 0; i < count; ++i) {
        char text[1024] = {};
        int length = ::LoadStringA(dll.Module(), strings[i].id, text, sizeof text);
        EXPECT_EQ(std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0), strings[i].text)
            << "string " << strings[i].id;
    }
    // The title keeps its trailing blank.
    char title[64] = {};
    ::LoadStringA(dll.Module(), 57344, title, sizeof title);
    EXPECT_STREQ(title, "Dunmeric ");
}

TEST(ModuleTest, VersionBlockNamesTheProduct)
{
    char path[MAX_PATH] = {};
    {
        CLoadedDll dll;
        ASSERT_TRUE(dll.Loaded());
        ::GetModuleFileNameA(dll.Module(), path, MAX_PATH);
    }
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoA(path, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    ASSERT_TRUE(::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedLength));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_NE(fixed->dwFileVersionMS, 0u);

    for (const char* key : {"FileVersion", "ProductName", "FileDescription", "OriginalFilename"}) {
        char* value = nullptr;
        UINT valueLength = 0;
        std::string query = std::string("\\StringFileInfo\\040904E4\\") + key;
        ASSERT_TRUE(::VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &valueLength))
            << key;
        EXPECT_GT(valueLength, 1u) << key;
    }
}

} // namespace
