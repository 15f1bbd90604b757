// Fixed-size blocks for the engine's small, short-lived objects (LISP values, result
// buffers): every LISP call makes and drops them by the hundred, so each thread keeps the
// blocks it freed for its next allocations instead of going through the heap. A thread
// hands its spare blocks to a shared reserve when it ends (evaluation runs on a thread of
// its own) and takes a batch from there when it runs short, so a block may be freed on
// another thread than the one that made it. The address sanitizer's builds use the heap
// directly, so that it still sees every use after free.
//
// A thread keeps its free blocks as an array of addresses rather than a list threaded through
// the blocks: taking one waits only on the count, not on reading the block, and freeing one
// never writes to it. A Run frees many in a row with the count kept at hand.
#pragma once

#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>

namespace lisp {

template <std::size_t Size> class BlockPool {
    struct Local;

public:
    static void* allocate() {
#if defined(__SANITIZE_ADDRESS__)
        return ::operator new(Size);
#else
        Local& local = t_local;
        if (local.count == 0) {
            return local.refill();
        }
        return local.slots[--local.count];
#endif
    }

    // A block from the thread's own free ones, or null when it has none left; allocate()
    // then gets more. For fast paths that keep their slow way apart.
    static void* tryAllocate() noexcept {
#if defined(__SANITIZE_ADDRESS__)
        return nullptr;
#else
        Local& local = t_local;
        if (local.count == 0) {
            return nullptr;
        }
        return nonNull(local.slots[--local.count]);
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
        local.slots[local.count++] = storage;
#endif
    }

    // Frees blocks one after another. Whatever else may use the pool while a run is open (a
    // destructor) goes between pause() and resume().
    class Run {
    public:
#if defined(__SANITIZE_ADDRESS__)
        void release(void* storage) noexcept {
            ::operator delete(storage);
        }
        void pause() noexcept {}
        void resume() noexcept {}
#else
        Run() noexcept : m_local(t_local) {
            resume();
        }
        ~Run() {
            pause();
        }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        void release(void* storage) noexcept {
            if (m_count < m_room) {
                m_slots[m_count++] = storage;
                return;
            }
            pause();
            m_local.makeRoom(storage);
            resume();
        }
        void pause() noexcept {
            m_local.count = m_count;
        }
        void resume() noexcept {
            m_slots = m_local.slots;
            m_count = m_local.count;
            m_room = m_local.room;
        }

    private:
        Local& m_local;
        void** m_slots = nullptr;
        std::size_t m_count = 0;
        std::size_t m_room = 0;
#endif
    };

    // Takes blocks one after another, the same way.
    class Take {
    public:
#if defined(__SANITIZE_ADDRESS__)
        void* allocate() {
            return ::operator new(Size);
        }
        void pause() noexcept {}
        void resume() noexcept {}
#else
        Take() noexcept : m_local(t_local) {
            resume();
        }
        ~Take() {
            pause();
        }
        Take(const Take&) = delete;
        Take& operator=(const Take&) = delete;

        void* allocate() {
            if (m_count > 0) {
                return nonNull(m_slots[--m_count]);
            }
            pause();
            void* storage = m_local.refill(); // may throw: the take stays paused
            resume();
            return storage;
        }
        // Paused, the thread's own count holds; an exception may leave a take paused.
        void pause() noexcept {
            if (!m_paused) {
                m_local.count = m_count;
                m_paused = true;
            }
        }
        void resume() noexcept {
            m_slots = m_local.slots;
            m_count = m_local.count;
            m_paused = false;
        }

    private:
        Local& m_local;
        void** m_slots = nullptr;
        std::size_t m_count = 0;
        bool m_paused = true;
#endif
    };

private:
    // A thread's free blocks are never null; saying so spares callers the check.
    static void* nonNull(void* block) noexcept {
        if (!block) {
            __builtin_unreachable();
        }
        return block;
    }

    // In the shared reserve, blocks are linked through their first word.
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
        void** slots = nullptr; // room for kLocalLimit addresses once armed
        // Of a type no block's contents have, so that writing into a block just taken never
        // makes the compiler read the count again.
        unsigned long long count = 0;
        unsigned long long room = 0;
        bool armed = false;

        void arm() noexcept {
            if (!armed) {
                armed = true;
                slots = new (std::nothrow) void*[kLocalLimit];
                if (slots) {
                    t_flusher.arm();
                    room = kLocalLimit;
                }
            }
        }

        // The slow ways stay out of the fast ones, which then need no registers saved.
        __attribute__((noinline)) void* refill() {
            arm();
            if (room > 0) {
                takeFromReserve();
            }
            if (count == 0) {
                return ::operator new(kBlockBytes);
            }
            return slots[--count];
        }

        __attribute__((noinline)) void makeRoom(void* storage) noexcept {
            arm();
            if (room == 0) {
                ::operator delete(storage);
                return;
            }
            if (count >= room) {
                giveToReserve(room / 2);
            }
            slots[count++] = storage;
        }

        void takeFromReserve() {
            Reserve& shared = reserve();
            std::lock_guard<std::mutex> lock(shared.mutex);
            for (std::size_t i = 0; i < kBatch && shared.head && count < room; ++i) {
                Block* block = shared.head;
                shared.head = block->next;
                --shared.count;
                slots[count++] = block;
            }
        }

        // Moves the n blocks freed longest ago to the reserve, and frees those the reserve
        // has no room for; the recent ones, likelier still in the cache, stay.
        void giveToReserve(std::size_t n) noexcept {
            if (n > count) {
                n = count;
            }
            {
                Reserve& shared = reserve();
                std::lock_guard<std::mutex> lock(shared.mutex);
                for (std::size_t i = 0; i < n; ++i) {
                    if (shared.count < kReserveLimit) {
                        shared.head = ::new (slots[i]) Block{shared.head};
                        ++shared.count;
                    } else {
                        ::operator delete(slots[i]);
                    }
                }
            }
            std::memmove(slots, slots + n, (count - n) * sizeof(void*));
            count -= n;
        }
    };
    struct Flusher {
        void arm() {}
        ~Flusher() {
            t_local.giveToReserve(t_local.count);
            t_local.room = 0;
            delete[] t_local.slots;
            t_local.slots = nullptr;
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
