// A command-line host for installhelper.dll: loads it by name, as an installer engine
// does, calls one export with the given strings and prints its result. Used by the
// Windows tests (which read its standard output through a pipe) and by the demo.
//
//   ih_host unpack PACK PREFIX                          Unpack
//   ih_host multipaths PACK FIRST_PREFIX OTHER_PREFIX   UnpackMultipaths
//   ih_host download URL DEST                           GetFileFromURL
//   ih_host unpack-w | multipaths-w | download-w ...    their wide twins, same arguments
//   ih_host unpack-ex-w PACK FIRST_PREFIX OTHER_PREFIX OPTIONS      UnpackExW
//   ih_host unpack-ex-a ...                                         UnpackExA
//   ih_host download-ex-w URL DEST OPTIONS                          GetFileFromURLExW
//   ih_host download-ex-a ...                                       GetFileFromURLExA
//
// The command line is read as UTF-16, so any path Windows allows can be given. The wide
// exports get the strings as they are; the 8-bit ones get them in the ANSI code page, as
// an 8-bit host would pass them. An argument "-null-" is passed as a null pointer. After
// an extended call the host also prints "error text: TEXT", the text of GetLastErrorTextW
// in UTF-8.
#include "installhelper.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The strings of one call, 8-bit or wide as the export takes them; null for -null-.
using Strings = std::vector<const void*>;

const char* Ansi(const Strings& strings, std::size_t i)
{
    return static_cast<const char*>(strings[i]);
}

const wchar_t* Wide(const Strings& strings, std::size_t i)
{
    return static_cast<const wchar_t*>(strings[i]);
}

template <typename Function>
Function As(FARPROC entry)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(entry));
}

struct Command {
    const wchar_t* word;
    const char* exportName;
    int stringCount;
    bool wide;
    bool extended;
    int (*call)(FARPROC entry, const Strings& s); // through the public header's type
};

const Command kCommands[] = {
    {L"unpack", "Unpack", 2, false, false,
     [](FARPROC f, const Strings& s) { return As<PFN_UNPACK>(f)(Ansi(s, 0), Ansi(s, 1)); }},
    {L"multipaths", "UnpackMultipaths", 3, false, false,
     [](FARPROC f, const Strings& s) { return As<PFN_UNPACKMULTIPATHS>(f)(Ansi(s, 0), Ansi(s, 1), Ansi(s, 2)); }},
    {L"download", "GetFileFromURL", 2, false, false,
     [](FARPROC f, const Strings& s) { return As<PFN_GETFILEFROMURL>(f)(Ansi(s, 0), Ansi(s, 1)); }},
    {L"unpack-w", "UnpackW", 2, true, false,
     [](FARPROC f, const Strings& s) { return As<PFN_UNPACKW>(f)(Wide(s, 0), Wide(s, 1)); }},
    {L"multipaths-w", "UnpackMultipathsW", 3, true, false,
     [](FARPROC f, const Strings& s) { return As<PFN_UNPACKMULTIPATHSW>(f)(Wide(s, 0), Wide(s, 1), Wide(s, 2)); }},
    {L"download-w", "GetFileFromURLW", 2, true, false,
     [](FARPROC f, const Strings& s) { return As<PFN_GETFILEFROMURLW>(f)(Wide(s, 0), Wide(s, 1)); }},
    {L"unpack-ex-w", "UnpackExW", 4, true, true,
     [](FARPROC f, const Strings& s) {
         return As<PFN_UNPACKEXW>(f)(Wide(s, 0), Wide(s, 1), Wide(s, 2), Wide(s, 3));
     }},
    {L"unpack-ex-a", "UnpackExA", 4, false, true,
     [](FARPROC f, const Strings& s) {
         return As<PFN_UNPACKEXA>(f)(Ansi(s, 0), Ansi(s, 1), Ansi(s, 2), Ansi(s, 3));
     }},
    {L"download-ex-w", "GetFileFromURLExW", 3, true, true,
     [](FARPROC f, const Strings& s) { return As<PFN_GETFILEFROMURLEXW>(f)(Wide(s, 0), Wide(s, 1), Wide(s, 2)); }},
    {L"download-ex-a", "GetFileFromURLExA", 3, false, true,
     [](FARPROC f, const Strings& s) { return As<PFN_GETFILEFROMURLEXA>(f)(Ansi(s, 0), Ansi(s, 1), Ansi(s, 2)); }},
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: ih_host unpack PACK PREFIX\n"
                 "       ih_host multipaths PACK FIRST_PREFIX OTHER_PREFIX\n"
                 "       ih_host download URL DEST\n"
                 "       ih_host unpack-w | multipaths-w | download-w   (the same arguments)\n"
                 "       ih_host unpack-ex-w | unpack-ex-a PACK FIRST_PREFIX OTHER_PREFIX OPTIONS\n"
                 "       ih_host download-ex-w | download-ex-a URL DEST OPTIONS\n"
                 "An argument -null- is a null pointer.\n");
    return 2;
}

std::string Convert(const std::wstring& text, UINT codePage)
{
    if (text.empty()) {
        return std::string();
    }
    const int length =
        ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &converted[0], length, nullptr,
                          nullptr);
    return converted;
}

void PrintErrorText(HMODULE dll)
{
    auto errorText = As<PFN_GETLASTERRORTEXTW>(::GetProcAddress(dll, "GetLastErrorTextW"));
    if (errorText == nullptr) {
        std::printf("error text: (no GetLastErrorTextW)\n");
        return;
    }
    std::wstring text(static_cast<std::size_t>(errorText(nullptr, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(errorText(&text[0], static_cast<int>(text.size()))));
    std::printf("error text: %s\n", Convert(text, CP_UTF8).c_str());
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 2) {
        return Usage();
    }
    const Command* command = nullptr;
    for (const Command& candidate : kCommands) {
        if (std::wcscmp(argv[1], candidate.word) == 0) {
            command = &candidate;
        }
    }
    if (command == nullptr || argc != 2 + command->stringCount) {
        return Usage();
    }

    // The 8-bit copies live as long as the call.
    std::vector<std::string> ansi(static_cast<std::size_t>(command->stringCount));
    Strings strings;
    for (int i = 0; i < command->stringCount; ++i) {
        const wchar_t* argument = argv[2 + i];
        if (std::wcscmp(argument, L"-null-") == 0) {
            strings.push_back(nullptr);
        } else if (command->wide) {
            strings.push_back(argument);
        } else {
            ansi[static_cast<std::size_t>(i)] = Convert(argument, CP_ACP);
            strings.push_back(ansi[static_cast<std::size_t>(i)].c_str());
        }
    }

    HMODULE dll = ::LoadLibraryA("installhelper.dll");
    if (dll == nullptr) {
        std::fprintf(stderr, "ih_host: cannot load installhelper.dll, error %lu\n",
                     static_cast<unsigned long>(::GetLastError()));
        return 3;
    }
    FARPROC entry = ::GetProcAddress(dll, command->exportName);
    if (entry == nullptr) {
        std::fprintf(stderr, "ih_host: installhelper.dll has no export %s\n", command->exportName);
        ::FreeLibrary(dll);
        return 3;
    }

    const int result = command->call(entry, strings);
    std::fflush(stdout);
    std::printf("%s result: %d\n", command->exportName, result);
    if (command->extended) {
        PrintErrorText(dll);
    }
    std::fflush(stdout);
    ::FreeLibrary(dll);
    ::LocalFree(argv);
    return 0;
}
