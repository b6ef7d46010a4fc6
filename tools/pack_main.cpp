// Entry of the `pack` program.
#include "pack_tool.h"

#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define IH_ISATTY _isatty
#define IH_FILENO _fileno
#else
#include <unistd.h>
#define IH_ISATTY isatty
#define IH_FILENO fileno
#endif

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool errIsTerminal = IH_ISATTY(IH_FILENO(stderr)) != 0;
    return RunPackTool(args, stdout, stderr, errIsTerminal);
}
