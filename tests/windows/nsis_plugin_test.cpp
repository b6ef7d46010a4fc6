// The NSIS plugin (installhelper_nsis.dll) in real installers that makensis built, one per
// character set, run under Wine silently (/S) and interactively, with their windows driven
// as a person would: each row's pushed result and the stack depth, the dialog owned by the
// installer's window and centred on it, the boxes owned, no window at all under /S; and 200
// commands in one installer with the plugin freed after each, twice: with a stall that the
// client does not end in the plugin's wait after each Cancel, and with three stalled bodies
// that it does. tests/nsis/run_plugin_test.sh builds the installers and passes
//   IH_PLUGIN_UNICODE, IH_PLUGIN_ANSI   the rows installer of each character set
//   IH_PLUGIN_UNLOAD                    the installer of the unload run
//   IH_PLUGIN_CANCELS                   the installer of the unload run with three Cancels
//   IH_PLUGIN_WORK                      a folder for the installations
//   IH_PLUGIN_FILE_SHA256               the SHA-256 of the served file
//   IH_PLUGIN_KEY_ID                    the id of the key that signed it (file.txt.sig)
//   IH_PLUGIN_BASE                      the plugin test server's address, http://127.0.0.1:PORT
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
#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The installer's own window: a dialog with its Next button, not a box, not the download.
bool IsInstallerWindow(HWND window)
{
    return WindowClassName(window) == "#32770" && !IsMessageBox(window) && !IsDownloadDialog(window) &&
           ::GetDlgItem(window, IDOK) != nullptr;
}

BOOL CALLBACK CollectText(HWND child, LPARAM texts)
{
    reinterpret_cast<std::vector<std::string>*>(texts)->push_back(WindowText(child));
    return TRUE;
}

// The row the installer has announced with DetailPrint: its status line says "row: NAME".
std::string ShownRow(HWND installer)
{
    std::vector<std::string> texts;
    ::EnumChildWindows(installer, CollectText, reinterpret_cast<LPARAM>(&texts));
    for (const std::string& text : texts) {
        if (text.rfind("row: ", 0) == 0) {
            return text.substr(5);
        }
    }
    return std::string();
}

// A block of another process's memory, for a message whose argument must lie there.
class CRemoteBlock {
public:
    CRemoteBlock(HANDLE process, SIZE_T size)
        : m_process(process), m_address(::VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE))
    {
    }
    ~CRemoteBlock()
    {
        if (m_address != nullptr) {
            ::VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
        }
    }
    CRemoteBlock(const CRemoteBlock&) = delete;
    CRemoteBlock& operator=(const CRemoteBlock&) = delete;

    unsigned char* get() const { return static_cast<unsigned char*>(m_address); }

private:
    HANDLE m_process;
    void* m_address;
};

// Adds the items of the installer's details list (control 1016 of its instfiles page)
// beyond those already in `details`, as UTF-8. Read from outside the installer's process:
// the item and the text buffer that LVM_GETITEMTEXTW fills are placed in its memory and
// read back from there.
void ReadNewDetails(DWORD processId, HWND installer, std::vector<std::string>& details)
{
    const HWND page = ::FindWindowExW(installer, nullptr, L"#32770", nullptr);
    const HWND list = page != nullptr ? ::GetDlgItem(page, 1016) : nullptr;
    const LRESULT count = list != nullptr ? ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) : 0;
    if (count <= static_cast<LRESULT>(details.size())) {
        return;
    }
    CKernelHandle process(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
    const int textUnits = 4096;
    CRemoteBlock block(process.get(), sizeof(LVITEMW) + textUnits * sizeof(wchar_t));
    ASSERT_NE(block.get(), nullptr);
    for (LRESULT index = static_cast<LRESULT>(details.size()); index < count; ++index) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.pszText = reinterpret_cast<LPWSTR>(block.get() + sizeof(LVITEMW));
        item.cchTextMax = textUnits;
        std::vector<wchar_t> text(textUnits, L'\0');
        SIZE_T moved = 0;
        ASSERT_TRUE(::WriteProcessMemory(process.get(), block.get(), &item, sizeof item, &moved));
        const LRESULT length =
            ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(block.get()));
        ASSERT_TRUE(::ReadProcessMemory(process.get(), item.pszText, text.data(), textUnits * sizeof(wchar_t), &moved));
        details.push_back(Utf8FromWide(std::wstring(text.data(), static_cast<std::size_t>(length))));
    }
}

// One process's threads (a Toolhelp snapshot) and handles (the system's handle list:
// Wine's GetProcessHandleCount answers 0).
struct ProcessCounts {
    long threads = 0;
    long handles = 0;
};

// SystemHandleInformation: a count, then one entry per handle of the system.
struct SystemHandleEntry {
    ULONG ownerProcessId;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ACCESS_MASK access;
};

