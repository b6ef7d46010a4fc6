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
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Command {
    const wchar_t* word;
    const char* exportName;
    int stringCount;
    bool wide;
    bool extended;
};

const Command kCommands[] = {
    {L"unpack", "Unpack", 2, false, false},
    {L"multipaths", "UnpackMultipaths", 3, false, false},
    {L"download", "GetFileFromURL", 2, false, false},
    {L"unpack-w", "UnpackW", 2, true, false},
    {L"multipaths-w", "UnpackMultipathsW", 3, true, false},
    {L"download-w", "GetFileFromURLW", 2, true, false},
    {L"unpack-ex-w", "UnpackExW", 4, true, true},
    {L"unpack-ex-a", "UnpackExA", 4, false, true},
    {L"download-ex-w", "GetFileFromURLExW", 3, true, true},
    {L"download-ex-a", "GetFileFromURLExA", 3, false, true},
};

// Every export takes pointers only, so one pointer type serves for 8-bit and wide strings.
using Export2 = int(__cdecl*)(const void*, const void*);
using Export3 = int(__cdecl*)(const void*, const void*, const void*);
using Export4 = int(__cdecl*)(const void*, const void*, const void*, const void*);
using ErrorTextExport = int(__cdecl*)(wchar_t*, int);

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

int CallExport(FARPROC entry, const std::vector<const void*>& strings)
{
    switch (strings.size()) {
    case 2:
        return reinterpret_cast<Export2>(reinterpret_cast<void*>(entry))(strings[0], strings[1]);
    case 3:
        return reinterpret_cast<Export3>(reinterpret_cast<void*>(entry))(strings[0], strings[1], strings[2]);
    default:
        return reinterpret_cast<Export4>(reinterpret_cast<void*>(entry))(strings[0], strings[1], strings[2],
                                                                         strings[3]);
    }
}

void PrintErrorText(HMODULE dll)
{
    auto errorText =
        reinterpret_cast<ErrorTextExport>(reinterpret_cast<void*>(::GetProcAddress(dll, "GetLastErrorTextW")));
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
    std::vector<const void*> strings;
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

    const int result = CallExport(entry, strings);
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
