// A lock for data that two threads share briefly, and its scoped holder. A critical section
// rather than std::mutex: the standard one brings the run-time's system_error machinery
// into the DLL for errors that a critical section cannot have.
#ifndef INSTALLHELPER_CRITICAL_SECTION_H
#define INSTALLHELPER_CRITICAL_SECTION_H

#include <windows.h>

class CCriticalSection {
public:
    CCriticalSection() { ::InitializeCriticalSection(&m_section); }
    ~CCriticalSection() { ::DeleteCriticalSection(&m_section); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter() { ::EnterCriticalSection(&m_section); }
    // Enters only when no other thread holds it; never waits.
    bool TryEnter() { return ::TryEnterCriticalSection(&m_section) != FALSE; }
    void Leave() { ::LeaveCriticalSection(&m_section); }

private:
    friend class CConditionVariable;
    CRITICAL_SECTION m_section;
};

// Threads that wait, under a lock, for something another thread changes under the same
// lock: Sleep leaves the lock while it waits and holds it again when it returns.
class CConditionVariable {
public:
    CConditionVariable() { ::InitializeConditionVariable(&m_variable); }
    CConditionVariable(const CConditionVariable&) = delete;
    CConditionVariable& operator=(const CConditionVariable&) = delete;

    // With `section` entered by the caller; returns after a WakeAll (or spuriously).
    void Sleep(CCriticalSection& section) { ::SleepConditionVariableCS(&m_variable, &section.m_section, INFINITE); }
    void WakeAll() { ::WakeAllConditionVariable(&m_variable); }

private:
    CONDITION_VARIABLE m_variable;
};

class CCriticalSectionLock {
public:
    explicit CCriticalSectionLock(CCriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~CCriticalSectionLock() { m_section.Leave(); }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

private:
    CCriticalSection& m_section;
};

#endif
