/*
 * Swaps the address through which a DLL calls msvcrt's malloc for a function that can fail once on
 * demand. The constructor finds and redirects the import slot, FailNextOnThisThread arms the
 * failure, and the destructor puts the old address back. The armed thread, the failure flag and
 * the real malloc are globals, since a malloc replacement gets no object; so one instance at a
 * time may be alive.
 */
#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

using MallocFunction = void*(__cdecl*)(std::size_t);

std::atomic<MallocFunction> g_realMalloc{nullptr};
std::atomic<DWORD> g_armedThread{0};
std::atomic<bool> g_failed{false};

void* __cdecl FailingMalloc(std::size_t size)
{
    DWORD armed = ::GetCurrentThreadId();
    // The exchange succeeds only if the armed id is this thread's, and it disarms in the same
    // step, so one arming fails one malloc. Other threads' calls go through to the real function.
    if (g_armedThread.compare_exchange_strong(armed, 0)) {
        g_failed.store(true);
        return nullptr;
    }
    return g_realMalloc.load()(size);
}

// The import address slot of msvcrt.dll!malloc in `module`, or null.
void** FindMallocSlot(HMODULE module)
{
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) {
        return nullptr;
    }
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name != 0;
         ++entry) {
        if (::lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), "msvcrt.dll") != 0) {
            continue;
        }
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        // The two arrays run in parallel: the first keeps the imported names, while the loader has
        // filled the second with addresses. The index of a name therefore finds its slot.
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "malloc") == 0) {
                return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
    }
    return nullptr;
}

void WriteSlot(void** slot, void* value)
{
    DWORD oldProtection = 0;
    ::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &oldProtection);
    *slot = value;
    ::VirtualProtect(slot, sizeof *slot, oldProtection, &oldProtection);
}

} // namespace

CFailingAllocation::CFailingAllocation(HMODULE dll)
{
    if (dll == nullptr || (m_slot = FindMallocSlot(dll)) == nullptr) {
        return;
    }
    m_original = *m_slot;
    // The real address must be stored before the slot changes, because another thread may enter
    // FailingMalloc at once and would otherwise call through null.
    g_realMalloc.store(reinterpret_cast<MallocFunction>(m_original));
    g_armedThread.store(0);
    g_failed.store(false);
    WriteSlot(m_slot, reinterpret_cast<void*>(&FailingMalloc));
}

CFailingAllocation::~CFailingAllocation()
{
    if (m_slot != nullptr) {
        WriteSlot(m_slot, m_original);
    }
    g_armedThread.store(0);
}

void CFailingAllocation::FailNextOnThisThread()
{
    g_failed.store(false);
    g_armedThread.store(::GetCurrentThreadId());
}

bool CFailingAllocation::Failed()
{
    return g_failed.load();
}