ProcessCounts CountsOf(DWORD processId)
{
    ProcessCounts counts;
    CKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry)) {
        counts.threads += entry.th32OwnerProcessID == processId ? 1 : 0;
    }
    using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    std::vector<unsigned char> buffer(1 << 22);
    ULONG length = 0;
    if (query != nullptr && query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &length) == 0) {
        ULONG count = 0;
        std::memcpy(&count, buffer.data(), sizeof count);
        const auto* entries = reinterpret_cast<const SystemHandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
        for (ULONG i = 0; i < count; ++i) {
            counts.handles += entries[i].ownerProcessId == processId ? 1 : 0;
        }
    } else {
        counts.handles = -1;
    }
    return counts;
}

bool CentredOn(HWND window, HWND owner)
{
    RECT rect = {};
    RECT ownerRect = {};
    ::GetWindowRect(window, &rect);
    ::GetWindowRect(owner, &ownerRect);
    const long dx = (rect.left + rect.right) - (ownerRect.left + ownerRect.right);
    const long dy = (rect.top + rect.bottom) - (ownerRect.top + ownerRect.bottom);
    return dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4;
}

bool CentredOnWorkArea(HWND window)
{
    RECT rect = {};
    RECT work = {};
    ::GetWindowRect(window, &rect);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const long dx = (rect.left + rect.right) - (work.left + work.right);
    const long dy = (rect.top + rect.bottom) - (work.top + work.bottom);
    return dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4;
}

// What the test saw of the download dialogs while the installer's window was there.
struct DialogSightings {
    std::set<HWND> seen;
    std::set<HWND> ownedByInstaller;
    std::set<HWND> centred;
    int cancelsPressed = 0;
    int bodyCancelsPressed = 0; // on the row "cancel body"
    int stallsReleased = 0;
    std::set<std::string> texts; // every caption and control text they showed, in UTF-8
    std::set<HWND> unownedOffCentre; // seen in .onInit, but not centred on the work area
};

// Asks the plugin test server for `path` and reads its answer; true when it gave one.
bool AskServer(const std::string& path)
{
    CInternetHandle session(::InternetOpenA("nsis plugin test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    CInternetHandle request(::InternetOpenUrlA(session.get(), (Environment("IH_PLUGIN_BASE") + path).c_str(), nullptr, 0,
                                               INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0));
    char answer[64];
    DWORD count = 0;
    return request && ::InternetReadFile(request.get(), answer, sizeof answer, &count) && count != 0;
}

// The row "cancel body": Cancel once the dialog has shown the body begun and the stall has
// lasted a moment (a read is then pending), and a moment after the Cancel the stalled
// server is let go, which ends its connection. That is what lets Wine's client finish with
// the closed request within the plugin's wait; Windows' client finishes at the close itself.
class CStalledBodyCancel {
public:
    // Once per look at the installer: the row it shows, read after its download dialogs.
    void Poll(const std::string& row, const std::vector<HWND>& downloads, DialogSightings& dialogs)
    {
        if (row != "cancel body") {
            *this = CStalledBodyCancel();
            return;
        }
        const SteadyClock::time_point now = SteadyClock::now();
        if (m_cancelled) {
            if (!m_released && now - m_cancelledAt >= std::chrono::milliseconds(200)) {
                m_released = AskServer("/release");
                dialogs.stallsReleased += m_released ? 1 : 0;
            }
            return;
        }
        for (HWND download : downloads) {
            if (!m_bodySeen && WindowText(::GetDlgItem(download, kStatusLine)) == "Retrieving the file") {
                m_bodySeen = true;
                m_bodySeenAt = now;
            }
            if (m_bodySeen && now - m_bodySeenAt >= std::chrono::milliseconds(300)) {
                ::PostMessageA(download, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(download, IDCANCEL)));
                ++dialogs.bodyCancelsPressed;
                m_cancelled = true;
                m_cancelledAt = now;
                return;
            }
        }
    }

private:
    using SteadyClock = std::chrono::steady_clock;

    bool m_bodySeen = false;
    SteadyClock::time_point m_bodySeenAt;
    bool m_cancelled = false;
    SteadyClock::time_point m_cancelledAt;
    bool m_released = false;
};

BOOL CALLBACK CollectTextOnce(HWND child, LPARAM texts)
{
    reinterpret_cast<std::set<std::string>*>(texts)->insert(WindowText(child));
    return TRUE;
}

// The installer's counts where it asked for them ("row: measure LABEL"), by label.
using Measurements = std::map<std::string, ProcessCounts>;

// One run of an installer and what it left.
struct Installation {
    ChildRun run;
    std::wstring target;
    std::vector<std::string> log;
    std::map<std::wstring, std::string> files;
    DialogSightings dialogs;
    Measurements counts;
    std::vector<std::string> details; // the installer's details list, as last read
    std::wstring temp;                // the installer's TEMP, when the run chose one
};

// One run: the installer (the variable that names it), a folder of its own for the case,
// with /S or not, the log it writes there, and how long it may take at most.
struct RunSpec {
    const char* installer;
    std::string caseName;
    bool silent;
    std::string logName;
    std::chrono::seconds limit{60};
    std::wstring folderName; // below the case's folder; none: the case's folder itself
    bool readDetails = false; // keep the installer's details list as it grows
    bool blankInTemp = false; // run with a TEMP (and so a $PLUGINSDIR) whose path holds a blank
};

