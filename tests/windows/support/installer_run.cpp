/*
 * Reads an installer's log into UTF-8 lines and recognises the one window that an installer run
 * brings with it.
 */
#include "installer_run.h"

#include "scratch_folder.h"
#include "wide_text.h"

std::vector<std::string> LogLines(const std::wstring& path)
{
    std::string text = ReadWholeFile(path);
    if (text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE') {
        std::wstring wide;
        for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
            // The low byte comes first: 41 00 gives 0x0041. The unsigned casts keep bytes from
            // 0x80 up from sign-extending over the other half.
            wide += static_cast<wchar_t>(static_cast<unsigned char>(text[i]) |
                                         static_cast<unsigned char>(text[i + 1]) << 8);
        }
        text = Utf8FromWide(wide);
    }
    // Only text ended by CR LF counts, so an unfinished last line is left out.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool IsTheHostsOwnHiddenWindow(const SeenWindow& seen)
{
    return seen.className == "OleMainThreadWndClass" && seen.text.empty();
}
