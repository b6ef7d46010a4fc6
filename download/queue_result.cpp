#include "queue_result.h"

#include "message_format.h"
#include "string_ids.h"

namespace {

// The word of a result that has one, in its plain form.
const char* PlainWord(ResultKind kind)
{
    switch (kind) {
    case ResultKind::Ok:
        return "OK";
    case ResultKind::Cancelled:
        return "Cancelled";
    case ResultKind::Skipped:
        return "Skipped";
    case ResultKind::Pending:
        return "Pending";
    default:
        return nullptr;
    }
}

std::string ResultText(const EntryResult& result, bool kindWords)
{
    if (kindWords) {
        return ResultKindText(result.kind, result.code);
    }
    const char* word = PlainWord(result.kind);
    return word != nullptr ? std::string(word) : result.text;
}

// "2 of 10 files failed: " followed by `entries`.
std::string FailureList(const CTextSource& texts, std::size_t failed, std::size_t files, const std::string& entries)
{
    const std::string count =
        FormatMessageText(texts.LoadText(IDS_QUEUE_FILE_NUMBER), std::to_string(failed), std::to_string(files));
    return FormatMessageText(texts.LoadText(IDS_QUEUE_FAILED), count, entries);
}

// Every failure in the order added, as many as the length allows, the rest counted.
std::string ListedFailures(const CTextSource& texts, const std::vector<EntryStatus>& statuses,
                           const std::vector<std::string>& names, std::size_t maxLength)
{
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        if (statuses[i].state == EntryState::Failed) {
            entries.push_back(FormatMessageText(texts.LoadText(IDS_URL_FAILURE), names[i], statuses[i].result.text));
        }
    }
    const std::string more = texts.LoadText(IDS_QUEUE_MORE_FAILURES);
    const auto tail = [&](std::size_t rest) { return FormatMessageText(more, std::to_string(rest)); };
    std::string listed;
    std::size_t shown = 0;
    for (; shown < entries.size(); ++shown) {
        std::string longer = listed.empty() ? entries[shown] : listed + "; " + entries[shown];
        const std::size_t rest = entries.size() - shown - 1;
        const std::string whole =
            FailureList(texts, entries.size(), statuses.size(), rest == 0 ? longer : longer + "; " + tail(rest));
        if (whole.size() > maxLength) {
            break;
        }
        listed = std::move(longer);
    }
    if (shown < entries.size()) {
        listed += (listed.empty() ? "" : "; ") + tail(entries.size() - shown);
    }
    return FailureList(texts, entries.size(), statuses.size(), listed);
}

} // namespace

std::string EntryResultText(const EntryStatus& status, bool kindWords)
{
    if (!IsEndState(status.state)) {
        return ResultText(EntryResult(), kindWords);
    }
    return ResultText(status.result, kindWords);
}

std::string QueueResultText(const CTextSource& texts, const std::vector<EntryStatus>& statuses,
                            const std::vector<std::string>& names, QueueEnd end, const QueueResultForm& form)
{
    EntryResult result;
    switch (end) {
    case QueueEnd::Running:
        result.kind = ResultKind::Pending;
        return ResultText(result, form.kindWords);
    case QueueEnd::Ok:
        result.kind = ResultKind::Ok;
        return ResultText(result, form.kindWords);
    case QueueEnd::Cancelled:
        result.kind = ResultKind::Cancelled;
        return ResultText(result, form.kindWords);
    case QueueEnd::Failed:
        break;
    }
    if (form.continueOnFailure && !form.kindWords) {
        return ListedFailures(texts, statuses, names, form.maxLength);
    }
    for (const EntryStatus& status : statuses) {
        if (status.state == EntryState::Failed) {
            return ResultText(status.result, form.kindWords);
        }
    }
    return std::string();
}