// Sets an environment variable of the test process, which a child inherits, for the
// lifetime of the object; the old value comes back afterwards.
class CScopedVariable {
public:
    CScopedVariable(const wchar_t* name, const std::wstring& value) : m_name(name)
    {
        std::vector<wchar_t> old(32768, L'\0');
        const DWORD length = ::GetEnvironmentVariableW(name, old.data(), static_cast<DWORD>(old.size()));
        m_had = length > 0 && length < old.size();
        m_old.assign(old.data(), m_had ? length : 0);
        ::SetEnvironmentVariableW(name, value.c_str());
    }
    ~CScopedVariable() { ::SetEnvironmentVariableW(m_name, m_had ? m_old.c_str() : nullptr); }
    CScopedVariable(const CScopedVariable&) = delete;
    CScopedVariable& operator=(const CScopedVariable&) = delete;

private:
    const wchar_t* m_name;
    bool m_had = false;
    std::wstring m_old;
};

// A TEMP folder whose path holds a blank, as a profile folder such as C:\users\John Smith
// does, beside the case's folder.
std::wstring MakeTempWithBlank(const std::string& caseName)
{
    std::wstring folder = WideFromAnsi(Environment("IH_PLUGIN_WORK")) + L"\\" + WideFromAnsi(caseName) + L" temp";
    for (const wchar_t* below : {L"", L"\\John Smith", L"\\John Smith\\Temp"}) {
        MakeFolder(folder + below);
    }
    return folder + L"\\John Smith\\Temp";
}

