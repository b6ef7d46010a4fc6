#include "download_expect.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

bool HasEvent(const CDownloadRun& run, DisplayEvent::Kind kind)
{
    std::vector<DisplayEvent> events = run.Events();
    return std::any_of(events.begin(), events.end(), [kind](const DisplayEvent& e) { return e.kind == kind; });
}

bool Recorded(const CDownloadRun& run, DisplayEvent::Kind kind, long value)
{
    std::vector<DisplayEvent> events = run.Events();
    return std::any_of(events.begin(), events.end(),
                       [&](const DisplayEvent& e) { return e.kind == kind && e.value == value; });
}

int StatusIndex(const CDownloadRun& run, const std::string& text)
{
    std::vector<std::string> texts = run.TextsOf(kStatusLine);
    auto found = std::find(texts.begin(), texts.end(), text);
    // The index counts status texts only, so comparing two of them tells which text first came
    // earlier.
    return found == texts.end() ? -1 : static_cast<int>(found - texts.begin());
}

std::string BoxTexts(const std::vector<CapturedMessageBox>& boxes)
{
    std::string texts;
    for (const CapturedMessageBox& box : boxes) {
        texts += (texts.empty() ? "\"" : ", \"") + box.text + "\"";
    }
    return texts.empty() ? "no box" : texts;
}

void ExpectOneBox(const std::vector<CapturedMessageBox>& boxes, const std::string& text, const std::string& caption)
{
    ASSERT_EQ(boxes.size(), 1u) << BoxTexts(boxes);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].caption, caption);
    EXPECT_TRUE(boxes[0].hasIcon);
}

std::string FileState(const std::string& path)
{
    return FileExists(path) ? std::to_string(FileSizeOf(path)) + " bytes on disk" : "no file";
}

void AwaitReturn(CDownloadRun& run, Clock::time_point since, std::chrono::milliseconds cap,
                 const std::function<std::string()>& seen)
{
    // The wait is limited by cap alone; since only serves the elapsed time in the report, which is
    // built only on a timeout.
    if (!WaitFor([&] { return run.Finished(); }, cap)) {
        EndStuckProcess("no return within " + std::to_string(MsSince(since) / 1000) + " s; " + seen() + "; " +
                        BoxTexts(run.Boxes()));
    }
}

std::wstring WideFromAscii(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

std::string AsciiOf(const std::wstring& text)
{
    std::string ascii;
    for (wchar_t c : text) {
        // Works per UTF-16 unit, so a character outside the basic plane gives two question marks.
        ascii += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return ascii;
}
