// The few POSIX thread calls that the C++ run-time's exception support makes, defined on
// Win32 so that winpthreads stays out of the DLL. With the posix thread model, the unwinder
// (pthread_once, a mutex round its table of frames), the exception allocator (a mutex) and
// the per-thread exception state (a thread key, through emulated TLS) call these nine
// functions, and nothing else of winpthreads; the library's definitions sit in objects that
// bring some 30 KB of thread machinery the DLL never uses (it starts its threads with
// CreateThread and guards its data with its own critical sections).
// Only these calls are defined: a change of the toolchain that needs another one shows up
// as winpthreads' objects back in the link, which the size test sees at once.
// The layouts are winpthreads' own: a mutex is one pointer-sized word that starts as
// PTHREAD_MUTEX_INITIALIZER (-1) when static, a once flag a long that starts at 0, a key a
// TLS index. The run-time holds these locks briefly (a look-up in the table of frames, once
// per frame of a throw; a list update as the DLL loads and unloads), so a waiter gives up
// its time slice instead of sleeping on an event.
// tests/windows/full_disk_download_test.cpp makes the DLL throw on its download threads.
#include <windows.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>

extern "C" int __mingwthr_key_dtor(DWORD key, void (*dtor)(void*));

namespace {

constexpr pthread_mutex_t kMutexFree = 0;
constexpr pthread_mutex_t kMutexHeld = 1;
constexpr pthread_once_t kOnceNotRun = PTHREAD_ONCE_INIT;
constexpr pthread_once_t kOnceRunning = 1;
constexpr pthread_once_t kOnceDone = 2;

// Lets the thread that holds the word run; after a few rounds, lets every thread run
// (Sleep(0) yields only to threads of the same priority).
void WaitRound(unsigned& round)
{
    Sleep(round < 16 ? 0 : 1);
    ++round;
}

} // namespace

extern "C" {

int pthread_once(pthread_once_t* once, void (*func)(void))
{
    std::atomic_ref<pthread_once_t> state(*once);
    pthread_once_t expected = kOnceNotRun;
    if (state.load() != kOnceDone && state.compare_exchange_strong(expected, kOnceRunning)) {
        func();
        state.store(kOnceDone);
        return 0;
    }
    for (unsigned round = 0; state.load() != kOnceDone;) {
        WaitRound(round);
    }
    return 0;
}

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* /*attributes*/)
{
    std::atomic_ref<pthread_mutex_t>(*mutex).store(kMutexFree);
    return 0;
}

int pthread_mutex_destroy(pthread_mutex_t* /*mutex*/)
{
    return 0; // the word owns nothing
}

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    std::atomic_ref<pthread_mutex_t> word(*mutex);
    for (unsigned round = 0;; WaitRound(round)) {
        // Free is 0 after pthread_mutex_init or an unlock, -1 as statically initialised.
        pthread_mutex_t seen = word.load();
        if (seen != kMutexHeld && word.compare_exchange_strong(seen, kMutexHeld)) {
            return 0;
        }
    }
}

int pthread_mutex_unlock(pthread_mutex_t* mutex)
{
    std::atomic_ref<pthread_mutex_t>(*mutex).store(kMutexFree);
    return 0;
}

// The destructor runs as a thread ends, and for the unloading thread as the DLL goes: the
// C run-time's TLS callback calls what __mingwthr_key_dtor registered, with the thread's
// value when it is not null, as the win32 thread model does.
int pthread_key_create(pthread_key_t* key, void (*dtor)(void*))
{
    const DWORD index = TlsAlloc();
    if (index == TLS_OUT_OF_INDEXES) {
        return EAGAIN;
    }
    if (dtor != nullptr && __mingwthr_key_dtor(index, dtor) != 0) {
        TlsFree(index);
        return ENOMEM;
    }
    *key = index;
    return 0;
}

void* pthread_getspecific(pthread_key_t key)
{
    // TlsGetValue clears the last error on success; the caller's error must survive the
    // run-time's look-up of its exception state (a catch block reads GetLastError after it).
    const DWORD lastError = GetLastError();
    void* value = TlsGetValue(key);
    SetLastError(lastError);
    return value;
}

int pthread_setspecific(pthread_key_t key, const void* value)
{
    return TlsSetValue(key, const_cast<void*>(value)) ? 0 : ENOMEM;
}

} // extern "C"
