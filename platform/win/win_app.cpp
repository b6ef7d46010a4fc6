#include "win_app.h"

#include "text_encoding.h"

namespace {

// The DLL's file name without folder and extension: the title when the string table
// has none.
std::string ModuleBaseName(HINSTANCE instance)
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameW(instance, path, MAX_PATH);
    std::wstring name(path, length < MAX_PATH ? length : 0);
    std::wstring::size_type slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) {
        name.erase(0, slash + 1);
    }
    std::wstring::size_type dot = name.rfind(L'.');
    if (dot != std::wstring::npos) {
        name.erase(dot);
    }
    return Utf8FromWide(name);
}

} // namespace

std::string LoadResourceString(HINSTANCE instance, UINT id)
{
    // Every text of the table is far shorter than this buffer. The table is UTF-16 in the
    // resources: read as such, no code page stands between it and the screen.
    wchar_t buffer[1024];
    int length = ::LoadStringW(instance, id, buffer, sizeof buffer / sizeof buffer[0]);
    return length > 0 ? Utf8FromWide(std::wstring(buffer, static_cast<std::size_t>(length))) : std::string();
}

bool CWinApp::AttachProcess(HINSTANCE instance)
{
    InitializeModule(instance);
    if (!InitInstance()) {
        ExitInstance();
        return false;
    }
    return true;
}

void CWinApp::DetachProcess()
{
    ExitInstance();
}

void CWinApp::InitializeModule(HINSTANCE instance)
{
    // A missing floppy or a broken file must not stop an installation with a system
    // box. The flags are added for the whole process and deliberately never restored.
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    m_instance = instance;
    m_title = LoadResourceString(instance, m_titleId);
    if (m_title.empty()) {
        m_title = ModuleBaseName(instance);
    }
}

int CWinApp::ShowMessageBox(const std::string& text, UINT type, HWND owner) const
{
    if ((type & MB_ICONMASK) == 0) {
        type |= MB_ICONEXCLAMATION;
    }
    return ::MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(m_title).c_str(), type);
}
