// Makes one allocation inside installhelper.dll fail, as a real lack of memory would: the
// DLL's import of the C run-time's malloc is pointed at a function that fails once when
// armed for the calling thread, and put back when the object goes. Test code allocates
// through its own imports and is not affected.
#ifndef INSTALLHELPER_TESTS_FAILING_ALLOCATION_H
#define INSTALLHELPER_TESTS_FAILING_ALLOCATION_H

#include <windows.h>

class CFailingAllocation {
public:
    explicit CFailingAllocation(HMODULE dll);
    ~CFailingAllocation();
    CFailingAllocation(const CFailingAllocation&) = delete;
    CFailingAllocation& operator=(const CFailingAllocation&) = delete;

    // Whether the DLL's malloc import was found and redirected.
    bool Installed() const { return m_slot != nullptr; }
    // The next malloc of the DLL on the calling thread answers null.
    static void FailNextOnThisThread();
    // Whether an armed failure has happened since it was armed.
    static bool Failed();

private:
    void** m_slot = nullptr;
    void* m_original = nullptr;
};

#endif
