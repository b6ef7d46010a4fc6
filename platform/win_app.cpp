#include "win_app.h"

namespace {

// The DLL's file name without folder and extension: the title when the string table
// has none.
std::string ModuleBaseName(HINSTANCE instance)
{
    char path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameA(instance, path, MAX_PATH);
    std::string name(path, length < MAX_PATH ? length : 0);
    std::string::size_type slash = name.find_last_of("\\/");
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

} // namespace

std::string LoadResourceString(HINSTANCE instance, UINT id)
{
    // Every text of the table is far shorter than this buffer.
    char buffer[1024];
    int length = ::LoadStringA(instance, id, buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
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
    return ::MessageBoxA(owner, text.c_str(), m_title.c_str(), type);
}
