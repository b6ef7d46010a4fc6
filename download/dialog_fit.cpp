#include "dialog_fit.h"

#include "message_format.h"
#include "progress_text.h"
#include "string_ids.h"

#include <algorithm>
#include <cstdint>

DialogPlaces FitDialogToTexts(const DialogPlaces& base, const DialogTextWidths& widths, int maxClientWidth)
{
    DialogPlaces fit = base;
    std::array<FitRect, kDialogControls>& places = fit.controls;
    const std::array<FitRect, kDialogControls>& was = base.controls;
    const int margin = base.clientWidth - was[kStatusLine].Right();
    const int gap = std::min(was[kTimeLeftValue].left - was[kTimeLeftLabel].Right(),
                             was[kRateValue].left - was[kRateLabel].Right());
    for (const DialogControl grows : {kTimeLeftLabel, kRateLabel, kCancelButton}) {
        places[grows].width = std::max(was[grows].width, widths[grows]);
    }
    // One shift for both values, so that their column stays as the template aligns it.
    const int shift = std::max({0, places[kTimeLeftLabel].Right() + gap - was[kTimeLeftValue].left,
                                places[kRateLabel].Right() + gap - was[kRateValue].left});
    places[kTimeLeftValue].left += shift;
    places[kRateValue].left += shift;

    int contentRight = places[kStatusLine].left + places[kCancelButton].width;
    for (const DialogControl control : {kStatusLine, kSourceLine, kTimeLeftValue, kRateValue}) {
        contentRight = std::max(contentRight, places[control].left + std::max(widths[control], was[control].width));
    }
    const int wanted = std::max(base.clientWidth, contentRight + margin);
    fit.clientWidth = std::max(base.clientWidth, std::min(wanted, maxClientWidth));

    for (const DialogControl spans : {kStatusLine, kSourceLine, kProgressBar, kTimeLeftValue, kRateValue}) {
        places[spans].width = std::max(0, fit.clientWidth - margin - places[spans].left);
    }
    places[kCancelButton].left = fit.clientWidth - margin - places[kCancelButton].width;
    return fit;
}

namespace {

// What fills a status text's placeholder.
enum class SampleArgument { None, Host, Address, Seconds };

struct StatusSample {
    unsigned id;
    SampleArgument argument;
};

const StatusSample kStatusSamples[] = {
    {IDS_RESOLVING_NAME, SampleArgument::Host},     {IDS_RESOLVED_NAME, SampleArgument::Address},
    {IDS_CONNECTING_TO, SampleArgument::Address},   {IDS_CONNECTED_TO, SampleArgument::Address},
    {IDS_REDIRECTING_TO, SampleArgument::Host},     {IDS_RETRYING, SampleArgument::Seconds},
    {IDS_GETTING_FILE_INFO, SampleArgument::None},  {IDS_RETRIEVING_FILE, SampleArgument::None},
    {IDS_ABORTING, SampleArgument::None},
};

} // namespace

void ForEachShownText(const CTextSource& texts, const std::string& host,
                      void (*shown)(void* context, DialogControl control, const std::string& text), void* context)
{
    for (const StatusSample& sample : kStatusSamples) {
        const char* const arguments[] = {"", host.c_str(), "255.255.255.255", "30"};
        shown(context, kStatusLine,
              FormatMessageText(texts.LoadText(sample.id), arguments[static_cast<int>(sample.argument)]));
    }
    // "9 min 59 sec (9.99 MB of 99.99 MB copied)": the numbers of a sizeable download, as
    // wide as the template's value label holds in English. Far longer ones are cut, as in
    // the template.
    const std::uint64_t kMB = 1048576;
    shown(context, kTimeLeftValue, FormatTimeLeftText(texts, 9 * 60 + 59, kMB * 999 / 100, kMB * 9999 / 100));
    for (const double rate : {0.999, 9.99, 99999.0}) {
        shown(context, kRateValue, FormatRateText(texts, rate));
    }
}