// Runs the installer into a new folder for the case, with /S or with its pages clicked
// through and Cancel pressed on the download of each row "cancel"; a run that outlasts its
// limit (a window that nobody answers) is ended as a failure.
Installation Install(const RunSpec& spec)
{
    Installation installation;
    installation.target = WideFromAnsi(Environment("IH_PLUGIN_WORK")) + L"\\" + WideFromAnsi(spec.caseName);
    MakeFolder(installation.target);
    if (!spec.folderName.empty()) {
        installation.target += L"\\" + spec.folderName;
    }
    const char* installerVariable = spec.installer;
    const bool silent = spec.silent;
    const std::wstring logName = WideFromAnsi(spec.logName);
    const std::chrono::seconds limit = spec.limit;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool stopped = false;
    CNextButtonClicker clicker;
    CStalledBodyCancel bodyCancel;
    DialogSightings& dialogs = installation.dialogs;
    ChildOptions options;
    options.whileRunning = [&](DWORD processId) {
        const std::vector<HWND> windows = TopLevelWindowsOf(processId);
        HWND installer = nullptr;
        std::vector<HWND> downloads;
        for (HWND window : windows) {
            if (IsDownloadDialog(window)) {
                downloads.push_back(window);
            } else if (IsInstallerWindow(window)) {
                installer = window;
            }
        }
        for (HWND download : downloads) {
            dialogs.seen.insert(download);
            dialogs.texts.insert(WindowText(download));
            ::EnumChildWindows(download, CollectTextOnce, reinterpret_cast<LPARAM>(&dialogs.texts));
            // A dialog caught while it is still being made is neither placed nor shown yet:
            // its owner and place are judged once it shows.
            if (!::IsWindowVisible(download)) {
                continue;
            }
            if (installer == nullptr) {
                // .onInit: no window to own it yet; it opens centred on the work area.
                if (!CentredOnWorkArea(download)) {
                    dialogs.unownedOffCentre.insert(download);
                }
                continue;
            }
            // Centred as it is activated: one caught between being shown and being activated
            // is not judged yet (a short download may end before a later look).
            if (::GetForegroundWindow() == download) {
                if (::GetWindow(download, GW_OWNER) == installer) {
                    dialogs.ownedByInstaller.insert(download);
                }
                if (CentredOn(download, installer)) {
                    dialogs.centred.insert(download);
                }
            }
            // Read after the dialog was found: the row cannot have moved on to a later
            // download meanwhile, as the status line changes only once a command has ended.
            const std::string shown = ShownRow(installer);
            if (shown == "cancel" || shown == "kind cancel") {
                ::PostMessageA(download, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(download, IDCANCEL)));
                ++dialogs.cancelsPressed;
            }
        }
        if (installer != nullptr && spec.readDetails) {
            ReadNewDetails(processId, installer, installation.details);
        }
        const std::string row = installer != nullptr ? ShownRow(installer) : std::string();
        bodyCancel.Poll(row, downloads, dialogs);
        const std::wstring measured = installation.target + L"\\measured.txt";
        if (row.rfind("measure ", 0) == 0 && installation.counts.count(row.substr(8)) == 0) {
            installation.counts[row.substr(8)] = CountsOf(processId);
            CKernelHandle(::CreateFileW(measured.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        }
        // The installer's next button, once for each text it shows (Install, Close).
        clicker.ClickIfReady(installer);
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
    if (spec.blankInTemp) {
        installation.temp = MakeTempWithBlank(spec.caseName);
        const CScopedVariable temp(L"TEMP", installation.temp);
        const CScopedVariable tmp(L"TMP", installation.temp);
        installation.run = RunChild(Environment(installerVariable), arguments, options);
    } else {
        installation.run = RunChild(Environment(installerVariable), arguments, options);
    }
    installation.log = LogLines(installation.target + L"\\" + logName);
    installation.files = TreeBelow(installation.target + L"\\");
    installation.files.erase(logName);
    return installation;
}

const char kNotFound[] = "The server answered 404 Not Found";
const char kRefused[] = "An error occurred connecting to the server, Error:12029";

std::string WrongHashText()
{
    return "The downloaded file does not match: its SHA-256 should be " + std::string(64, '0') + " but is " +
           Environment("IH_PLUGIN_FILE_SHA256");
}

const char kUnknownKey[] = "The file is signed with a key that this installer does not trust";

std::string MissingSignatureText()
{
    return "The signature file " + Environment("IH_PLUGIN_BASE") + "/missing.txt.sig was not found on the server";
}

std::string DownloadUsage()
{
    return "Usage: installhelper_nsis::Download [/option ...] URL FILE /END";
}

std::string UnpackUsage()
{
    return "Usage: installhelper_nsis::Unpack [/option ...] PACK PREFIX [PREFIX2] /END";
}

std::string OptionAmongArguments(const std::string& word, const std::string& usage)
{
    return "The option " + word + " stands among the arguments; options come before them. " + usage;
}

// The Russian row of the Unicode installer: the Russian table's words for the 404.
const char kRussianNotFound[] = "Ответ сервера: 404 Not Found";

// The rows up to the last ones, which differ between the two ways; temp: the installer's TEMP.
std::vector<std::string> CommonRows(const char* installer, const std::wstring& temp)
{
    const std::string base = Environment("IH_PLUGIN_BASE");
    std::vector<std::string> rows = {
        "oninit: OK depth=ok",
        "oninit unpack: OK depth=ok",
        "download: OK depth=ok",
        "unpack two prefixes: OK depth=ok",
        "unpack one prefix: OK depth=ok",
        "unpack, details none: OK depth=ok",
        "unpack, German: OK depth=ok",
        std::string("404: ") + kNotFound + " depth=ok",
        "wrong hash: " + WrongHashText() + " depth=ok",
        "signed: OK depth=ok",
        std::string("signed by another key: ") + kUnknownKey + " (key " + Environment("IH_PLUGIN_KEY_ID") +
            ") depth=ok",
        "no signature file: " + MissingSignatureText() + " depth=ok",
        std::string("refused: ") + kRefused + " depth=ok",
        "unknown option: Unknown option: /bogus depth=ok",
        "agent with blanks: OK depth=ok",
        std::string("title with blanks: ") + kNotFound + " depth=ok",
        std::string("quoted title: ") + kNotFound + " depth=ok",
        "header: OK depth=ok",
        "header with a line break: A /header option holds a control character (a line break, a NUL) or one "
        "beyond ASCII depth=ok",
        "header among the arguments: " + OptionAmongArguments("/header=X-Api-Key: ...", DownloadUsage()) +
            " depth=ok",
        "header the download sets: The header host is one that the download sets itself depth=ok",
        std::string("no box: ") + kNotFound + " depth=ok",
        "temp: " + Utf8FromWide(temp),
        "texts in the plugins folder: Antwort: 404 Not Found depth=ok",
        "two downloads in one command: The word " + base + "/file.txt follows the last argument. " + DownloadUsage() +
            " depth=ok",
        "option after the arguments: " + OptionAmongArguments("/sha256=" + std::string(64, '0'), DownloadUsage()) +
            " depth=ok",
        "option for the file: " + OptionAmongArguments("/silent", DownloadUsage()) + " depth=ok",
        "option for the second prefix: " + OptionAmongArguments("/folders", UnpackUsage()) + " depth=ok",
        "seventy option words: The option /silent is given twice depth=ok",
        "seventy stray words: The word stray follows the last argument. " + UnpackUsage() + " depth=ok",
        "kind ok: ok 0 depth=ok",
        "kind usage: usage 0 depth=ok",
        "kind stray word: usage 0 depth=ok",
        "kind http: http 404 depth=ok",
        "kind network: network 12029 depth=ok",
        "kind redirect: redirect 12156 depth=ok",
        "kind hash: hash 0 depth=ok",
        "kind signature: signature 3 depth=ok",
        "kind file: file 3 depth=ok",
        "kind unpack ok: ok 0 depth=ok",
        "kind pack: pack 0 depth=ok",
        "kind other value: The option /return=words has a value that it does not take depth=ok",
    };
    if (std::string(installer) == "IH_PLUGIN_UNICODE") {
        rows.push_back(std::string("russian: ") + kRussianNotFound + " depth=ok");
        rows.push_back("unpack, Russian: OK depth=ok");
    }
    return rows;
}

// The end of the rows after the last rows of the way, `last`.
void AddLastRows(std::vector<std::string>& rows, const std::vector<std::string>& last)
{
    rows.insert(rows.end(), last.begin(), last.end());
    rows.push_back("stack: empty");
    rows.push_back("done");
}

// The lines of the rows "unpack two prefixes" (the first four) and "unpack one prefix" (the
// last four) for an installation into target: with the blank before each outcome, as the
// extended calls print them.
std::vector<std::string> UnpackRowLines(const std::wstring& target)
{
    const std::string folder = Utf8FromWide(target);
    return {
        "Preparing to unpack 3 files",
        "Unpacking " + folder + "\\program\\corvane.exe (10 bytes) OK, written=10 bytes",
        "Unpacking " + folder + "\\data\\readme.txt (12 bytes) OK, written=12 bytes",
        "Unpacking " + folder + "\\data\\docs\\guide.txt (9 bytes) OK, written=9 bytes",
        "Preparing to unpack 3 files",
        "Unpacking " + folder + "\\all\\corvane.exe (10 bytes) OK, written=10 bytes",
        "Unpacking " + folder + "\\all\\readme.txt (12 bytes) OK, written=12 bytes",
        "Unpacking " + folder + "\\all\\docs\\guide.txt (9 bytes) OK, written=9 bytes",
    };
}

// The lines of the row "unpack, German", in the words of translations/de.txt: the member
// docs/guide.txt shown with '\\'.
std::vector<std::string> GermanRowLines(const std::wstring& target)
{
    const std::string folder = Utf8FromWide(target);
    return {
        "Entpacken von 2 Dateien wird vorbereitet",
        "Entpacke " + folder + "\\german\\readme.txt (12 Bytes) OK, geschrieben: 12 Bytes",
        "Entpacke " + folder + "\\german\\more\\docs\\guide.txt (9 Bytes) OK, geschrieben: 9 Bytes",
    };
}

// The lines of the row "unpack, Russian", in the Russian table's words.
std::vector<std::string> RussianRowLines(const std::wstring& target)
{
    const std::string folder = Utf8FromWide(target);
    return {
        "Подготовка к распаковке файлов: 2",
        "Распаковка " + folder + "\\russian\\readme.txt (12 байт) OK, записано: 12 байт",
        "Распаковка " + folder + "\\russian\\more\\docs\\guide.txt (9 байт) OK, записано: 9 байт",
    };
}

// The lines after the line `first` up to the line `next`; a line that names the missing
// one when either is not there.
std::vector<std::string> LinesBetween(const std::vector<std::string>& lines, const std::string& first,
                                      const std::string& next)
{
    const auto begin = std::find(lines.begin(), lines.end(), first);
    const auto end = begin != lines.end() ? std::find(begin + 1, lines.end(), next) : lines.end();
    if (begin == lines.end() || end == lines.end()) {
        return {"(no line \"" + (begin == lines.end() ? first : next) + "\")"};
    }
    return std::vector<std::string>(begin + 1, end);
}

// The standard output's lines, each ended by CR LF.
std::vector<std::string> OutputLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = output.find("\r\n"); end != std::string::npos; end = output.find("\r\n", start)) {
        lines.push_back(output.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Whether the standard output holds the lines, one after the other.
bool PrintedInOrder(const std::string& output, const std::vector<std::string>& lines)
{
    const std::vector<std::string> printed = OutputLines(output);
    return std::search(printed.begin(), printed.end(), lines.begin(), lines.end()) != printed.end();
}

// What the row "unpack, German" installs.
std::map<std::wstring, std::string> GermanRowFiles()
{
    return {
        {L"german\\", ""},
        {L"german\\readme.txt", "Read me now."},
        {L"german\\more\\", ""},
        {L"german\\more\\docs\\", ""},
        {L"german\\more\\docs\\guide.txt", "The guide"},
    };
}

// What the example installs (with a downloaded file of its own instead of data\file.txt),
// and the rows installer too.
std::map<std::wstring, std::string> InstalledFiles()
{
    return {
        {L"program\\", ""},
        {L"program\\corvane.exe", "MZprogram!"},
        {L"data\\", ""},
        {L"data\\readme.txt", "Read me now."},
        {L"data\\docs\\", ""},
        {L"data\\docs\\guide.txt", "The guide"},
        {L"data\\file.txt", "latest components list"},
        {L"all\\", ""},
        {L"all\\corvane.exe", "MZprogram!"},
        {L"all\\readme.txt", "Read me now."},
        {L"all\\docs\\", ""},
        {L"all\\docs\\guide.txt", "The guide"},
    };
}

// What the rows installer leaves: the installed files, those of the row "unpack, German",
// and the files that the agent and the header rows downloaded, which hold the User-Agent
// and the header the server saw.
// The Unicode installer also has the row "unpack, Russian", which installs what the German
// row does, under russian\.
std::map<std::wstring, std::string> RowFiles(const char* installer)
{
    std::map<std::wstring, std::string> files = InstalledFiles();
    for (const auto& file : GermanRowFiles()) {
        files.insert(file);
        if (std::string(installer) == "IH_PLUGIN_UNICODE") {
            files.emplace(L"russian" + file.first.substr(std::wstring(L"german").size()), file.second);
        }
    }
    files[L"data\\agent.txt"] = "AcmeSetup/2.0 (Windows; x86)";
    files[L"data\\key.txt"] = "s3cret value";
    files[L"data\\signed.txt"] = "latest components list";
    return files;
}

class NsisPlugin : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (Environment(GetParam()).empty() || Environment("IH_PLUGIN_WORK").empty() ||
            Environment("IH_PLUGIN_BASE").empty()) {
            FAIL() << GetParam() << ", IH_PLUGIN_WORK or IH_PLUGIN_BASE is not set: run through "
                      "tests/nsis/run_plugin_test.sh, which builds the installers";
        }
    }
};

// /S: the installer's silent flag alone keeps every window away; the stall ends at its
// silence limit, as nobody is there to cancel it.
TEST_P(NsisPlugin, SilentRowsShowNoWindow)
{
    const Installation installation = Install(
        {GetParam(), std::string(GetParam()) + "-silent", true, "rows.log", std::chrono::seconds(60), L"", false, true});

    std::vector<std::string> rows = CommonRows(GetParam(), installation.temp);
    AddLastRows(rows, {"stall: An error occurred while downloading the file, Error:12002 depth=ok",
                       "kind stall: network 12002 depth=ok"});
    EXPECT_EQ(installation.run.exitCode, 0u);
    EXPECT_EQ(installation.log, rows);
    EXPECT_EQ(installation.files, RowFiles(GetParam()));
    EXPECT_TRUE(installation.run.boxes.empty());
    const std::vector<SeenWindow>& windows = installation.run.windows;
    EXPECT_TRUE(std::all_of(windows.begin(), windows.end(), IsTheHostsOwnHiddenWindow)) << DescribeWindows(windows);
    EXPECT_TRUE(PrintedInOrder(installation.run.output, UnpackRowLines(installation.target))) << installation.run.output;
    EXPECT_TRUE(PrintedInOrder(installation.run.output, GermanRowLines(installation.target))) << installation.run.output;
}

// Interactive: the dialog over the installer's window, owned by it and centred on it; its
// boxes owned (by the dialog) and answered; Cancel gives "Cancelled".
TEST_P(NsisPlugin, InteractiveRowsAreOwnedByTheInstaller)
{
    const Installation installation = Install({GetParam(), std::string(GetParam()) + "-interactive", false,
                                               "rows.log", std::chrono::seconds(60), L"", false, true});

    std::vector<std::string> rows = CommonRows(GetParam(), installation.temp);
    AddLastRows(rows, {"cancel: Cancelled depth=ok", "kind cancel: cancelled 0 depth=ok"});
    EXPECT_EQ(installation.run.exitCode, 0u);
    EXPECT_EQ(installation.log, rows);
    EXPECT_EQ(installation.files, RowFiles(GetParam()));

    // Each box captioned as its dialog: "File Download", or the call's /title, a title with
    // blanks as one word; none for the row with /nobox, which fails all the same.
    std::vector<std::string> boxes;
    for (const ChildBox& box : installation.run.boxes) {
        boxes.push_back(box.caption + ": " + box.text);
        EXPECT_TRUE(box.hasOwner) << box.text;
    }
    const std::string captioned = "File Download: ";
    std::vector<std::string> expected = {captioned + kNotFound,     captioned + WrongHashText(),
                                         captioned + kUnknownKey,   captioned + MissingSignatureText(),
                                         captioned + kRefused,
                                         std::string("Acme Widget Setup: ") + kNotFound,
                                         std::string("Acme: ") + kNotFound, captioned + "Antwort: 404 Not Found"};
    const bool unicode = std::string(GetParam()) == "IH_PLUGIN_UNICODE";
    if (unicode) {
        expected.push_back(std::string("Установка: ") + kRussianNotFound);
    }
    EXPECT_EQ(boxes, expected);
    if (unicode) {
        // The Russian row's dialog, in the author's words and the table's, on a Western system.
        for (const char* text : {"Установка", "Загрузка Składniki Acme с сервера 127.0.0.1", "Осталось:", "Скорость:",
                                 "Отмена"}) {
            EXPECT_EQ(installation.dialogs.texts.count(text), 1u) << text;
        }
    }

    const DialogSightings& dialogs = installation.dialogs;
    EXPECT_TRUE(dialogs.unownedOffCentre.empty()) << "a dialog of .onInit opened off the work area's centre";
    EXPECT_GT(dialogs.cancelsPressed, 0);
    EXPECT_FALSE(dialogs.ownedByInstaller.empty());
    for (HWND dialog : dialogs.ownedByInstaller) {
        EXPECT_TRUE(dialogs.centred.count(dialog) == 1) << "a download dialog was never centred on the installer";
    }
    const std::vector<SeenWindow>& windows = installation.run.windows;
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](const SeenWindow& seen) {
        return seen.topLevel && seen.className == "#32770" && seen.text == "File Download";
    })) << DescribeWindows(windows);
}

