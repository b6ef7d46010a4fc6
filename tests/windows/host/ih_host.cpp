// A command-line host for installhelper.dll: loads it by name, as an installer engine
// does, calls one export with the given strings and prints its result. Used by the
// Windows tests (which read its standard output through a pipe) and by the demo.
//
//   ih_host unpack PACK PREFIX
//   ih_host multipaths PACK FIRST_PREFIX OTHER_PREFIX
//   ih_host download URL DEST
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

using TwoStringExport = int(__cdecl*)(const char*, const char*);
using ThreeStringExport = int(__cdecl*)(const char*, const char*, const char*);

int Usage()
{
    std::fprintf(stderr,
                 "usage: ih_host unpack PACK PREFIX\n"
                 "       ih_host multipaths PACK FIRST_PREFIX OTHER_PREFIX\n"
                 "       ih_host download URL DEST\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    const char* command = argv[1];
    const char* exportName = nullptr;
    int stringCount = 0;
    if (std::strcmp(command, "unpack") == 0) {
        exportName = "Unpack";
        stringCount = 2;
    } else if (std::strcmp(command, "multipaths") == 0) {
        exportName = "UnpackMultipaths";
        stringCount = 3;
    } else if (std::strcmp(command, "download") == 0) {
        exportName = "GetFileFromURL";
        stringCount = 2;
    } else {
        return Usage();
    }
    if (argc != 2 + stringCount) {
        return Usage();
    }

    HMODULE dll = ::LoadLibraryA("installhelper.dll");
    if (dll == nullptr) {
        std::fprintf(stderr, "ih_host: cannot load installhelper.dll, error %lu\n",
                     static_cast<unsigned long>(::GetLastError()));
        return 3;
    }
    FARPROC entry = ::GetProcAddress(dll, exportName);
    if (entry == nullptr) {
        std::fprintf(stderr, "ih_host: installhelper.dll has no export %s\n", exportName);
        ::FreeLibrary(dll);
        return 3;
    }

    int result = 0;
    if (stringCount == 2) {
        result = reinterpret_cast<TwoStringExport>(reinterpret_cast<void*>(entry))(argv[2], argv[3]);
    } else {
        result = reinterpret_cast<ThreeStringExport>(reinterpret_cast<void*>(entry))(argv[2], argv[3], argv[4]);
    }
    std::fflush(stdout);
    std::printf("%s result: %d\n", exportName, result);
    ::FreeLibrary(dll);
    return 0;
}
