#include "pack_tool.h"

#include "pack_create.h"
#include "pack_inspect.h"
#include "stdio_unpack_files.h"
#include "unpack_core.h"

#include <cinttypes>

#ifndef IH_VERSION
#define IH_VERSION "unknown"
#endif

namespace {

constexpr char kUsage[] =
    "usage: pack create OUT.pak [-C DIR] FILE...\n"
    "       pack list PAK\n"
    "       pack extract PAK DESTPREFIX\n"
    "       pack --help | --version\n";

constexpr char kHelp[] =
    "\n"
    "create   Writes OUT.pak with the FILEs as members, in the order given. Each FILE is\n"
    "         stored under the name given, separators as typed (with -C DIR the files are\n"
    "         read from DIR, and the names stay relative to it). Directories are not walked:\n"
    "         name their files. Refused, with no output file written: names that are empty,\n"
    "         100 bytes or longer or hold white space; names that extraction refuses (\"..\",\n"
    "         absolute or drive paths, ':', control characters, < > \" | ? *, Windows device\n"
    "         names such as CON or NUL.txt); files of 2 GiB or more; packs past 2 GiB.\n"
    "         Shows a progress line on standard error when that is a terminal.\n"
    "list     Prints the member count and, per member, index, offset, size and name. Says on\n"
    "         standard error how the file is not well-formed, if it is not.\n"
    "extract  Extracts every member to DESTPREFIX + name, exactly as the installer's Unpack\n"
    "         does, with the same lines. DESTPREFIX is used verbatim: end a directory with a\n"
    "         separator. Directories are not created: subdirectories must exist.\n"
    "\n"
    "Exit codes: 0 success; 1 a member refused or not written, a pack that cannot be opened\n"
    "or is not well-formed, or a failed read or write; 2 a wrong command line.\n";

int Usage(std::FILE* err, const char* problem)
{
    std::fprintf(err, "pack: %s\n%s", problem, kUsage);
    return kPackToolUsage;
}

// Prints the listing of `pack list`.
class CListingPrinter : public CPackInspectionSink {
public:
    CListingPrinter(const std::string& packPath, std::FILE* out, std::FILE* err)
        : m_packPath(packPath), m_out(out), m_err(err)
    {
    }

    void OnCount(std::int32_t count) override
    {
        std::fprintf(m_out, "%s: %d members\n%6s %12s %12s  %s\n", m_packPath.c_str(), static_cast<int>(count),
                     "index", "offset", "size", "name");
    }

    void OnMember(const PackMemberInfo& member) override
    {
        std::fprintf(m_out, "%6d %12" PRId64 " %12d  %s\n", static_cast<int>(member.index), member.offset,
                     static_cast<int>(member.size), Printable(member.name).c_str());
    }

    void OnProblem(const std::string& text) override
    {
        ++problems;
        std::fprintf(m_err, "pack: %s: %s\n", m_packPath.c_str(), text.c_str());
    }

    int problems = 0;

private:
    // Names are outside input: control bytes are shown escaped, never sent to a terminal.
    static std::string Printable(const std::string& name)
    {
        std::string text;
        for (const char c : name) {
            const unsigned char byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                text += escaped;
            } else {
                text += c;
            }
        }
        return text;
    }

    const std::string& m_packPath;
    std::FILE* m_out;
    std::FILE* m_err;
};

class CProblemCounter : public CPackInspectionSink {
public:
    void OnCount(std::int32_t) override {}
    void OnMember(const PackMemberInfo&) override {}
    void OnProblem(const std::string&) override { ++problems; }
    int problems = 0;
};

class CFailureCounter : public CCannotWriteNotifier {
public:
    void NotifyCannotWrite(const std::string&) override { ++failures; }
    int failures = 0;
};

int List(const std::string& packPath, std::FILE* out, std::FILE* err)
{
    CListingPrinter printer(packPath, out, err);
    if (!InspectPack(packPath.c_str(), printer)) {
        std::fprintf(err, "pack: %s: cannot open\n", packPath.c_str());
        return kPackToolFailed;
    }
    if (printer.problems > 0) {
        std::fprintf(err, "pack: %s: not a well-formed pack\n", packPath.c_str());
        return kPackToolFailed;
    }
    return kPackToolOk;
}

int Extract(const std::string& packPath, const std::string& prefix, std::FILE* out, std::FILE* err)
{
    // The installer's own extraction, with the same lines; the counter only learns which
    // members could not be written, for the exit code.
    CFailureCounter failures;
    UnpackSettings settings;
    settings.firstPrefix = prefix.c_str();
    settings.otherPrefix = prefix.c_str();
    settings.blankBeforeOutcome = true;
    settings.notifier = &failures;
    CStdioUnpackFiles files;
    if (RunUnpack(packPath.c_str(), settings, files, out) != 1) {
        std::fprintf(err, "pack: %s: cannot open for reading and writing\n", packPath.c_str());
        return kPackToolFailed;
    }
    if (failures.failures > 0) {
        std::fprintf(err, "pack: %d members not written\n", failures.failures);
        return kPackToolFailed;
    }
    CProblemCounter problems;
    if (InspectPack(packPath.c_str(), problems) && problems.problems > 0) {
        std::fprintf(err, "pack: %s: not a well-formed pack (see pack list)\n", packPath.c_str());
        return kPackToolFailed;
    }
    return kPackToolOk;
}

int Create(const std::vector<std::string>& args, std::FILE* err, bool errIsTerminal)
{
    PackCreateRequest request;
    request.showProgress = errIsTerminal;
    std::size_t next = 1;
    if (next >= args.size()) {
        return Usage(err, "create needs an output file");
    }
    request.outputPath = args[next++];
    if (next < args.size() && args[next] == "-C") {
        if (next + 1 >= args.size()) {
            return Usage(err, "-C needs a directory");
        }
        request.baseDir = args[next + 1];
        next += 2;
    }
    request.names.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
    return CreatePack(request, err);
}

} // namespace

int RunPackTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, bool errIsTerminal)
{
    if (args.empty()) {
        return Usage(err, "no command given");
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") {
        std::fprintf(out, "%s%s", kUsage, kHelp);
        return kPackToolOk;
    }
    if (command == "--version") {
        std::fprintf(out, "pack (installhelper) %s\n", IH_VERSION);
        return kPackToolOk;
    }
    if (command == "create") {
        return Create(args, err, errIsTerminal);
    }
    if (command == "list") {
        if (args.size() != 2) {
            return Usage(err, "list takes one pack file");
        }
        return List(args[1], out, err);
    }
    if (command == "extract") {
        if (args.size() != 3) {
            return Usage(err, "extract takes a pack file and a destination prefix");
        }
        return Extract(args[1], args[2], out, err);
    }
    return Usage(err, ("unknown command " + command).c_str());
}
