// The download queue's face to its callers: the files, the start of a run, Cancel and what
// displays and results read. The runners' side is download_queue_run.cpp.
#include "download_queue.h"

#include "download_file.h"
#include "download_queue_files.h"
#include "queue_sessions.h"
#include "queue_size.h"
#include "decimal_number.h"
#include "message_format.h"
#include "string_ids.h"
#include "text_encoding.h"

#include <algorithm>
#include <utility>

namespace {

// The size of a file that is there already.
std::uint64_t FileSizeOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data)) {
        return 0;
    }
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

} // namespace

CDownloadQueue::CDownloadQueue()
    : m_abort(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_ended(::CreateEventW(nullptr, TRUE, TRUE, nullptr))
{
}

CDownloadQueue::~CDownloadQueue()
{
    Cancel();
    Wait();
}

bool CDownloadQueue::Add(QueueFile file)
{
    CCriticalSectionLock lock(m_lock);
    if (m_runnersLeft != 0) {
        return false;
    }
    FileRecord record;
    record.host = HostKey(file.url);
    record.file = std::move(file);
    m_files.push_back(std::move(record));
    return true;
}

bool CDownloadQueue::Clear()
{
    CCriticalSectionLock lock(m_lock);
    if (m_runnersLeft != 0) {
        return false;
    }
    m_files.clear();
    m_schedule.reset();
    m_progress.reset();
    return true;
}

std::size_t CDownloadQueue::Count() const
{
    CCriticalSectionLock lock(m_lock);
    return m_files.size();
}

std::string CDownloadQueue::ShownName(std::size_t file) const
{
    CCriticalSectionLock lock(m_lock);
    return file < m_files.size() ? ShownFileName(m_files[file].file.destination) : std::string();
}

bool CDownloadQueue::Start(const QueueRunOptions& options)
{
    bool callerRuns = false;
    return Launch(options, false, callerRuns);
}

bool CDownloadQueue::RunHere(const QueueRunOptions& options)
{
    bool callerRuns = false;
    if (!Launch(options, true, callerRuns)) {
        return false;
    }
    if (callerRuns) {
        RunFiles();
        RunnerEnded();
    }
    Wait();
    return true;
}

bool CDownloadQueue::Launch(const QueueRunOptions& options, bool callerMayRun, bool& callerRuns)
{
    Wait(); // the runners of a run that has ended may still be returning
    CCriticalSectionLock lock(m_lock);
    PrepareRun(options);
    if (m_schedule->End() != QueueEnd::Running) {
        ::SetEvent(m_ended.get());
        return true;
    }
    m_sessions.reset(new CQueueSessions);
    bool started = m_sessions->Open(options.agent);
    const unsigned parallel = std::min(std::max(options.start.parallel, 1u), kMaxParallel);
    const std::size_t runners = std::min<std::size_t>(parallel, m_files.size()) - (callerMayRun ? 1 : 0);
    for (std::size_t i = 0; started && i < runners; ++i) {
        std::unique_ptr<CWinThread> thread = CWinThread::CreateSuspended(&CDownloadQueue::RunnerProc, this);
        if (!thread) {
            break;
        }
        m_runners.push_back(std::move(thread));
    }
    started = started && (callerMayRun || !m_runners.empty());
    if (!started) {
        FailRun(FormatMessageText(options.texts->LoadText(IDS_DOWNLOAD_ERROR),
                                  DecimalText(static_cast<std::int32_t>(::GetLastError()))));
        m_runners.clear();
        return false;
    }
    callerRuns = callerMayRun;
    m_runnersLeft = static_cast<unsigned>(m_runners.size()) + (callerMayRun ? 1 : 0);
    for (const auto& runner : m_runners) {
        runner->Resume();
    }
    return true;
}

// Under the lock: a new schedule and progress, in which a file done before, or there with
// its hash, is there; one with /size waits for its turn; the others are to be sized.
void CDownloadQueue::PrepareRun(const QueueRunOptions& options)
{
    m_options = options;
    m_credentialsOwner = options.credentialsOwner;
    std::vector<std::string> hosts;
    for (const FileRecord& record : m_files) {
        hosts.push_back(record.host);
    }
    const unsigned parallel = std::min(std::max(options.start.parallel, 1u), kMaxParallel);
    m_schedule.reset(new CQueueSchedule(hosts, parallel, options.start.continueOnFailure));
    m_progress.reset(new CQueueProgress(m_files.size()));
    m_diskCheckTaken = m_transfersBegun = false;
    ::ResetEvent(m_abort.get());
    ::ResetEvent(m_ended.get());
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        FileRecord& record = m_files[i];
        record.endReported = record.stopAsked = false;
        record.statusText.clear();
        const QueueFile& file = record.file;
        const bool there = record.done || (!file.options.sha256.empty() &&
                                           FileHasSha256(WideFromUtf8(file.destination), file.options.sha256));
        switch (there ? SizingStart::AlreadyThere : StartSizing(false, file.sizeGiven)) {
        case SizingStart::AlreadyThere:
            if (!record.done) {
                record.done = true;
                record.doneSize = FileSizeOf(file.destination);
            }
            m_schedule->MarkThere(i);
            m_progress->FileThere(i, record.doneSize);
            record.endReported = true;
            break;
        case SizingStart::Given:
            record.sizeKnown = true;
            record.size = file.size;
            m_schedule->MarkSizeGiven(i);
            m_progress->SetSize(i, true, file.size);
            break;
        case SizingStart::AskHead:
            record.sizeKnown = false;
            break;
        }
    }
}

