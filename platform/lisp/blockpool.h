// Fixed-size blocks for the engine's small, short-lived objects (LISP values, result
// buffers): every LISP call makes and drops them by the hundred, so each thread keeps the
// blocks it freed for its next allocations instead of going through the heap. A thread
// hands its spare blocks to a shared reserve when it ends (evaluation runs on a thread of
// its own) and takes a batch from there when it runs short, so a block may be freed on
// another thread than the one that made it. The address sanitizer's builds use the heap
// directly, so that it still sees every use after free.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>

namespace lisp {

template <std::size_t Size> class BlockPool {
public:
    static void* allocate() {
#if defined(__SANITIZE_ADDRESS__)
        return ::operator new(Size);
#else
        Local& local = t_local;
        Block* block = local.head;
        if (!block) {
            return local.refill();
        }
        local.head = block->next;
        --local.count;
        return block;
#endif
    }

    // A block from the thread's own free ones, or null when it has none left; allocate()
    // then gets more. For fast paths that keep their slow way apart.
    static void* tryAllocate() noexcept {
#if defined(__SANITIZE_ADDRESS__)
        return nullptr;
#else
        Local& local = t_local;
        Block* block = local.head;
        if (block) {
            local.head = block->next;
            --local.count;
        }
        return block;
#endif
    }

    static void release(void* storage) noexcept {
#if defined(__SANITIZE_ADDRESS__)
        ::operator delete(storage);
#else
        if (!storage) {
            return;
        }
        Local& local = t_local;
        if (local.count >= local.room) {
            local.makeRoom(storage);
            return;
        }
        auto* block = static_cast<Block*>(storage);
        block->next = local.head;
        local.head = block;
        ++local.count;
#endif
    }

    // Freeing a run of blocks at once: each is linked to the next as it is let go, then the
    // run from first to last, count blocks, goes back in one step.
    static void link(void* storage, void* next) noexcept {
        ::new (storage) Block{static_cast<Block*>(next)};
    }
    static void releaseLinked(void* first, void* last, std::size_t count) noexcept {
#if !defined(__SANITIZE_ADDRESS__)
        Local& local = t_local;
        if (local.count + count <= local.room) {
            static_cast<Block*>(last)->next = local.head;
            local.head = static_cast<Block*>(first);
            local.count += count;
            return;
        }
#else
        (void)last;
#endif
        auto* block = static_cast<Block*>(first);
        for (; count > 0; --count) {
            Block* next = block->next;
            release(block);
            block = next;
        }
    }

private:
    struct Block {
        Block* next;
    };
    static constexpr std::size_t kBlockBytes = Size < sizeof(Block) ? sizeof(Block) : Size;
    static constexpr std::size_t kLocalLimit = 8192; // blocks a thread keeps for itself
    static constexpr std::size_t kBatch = 512;       // blocks taken from the reserve at once
    static constexpr std::size_t kReserveLimit = 65536;

    struct Reserve {
        std::mutex mutex;
        Block* head = nullptr;
        std::size_t count = 0;
    };
    // Never destroyed: threads may still end, and hand their blocks back, during exit.
    static Reserve& reserve() {
        static Reserve* shared = new Reserve;
        return *shared;
    }

    // Plain data, so that reaching it costs no initialisation check. Until the thread's
    // Flusher is armed, and again once it has run, the thread keeps no blocks (room 0), so
    // the first release and every one after the thread's end take the slow way.
    struct Local {
        Block* head = nullptr;
        std::size_t count = 0;
        std::size_t room = 0;
        bool armed = false;

        void arm() {
            if (!armed) {
                armed = true;
                t_flusher.arm();
                room = kLocalLimit;
            }
        }

        // The slow ways stay out of the fast ones, which then need no registers saved.
        __attribute__((noinline)) void* refill() {
            arm();
            if (room > 0) {
                takeFromReserve();
            }
            Block* block = head;
            if (!block) {
                return ::operator new(kBlockBytes);
            }
            head = block->next;
            --count;
            return block;
        }

        __attribute__((noinline)) void makeRoom(void* storage) {
            arm();
            if (room == 0) {
                ::operator delete(storage);
                return;
            }
            if (count >= room) {
                giveToReserve(room / 2);
            }
            auto* block = static_cast<Block*>(storage);
            block->next = head;
            head = block;
            ++count;
        }

        void takeFromReserve() {
            Reserve& shared = reserve();
            std::lock_guard<std::mutex> lock(shared.mutex);
            for (std::size_t i = 0; i < kBatch && shared.head; ++i) {
                Block* block = shared.head;
                shared.head = block->next;
                --shared.count;
                block->next = head;
                head = block;
                ++count;
            }
        }

        // Moves n blocks to the reserve, and frees those the reserve has no room for.
        void giveToReserve(std::size_t n) {
            Reserve& shared = reserve();
            std::lock_guard<std::mutex> lock(shared.mutex);
            for (; n > 0 && head; --n) {
                Block* block = head;
                head = block->next;
                --count;
                if (shared.count < kReserveLimit) {
                    block->next = shared.head;
                    shared.head = block;
                    ++shared.count;
                } else {
                    ::operator delete(block);
                }
            }
        }
    };
    struct Flusher {
        void arm() {}
        ~Flusher() {
            t_local.giveToReserve(t_local.count);
            t_local.room = 0;
        }
    };
    // The platform library is loaded with the program, so its per-thread data can sit in the
    // program's own thread block and be reached without a look-up call.
    __attribute__((tls_model("initial-exec"))) static thread_local Local t_local;
    __attribute__((tls_model("initial-exec"))) static thread_local Flusher t_flusher;
};

template <std::size_t Size> thread_local typename BlockPool<Size>::Local BlockPool<Size>::t_local;
template <std::size_t Size>
thread_local typename BlockPool<Size>::Flusher BlockPool<Size>::t_flusher;

} // namespace lisp
