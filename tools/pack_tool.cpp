#include "pack_tool.h"

#include "decimal_number.h"
#include "member_name_encoding.h"
#include "pack_create.h"
#include "pack_inspect.h"
#include "file_facts.h"
#include "sign_commands.h"
#include "text_codec.h"
#include "unpack_core.h"

#include <cinttypes>

#ifndef IH_VERSION
// Stands in when the build does not define IH_VERSION, so --version still prints something.
#define IH_VERSION "unknown"
#endif

namespace {

constexpr char kUsage[] =
    "usage: pack create OUT.pak [-C DIR] [--code-page N] FILE...\n"
    "       pack list [--code-page N] PAK\n"
    "       pack extract PAK DESTPREFIX\n"
    "       pack keygen KEYFILE\n"
    "       pack sign --key KEYFILE [--name NAME] FILE...\n"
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
    "         Names with bytes of 0x80 and above (letters beyond ASCII) are refused unless\n"
    "         --code-page N says in which Windows code page to store them: the ANSI code\n"
    "         page of the machines that run the installer, one of 874, 932, 936, 949, 950\n"
    "         and 1250 to 1258. Each name is then converted into it from the file names'\n"
    "         encoding (UTF-8 on Linux, the ANSI code page on Windows); a name that it\n"
    "         cannot hold exactly is refused.\n"
    "list     Prints the member count and, per member, index, offset, size and name. Says on\n"
    "         standard error how the file is not well-formed, if it is not. Control bytes\n"
    "         and bytes of 0x80 and above are shown as \\xNN; with --code-page N the names\n"
    "         are read in that code page and shown in the terminal's encoding, a character\n"
    "         the terminal cannot show as \\uNNNN.\n"
    "extract  Extracts every member to DESTPREFIX + name, exactly as the installer's Unpack\n"
    "         does, with the same lines. DESTPREFIX is used verbatim: end a directory with a\n"
    "         separator. Directories are not created: subdirectories must exist.\n"
    "keygen   Makes a new ECDSA P-256 key pair for signing downloads and writes it to\n"
    "         KEYFILE, which must not exist, readable by its owner only; prints the public\n"
    "         key on standard output: the 128 hexadecimal digits that /key= takes. Keep\n"
    "         KEYFILE secret and safe: whoever has it can sign, and nobody can sign for\n"
    "         the installers that hold its public key once it is lost.\n"
    "sign     Writes FILE.sig beside each FILE (replacing an earlier one): the file's\n"
    "         name, size and SHA-256, signed with the key in KEYFILE. The name signed is\n"
    "         the FILE's own name without its folder, or NAME (for one FILE): the name\n"
    "         the file is published under, the last part of its download address.\n"
    "         Prints a line per signature file.\n"
    "\n"
    "Exit codes: 0 success; 1 a member refused or not written, a pack that cannot be opened\n"
    "or is not well-formed, a failed read or write, a code page that the system cannot\n"
    "convert, a key file that exists (keygen) or is not a whole key pair (sign), a file\n"
    "not signed, or (on Windows) a command line with a character that the ANSI code page\n"
    "cannot hold; 2 a wrong command line.\n";

// Always answers kPackToolUsage, so that a caller can print the problem and leave with one return
// statement.
int Usage(std::FILE* err, const char* problem)
{
    std::fprintf(err, "pack: %s\n%s", problem, kUsage);
    return kPackToolUsage;
}

// Prints the listing of `pack list`.
class CListingPrinter : public CPackInspectionSink {
public:
    CListingPrinter(const std::string& packPath, unsigned codePage, std::FILE* out, std::FILE* err)
        : m_packPath(packPath), m_codePage(codePage), m_out(out), m_err(err)
    {
    }

    void OnCount(std::int32_t count) override
    {
        // The columns are as wide as those in OnMember: 6, 12 and 12 characters. Change both
        // formats together or the headings no longer stand over their values.
        std::fprintf(m_out, "%s: %d members\n%6s %12s %12s  %s\n", m_packPath.c_str(), static_cast<int>(count),
                     "index", "offset", "size", "name");
    }

    void OnMember(const PackMemberInfo& member) override
    {
        // The name goes through NameForTerminal rather than straight to the output; m_codePage is
        // 0 when --code-page was not given.
        std::fprintf(m_out, "%6d %12" PRId64 " %12d  %s\n", static_cast<int>(member.index), member.offset,
                     static_cast<int>(member.size), NameForTerminal(member.name, m_codePage).c_str());
    }

    void OnProblem(const std::string& text) override
    {
        // List reads this count once InspectPack has returned; a single problem is enough for a
        // failing exit code.
        ++problems;
        std::fprintf(m_err, "pack: %s: %s\n", m_packPath.c_str(), text.c_str());
    }

