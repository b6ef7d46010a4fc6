// The text conversions of text_codec.h through the C library's iconv. glibc knows the
// Windows code pages as CPnnnn (and WINDOWS-nnnn); without //TRANSLIT or //IGNORE it
// converts exactly or fails.
#include "text_codec.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Unicode on the far side of every conversion, as 32-bit units of a known byte order.
const char kUnicode[] = "UTF-32LE";

class CIconv {
public:
    CIconv(const char* to, const char* from) : m_handle(::iconv_open(to, from)) {}
    ~CIconv()
    {
        if (valid()) {
            ::iconv_close(m_handle);
        }
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // All of `in`, converted and flushed; false on any byte sequence without an exact
    // equivalent, or an incomplete one at the end.
    bool Convert(const std::string& in, std::string& out) const
    {
        std::vector<char> input(in.begin(), in.end());
        char* inPtr = input.data();
        std::size_t inLeft = input.size();
        out.clear();
        std::vector<char> buffer(64 + in.size() * 4);
        for (bool flushing = false;;) {
            char* outPtr = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t done = flushing ? ::iconv(m_handle, nullptr, nullptr, &outPtr, &outLeft)
                                              : ::iconv(m_handle, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()));
            if (done == static_cast<std::size_t>(-1)) {
                if (errno != E2BIG) {
                    return false; // EILSEQ or EINVAL: no exact equivalent, or cut short
                }
                continue;
            }
            if (flushing) {
                return true;
            }
            flushing = true;
        }
    }

private:
    iconv_t m_handle;
};

// iconv's name of a Windows code page: CPnnnn, or WINDOWS-nnnn where only that is known.
std::string CodePageName(unsigned codePage)
{
    const std::string number = std::to_string(codePage);
    CIconv probe(kUnicode, ("CP" + number).c_str());
    return probe.valid() ? "CP" + number : "WINDOWS-" + number;
}

std::string SystemTextName(SystemText encoding)
{
    if (encoding == SystemText::FileNames) {
        return "UTF-8";
    }
    // The locale that the program chose with setlocale; its C or POSIX default reports
    // plain ASCII, which today means a UTF-8 terminal whose locale is not set.
    const char* codeset = ::nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0' || std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
        return "UTF-8";
    }
    return codeset;
}

bool Decode(const std::string& from, const std::string& bytes, std::u32string& text)
{
    CIconv converter(kUnicode, from.c_str());
    std::string units;
    if (!converter.valid() || !converter.Convert(bytes, units) || units.size() % 4 != 0) {
        return false;
    }
    text.clear();
    for (std::size_t i = 0; i < units.size(); i += 4) {
        char32_t c = 0;
        for (std::size_t b = 4; b-- > 0;) {
            c = (c << 8) | static_cast<unsigned char>(units[i + b]);
        }
        text.push_back(c);
    }
    return true;
}

bool Encode(const std::string& to, const std::u32string& text, std::string& bytes)
{
    CIconv converter(to.c_str(), kUnicode);
    std::string units;
    for (const char32_t c : text) {
        for (int b = 0; b < 4; ++b) {
            units.push_back(static_cast<char>((c >> (8 * b)) & 0xFF));
        }
    }
    return converter.valid() && converter.Convert(units, bytes);
}

} // namespace

const char* FileNameEncodingName()
{
    return "UTF-8";
}

bool CodePageIsAvailable(unsigned codePage)
{
    const std::string name = CodePageName(codePage);
    CIconv in(kUnicode, name.c_str());
    CIconv out(name.c_str(), kUnicode);
    return in.valid() && out.valid();
}

bool DecodeCodePage(unsigned codePage, const std::string& bytes, std::u32string& text)
{
    return Decode(CodePageName(codePage), bytes, text);
}

bool EncodeCodePage(unsigned codePage, const std::u32string& text, std::string& bytes)
{
    return Encode(CodePageName(codePage), text, bytes);
}

bool DecodeSystemText(SystemText encoding, const std::string& bytes, std::u32string& text)
{
    return Decode(SystemTextName(encoding), bytes, text);
}

bool EncodeSystemText(SystemText encoding, const std::u32string& text, std::string& bytes)
{
    return Encode(SystemTextName(encoding), text, bytes);
}

bool ArgumentsArrivedExactly()
{
    return true; // the arguments are the bytes the caller passed
}