// Interactive: Unpack's lines in the installer's details list, as DetailPrint adds a text,
// each exactly as it was printed on the standard output and in the same order; none under
// SetDetailsPrint none; a German table's words with /texts.
TEST_P(NsisPlugin, InteractiveUnpackLinesAreInTheDetailsList)
{
    const Installation installation =
        Install({GetParam(), std::string(GetParam()) + "-details", false, "rows.log", std::chrono::seconds(60), L"", true,
                 true});

    const std::vector<std::string> lines = UnpackRowLines(installation.target);
    const std::vector<std::string>& details = installation.details;
    for (const std::string& item : details) {
        std::printf("details: %s\n", item.c_str());
    }
    EXPECT_EQ(installation.run.exitCode, 0u);
    EXPECT_EQ(LinesBetween(details, "row: unpack two prefixes", "row: unpack one prefix"),
              std::vector<std::string>(lines.begin(), lines.begin() + 4));
    EXPECT_EQ(LinesBetween(details, "row: unpack one prefix", "row: unpack, details none"),
              std::vector<std::string>(lines.begin() + 4, lines.end()));
    EXPECT_EQ(LinesBetween(details, "row: unpack, details none", "row: unpack, German"), std::vector<std::string>());
    EXPECT_EQ(LinesBetween(details, "row: unpack, German", "row: 404"), GermanRowLines(installation.target));
    // A Russian table's words whole in the list on any system's code page (the Unicode
    // installer's row).
    if (std::string(GetParam()) == "IH_PLUGIN_UNICODE") {
        EXPECT_EQ(LinesBetween(details, "row: unpack, Russian", "row: cancel"), RussianRowLines(installation.target));
    }
    EXPECT_TRUE(PrintedInOrder(installation.run.output, lines)) << installation.run.output;
    EXPECT_TRUE(PrintedInOrder(installation.run.output, GermanRowLines(installation.target)))
        << installation.run.output;
}

