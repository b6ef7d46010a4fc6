// The total progress of a download queue: bytes done over bytes to do across all its files,
// on one bar that never moves back and stands at its top exactly when the queue has done
// everything it was to do. The figures are the ones Query pushes and every display shows.
//
// How the bar stays put while the counts move:
// - A file's done bytes are the most it has ever held in this run, so a try that starts
//   the file over (a 200 after a break, the next mirror) does not take bytes back; its new
//   bytes count only once they pass that mark. The rate counts every byte that came.
// - A file's part of the total is the larger of its latest announced size (sizing, then
//   each try's answer) and the bytes it has held: a file bigger than announced grows the
//   total, with its bytes done alongside. A file that fails counts as what it held: the
//   rest of it no longer comes. One cancelled or skipped keeps its part: the bar stands.
// - The bar is the highest position reached: a total that grows (a try announces more than
//   sizing did) holds it where it was until the bytes catch up. It stays below its top
//   until the last file has ended, so 100% is never shown for a queue that still runs.
// - With a size unknown when the transfers begin, no percentage is made up: the bar counts
//   files (an ended file a whole one, a running file of known size its share so far), the
//   caption shows none, and the total is unknown until every such file has ended.
// Files that are there already count as done, bytes and all.
#ifndef INSTALLHELPER_QUEUE_PROGRESS_H
#define INSTALLHELPER_QUEUE_PROGRESS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bar's range: PBM_SETRANGE 0 to kQueueBarTop, whatever the sizes (0.01% a step).
constexpr std::uint16_t kQueueBarTop = 10000;

struct QueueFigures {
    std::uint64_t bytesDone = 0;
    bool totalKnown = false;     // every file's part of the total is known
    std::uint64_t bytesTotal = 0; // totalKnown: the bytes of all files
    std::size_t filesDone = 0;   // the files that have ended, however
    std::size_t filesTotal = 0;
    bool barByBytes = false;     // the bar counts bytes (else files), for the whole run
    std::uint16_t barPosition = 0; // of kQueueBarTop
    std::uint64_t bytesMoved = 0; // every byte of every body so far, for the rate
};

// How a file ended, for the bar.
enum class FileOutcome {
    Complete, // done: its bytes are its size
    Failed,   // its bytes so far are all it counts
    Stopped,  // cancelled or skipped: its rest stays to do, so the bar stands where it was
};

class CQueueProgress {
public:
    explicit CQueueProgress(std::size_t files);

    // What sizing learnt (or not) of a file's size.
    void SetSize(std::size_t file, bool known, std::uint64_t size);
    // A file there already (or done in an earlier run): done, with its size.
    void FileThere(std::size_t file, std::uint64_t size);
    // The first transfer begins: the bar counts bytes when every file that has not ended
    // has a known size, else files, until the run ends.
    void BeginTransfers();
    // A try's answer announced the whole file's size (a 200's length, a 206's total).
    void FileAnnounced(std::size_t file, std::uint64_t size);
    // The bytes in the file after a block: fewer than before when a try starts it over.
    void FileProgress(std::size_t file, std::uint64_t bytesInFile);
    void FileEnded(std::size_t file, FileOutcome outcome);

    const QueueFigures& Figures() const { return m_figures; }

private:
    struct FileCount {
        bool sizeKnown = false;
        std::uint64_t size = 0;    // the latest announced
        std::uint64_t current = 0; // in the file now
        std::uint64_t highest = 0; // the most it held
        bool ended = false;
        FileOutcome outcome = FileOutcome::Stopped;
    };

    void Recount();
    std::uint16_t PositionNow() const;

    std::vector<FileCount> m_files;
    bool m_begun = false; // BeginTransfers was called: the bar moves
    QueueFigures m_figures;
};

// The four words Query pushes: "BYTES_DONE BYTES_TOTAL FILES_DONE FILES_TOTAL", unsigned
// decimal numbers, BYTES_TOTAL "?" while the total is not known: "1048576 ? 2 10".
std::string QueryText(const QueueFigures& figures);

#endif
