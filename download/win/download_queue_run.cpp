// The download queue's runner threads: each takes one thing at a time from the schedule (a
// file to size, the disk check, a file to transfer), does it outside the lock and reports.
#include "download_queue.h"

#include "download_queue_files.h"
#include "queue_disk.h"
#include "queue_sessions.h"
#include "queue_sizing.h"
#include "queue_transfer.h"
#include "queue_volumes.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "transport_factory.h"

#include <memory>

namespace {

// The sizing requests show nothing: the display says "Getting file information" meanwhile.
class CNoEvents : public CTransportEvents {
public:
    void ShowConnectionStatus(UINT, const std::string&) override {}
};

std::uint64_t FileSizeOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data)) {
        return 0;
    }
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

} // namespace

// What one file's transfer reports, into the queue under its lock.
class CDownloadQueue::CFileEvents : public CQueueTransferEvents {
public:
    CFileEvents(CDownloadQueue& queue, std::size_t file) : m_queue(queue), m_file(file) {}

    HWND CredentialsOwner() override
    {
        CCriticalSectionLock lock(m_queue.m_lock);
        return m_queue.m_credentialsOwner;
    }
    void ShowStatusText(const std::string& text) override
    {
        CCriticalSectionLock lock(m_queue.m_lock);
        m_queue.m_files[m_file].statusText = text;
    }
    void FileAnnounced(std::uint64_t size) override
    {
        CCriticalSectionLock lock(m_queue.m_lock);
        m_queue.m_progress->FileAnnounced(m_file, size);
    }
    void FileProgress(std::uint64_t bytesInFile) override
    {
        CCriticalSectionLock lock(m_queue.m_lock);
        m_queue.m_progress->FileProgress(m_file, bytesInFile);
    }

private:
    CDownloadQueue& m_queue;
    const std::size_t m_file;
};

unsigned __stdcall CDownloadQueue::RunnerProc(void* queue)
{
    auto* self = static_cast<CDownloadQueue*>(queue);
    self->RunFiles();
    self->RunnerEnded();
    return 0;
}

void CDownloadQueue::RunFiles()
{
    for (;;) {
        std::size_t file = kNoFile;
        switch (TakeWork(file)) {
        case Work::None:
            return;
        case Work::Size:
            SizeFile(file);
            break;
        case Work::DiskCheck:
            CheckDisk();
            break;
        case Work::Transfer:
            TransferFile(file);
            break;
        }
    }
}

CDownloadQueue::Work CDownloadQueue::TakeWork(std::size_t& file)
{
    CCriticalSectionLock lock(m_lock);
    for (;;) {
        if (m_schedule->End() != QueueEnd::Running) {
            return Work::None;
        }
        std::vector<std::size_t> next = m_schedule->NextToSize(1);
        if (!next.empty()) {
            file = next[0];
            return Work::Size;
        }
        if (m_schedule->SizingOver() && !m_diskCheckTaken) {
            m_diskCheckTaken = true;
            return Work::DiskCheck;
        }
        next = m_schedule->NextToTransfer(1);
        if (!next.empty()) {
            file = next[0];
            if (!m_transfersBegun) {
                m_transfersBegun = true;
                m_progress->BeginTransfers();
            }
            return Work::Transfer;
        }
        m_changed.Sleep(m_lock);
    }
}

// Sizing never fails a file: whatever goes wrong leaves its size unknown.
void CDownloadQueue::SizeFile(std::size_t file)
{
    SizeVerdict verdict;
    try {
        const QueueFile& added = m_files[file].file; // not changed while the queue runs
        CNoEvents events;
        const std::unique_ptr<CTransport> transport = CreateTransport(
            0, events, m_abort.get(), SilenceLimitMs(m_options.start.call), &m_sessions->Shared());
        if (transport->OpenSession(m_options.agent).ending == Ending::Completed) {
            verdict = SizeQueueFile(*transport, added.url, added.options.headerLines);
        }
        transport->Close();
    } catch (...) {
        verdict = SizeVerdict();
    }
    CCriticalSectionLock lock(m_lock);
    FileRecord& record = m_files[file];
    record.sizeKnown = verdict.kind == SizeVerdict::Known;
    record.size = record.sizeKnown ? verdict.size : 0;
    m_progress->SetSize(file, record.sizeKnown, record.size);
    m_schedule->Sized(file);
    ReportEnds();
    m_changed.WakeAll();
}

