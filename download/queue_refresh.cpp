#include "queue_refresh.h"

#include "message_format.h"
#include "progress_refresh.h"
#include "progress_text.h"
#include "string_ids.h"

namespace {

std::string Count(std::size_t count)
{
    return std::to_string(count);
}

// The bar and the caption; the whole percentage only of a bar that counts bytes.
void ShowBar(CQueueDisplay& display, QueueRefresh& refresh, const QueueFigures& figures)
{
    if (figures.barPosition == refresh.barPosition) {
        return;
    }
    refresh.barPosition = figures.barPosition;
    display.SetBarPosition(figures.barPosition);
    const int percent = figures.barPosition * 100 / kQueueBarTop;
    if (figures.barByBytes && percent != refresh.percent) {
        refresh.percent = percent;
        display.ShowPercentCaption(percent);
    }
}

void ShowFigures(CQueueDisplay& display, const QueueRefresh& refresh, const QueueFigures& figures,
                 std::uint32_t now)
{
    const std::uint64_t moved = figures.bytesMoved - refresh.startMoved;
    if (moved == 0) {
        return;
    }
    if (!figures.totalKnown) {
        display.ShowCopied(figures.bytesDone);
        return;
    }
    const std::uint64_t remaining =
        figures.bytesDone < figures.bytesTotal ? figures.bytesTotal - figures.bytesDone : 0;
    display.ShowTimeLeft(SecondsLeftAtAverage(now - refresh.startTicks, moved, remaining), figures.bytesDone,
                         figures.bytesTotal);
}

} // namespace

QueueRefresh StartQueueRefresh(std::uint32_t ticks, const QueueFigures& figures)
{
    QueueRefresh refresh;
    refresh.startTicks = refresh.lastUpdateTicks = ticks;
    refresh.startMoved = refresh.lastUpdateMoved = figures.bytesMoved;
    return refresh;
}

void UpdateQueueDisplay(CQueueDisplay& display, CTickSource& ticks, QueueRefresh& refresh, const QueueView& view)
{
    const QueueFigures& figures = view.figures;
    ShowBar(display, refresh, figures);
    if (view.currentFile != kNoFile && view.currentFile != refresh.currentFile) {
        refresh.currentFile = view.currentFile;
        display.ShowFileLine(view.currentFile + 1, figures.filesTotal, view.currentName);
    }
    const std::uint32_t now = ticks.ReadTickCount();
    const std::uint32_t interval = now - refresh.lastUpdateTicks;
    if (interval <= kRateRefreshIntervalMs) {
        return;
    }
    // interval is at least 1001 here.
    display.ShowTransferRate(static_cast<double>(figures.bytesMoved - refresh.lastUpdateMoved) /
                             static_cast<double>(interval));
    refresh.lastUpdateTicks = now;
    refresh.lastUpdateMoved = figures.bytesMoved;
    ShowFigures(display, refresh, figures, now);
}

std::string FormatFileLine(const CTextSource& texts, std::size_t number, std::size_t count, const std::string& name)
{
    const std::string place = FormatMessageText(texts.LoadText(IDS_QUEUE_FILE_NUMBER), Count(number), Count(count));
    return FormatMessageText(texts.LoadText(IDS_QUEUE_FILE_LINE), place, name);
}

std::string FormatQueueCaption(const CTextSource& texts, int percent, std::size_t files, const std::string& source)
{
    const std::string product =
        source.empty() ? FormatMessageText(texts.LoadText(IDS_QUEUE_FILES), Count(files)) : source;
    return FormatPercentCaption(texts, percent, product);
}

std::string FormatCopiedText(const CTextSource& texts, std::uint64_t bytesDone)
{
    return FormatMessageText(texts.LoadText(IDS_QUEUE_COPIED), FormatSizeText(texts, bytesDone));
}

std::string FormatPageStatus(const CTextSource& texts, const std::string& fileLine, const std::string& timeLeft,
                             const std::string& rate)
{
    if (timeLeft.empty() || rate.empty()) {
        return fileLine;
    }
    const std::string figures = FormatMessageText(texts.LoadText(IDS_QUEUE_PAGE_FIGURES), timeLeft, rate);
    return FormatMessageText(texts.LoadText(IDS_QUEUE_PAGE_STATUS), fileLine, figures);
}
