// The plugin's download queue (Add, Start, Wait, Result, Query) in real installers that
// makensis built, one per character set, run under Wine silently (/S) and interactively:
// what each command pushed and installed (tests/nsis/plugin_queue.nsi), and, sampled from
// outside while the rows run, the InstFiles page's own bar (control 1004) and status line
// (1006) while a queue shows there: one bar for ten files that never moves back, "File I
// of N: NAME" with the figures, the installer's Cancel enabled for the queue and pressed
// mid-queue, the page's range put back afterwards; the pop-up's bar likewise. And an
// installer closed while a queue started in .onInit runs (tests/nsis/plugin_queue_close.nsi),
// under the debugging interface: no crash, no file left beside a destination, the plugin
// freed. From the server's request log: the files of one host over one connection, sizes
// asked for before any body where HEAD is refused, no body for a file that cannot fit.
// tests/nsis/run_plugin_test.sh builds the installers and passes
//   IH_QUEUE_UNICODE, IH_QUEUE_ANSI              the rows installer of each character set
//   IH_QUEUE_CLOSE_UNICODE, IH_QUEUE_CLOSE_ANSI  the installer that is closed
//   IH_PLUGIN_WORK                               a folder for the installations
//   IH_QUEUE_REQUESTS                            the test server's request log
//   IH_QUEUE_DISK                                the 2 MiB folder of the disk check's row
//   IH_PLUGIN_KEY_ID                             the id of the key that signed file.txt
// Without them every case fails, naming what is missing.
#include "child_process.h"
#include "debugged_run.h"
#include "dialog_recorder.h"
#include "environment.h"
#include "installer_run.h"
#include "next_button.h"
#include "scratch_folder.h"
#include "unique_handle.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const int kPageBar = 1004;
const int kPageStatus = 1006;
const long kQueueBarTop = 10000;

// The installer's own window: a dialog with its Next button, not a box, not the pop-up.
bool IsInstallerWindow(HWND window)
{
    return WindowClassName(window) == "#32770" && !IsMessageBox(window) && !IsDownloadDialog(window) &&
           ::GetDlgItem(window, IDOK) != nullptr;
}

// A message to another process's window that never waits long for it.
long Ask(HWND window, UINT message, WPARAM wParam = 0)
{
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(window, message, wParam, 0, SMTO_ABORTIFHUNG, 500, &answer)) {
        return -1;
    }
    return static_cast<long>(answer);
}

bool IsQueueStatus(const std::string& status)
{
    return status.rfind("File ", 0) == 0 || status == "Getting file information";
}

// What a bar showed at one look.
struct BarSample {
    long position = 0;
    long top = 0;
    bool cancelEnabled = false;
    std::string status;
};

// Whether the bar never moved back while it counted the queue's units.
bool NeverMovesBack(const std::vector<BarSample>& samples)
{
    long highest = 0;
    for (const BarSample& sample : samples) {
        if (sample.position < highest) {
            return false;
        }
        highest = sample.position;
    }
    return true;
}

std::set<long> PositionsOf(const std::vector<BarSample>& samples)
{
    std::set<long> positions;
    for (const BarSample& sample : samples) {
        positions.insert(sample.position);
    }
    return positions;
}

// The number I of the status lines "File I of N: ...", in the order seen.
std::vector<int> FileNumbersOf(const std::vector<BarSample>& samples)
{
    std::vector<int> numbers;
    for (const BarSample& sample : samples) {
        int number = 0;
        if (std::sscanf(sample.status.c_str(), "File %d of", &number) == 1) {
            numbers.push_back(number);
        }
    }
    return numbers;
}

// What the test saw of the installer's windows while the rows ran, by row (the status
// line's "row: NAME" before the queue took the line over).
struct QueueSightings {
    std::map<std::string, std::vector<BarSample>> page;  // the page's bar while a queue shows there
    std::map<std::string, std::vector<BarSample>> popup; // the pop-up's bar
    std::map<std::string, long> topBefore;               // the page bar's range as the row began
    std::map<std::string, long> topAfter;                // ... and once the next row began
    std::set<HWND> popups, popupsOwned;
    bool cancelClicked = false;
};

class CQueueWatch {
public:
    void Poll(DWORD processId);
    const QueueSightings& Sightings() const { return m_seen; }

private:
    void SamplePage(HWND installer);
    void SamplePopup(HWND popup, HWND installer);

