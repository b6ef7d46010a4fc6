// The Unicode NSIS example installer as a real host of installhelper.dll, run under Wine
// both ways a user runs it: interactive, with its pages clicked through as a person would,
// and silent (/S), where no window of the process may ever appear. Both install into a
// folder whose name the ANSI code page cannot hold. tests/nsis/run_unicode_installer_test.sh
// builds the installer with makensis against a local web server and passes
//   IH_NSIS_INSTALLER  the installer
//   IH_NSIS_WORK       a folder for the installations
// Without them every case fails, naming what is missing.
#include "child_process.h"
#include "dialog_recorder.h"
#include "environment.h"
#include "installer_run.h"
#include "next_button.h"
#include "scratch_folder.h"
#include "unique_handle.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using Tree = std::map<std::wstring, std::string>;

// "Składniki" and "Ω": neither is in the Western code page.
const wchar_t kTargetName[] = L"Corvane Sk\u0142adniki \u03A9";

// The installation folder for one case, new and empty.
std::wstring TargetFolder(const std::string& caseName)
{
    std::wstring folder = WideFromAnsi(Environment("IH_NSIS_WORK")) + L"\\" + WideFromAnsi(caseName);
    MakeFolder(folder);
    folder += std::wstring(L"\\") + kTargetName;
    return folder;
}

// What both ways install: the pack's first member in program\, the others in data\ and
// all of them in all\, and the downloaded file in data\.
Tree InstalledFiles()
{
    return {
        {L"program\\", ""},
        {L"program\\corvane.exe", "MZprogram!"},
        {L"data\\", ""},
        {L"data\\readme.txt", "Read me now."},
        {L"data\\docs\\", ""},
        {L"data\\docs\\guide.txt", "The guide"},
        {L"data\\latest.txt", "latest components list\n"},
        {L"all\\", ""},
        {L"all\\corvane.exe", "MZprogram!"},
        {L"all\\readme.txt", "Read me now."},
        {L"all\\docs\\", ""},
        {L"all\\docs\\guide.txt", "The guide"},
    };
}

// One run of the installer and what it left.
struct Installation {
    ChildRun run;
    std::wstring target;
    Tree files;                    // below the target, install.log left out
    std::vector<std::string> log;  // install.log
};

// Installs the example with `arguments` into a new folder for the case; a run that takes
// longer than a minute (a window that nobody answers) is ended as a failure.
Installation Install(const std::string& caseName, const std::vector<std::wstring>& arguments,
                     ChildOptions options)
{
    Installation installation;
    installation.target = TargetFolder(caseName);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    auto drive = options.whileRunning;
    bool stopped = false;
    options.whileRunning = [&, drive](DWORD processId) {
        if (drive) {
            drive(processId);
        }
        if (!stopped && std::chrono::steady_clock::now() > deadline) {
            stopped = true;
            ADD_FAILURE() << "the installer did not end within a minute";
            CKernelHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, processId));
            ::TerminateProcess(process.get(), 99);
        }
    };
    // NSIS wants /D= last and unquoted.
    options.verbatimTail = L"/D=" + installation.target;
    installation.run = RunChild(Environment("IH_NSIS_INSTALLER"), arguments, options);
    installation.files = TreeBelow(installation.target + L"\\");
    installation.log = LogLines(installation.target + L"\\install.log");
    installation.files.erase(L"install.log");
    return installation;
}

class NsisInstaller : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Environment("IH_NSIS_INSTALLER").empty() || Environment("IH_NSIS_WORK").empty()) {
            FAIL() << "IH_NSIS_INSTALLER or IH_NSIS_WORK is not set: run through tests/nsis/run_installer_test.sh, "
                      "which builds the installer";
        }
        ASSERT_TRUE(OutsideAnsiCodePage(L'\u03A9') && OutsideAnsiCodePage(L'\u0142'))
            << "the ANSI code page holds the folder name";
    }
};

// /S: the Ex calls with /silent. The files are in the folder beyond the ANSI code page, the
// release notes' download fails (404) and is logged with the DLL's error text, and no
// window of the process ever appears, not even for that failure: the process makes none
// but NSIS's own hidden one.
TEST_F(NsisInstaller, SilentInstallShowsNoWindowAndLogsTheFailedDownload)
{
    Installation installation = Install("silent", {L"/S"}, ChildOptions());

    EXPECT_EQ(installation.run.exitCode, 0u);
    EXPECT_EQ(installation.log, (std::vector<std::string>{
                                    "mode=silent",
                                    "UnpackExW=1",
                                    "UnpackExW=1",
                                    "GetFileFromURLExW=0",
                                    "notes not downloaded: The server answered 404 File not found",
                                    "done",
                                }));
    EXPECT_EQ(installation.files, InstalledFiles());
    EXPECT_TRUE(installation.run.boxes.empty());
    const std::vector<SeenWindow>& windows = installation.run.windows;
    EXPECT_TRUE(std::all_of(windows.begin(), windows.end(), IsTheHostsOwnHiddenWindow)) << DescribeWindows(windows);
}

// Without /S: the W unpack calls, and the Ex download without /silent, which shows the
// dialog. Its pages are clicked through as a person would (Install, then
// Close); the download dialog appears, the download completes, and the failed release
// notes bring up the dialog's box, which is answered.
TEST_F(NsisInstaller, InteractiveInstallShowsTheDownloadDialog)
{
    CNextButtonClicker clicker;
    bool sawDownloadDialog = false;
    ChildOptions options;
    options.whileRunning = [&](DWORD processId) {
        for (HWND window : TopLevelWindowsOf(processId)) {
            if (IsDownloadDialog(window)) {
                sawDownloadDialog = true;
                continue;
            }
            if (WindowClassName(window) != "#32770" || IsMessageBox(window)) {
                continue;
            }
            // The installer's own window: its next button, once for each text it shows.
            clicker.ClickIfReady(window);
        }
    };
    Installation installation = Install("interactive", {}, options);

    EXPECT_EQ(installation.run.exitCode, 0u);
    EXPECT_EQ(clicker.Clicked(), (std::vector<std::string>{"&Install", "&Close"}));
    EXPECT_EQ(installation.log, (std::vector<std::string>{
                                    "mode=interactive",
                                    "UnpackMultipathsW=1",
                                    "UnpackW=1",
                                    "GetFileFromURLExW=0",
                                    "notes not downloaded",
                                    "done",
                                }));
    EXPECT_EQ(installation.files, InstalledFiles());
    // Seen on the screen, and made by the process: the log has it too.
    EXPECT_TRUE(sawDownloadDialog);
    const std::vector<SeenWindow>& windows = installation.run.windows;
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](const SeenWindow& seen) {
        return seen.topLevel && seen.className == "#32770" && seen.text == "File Download";
    })) << DescribeWindows(windows);
    ASSERT_EQ(installation.run.boxes.size(), 1u);
    EXPECT_EQ(installation.run.boxes[0].text, "Failed to receive a valid HTTP response from the server");
    EXPECT_EQ(installation.run.boxes[0].caption, "Dunmeric ");
}

} // namespace