INSTANTIATE_TEST_SUITE_P(CharacterSets, NsisPlugin, ::testing::Values("IH_PLUGIN_UNICODE", "IH_PLUGIN_ANSI"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param) == "IH_PLUGIN_UNICODE" ? "Unicode" : "Ansi";
                         });

// 200 commands, the plugin freed after each as NSIS does: every result as expected, the
// stack as deep as before each, the plugin gone after each command until the first
// download abandoned during a stall pins it; no crash, and no threads or handles that pile
// up from round to round. A leak of one handle per command would add 180 after the first
// round. What does stay is one event per download abandoned while the client's call was
// pending (the worker keeps that call's callback target, as the client may still complete
// it): one per round here.
TEST(NsisPluginUnload, TwoHundredCommandsLeaveNothingBehind)
{
    if (Environment("IH_PLUGIN_UNLOAD").empty() || Environment("IH_PLUGIN_WORK").empty()) {
        FAIL() << "IH_PLUGIN_UNLOAD or IH_PLUGIN_WORK is not set: run through tests/nsis/run_plugin_test.sh, "
                  "which builds the installers";
    }
    const Installation installation =
        Install({"IH_PLUGIN_UNLOAD", "unload", false, "unload.log", std::chrono::seconds(240), L""});

    for (const std::string& line : installation.log) {
        std::printf("unload.log: %s\n", line.c_str());
    }
    EXPECT_EQ(installation.run.exitCode, 0u);
    ASSERT_FALSE(installation.log.empty());
    EXPECT_EQ(installation.log.back(), "done");
    for (const std::string& line : installation.log) {
        EXPECT_NE(line.rfind("call ", 0), 0u) << line;
    }
    // The stall comes tenth in each round: before it the plugin was freed every time.
    EXPECT_TRUE(std::find(installation.log.begin(), installation.log.end(),
                          "calls=200 loaded-after=191 first-loaded-after=10") != installation.log.end());
    for (const auto& measured : installation.counts) {
        std::printf("threads=%ld handles=%ld %s\n", measured.second.threads, measured.second.handles,
                    measured.first.c_str());
    }
    ASSERT_EQ(installation.counts.count("after the first round"), 1u);
    ASSERT_EQ(installation.counts.count("at the end"), 1u);
    const ProcessCounts round = installation.counts.at("after the first round");
    const ProcessCounts end = installation.counts.at("at the end");
    ASSERT_GT(end.handles, 0);
    const long abandonedAfterTheFirstRound = 19;
    EXPECT_LE(end.threads, round.threads + 2);
    EXPECT_LE(end.handles, round.handles + abandonedAfterTheFirstRound + 10);
}