    QueueSightings m_seen;
    std::string m_row;
    CNextButtonClicker m_clicker;
};

void CQueueWatch::Poll(DWORD processId)
{
    HWND installer = nullptr;
    std::vector<HWND> popups;
    for (HWND window : TopLevelWindowsOf(processId)) {
        if (IsDownloadDialog(window)) {
            popups.push_back(window);
        } else if (IsInstallerWindow(window)) {
            installer = window;
        }
    }
    for (HWND popup : popups) {
        SamplePopup(popup, installer);
    }
    if (installer != nullptr) {
        SamplePage(installer);
        m_clicker.ClickIfReady(installer);
    }
}

void CQueueWatch::SamplePage(HWND installer)
{
    const HWND page = ::FindWindowExW(installer, nullptr, L"#32770", nullptr);
    const HWND bar = page != nullptr ? ::GetDlgItem(page, kPageBar) : nullptr;
    if (bar == nullptr) {
        return;
    }
    BarSample sample;
    sample.status = DialogItemText(page, kPageStatus);
    sample.top = Ask(bar, PBM_GETRANGE, FALSE);
    sample.position = Ask(bar, PBM_GETPOS);
    const HWND cancel = ::GetDlgItem(installer, IDCANCEL);
    sample.cancelEnabled = cancel != nullptr && ::IsWindowEnabled(cancel);
    if (sample.status.rfind("row: ", 0) == 0 && sample.status.substr(5) != m_row) {
        if (!m_row.empty()) {
            m_seen.topAfter[m_row] = sample.top;
        }
        m_row = sample.status.substr(5);
        m_seen.topBefore[m_row] = sample.top;
        return;
    }
    // Read once the queue holds the line: its range is the queue's from then on.
    if (!IsQueueStatus(sample.status) || sample.top != kQueueBarTop || sample.position < 0) {
        return;
    }
    m_seen.page[m_row].push_back(sample);
    // The second file is on its way: the installer's Cancel, as a person clicks it.
    if (m_row == "page cancel" && !m_seen.cancelClicked && sample.status.rfind("File 2 of 3", 0) == 0 &&
        sample.cancelEnabled) {
        m_seen.cancelClicked = true;
        ::PostMessageW(cancel, BM_CLICK, 0, 0);
    }
}

void CQueueWatch::SamplePopup(HWND popup, HWND installer)
{
    const HWND bar = ::GetDlgItem(popup, kProgressBar);
    if (!::IsWindowVisible(popup) || bar == nullptr) {
        return;
    }
    m_seen.popups.insert(popup);
    if (installer != nullptr && ::GetWindow(popup, GW_OWNER) == installer) {
        m_seen.popupsOwned.insert(popup);
    }
    BarSample sample;
    sample.top = Ask(bar, PBM_GETRANGE, FALSE);
    sample.position = Ask(bar, PBM_GETPOS);
    sample.status = DialogItemText(popup, kSourceLine);
    // A bar that did not answer (its dialog going) tells nothing.
    if (sample.top == kQueueBarTop && sample.position >= 0) {
        m_seen.popup[m_row].push_back(sample);
    }
}

// One run of the rows installer and what it left.
struct QueueInstallation {
    ChildRun run;
    std::wstring target;
    std::vector<std::string> log;
    std::map<std::wstring, std::string> files;
    QueueSightings seen;
};

std::wstring WorkFolder(const std::string& caseName)
{
    return WideFromAnsi(Environment("IH_PLUGIN_WORK")) + L"\\" + WideFromAnsi(caseName);
}

QueueInstallation InstallQueueRows(const char* installer, const std::string& caseName, bool silent)
{
    QueueInstallation installation;
    installation.target = WorkFolder(caseName);
    MakeFolder(installation.target);
    CQueueWatch watch;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool stopped = false;
    ChildOptions options;
    options.whileRunning = [&](DWORD processId) {
        watch.Poll(processId);
        if (!stopped && std::chrono::steady_clock::now() > deadline) {
            stopped = true;
            ADD_FAILURE() << "the installer did not end in time";
            CKernelHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, processId));
            ::TerminateProcess(process.get(), 99);
        }
    };
    options.verbatimTail = L"/D=" + installation.target;
    std::vector<std::wstring> arguments;
    if (silent) {
        arguments.push_back(L"/S");
    }
    installation.run = RunChild(Environment(installer), arguments, options);
    installation.log = LogLines(installation.target + L"\\queue.log");
    installation.files = TreeBelow(installation.target + L"\\");
    installation.files.erase(L"queue.log");
    installation.seen = watch.Sightings();
    for (const std::string& line : installation.log) {
        std::printf("queue.log: %s\n", line.c_str());
    }
    return installation;
}

