// Entry of the `pack` program.
#include "pack_tool.h"
#include "text_codec.h"

#include <clocale>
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
    // The user's character set: on Linux it is the terminal's, for `pack list`; on Windows
    // it makes the C++ library read narrow file names in the ANSI code page, as fopen does.
    std::setlocale(LC_CTYPE, "");
    if (!ArgumentsArrivedExactly()) {
        // Windows would have handed over a look-alike or "?" for some character: a name that
        // is not the one typed could pick another file or store another name.
        std::fprintf(stderr, "pack: refused: the command line holds a character that the ANSI code page "
                             "cannot hold, so it does not reach the program as typed\n");
        return kPackToolFailed;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool errIsTerminal = IH_ISATTY(IH_FILENO(stderr)) != 0;
    return RunPackTool(args, stdout, stderr, errIsTerminal);
}
