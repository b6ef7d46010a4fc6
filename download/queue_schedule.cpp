#include "queue_schedule.h"

#include <utility>

namespace {

bool IsRunning(EntryState state)
{
    return state == EntryState::Sizing || state == EntryState::Transferring;
}

EntryResult ResultOfKind(ResultKind kind)
{
    EntryResult result;
    result.kind = kind;
    return result;
}

} // namespace

CQueueSchedule::CQueueSchedule(std::vector<std::string> hosts, unsigned parallel, bool continueOnFailure)
    : m_hostOf(hosts.size()), m_statuses(hosts.size()), m_runningByHost(hosts.size()),
      m_parallel(parallel == 0 ? 1 : parallel), m_continue(continueOnFailure)
{
    std::vector<std::size_t> firstOfHost; // a queue has a few hosts, each looked up by its first file
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        m_hostOf[i] = i;
        for (std::size_t first : firstOfHost) {
            if (hosts[first] == hosts[i]) {
                m_hostOf[i] = first;
                break;
            }
        }
        if (m_hostOf[i] == i) {
            firstOfHost.push_back(i);
        }
    }
}

bool CQueueSchedule::Move(std::size_t file, EntryState to)
{
    EntryStatus& status = m_statuses[file];
    if (!IsAllowedTransition(status.state, to)) {
        return false;
    }
    if (IsRunning(status.state)) {
        --m_runningByHost[m_hostOf[file]];
    }
    if (IsRunning(to)) {
        ++m_runningByHost[m_hostOf[file]];
    }
    status.state = to;
    return true;
}

void CQueueSchedule::MarkThere(std::size_t file)
{
    if (Move(file, EntryState::Done)) {
        m_statuses[file].result = ResultOfKind(ResultKind::Ok);
    }
}

void CQueueSchedule::MarkSizeGiven(std::size_t file)
{
    Move(file, EntryState::Waiting);
}

std::vector<std::size_t> CQueueSchedule::FilesIn(EntryState state) const
{
    std::vector<std::size_t> files;
    for (std::size_t i = 0; i < m_statuses.size(); ++i) {
        if (m_statuses[i].state == state) {
            files.push_back(i);
        }
    }
    return files;
}

std::vector<std::size_t> CQueueSchedule::Pick(EntryState ready, EntryState running, std::size_t most)
{
    std::vector<std::size_t> picked;
    std::size_t runningCount = FilesIn(running).size();
    while (!m_cancelled && !m_stopped && runningCount < m_parallel && picked.size() < most) {
        std::size_t choice = kNoFile;
        for (std::size_t i = 0; i < m_statuses.size(); ++i) {
            if (m_statuses[i].state != ready) {
                continue;
            }
            if (choice == kNoFile) {
                choice = i;
            }
            if (m_runningByHost[m_hostOf[i]] == 0) {
                choice = i;
                break;
            }
        }
        if (choice == kNoFile) {
            break;
        }
        Move(choice, running);
        picked.push_back(choice);
        ++runningCount;
    }
    return picked;
}

std::vector<std::size_t> CQueueSchedule::NextToSize(std::size_t most)
{
    return Pick(EntryState::NotStarted, EntryState::Sizing, most);
}

void CQueueSchedule::Sized(std::size_t file)
{
    if (Move(file, m_cancelled ? EntryState::Cancelled : EntryState::Waiting) && m_cancelled) {
        m_statuses[file].result = ResultOfKind(ResultKind::Cancelled);
    }
}

bool CQueueSchedule::SizingOver() const
{
    for (const EntryStatus& status : m_statuses) {
        if (status.state == EntryState::NotStarted || status.state == EntryState::Sizing) {
            return false;
        }
    }
    return true;
}

void CQueueSchedule::FailBeforeTransfer(std::size_t file, EntryResult result)
{
    if (!Move(file, EntryState::Failed)) {
        return;
    }
    m_statuses[file].result = std::move(result);
    if (!m_continue) {
        Stop();
    }
}

void CQueueSchedule::DiskChecked()
{
    m_diskChecked = true;
}

std::vector<std::size_t> CQueueSchedule::NextToTransfer(std::size_t most)
{
    if (!m_diskChecked || !SizingOver()) {
        return std::vector<std::size_t>();
    }
    return Pick(EntryState::Waiting, EntryState::Transferring, most);
}

std::vector<std::size_t> CQueueSchedule::TransferEnded(std::size_t file, EntryResult result)
{
    // A file stopped by Cancel or by another's failure ends Cancelled, whatever broke as it
    // stopped; only a complete file is more than that.
    const bool stopping = m_cancelled || m_stopped;
    if (result.kind != ResultKind::Ok && (stopping || result.kind == ResultKind::Cancelled)) {
        result = ResultOfKind(ResultKind::Cancelled);
    }
    const EntryState end = result.kind == ResultKind::Ok          ? EntryState::Done
                           : result.kind == ResultKind::Cancelled ? EntryState::Cancelled
                                                                  : EntryState::Failed;
    if (!Move(file, end)) {
        return std::vector<std::size_t>();
    }
    m_statuses[file].result = std::move(result);
    if (end != EntryState::Failed || m_continue) {
        return std::vector<std::size_t>();
    }
    Stop();
    return FilesIn(EntryState::Transferring);
}

void CQueueSchedule::Stop()
{
    m_stopped = true;
    for (std::size_t i = 0; i < m_statuses.size(); ++i) {
        const EntryState state = m_statuses[i].state;
        if (state == EntryState::NotStarted || state == EntryState::Waiting) {
            Move(i, EntryState::Skipped);
            m_statuses[i].result = ResultOfKind(ResultKind::Skipped);
        }
    }
}

std::vector<std::size_t> CQueueSchedule::Cancel()
{
    std::vector<std::size_t> running;
    // A queue that has ended keeps its end (leaving the installer cancels whatever is there).
    if (End() != QueueEnd::Running) {
        return running;
    }
    m_cancelled = true;
    for (std::size_t i = 0; i < m_statuses.size(); ++i) {
        const EntryState state = m_statuses[i].state;
        if (IsRunning(state)) {
            running.push_back(i);
        } else if (!IsEndState(state)) {
            Move(i, EntryState::Cancelled);
            m_statuses[i].result = ResultOfKind(ResultKind::Cancelled);
        }
    }
    return running;
}

void CQueueSchedule::Restart()
{
    for (std::size_t i = 0; i < m_statuses.size(); ++i) {
        if (Move(i, EntryState::NotStarted)) {
            m_statuses[i].result = EntryResult();
        }
    }
    m_diskChecked = m_stopped = m_cancelled = false;
}

QueueEnd CQueueSchedule::End() const
{
    bool failed = false;
    for (const EntryStatus& status : m_statuses) {
        if (!IsEndState(status.state)) {
            return QueueEnd::Running;
        }
        failed = failed || status.state == EntryState::Failed;
    }
    if (m_cancelled) {
        return QueueEnd::Cancelled;
    }
    return failed ? QueueEnd::Failed : QueueEnd::Ok;
}

std::size_t CQueueSchedule::CurrentFile() const
{
    for (std::size_t i = 0; i < m_statuses.size(); ++i) {
        if (m_statuses[i].state == EntryState::Transferring) {
            return i;
        }
    }
    return kNoFile;
}