// A run that cannot begin: every file not there fails with the reason, before any request.
void CDownloadQueue::FailRun(const std::string& text)
{
    EntryResult result;
    result.kind = ResultKind::File;
    result.text = text;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        if (m_schedule->Statuses()[i].state == EntryState::NotStarted) {
            m_schedule->MarkSizeGiven(i);
        }
    }
    m_schedule->DiskChecked();
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        m_schedule->FailBeforeTransfer(i, result);
    }
    ReportEnds();
    ::SetEvent(m_ended.get());
}

bool CDownloadQueue::Running() const
{
    CCriticalSectionLock lock(m_lock);
    return m_runnersLeft != 0;
}

void CDownloadQueue::Cancel()
{
    CCriticalSectionLock lock(m_lock);
    if (!m_schedule || m_schedule->End() != QueueEnd::Running) {
        return;
    }
    ::SetEvent(m_abort.get());
    StopFiles(m_schedule->Cancel());
    ReportEnds();
    m_changed.WakeAll();
}

void CDownloadQueue::SetCredentialsOwner(HWND owner)
{
    CCriticalSectionLock lock(m_lock);
    m_credentialsOwner = owner;
}

void CDownloadQueue::Wait()
{
    ::WaitForSingleObject(m_ended.get(), INFINITE);
    for (const auto& runner : m_runners) {
        runner->WaitForEnd();
    }
    m_runners.clear();
}

QueueSnapshot CDownloadQueue::View() const
{
    CCriticalSectionLock lock(m_lock);
    QueueSnapshot snapshot;
    if (!m_schedule) {
        snapshot.view.figures.filesTotal = m_files.size();
        snapshot.end = m_files.empty() ? QueueEnd::Ok : QueueEnd::Running;
        return snapshot;
    }
    snapshot.view.figures = m_progress->Figures();
    snapshot.view.currentFile = m_schedule->CurrentFile();
    if (snapshot.view.currentFile != kNoFile) {
        const FileRecord& current = m_files[snapshot.view.currentFile];
        snapshot.view.currentName = ShownFileName(current.file.destination);
        snapshot.statusText = current.statusText;
    }
    snapshot.sizing = !m_schedule->SizingOver();
    snapshot.end = m_schedule->End();
    return snapshot;
}

QueueEnd CDownloadQueue::End() const
{
    return View().end;
}

EntryStatus CDownloadQueue::Status(std::size_t file) const
{
    CCriticalSectionLock lock(m_lock);
    return m_schedule && file < m_schedule->Statuses().size() ? m_schedule->Statuses()[file] : EntryStatus();
}

QueueFigures CDownloadQueue::Figures() const
{
    return View().view.figures;
}

std::string CDownloadQueue::ResultText(const QueueResultForm& form) const
{
    CCriticalSectionLock lock(m_lock);
    std::vector<std::string> names;
    for (const FileRecord& record : m_files) {
        names.push_back(ShownFileName(record.file.destination));
    }
    const std::vector<EntryStatus> statuses =
        m_schedule ? m_schedule->Statuses() : std::vector<EntryStatus>(m_files.size());
    const QueueEnd end = m_schedule ? m_schedule->End() : (m_files.empty() ? QueueEnd::Ok : QueueEnd::Running);
    return QueueResultText(*m_options.texts, statuses, names, end, form);
}

void CDownloadQueue::ReportEnds()
{
    const std::vector<EntryStatus>& statuses = m_schedule->Statuses();
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        FileRecord& record = m_files[i];
        if (record.endReported || !IsEndState(statuses[i].state)) {
            continue;
        }
        record.endReported = true;
        FileOutcome outcome = FileOutcome::Stopped;
        if (statuses[i].state == EntryState::Done) {
            outcome = FileOutcome::Complete;
        } else if (statuses[i].state == EntryState::Failed) {
            outcome = FileOutcome::Failed;
        }
        m_progress->FileEnded(i, outcome);
    }
}
