// libFuzzer target over the pack reader and the extraction. Each input is written as a
// pack file and extracted with the unpack operations' rules into two destination
// directories deep inside a scratch directory, then inspected as `pack list` does. Besides
// the sanitizers' reports, a run fails when a file appears anywhere in the scratch
// directory but directly in one of the two destinations, or when a stream is left open.
#include "pack_inspect.h"
#include "stdio_unpack_files.h"
#include "unpack_core.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_set>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz_unpack: %s\n", what.c_str());
    std::abort();
}

class CCountingNotifier : public CCannotWriteNotifier {
public:
    void NotifyCannotWrite(const std::string& text, const std::string&) override
    {
        if (text.compare(0, 19, "Cannot write file: ") != 0) {
            Fail("unexpected box text: " + text);
        }
    }
};

class CQuietSink : public CPackInspectionSink {
public:
    void OnCount(std::int32_t) override {}
    void OnMember(const PackMemberInfo&) override {}
    void OnProblem(const std::string&) override {}
};

// The scratch directory, made once per process and removed at its end. The destinations
// lie 34 levels deep with a prefix of about 950 bytes, so that every ".." chain a 99-byte
// name can hold (33 at most) stays inside the scratch directory where the check sees it,
// and the 999-byte limit of the output path is within reach.
class CScratch {
public:
    CScratch()
    {
        std::string pattern = (fs::temp_directory_path() / "ih-fuzz-XXXXXX").string();
        if (mkdtemp(&pattern[0]) == nullptr) {
            Fail("cannot make the scratch directory");
        }
        m_base = pattern;
        m_nest = m_base;
        for (int level = 0; level < 34; ++level) {
            m_nest /= std::string(26, 'd');
            m_fixedEntries.insert(m_nest.string());
        }
        m_first = m_nest / "first";
        m_other = m_nest / "other";
        m_pack = m_nest / "pack.pak";
        fs::create_directories(m_first);
        fs::create_directories(m_other);
        m_fixedEntries.insert({m_first.string(), m_other.string(), m_pack.string()});
        m_firstPrefix = m_first.string() + "/";
        m_otherPrefix = m_other.string() + "/";
        m_lines = std::fopen("/dev/null", "w");
    }

    ~CScratch()
    {
        std::fclose(m_lines);
        std::error_code ignored;
        fs::remove_all(m_base, ignored);
    }

    void RunOne(const std::uint8_t* data, std::size_t size)
    {
        // Taken for each input: between inputs the fuzzer itself opens descriptors (the
        // pipes of its symbolizer, once it names a newly covered function).
        const int fdBaseline = NextFreeDescriptor();
        {
            std::FILE* pack = std::fopen(m_pack.c_str(), "wb");
            if (pack == nullptr || std::fwrite(data, 1, size, pack) != size || std::fclose(pack) != 0) {
                Fail("cannot write the pack file");
            }
        }
        CCountingNotifier notifier;
        UnpackSettings settings = MakeUnpackSettings(m_firstPrefix, &m_otherPrefix, &notifier);
        settings.lineForm.blankBeforeOutcome = (size & 1) != 0;
        settings.lineForm.backslashes = (size & 2) != 0;
        CStdioUnpackFiles files;
        CStdioLineSink lines(m_lines);
        if (!RunUnpack(m_pack, settings, files, lines).opened) {
            Fail("a writable pack file was not opened");
        }
        CQuietSink sink;
        if (!InspectPack(m_pack.c_str(), sink)) {
            Fail("the pack file could not be inspected");
        }
        CheckTreeAndClean();
        if (NextFreeDescriptor() != fdBaseline) {
            Fail("a file descriptor was left open");
        }
    }

private:
    static int NextFreeDescriptor()
    {
        const int fd = open("/dev/null", O_RDONLY);
        close(fd);
        return fd;
    }

    // Compared as plain strings: this runs for every entry of the tree after every input.
    bool IsAllowed(const fs::directory_entry& entry) const
    {
        const std::string& path = entry.path().native();
        if (m_fixedEntries.count(path) != 0) {
            return true;
        }
        for (const std::string* prefix : {&m_firstPrefix, &m_otherPrefix}) {
            if (path.size() > prefix->size() && path.compare(0, prefix->size(), *prefix) == 0 &&
                path.find('/', prefix->size()) == std::string::npos) {
                return entry.is_regular_file() && !entry.is_symlink();
            }
        }
        return false;
    }

    void CheckTreeAndClean()
    {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_base)) {
            if (!IsAllowed(entry)) {
                Fail("written outside the destinations: " + entry.path().string());
            }
        }
        for (const fs::path& dir : {m_first, m_other}) {
            for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
                fs::remove(entry.path());
            }
        }
    }

    fs::path m_base;
    fs::path m_nest;
    std::unordered_set<std::string> m_fixedEntries;  // the chain, the pack, the destinations
    fs::path m_first;
    fs::path m_other;
    fs::path m_pack;
    std::string m_firstPrefix;
    std::string m_otherPrefix;
    std::FILE* m_lines = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CScratch scratch;
    scratch.RunOne(data, size);
    return 0;
}