// Part N as the server sends it: 96 KiB of "part N " over and over.
std::string PartBytes(int number)
{
    const std::string unit = "part " + std::to_string(number) + " ";
    std::string bytes;
    while (bytes.size() < 96 * 1024) {
        bytes += unit;
    }
    return bytes.substr(0, 96 * 1024);
}

const char kNotFound[] = "The server answered 404 Not Found";
const char kUnknownKey[] = "The file is signed with a key that this installer does not trust";
const char kRunning[] = "The queue runs in the background; installhelper_nsis::Wait waits for it";

void AddResults(std::vector<std::string>& log, const std::string& row, const std::vector<std::string>& results)
{
    for (std::size_t i = 0; i < results.size(); ++i) {
        log.push_back(row + " result " + std::to_string(i + 1) + ": " + results[i]);
    }
}

std::vector<std::string> ExpectedLog(bool silent)
{
    const std::string ok = " depth=ok";
    std::vector<std::string> log = {"oninit query: 0 0 0 0", "oninit start: OK", "oninit files done: 2",
                                    std::string("oninit add while running: ") + kRunning,
                                    std::string("oninit start while running: ") + kRunning, "background wait: OK" + ok,
                                    "background query: 294912 294912 3 3"};
    AddResults(log, "background", {"OK", "OK", "OK"});
    log.push_back("wait again: OK" + ok);
    log.push_back("popup wait: OK" + ok);
    log.push_back("popup wait query: 196608 196608 2 2");
    log.push_back("page ten before start query: 0 ? 0 10");
    log.push_back("wait before start: The queue has not been started; installhelper_nsis::Start runs it" + ok);
    log.push_back("page ten: OK" + ok);
    log.push_back("page ten query: 983040 983040 10 10");
    log.push_back("popup ten: OK" + ok);
    log.push_back("popup ten query: 983040 983040 10 10");
    if (!silent) {
        log.push_back("page cancel: Cancelled" + ok);
        AddResults(log, "page cancel", {"OK", "Cancelled", "Cancelled"});
    }
    const std::string failures = std::string("2 of 4 files failed: missing42.bin (") + kNotFound + "); missing44.bin (" +
                                 kNotFound + ")";
    log.push_back("continue: " + failures + ok);
    AddResults(log, "continue", {"OK", kNotFound, "OK", kNotFound});
    log.push_back("continue query: 196608 196608 4 4");
    log.push_back("again by kind: http 404" + ok);
    AddResults(log, "again by kind", {"ok 0", "http 404", "ok 0", "skipped 0"});
    log.push_back(std::string("first failure stops: ") + kNotFound + ok);
    AddResults(log, "first failure stops", {kNotFound, "Skipped"});
    const std::vector<std::string> rows = {
        "result zero: The queue has no file 0; it holds 2 files",
        "result three: The queue has no file 3; it holds 2 files",
        "result option: The option /all stands among the arguments; options come before them. Usage: "
        "installhelper_nsis::Result N",
        "add stray word: The word stray follows the last argument. Usage: installhelper_nsis::Add [/option ...] URL "
        "FILE /END",
        "add bad size: The option /size=-1 has a value that it does not take",
        "start two displays: The option /popup chooses a second display; give one of /page, /popup, /silent and "
        "/background at most",
        "start unknown option: Unknown option: /sha256=00",
        "same host: OK",
        "head refused: OK",
        "head refused query: 196608 196608 2 2",
        "add signed: OK",
        "queue signed: OK",
        "add bad signature: OK",
        std::string("queue bad signature: ") + kUnknownKey + " (key " + Environment("IH_PLUGIN_KEY_ID") + ")",
        "disk full: The downloads need more room than ",
        "download page: OK",
        std::string("download page missing: ") + kNotFound,
    };
    for (const std::string& row : rows) {
        // A query's line has no depth: it pushes nothing.
        log.push_back(row.find(" query: ") != std::string::npos ? row : row + ok);
    }
    log.push_back("stack: empty");
    log.push_back("done");
    return log;
}