    int problems = 0;

private:
    // A reference, not a copy: the caller's string must outlive the printer, as the parameter of
    // List does.
    const std::string& m_packPath;
    unsigned m_codePage;
    std::FILE* m_out;
    std::FILE* m_err;
};

// Used by Extract, which needs to know only whether the pack had problems, not what they were.
class CProblemCounter : public CPackInspectionSink {
public:
    void OnCount(std::int32_t) override {}
    void OnMember(const PackMemberInfo&) override {}
    void OnProblem(const std::string&) override { ++problems; }
    int problems = 0;
};

// Handed to the unpacking by address, so it must live until RunUnpack returns.
class CFailureCounter : public CCannotWriteNotifier {
public:
    void NotifyCannotWrite(const PathText&, const PathText&) override { ++failures; }
    int failures = 0;
};

// Two failures are told apart: InspectPack answers false when the file cannot be opened, and true
// with a problem count above 0 when it was read but is malformed. Both give kPackToolFailed, with
// different messages.
int List(const std::string& packPath, unsigned codePage, std::FILE* out, std::FILE* err)
{
    CListingPrinter printer(packPath, codePage, out, err);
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

// Unpacks first and inspects the pack afterwards, so members may already be on disk when the
// result is kPackToolFailed. Unwritten members are reported before the inspection, and then the
// pack's form is not looked at.
int Extract(const std::string& packPath, const std::string& prefix, std::FILE* out, std::FILE* err)
{
    // The installer's own extraction, with the same lines; the counter only learns which
    // members could not be written, for the exit code.
    CFailureCounter failures;
    const std::unique_ptr<CUnpackFiles> files = MakeSystemUnpackFiles();
    CStdioLineSink lines(out);
    if (!RunUnpack(ArgumentAsPath(packPath), MakeUnpackSettings(ArgumentAsPath(prefix), nullptr, &failures), *files,
                   lines)
             .opened) {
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

// "--code-page N" at args[next]: N is one of the ANSI code pages of Windows, which the
// system can convert. Moves `next` past it; answers the exit code of a refusal, or
// kPackToolOk with `codePage` set.
int TakeCodePage(const std::vector<std::string>& args, std::size_t& next, unsigned& codePage, std::FILE* err)
{
    if (next + 1 >= args.size()) {
        return Usage(err, "--code-page needs a code page number");
    }
    const std::string& text = args[next + 1];
    next += 2;
    std::uint64_t number = 0;
    const bool isNumber = text.size() <= 5 && ParseDecimal(text, number);
    const auto value = static_cast<unsigned>(number);
    if (!isNumber || !IsAnsiCodePage(value)) {
        return Usage(err, "--code-page takes an ANSI code page of Windows: 874, 932, 936, 949, 950 or 1250 to 1258");
    }
    if (!CodePageIsAvailable(value)) {
        std::fprintf(err, "pack: code page %u: this system has no conversion for it\n", value);
        return kPackToolFailed;
    }
    codePage = value;
    return kPackToolOk;
}

// args[0] is the command itself, so parsing starts at 1. For create o.pak -C d a b, `next` goes
// from 1 to 2 past the output file and to 4 past the option, which leaves a and b as names.
int Create(const std::vector<std::string>& args, std::FILE* err, bool errIsTerminal)
{
    PackCreateRequest request;
    request.showProgress = errIsTerminal;
    std::size_t next = 1;
    if (next >= args.size()) {
        return Usage(err, "create needs an output file");
    }
    request.outputPath = args[next++];
    // The options, in any order, up to the first FILE.
    while (next < args.size()) {
        if (args[next] == "-C") {
            if (next + 1 >= args.size()) {
                return Usage(err, "-C needs a directory");
            }
            // A repeated option overwrites the earlier value, so the last one counts.
            request.baseDir = args[next + 1];
            next += 2;
        } else if (args[next] == "--code-page") {
            const int refused = TakeCodePage(args, next, request.codePage, err);
            if (refused != kPackToolOk) {
                return refused;
            }
        } else {
            // The first argument that is no option ends the parsing: a later "-C" is taken as a
            // member name.
            break;
        }
    }
    // The list may be empty here; it is passed on to CreatePack without a check.
    request.names.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
    return CreatePack(request, err);
}

// The option is accepted only ahead of the pack file.
int ListCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    unsigned codePage = 0;
    std::size_t next = 1;
    if (next < args.size() && args[next] == "--code-page") {
        const int refused = TakeCodePage(args, next, codePage, err);
        if (refused != kPackToolOk) {
            return refused;
        }
    }
    // Exactly one argument must be left. With list p, `next` is 1 and the size 2; with list
    // --code-page 1252 p they are 3 and 4.
    if (args.size() != next + 1) {
        return Usage(err, "list takes one pack file");
    }
    return List(args[next], codePage, out, err);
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
        return ListCommand(args, out, err);
    }
    if (command == "keygen") {
        return RunKeygen(args, out, err);
    }
    if (command == "sign") {
        return RunSign(args, out, err);
    }
    if (command == "extract") {
        if (args.size() != 3) {
            return Usage(err, "extract takes a pack file and a destination prefix");
        }
        return Extract(args[1], args[2], out, err);
    }
    return Usage(err, ("unknown command " + command).c_str());
}
