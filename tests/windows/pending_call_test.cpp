// The pending-call core's promise to a call that completed: once the waiter has seen the
// completion, the target is its own to free (CPendingCall::Release frees an idle one at
// once), so the client's thread must touch it no more. Several owners each complete one
// call after another on a client thread of their own, free the target the moment the call
// is done and take a block of the target's size in its place, filled with a pattern. A
// completion that still leaves its lock after its signal writes into such a block (or into
// whatever the process allocated there: a queue's destination path, a disk check's sums).
#include "pending_call.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const unsigned char kPattern = 0x5A;
const unsigned kOwners = 8;
const unsigned kCallsPerOwner = 3000;

// The client's side: completes each target it is handed, as a status callback does.
struct ClientThread {
    CKernelHandle go{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    CKernelHandle returned{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    std::atomic<CPendingCallTarget*> target{nullptr};
    std::atomic<bool> stop{false};
};

DWORD WINAPI CompleteEach(void* parameter)
{
    auto& client = *static_cast<ClientThread*>(parameter);
    for (;;) {
        ::WaitForSingleObject(client.go.get(), INFINITE);
        if (client.stop.load()) {
            return 0;
        }
        client.target.load()->Complete(true, 0, 0);
        ::SetEvent(client.returned.get());
    }
}

// One owner: its calls, what they ended with, and the blocks taken where the targets were.
struct Owner {
    ClientThread client;
    unsigned completed = 0;
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
};

DWORD WINAPI RunCalls(void* parameter)
{
    auto& owner = *static_cast<Owner*>(parameter);
    CKernelHandle client(::CreateThread(nullptr, 0, CompleteEach, &owner.client, 0, nullptr));
    CKernelHandle abort(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    for (unsigned i = 0; client && i < kCallsPerOwner; ++i) {
        CPendingCall call(abort.get(), 60000, L"wininet.dll");
        if (!call.Open(nullptr)) {
            break;
        }
        call.Target().ExpectCompletion();
        owner.client.target.store(&call.Target());
        ::SetEvent(owner.client.go.get());
        owner.completed += call.Await().ending == Ending::Completed ? 1 : 0;
        call.Release(); // the call is idle: its target goes now
        std::unique_ptr<unsigned char[]> block(new unsigned char[sizeof(CPendingCallTarget)]);
        std::memset(block.get(), kPattern, sizeof(CPendingCallTarget));
        owner.blocks.push_back(std::move(block));
        ::WaitForSingleObject(owner.client.returned.get(), INFINITE);
    }
    owner.client.stop.store(true);
    ::SetEvent(owner.client.go.get());
    if (client) {
        ::WaitForSingleObject(client.get(), INFINITE);
    }
    return 0;
}

std::size_t TouchedBlocks(const Owner& owner)
{
    std::size_t touched = 0;
    for (const auto& block : owner.blocks) {
        for (std::size_t i = 0; i < sizeof(CPendingCallTarget); ++i) {
            if (block[i] != kPattern) {
                ++touched;
                break;
            }
        }
    }
    return touched;
}

TEST(PendingCall, ACompletedCallsTargetIsUntouchedOnceItsWaiterHasSeenTheCompletion)
{
    std::vector<std::unique_ptr<Owner>> owners;
    std::vector<CKernelHandle> threads;
    for (unsigned i = 0; i < kOwners; ++i) {
        owners.emplace_back(new Owner);
        threads.emplace_back(::CreateThread(nullptr, 0, RunCalls, owners.back().get(), 0, nullptr));
        ASSERT_TRUE(threads.back()) << "no thread for owner " << i;
    }
    for (const CKernelHandle& thread : threads) {
        ::WaitForSingleObject(thread.get(), INFINITE);
    }
    for (unsigned i = 0; i < kOwners; ++i) {
        EXPECT_EQ(owners[i]->completed, kCallsPerOwner) << "owner " << i;
        EXPECT_EQ(owners[i]->blocks.size(), kCallsPerOwner) << "owner " << i;
        EXPECT_EQ(TouchedBlocks(*owners[i]), 0u) << "owner " << i << ": a completion wrote into freed memory";
    }
}

} // namespace
