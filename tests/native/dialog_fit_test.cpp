// How the download dialog grows to fit its texts, as a table of text widths against the
// template's places (pixels at 96 dots per inch with the template's font: 1 dialog unit is
// 1.5 pixels across), and the sample texts it measures.
#include "builtin_text_source.h"
#include "dialog_fit.h"
#include "text_table.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The template, as the dialog manager places it at that size.
DialogPlaces Template()
{
    DialogPlaces places;
    places.clientWidth = 342;
    places.controls[kStatusLine] = {10, 76, 321, 13};
    places.controls[kSourceLine] = {10, 97, 321, 13};
    places.controls[kProgressBar] = {10, 120, 321, 16};
    places.controls[kTimeLeftLabel] = {10, 147, 90, 13};
    places.controls[kTimeLeftValue] = {118, 147, 213, 13};
    places.controls[kRateLabel] = {10, 169, 65, 13};
    places.controls[kRateValue] = {120, 169, 211, 13};
    places.controls[kCancelButton] = {256, 198, 75, 23};
    return places;
}

// The English texts' widths in the template's font.
DialogTextWidths EnglishWidths()
{
    return {211, 281, 0, 88, 206, 63, 77, 45};
}

struct FitCase {
    const char* label;
    DialogTextWidths widths;
    int maxClientWidth;
    // The places that come of it; the spanning controls and the values reach the right
    // margin, and every row keeps its top and height.
    int clientWidth;
    int timeLeftLabelWidth, valueShift, cancelLeft, cancelWidth;
};

class FitToTexts : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToTexts, GrowsOnlyWhereATextWouldBeCut)
{
    const FitCase& c = GetParam();
    const DialogPlaces base = Template();
    const DialogPlaces fit = FitDialogToTexts(base, c.widths, c.maxClientWidth);
    const int margin = base.clientWidth - base.controls[kStatusLine].Right();

    EXPECT_EQ(fit.clientWidth, c.clientWidth);
    EXPECT_EQ(fit.controls[kTimeLeftLabel].width, c.timeLeftLabelWidth);
    for (const DialogControl value : {kTimeLeftValue, kRateValue}) {
        EXPECT_EQ(fit.controls[value].left, base.controls[value].left + c.valueShift) << value;
        EXPECT_EQ(fit.controls[value].Right(), fit.clientWidth - margin) << value;
    }
    for (const DialogControl spanning : {kStatusLine, kSourceLine, kProgressBar}) {
        EXPECT_EQ(fit.controls[spanning].left, base.controls[spanning].left) << spanning;
        EXPECT_EQ(fit.controls[spanning].Right(), fit.clientWidth - margin) << spanning;
    }
    EXPECT_EQ(fit.controls[kCancelButton].left, c.cancelLeft);
    EXPECT_EQ(fit.controls[kCancelButton].width, c.cancelWidth);
    for (int i = 0; i < kDialogControls; ++i) {
        EXPECT_EQ(fit.controls[i].top, base.controls[i].top) << i;
        EXPECT_EQ(fit.controls[i].height, base.controls[i].height) << i;
    }
}

DialogTextWidths With(DialogControl control, int width)
{
    DialogTextWidths widths = EnglishWidths();
    widths[control] = width;
    return widths;
}

INSTANTIATE_TEST_SUITE_P(
    Widths, FitToTexts,
    ::testing::Values(
        // Every text fits: the template, unchanged.
        FitCase{"EnglishFits", EnglishWidths(), 1000, 342, 90, 0, 256, 75},
        // A wider font's "Estimated time left:": the label widens, the values move right
        // behind it by as much, keeping the template's least gap (18 pixels), and the
        // dialog widens by as much, since the values keep their width.
        FitCase{"LongerFixedLabel", With(kTimeLeftLabel, 100), 1000, 352, 100, 10, 266, 75},
        // A longer rate label: its own gap (45 pixels) takes it, nothing moves.
        FitCase{"RateLabelWithinItsGap", With(kRateLabel, 90), 1000, 342, 90, 0, 256, 75},
        FitCase{"LongerRateLabel", With(kRateLabel, 100), 1000, 350, 90, 8, 264, 75},
        // A long status or source line, a long value: the dialog widens to hold it.
        FitCase{"LongerStatusLine", With(kStatusLine, 400), 1000, 421, 90, 0, 335, 75},
        FitCase{"LongerSourceLine", With(kSourceLine, 350), 1000, 371, 90, 0, 285, 75},
        FitCase{"LongerTimeLeft", With(kTimeLeftValue, 250), 1000, 379, 90, 0, 293, 75},
        // A longer button text: the button widens to the left, at the right margin.
        FitCase{"LongerCancel", With(kCancelButton, 90), 1000, 342, 90, 0, 241, 90},
        // No wider than the screen allows; what does not fit then is cut.
        FitCase{"CappedByTheScreen", With(kSourceLine, 900), 500, 500, 90, 0, 414, 75},
        // Never narrower than the template, whatever the screen.
        FitCase{"NeverNarrower", EnglishWidths(), 200, 342, 90, 0, 256, 75}),
    [](const ::testing::TestParamInfo<FitCase>& param) { return std::string(param.param.label); });

using ShownTexts = std::array<std::vector<std::string>, kDialogControls>;

ShownTexts TextsShown(const CTextSource& texts, const std::string& host)
{
    ShownTexts shown;
    ForEachShownText(
        texts, host,
        [](void* context, DialogControl control, const std::string& text) {
            (*static_cast<ShownTexts*>(context))[control].push_back(text);
        },
        &shown);
    return shown;
}

// The status texts carry the host or an address; the values the numbers of a sizeable
// download; in the table's words when it gives them.
TEST(ForEachShownText, SamplesEveryStatusAndTheWidestNumbers)
{
    const CBuiltInTextSource english;
    const ShownTexts shown = TextsShown(english, "downloads.example.com");
    EXPECT_EQ(shown[kStatusLine],
              (std::vector<std::string>{"Resolving name: downloads.example.com", "Resolved name to 255.255.255.255",
                                        "Connecting to 255.255.255.255", "Connected to 255.255.255.255",
                                        "Redirecting to downloads.example.com",
                                        "The connection broke; trying again in 30 sec", "Getting file information",
                                        "Retrieving the file", "Aborting transfer"}));
    EXPECT_EQ(shown[kTimeLeftValue], (std::vector<std::string>{"9 min 59 sec (9.99 MB of 99.99 MB copied)"}));
    EXPECT_EQ(shown[kRateValue], (std::vector<std::string>{"1023 Bytes/Sec", "9.99 KB/Sec", "99999 KB/Sec"}));
    for (const DialogControl fixed : {kSourceLine, kProgressBar, kTimeLeftLabel, kRateLabel, kCancelButton}) {
        EXPECT_TRUE(shown[fixed].empty()) << fixed;
    }

    TextTableTexts texts;
    ASSERT_EQ(ReadTextTable("status.retrieving=Die Datei wird \xC3\xBC" "bertragen\nprogress.rate_kb=%1 KB/s\n", english,
                            texts)
                  .kind,
              TextTableProblem::None);
    const ShownTexts german = TextsShown(CTranslatedTextSource(english, texts), "h");
    EXPECT_EQ(german[kStatusLine][7], "Die Datei wird \xC3\xBC" "bertragen");
    EXPECT_EQ(german[kRateValue][2], "99999 KB/s");
}

} // namespace
