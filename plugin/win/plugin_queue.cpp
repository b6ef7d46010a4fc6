#include "plugin_queue.h"

#include "plugin_app.h"
#include "text_table_file.h"

namespace {

// How long the installer's end waits for the runners of a cancelled queue: each ends
// within the single download's bounded wait for the client (about a second).
const DWORD kUnloadWaitMs = 10000;

} // namespace

CPluginQueue::~CPluginQueue()
{
    if (m_queue) {
        // Left to the process's end, with the texts its runners read.
        static_cast<void>(m_queue.release());
        static_cast<void>(m_table.release());
        static_cast<void>(m_previousTable.release());
        static_cast<void>(m_english.release());
    }
}

bool CPluginQueue::KeepLoaded(const extra_parameters* extra)
{
    if (m_keptLoaded) {
        return true;
    }
    // The callback is NSIS's since 2.42, which says so in the plug-in API version.
    if (extra == nullptr || extra->exec_flags == nullptr ||
        extra->exec_flags->plugin_api_version < NSISPIAPIVER_1_0 || extra->RegisterPluginCallback == nullptr) {
        return false;
    }
    // 0: registered; 1: it was already.
    const int registered = extra->RegisterPluginCallback(m_app.ResourceInstance(), OnPluginMessage);
    m_keptLoaded = registered == 0 || registered == 1;
    return m_keptLoaded;
}

CDownloadQueue& CPluginQueue::Queue()
{
    if (!m_queue) {
        m_queue = std::make_unique<CDownloadQueue>();
    }
    return *m_queue;
}

bool CPluginQueue::LoadTexts(const std::wstring& path, std::string& errorText)
{
    if (!m_english) {
        m_english = std::make_unique<CResourceTextSource>(m_app.ResourceInstance());
    }
    std::unique_ptr<CTranslatedTextSource> table;
    if (!path.empty()) {
        table = LoadTextTableFile(path, *m_english, errorText);
        if (!table) {
            return false;
        }
    }
    // The queue's last run may still name the table it ran with (its result's texts) until
    // the next run starts with the new one: that one stays until then.
    m_previousTable = std::move(m_table);
    m_table = std::move(table);
    return true;
}

const CTextSource& CPluginQueue::Texts() const
{
    if (m_table) {
        return *m_table;
    }
    return *m_english;
}

void CPluginQueue::End()
{
    if (!m_queue) {
        return;
    }
    m_queue->Cancel();
    if (::WaitForSingleObject(m_queue->EndedEvent(), kUnloadWaitMs) != WAIT_OBJECT_0) {
        // A runner still touches the queue, its texts and this module's code: all stay.
        static_cast<void>(m_queue.release());
        static_cast<void>(m_table.release());
        static_cast<void>(m_previousTable.release());
        static_cast<void>(m_english.release());
        HMODULE pinned = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                             reinterpret_cast<LPCWSTR>(&OnPluginMessage), &pinned);
        return;
    }
    m_queue.reset();
    m_phase = QueuePhase::Empty;
}

UINT_PTR CPluginQueue::OnPluginMessage(enum NSPIM message)
{
    if (message == NSPIM_UNLOAD) {
        ThePluginApp().Queue().End();
    }
    return 0;
}