// 200 commands, the plugin freed after each as NSIS does, with three Cancels while a body
// stalls: the client finishes with each cancelled request while the plugin waits for it, so
// the plugin goes after those commands too, as after every other.
TEST(NsisPluginUnload, TwoHundredCommandsWithThreeCancelsDuringAStalledBodyUnloadThePlugin)
{
    if (Environment("IH_PLUGIN_CANCELS").empty() || Environment("IH_PLUGIN_WORK").empty() ||
        Environment("IH_PLUGIN_BASE").empty()) {
        FAIL() << "IH_PLUGIN_CANCELS, IH_PLUGIN_WORK or IH_PLUGIN_BASE is not set: run through "
                  "tests/nsis/run_plugin_test.sh, which builds the installers";
    }
    const Installation installation =
        Install({"IH_PLUGIN_CANCELS", "cancels", false, "unload.log", std::chrono::seconds(240), L""});

    for (const std::string& line : installation.log) {
        std::printf("unload.log: %s\n", line.c_str());
    }
    EXPECT_EQ(installation.run.exitCode, 0u);
    ASSERT_FALSE(installation.log.empty());
    EXPECT_EQ(installation.log.back(), "done");
    int calls = 0;
    int loadedAfter = -1;
    for (const std::string& line : installation.log) {
        EXPECT_NE(line.rfind("call ", 0), 0u) << line;
        std::sscanf(line.c_str(), "calls=%d loaded-after=%d", &calls, &loadedAfter);
    }
    std::printf("the plugin was unloaded after %d of %d commands; %d Cancels during a stalled body, %d stalls "
                "let go during the plugin's wait\n",
                calls - loadedAfter, calls, installation.dialogs.bodyCancelsPressed, installation.dialogs.stallsReleased);
    EXPECT_EQ(installation.dialogs.bodyCancelsPressed, 3);
    EXPECT_EQ(calls, 200);
    ASSERT_GE(loadedAfter, 0) << "no count in unload.log";
    EXPECT_GE(calls - loadedAfter, 197);
}