// Each file waiting needs its whole size on its destination's volume (queue_disk.h); a
// volume that does not fit fails its files before any body.
void CDownloadQueue::CheckDisk()
{
    std::vector<std::string> destinations;
    std::vector<FileNeed> needs;
    {
        CCriticalSectionLock lock(m_lock);
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            destinations.push_back(m_files[i].file.destination);
            FileNeed need;
            need.sizeKnown = m_schedule->Statuses()[i].state == EntryState::Waiting && m_files[i].sizeKnown;
            need.size = need.sizeKnown ? m_files[i].size : 0;
            needs.push_back(need);
        }
    }
    DestinationVolumes found;
    try {
        found = FindDestinationVolumes(destinations);
    } catch (...) {
        found = DestinationVolumes();
    }
    // A destination whose volume cannot be told is past the volumes: it counts nowhere.
    for (std::size_t i = 0; i < needs.size(); ++i) {
        needs[i].volume = i < found.volumeOf.size() ? found.volumeOf[i] : kNoVolume;
    }
    const std::vector<VolumeVerdict> verdicts = CheckDiskSpace(found.volumes, needs);
    CCriticalSectionLock lock(m_lock);
    for (std::size_t i = 0; i < needs.size(); ++i) {
        const std::size_t volume = needs[i].volume;
        if (needs[i].sizeKnown && volume < verdicts.size() && !verdicts[volume].fits) {
            EntryResult result;
            result.kind = ResultKind::Disk;
            result.code = kDiskFullCode;
            result.text = DiskSpaceText(*m_options.texts, found.volumes[volume], verdicts[volume]);
            m_schedule->FailBeforeTransfer(i, result);
        }
    }
    m_schedule->DiskChecked();
    ReportEnds();
    m_changed.WakeAll();
}

void CDownloadQueue::TransferFile(std::size_t file)
{
    const QueueFile& added = m_files[file].file; // not changed while the queue runs
    EntryResult result;
    std::uint64_t size = 0;
    try {
        CFileEvents events(*this, file);
        CQueueTransfer transfer(events, *m_options.texts, m_options.agent,
                                QueueTransferOptions(m_options.start.call, added.options), m_sessions->Shared());
        {
            CCriticalSectionLock lock(m_lock);
            m_files[file].transfer = &transfer;
            if (m_files[file].stopAsked) {
                transfer.Abort();
            }
        }
        result = transfer.Run(added.url, added.destination);
        {
            CCriticalSectionLock lock(m_lock);
            m_files[file].transfer = nullptr;
        }
        if (result.kind == ResultKind::Ok) {
            size = FileSizeOf(added.destination);
        }
    } catch (...) {
        CCriticalSectionLock lock(m_lock);
        m_files[file].transfer = nullptr;
        result = EntryResult();
        result.kind = ResultKind::File;
        result.text = m_options.texts->LoadText(IDS_DOWNLOAD_ERROR);
    }
    CCriticalSectionLock lock(m_lock);
    if (result.kind == ResultKind::Ok) {
        m_progress->FileProgress(file, size);
        m_files[file].done = true;
        m_files[file].doneSize = size;
    }
    StopFiles(m_schedule->TransferEnded(file, result));
    ReportEnds();
    m_changed.WakeAll();
}

void CDownloadQueue::StopFiles(const std::vector<std::size_t>& files)
{
    for (std::size_t file : files) {
        FileRecord& record = m_files[file];
        record.stopAsked = true;
        if (record.transfer != nullptr) {
            record.transfer->Abort();
        }
    }
}

void CDownloadQueue::RunnerEnded()
{
    CCriticalSectionLock lock(m_lock);
    if (--m_runnersLeft == 0) {
        ::SetEvent(m_ended.get());
    }
}
