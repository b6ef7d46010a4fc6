// Benchmark driver for the unpack core (not shipped). It makes a pack of generated member
// files, and it extracts a pack with chosen stream buffer sizes, reporting peak memory.
//
//   unpack_bench generate DIR COUNT TOTAL_BYTES PACK   member files into DIR, then PACK
//   unpack_bench extract PACK PREFIX [PACK_BUFFER MEMBER_BUFFER]
//
// extract prints the operation's lines to standard output and, on standard error, one line
// "maxrss_kib=N" with the peak resident size of the process.
#include "file_stream.h"
#include "pack_writer.h"
#include "stdio_unpack_files.h"
#include "unpack_core.h"

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: unpack_bench generate DIR COUNT TOTAL_BYTES PACK\n"
                 "       unpack_bench extract PACK PREFIX [PACK_BUFFER MEMBER_BUFFER]\n");
    return 2;
}

bool WriteGeneratedFile(const std::string& path, std::int64_t size, std::mt19937& random)
{
    CFileStream out = CFileStream::Open(path.c_str(), "wb");
    if (!out) {
        return false;
    }
    std::vector<std::uint32_t> block(16 * 1024);
    while (size > 0) {
        for (std::uint32_t& word : block) {
            word = static_cast<std::uint32_t>(random());
        }
        const std::size_t bytes = block.size() * sizeof block[0];
        const std::size_t now = size < static_cast<std::int64_t>(bytes) ? static_cast<std::size_t>(size) : bytes;
        if (std::fwrite(block.data(), 1, now, out.get()) != now) {
            return false;
        }
        size -= static_cast<std::int64_t>(now);
    }
    return out.Close();
}

// COUNT files whose sizes vary around TOTAL_BYTES / COUNT and add up to TOTAL_BYTES.
int Generate(const std::string& dir, long count, std::int64_t total, const std::string& packPath)
{
    std::mt19937 random(2024);
    std::vector<PackEntry> entries;
    std::int64_t left = total;
    for (long i = 0; i < count; ++i) {
        const std::int64_t average = left / (count - i);
        std::int64_t size = i + 1 == count ? left : average / 2 + static_cast<std::int64_t>(random() % static_cast<std::uint32_t>(average + 1));
        if (size > left) {
            size = left;
        }
        char name[32];
        std::snprintf(name, sizeof name, "member%05ld.bin", i);
        if (!WriteGeneratedFile(dir + "/" + name, size, random)) {
            std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name);
            return 1;
        }
        entries.push_back({name, size});
        left -= size;
    }

    CFileStream pack = CFileStream::Open(packPath.c_str(), "wb");
    CPackWriter writer(pack.get());
    if (!pack || !writer.WriteTable(entries)) {
        std::fprintf(stderr, "cannot write %s\n", packPath.c_str());
        return 1;
    }
    for (const PackEntry& entry : entries) {
        CFileStream source = CFileStream::Open((dir + "/" + entry.name).c_str(), "rb");
        if (!source || !writer.AppendData(source.get(), entry.size)) {
            std::fprintf(stderr, "cannot pack %s\n", entry.name.c_str());
            return 1;
        }
    }
    return pack.Close() ? 0 : 1;
}

int Extract(const char* packPath, const char* prefix, std::size_t packBuffer, std::size_t memberBuffer)
{
    UnpackSettings settings = MakeUnpackSettings(prefix, nullptr, nullptr);
    settings.streams = {packBuffer, memberBuffer};
    CStdioUnpackFiles files;
    CStdioLineSink lines(stdout);
    const int result = RunUnpack(packPath, settings, files, lines).opened ? 1 : 0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "maxrss_kib=%ld\n", usage.ru_maxrss);
    return result == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "generate") {
        return Generate(args[1], std::strtol(args[2].c_str(), nullptr, 10),
                        std::strtoll(args[3].c_str(), nullptr, 10), args[4]);
    }
    if ((args.size() == 3 || args.size() == 5) && args[0] == "extract") {
        UnpackStreamSizes sizes = kDefaultUnpackStreamSizes;
        if (args.size() == 5) {
            sizes.packBuffer = std::strtoul(args[3].c_str(), nullptr, 10);
            sizes.memberBuffer = std::strtoul(args[4].c_str(), nullptr, 10);
        }
        return Extract(args[1].c_str(), args[2].c_str(), sizes.packBuffer, sizes.memberBuffer);
    }
    return Usage();
}