// The first line where a log differs from the one expected, for a failure's report.
std::string LogDifference(const std::vector<std::string>& log, const std::vector<std::string>& expected)
{
    for (std::size_t i = 0; i < log.size() || i < expected.size(); ++i) {
        const std::string got = i < log.size() ? log[i] : "(none)";
        const std::string wanted = i < expected.size() ? expected[i] : "(none)";
        if (got != wanted) {
            return "line " + std::to_string(i + 1) + ": \"" + got + "\", expected \"" + wanted + "\"";
        }
    }
    return std::string();
}

std::map<std::wstring, std::string> ExpectedFiles(bool silent)
{
    std::map<std::wstring, std::string> files;
    auto parts = [&files](const std::wstring& folder, int first, int last) {
        files[folder + L"\\"] = "";
        for (int number = first; number <= last; ++number) {
            files[folder + L"\\part" + std::to_wstring(number) + L".bin"] = PartBytes(number);
        }
    };
    parts(L"background", 21, 23);
    parts(L"background", 25, 26);
    parts(L"ten", 1, 10);
    parts(L"popup", 11, 20);
    if (!silent) {
        parts(L"cancel", 31, 31);
    }
    parts(L"continue", 41, 41);
    files[L"continue\\part43.bin"] = PartBytes(43);
    files[L"stop\\"] = "";
    parts(L"host", 81, 85);
    parts(L"nohead", 91, 92);
    files[L"signed\\"] = "";
    files[L"signed\\file.txt"] = "latest components list";
    files[L"part70.bin"] = PartBytes(70);
    return files;
}

// One request as the server logged it: "CLIENT_PORT METHOD PATH RANGE".
struct LoggedRequest {
    std::string connection, method, path, range;
};

// The requests of the run's rows below /PREFIX/TAG/, in the order the server had them.
std::vector<LoggedRequest> RequestsOfTheRun(const std::string& prefix, const std::string& tag)
{
    std::vector<LoggedRequest> requests;
    const std::string below = "/" + prefix + "/" + tag + "/";
    for (const std::string& line : LogLines(WideFromAnsi(Environment("IH_QUEUE_REQUESTS")))) {
        char connection[16] = {}, method[16] = {}, path[200] = {}, range[64] = {};
        if (std::sscanf(line.c_str(), "%15s %15s %199s %63s", connection, method, path, range) == 4 &&
            std::string(path).rfind(below, 0) == 0) {
            requests.push_back({connection, method, path, range});
        }
    }
    return requests;
}

// What the server saw of the run's "same host" and "head refused" rows: the five files of
// one host over one connection; each file of the server that refuses HEAD asked for its
// first byte after the refused HEAD, and every such size asked for before the first body.
void ExpectOneConnectionAndSizesFirst(const std::string& tag)
{
    ASSERT_FALSE(Environment("IH_QUEUE_REQUESTS").empty()) << "IH_QUEUE_REQUESTS (the server's request log) is not set";
    std::set<std::string> connections;
    std::size_t bodies = 0;
    for (const LoggedRequest& request : RequestsOfTheRun("host", tag)) {
        connections.insert(request.connection);
        bodies += request.method == "GET" ? 1 : 0;
    }
    EXPECT_EQ(bodies, 5u);
    EXPECT_EQ(connections.size(), 1u) << "the files of one host did not share a connection";
    const std::vector<LoggedRequest> noHead = RequestsOfTheRun("nohead", tag);
    std::vector<std::string> seen;
    for (const LoggedRequest& request : noHead) {
        const std::string file = request.path.substr(request.path.rfind('/') + 1);
        seen.push_back(request.method + " " + file + " " + request.range);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"HEAD 91 -", "GET 91 bytes=0-0", "HEAD 92 -", "GET 92 bytes=0-0",
                                              "GET 91 -", "GET 92 -"}));
}