// The Unicode example of examples/nsis, into a folder that the ANSI code page cannot hold
// ("Składniki", "Ω"). Its release notes are not on the server (404).
class NsisPluginExample : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Environment("IH_PLUGIN_EXAMPLE").empty() || Environment("IH_PLUGIN_WORK").empty()) {
            FAIL() << "IH_PLUGIN_EXAMPLE or IH_PLUGIN_WORK is not set: run through tests/nsis/run_plugin_test.sh, "
                      "which builds the installers";
        }
        ASSERT_TRUE(OutsideAnsiCodePage(L'\u03A9') && OutsideAnsiCodePage(L'\u0142'))
            << "the ANSI code page holds the folder name";
    }

    static std::vector<std::string> LogOf(const char* mode)
    {
        return {std::string("mode=") + mode, "Unpack=OK", "Unpack=OK", "Download=OK",
                std::string("notes not downloaded: ") + kNotFound, "done"};
    }

    static std::map<std::wstring, std::string> ExampleFiles()
    {
        std::map<std::wstring, std::string> files = InstalledFiles();
        files.erase(L"data\\file.txt");
        files[L"data\\latest.txt"] = "latest components list";
        return files;
    }
};

const wchar_t kExampleFolder[] = L"Corvane Sk\u0142adniki \u03A9";

TEST_F(NsisPluginExample, SilentInstallShowsNoWindow)
{
    const Installation installation =
        Install({"IH_PLUGIN_EXAMPLE", "example-silent", true, "install.log", std::chrono::seconds(60), kExampleFolder});

    EXPECT_EQ(installation.run.exitCode, 0u);
    EXPECT_EQ(installation.log, LogOf("silent"));
    EXPECT_EQ(installation.files, ExampleFiles());
    EXPECT_TRUE(installation.run.boxes.empty());
    const std::vector<SeenWindow>& windows = installation.run.windows;
    EXPECT_TRUE(std::all_of(windows.begin(), windows.end(), IsTheHostsOwnHiddenWindow)) << DescribeWindows(windows);
}

TEST_F(NsisPluginExample, InteractiveInstallShowsTheDialogOverTheInstaller)
{
    const Installation installation = Install(
        {"IH_PLUGIN_EXAMPLE", "example-interactive", false, "install.log", std::chrono::seconds(60), kExampleFolder});

    EXPECT_EQ(installation.run.exitCode, 0u);
    EXPECT_EQ(installation.log, LogOf("interactive"));
    EXPECT_EQ(installation.files, ExampleFiles());
    ASSERT_EQ(installation.run.boxes.size(), 1u);
    EXPECT_EQ(installation.run.boxes[0].text, kNotFound);
    EXPECT_TRUE(installation.run.boxes[0].hasOwner);
    EXPECT_FALSE(installation.dialogs.ownedByInstaller.empty());
    for (HWND dialog : installation.dialogs.ownedByInstaller) {
        EXPECT_TRUE(installation.dialogs.centred.count(dialog) == 1) << "a download dialog was never centred";
    }
}

} // namespace
