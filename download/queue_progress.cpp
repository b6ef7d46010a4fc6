#include "queue_progress.h"

#include <algorithm>

CQueueProgress::CQueueProgress(std::size_t files) : m_files(files)
{
    Recount();
}

void CQueueProgress::SetSize(std::size_t file, bool known, std::uint64_t size)
{
    m_files[file].sizeKnown = known;
    m_files[file].size = known ? size : 0;
    Recount();
}

void CQueueProgress::FileThere(std::size_t file, std::uint64_t size)
{
    FileCount& count = m_files[file];
    count.sizeKnown = true;
    count.size = count.current = count.highest = size;
    count.ended = true;
    count.outcome = FileOutcome::Complete;
    Recount();
}

void CQueueProgress::BeginTransfers()
{
    m_figures.barByBytes = std::all_of(m_files.begin(), m_files.end(),
                                       [](const FileCount& count) { return count.ended || count.sizeKnown; });
    m_begun = true;
    Recount();
}

void CQueueProgress::FileAnnounced(std::size_t file, std::uint64_t size)
{
    SetSize(file, true, size);
}

void CQueueProgress::FileProgress(std::size_t file, std::uint64_t bytesInFile)
{
    FileCount& count = m_files[file];
    // Fewer bytes than before: the try started the file over, from its first byte.
    m_figures.bytesMoved += bytesInFile >= count.current ? bytesInFile - count.current : bytesInFile;
    count.current = bytesInFile;
    count.highest = std::max(count.highest, bytesInFile);
    Recount();
}

void CQueueProgress::FileEnded(std::size_t file, FileOutcome outcome)
{
    FileCount& count = m_files[file];
    count.ended = true;
    count.outcome = outcome;
    if (outcome == FileOutcome::Complete) {
        // The file as it is: an earlier try that held more (another mirror's file) no longer counts.
        count.sizeKnown = true;
        count.size = count.highest = count.current;
    }
    Recount();
}

void CQueueProgress::Recount()
{
    QueueFigures& figures = m_figures;
    figures.bytesDone = 0;
    figures.bytesTotal = 0;
    figures.totalKnown = true;
    figures.filesDone = 0;
    figures.filesTotal = m_files.size();
    bool everythingDone = true;
    for (const FileCount& count : m_files) {
        figures.bytesDone += count.highest;
        // A file that ended, but for Cancel, is what it holds; one stopped still has the rest to do.
        const bool over = count.ended && count.outcome != FileOutcome::Stopped;
        figures.bytesTotal += over ? count.highest : std::max(count.size, count.highest);
        figures.totalKnown = figures.totalKnown && (count.ended || count.sizeKnown);
        figures.filesDone += count.ended ? 1 : 0;
        everythingDone = everythingDone && count.ended && count.outcome != FileOutcome::Stopped;
    }
    if (!figures.totalKnown) {
        figures.bytesTotal = 0;
    }
    if (everythingDone) {
        figures.barPosition = kQueueBarTop;
    } else if (m_begun) {
        figures.barPosition = std::max(figures.barPosition, std::min<std::uint16_t>(PositionNow(), kQueueBarTop - 1));
    }
}

std::uint16_t CQueueProgress::PositionNow() const
{
    double share = 0.0;
    if (m_figures.barByBytes) {
        // totalKnown holds: every file not ended had its size when the bar began to count bytes.
        share = m_figures.bytesTotal == 0 ? 0.0
                                          : static_cast<double>(m_figures.bytesDone) /
                                                static_cast<double>(m_figures.bytesTotal);
    } else if (!m_files.empty()) {
        for (const FileCount& count : m_files) {
            if (count.ended && count.outcome != FileOutcome::Stopped) {
                share += 1.0;
            } else if (count.sizeKnown && count.size != 0) {
                share += std::min(1.0, static_cast<double>(count.highest) / static_cast<double>(count.size));
            }
        }
        share /= static_cast<double>(m_files.size());
    }
    // share is at most 1.0: done bytes never pass the total, which holds them.
    return static_cast<std::uint16_t>(std::min(1.0, share) * kQueueBarTop);
}

std::string QueryText(const QueueFigures& figures)
{
    return std::to_string(figures.bytesDone) + ' ' +
           (figures.totalKnown ? std::to_string(figures.bytesTotal) : std::string("?")) + ' ' +
           std::to_string(figures.filesDone) + ' ' + std::to_string(figures.filesTotal);
}