// The disk full row: its file's size asked for, no body, nothing written on the small disk.
void ExpectNoBodyForTheFullDisk(const std::string& tag)
{
    ASSERT_FALSE(Environment("IH_QUEUE_DISK").empty()) << "IH_QUEUE_DISK (the 2 MiB folder) is not set";
    std::vector<std::string> seen;
    for (const LoggedRequest& request : RequestsOfTheRun("big", tag)) {
        seen.push_back(request.method + " " + request.range);
    }
    EXPECT_EQ(seen, std::vector<std::string>{"HEAD -"}) << "a body asked for a file that cannot fit";
    EXPECT_EQ(TreeBelow(WideFromAnsi(Environment("IH_QUEUE_DISK")) + L"\\"), (std::map<std::wstring, std::string>{}))
        << "a file was left on the full disk";
}

class NsisQueue : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (Environment(GetParam()).empty() || Environment("IH_PLUGIN_WORK").empty()) {
            FAIL() << GetParam() << " or IH_PLUGIN_WORK is not set: run through tests/nsis/run_plugin_test.sh, "
                      "which builds the installers";
        }
    }

    std::string CaseName(const char* mode) const { return std::string(GetParam()) + "-" + mode; }
};

TEST_P(NsisQueue, SilentQueueRowsShowNoWindow)
{
    const QueueInstallation installation = InstallQueueRows(GetParam(), CaseName("silent"), true);

    EXPECT_EQ(installation.run.exitCode, 0u);
    EXPECT_EQ(installation.log, ExpectedLog(true)) << LogDifference(installation.log, ExpectedLog(true));
    EXPECT_EQ(installation.files, ExpectedFiles(true));
    EXPECT_TRUE(installation.run.boxes.empty());
    ExpectOneConnectionAndSizesFirst(CaseName("silent"));
    ExpectNoBodyForTheFullDisk(CaseName("silent"));
    const std::vector<SeenWindow>& windows = installation.run.windows;
    EXPECT_TRUE(std::all_of(windows.begin(), windows.end(), IsTheHostsOwnHiddenWindow)) << DescribeWindows(windows);
}

// Ten files in the page: the page's own bar counts them all on the queue's range, never
// back, with the installer's Cancel enabled for them; the file line moves from file to
// file; afterwards the page's range is NSIS's again.
void ExpectTenInThePage(const QueueSightings& seen)
{
    ASSERT_EQ(seen.page.count("page ten"), 1u) << "the queue never showed in the page";
    const std::vector<BarSample>& samples = seen.page.at("page ten");
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const BarSample& sample = samples[i];
        if (i == 0 || sample.position != samples[i - 1].position || sample.status != samples[i - 1].status) {
            std::printf("page ten: %ld/%ld cancel=%d %s\n", sample.position, sample.top, sample.cancelEnabled ? 1 : 0,
                        sample.status.c_str());
        }
    }
    EXPECT_TRUE(NeverMovesBack(samples));
    EXPECT_GE(PositionsOf(samples).size(), 3u);
    // Until the queue's end: then the button is NSIS's again, a moment before the page is.
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(),
                            [](const BarSample& s) { return s.cancelEnabled || s.position == kQueueBarTop; }));
    const std::vector<int> numbers = FileNumbersOf(samples);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_GE(std::set<int>(numbers.begin(), numbers.end()).size(), 3u);
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](const BarSample& s) {
        return s.status.find(" of 10: part") != std::string::npos && s.status.find(" copied), ") != std::string::npos;
    })) << "no status line with the figures";
    ASSERT_EQ(seen.topBefore.count("page ten"), 1u);
    ASSERT_EQ(seen.topAfter.count("page ten"), 1u);
    EXPECT_NE(seen.topBefore.at("page ten"), kQueueBarTop);
    EXPECT_EQ(seen.topAfter.at("page ten"), seen.topBefore.at("page ten"));
}

TEST_P(NsisQueue, InteractiveQueueShowsInThePageAndThePopup)
{
    const QueueInstallation installation = InstallQueueRows(GetParam(), CaseName("interactive"), false);

    EXPECT_EQ(installation.run.exitCode, 0u);
    EXPECT_EQ(installation.log, ExpectedLog(false)) << LogDifference(installation.log, ExpectedLog(false));
    EXPECT_EQ(installation.files, ExpectedFiles(false)) << "a file partly left, or the Modern UI asked to quit";
    // Only Download /page's failure, as Download's pop-up would have shown it.
    ASSERT_EQ(installation.run.boxes.size(), 1u);
    EXPECT_EQ(installation.run.boxes[0].caption + ": " + installation.run.boxes[0].text,
              std::string("File Download: ") + kNotFound);
    EXPECT_TRUE(installation.run.boxes[0].hasOwner);
    ExpectOneConnectionAndSizesFirst(CaseName("interactive"));
    ExpectNoBodyForTheFullDisk(CaseName("interactive"));
    const QueueSightings& seen = installation.seen;
    ExpectTenInThePage(seen);
    // Wait, attached to the queue of .onInit: from where it stood, two of its three files in.
    ASSERT_EQ(seen.page.count("background wait"), 1u) << "the background queue never showed in the page";
    EXPECT_GE(seen.page.at("background wait").front().position, 6000);
    EXPECT_TRUE(NeverMovesBack(seen.page.at("background wait")));
    EXPECT_EQ(seen.popup.count("popup wait"), 1u) << "the background queue never showed in the pop-up";
    EXPECT_TRUE(seen.cancelClicked) << "the page's Cancel was never there to press";
    EXPECT_EQ(seen.page.count("download page"), 1u) << "Download /page did not show in the page";

    ASSERT_EQ(seen.popup.count("popup ten"), 1u) << "the queue never showed in the pop-up";
    for (const BarSample& sample : seen.popup.at("popup ten")) {
        std::printf("popup ten: %ld/%ld %s\n", sample.position, sample.top, sample.status.c_str());
    }
    EXPECT_TRUE(NeverMovesBack(seen.popup.at("popup ten")));
    EXPECT_EQ(seen.popupsOwned, seen.popups) << "a pop-up not owned by the installer's window";
}

INSTANTIATE_TEST_SUITE_P(CharacterSets, NsisQueue, ::testing::Values("IH_QUEUE_UNICODE", "IH_QUEUE_ANSI"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param) == "IH_QUEUE_UNICODE" ? "Unicode" : "Ansi";
                         });

// Whether a folder holds any file, below it at any depth.
bool HoldsAFile(const std::wstring& folder)
{
    for (const auto& entry : TreeBelow(folder + L"\\")) {
        if (entry.first.empty() || entry.first.back() != L'\\') {
            return true;
        }
    }
    return false;
}

class NsisQueueClose : public NsisQueue {};

// The user leaves the installer on its directory page while the queue that .onInit
// started in the background runs: the queue ends as a Cancel ends it, the process ends
// without a crash, nothing is left beside a destination, and the plugin is freed.
TEST_P(NsisQueueClose, LeavingTheInstallerEndsTheBackgroundQueue)
{
    const std::wstring target = WorkFolder(CaseName("close"));
    MakeFolder(target);
    const std::wstring closeFolder = target + L"\\close";
    bool cancelled = false;
    const auto whileRunning = [&](DWORD processId) {
        for (HWND window : TopLevelWindowsOf(processId)) {
            if (!cancelled && IsInstallerWindow(window) && HoldsAFile(closeFolder)) {
                cancelled = true;
                ::PostMessageW(::GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
            }
        }
    };
    const std::wstring line = L"\"" + WideFromAnsi(Environment(GetParam())) + L"\" /D=" + target;
    const DebuggedRun run = RunDebugged(line, L"installhelper_nsis.dll", whileRunning, std::chrono::seconds(60));

    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.ended) << "the installer did not end in time";
    EXPECT_TRUE(cancelled) << "no download had begun on the directory page";
    EXPECT_FALSE(run.crashed) << "exception " << std::hex << run.crashCode;
    EXPECT_EQ(run.exitCode, 1u) << "not the exit of an installer the user left";
    EXPECT_TRUE(run.moduleLoaded);
    EXPECT_TRUE(run.moduleFreed) << "the plugin stayed loaded to the process's end";
    EXPECT_EQ(TreeBelow(closeFolder + L"\\"), (std::map<std::wstring, std::string>{}))
        << "a file was left beside a destination";
    EXPECT_EQ(LogLines(target + L"\\close.log"), std::vector<std::string>({"start: OK", "gui end"}));
}

INSTANTIATE_TEST_SUITE_P(CharacterSets, NsisQueueClose,
                         ::testing::Values("IH_QUEUE_CLOSE_UNICODE", "IH_QUEUE_CLOSE_ANSI"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param) == "IH_QUEUE_CLOSE_UNICODE" ? "Unicode" : "Ansi";
                         });

} // namespace
