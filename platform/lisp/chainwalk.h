// Walking a linked chain waits, at every link, for the address of the next element to be read
// before anything about that element can be. Elements made one after another from a pool's
// blocks mostly lie at one distance from each other, so a walk can guess the next element at
// the distance of its last step and only check the guess against the link: the processor
// goes on with the guessed address while the check waits, and a wrong guess costs one
// mispredicted branch. The element walked to is always the one the link names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace lisp {

class ChainWalk {
public:
    // The element after `at`, whose link to it is `link` (null at the end of the chain).
    template <class T> T* next(T* at, std::type_identity_t<T>* link) noexcept {
        const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(at);
        T* guess = reinterpret_cast<T*>(here + m_stride);
        std::uintptr_t differs =
            reinterpret_cast<std::uintptr_t>(link) ^ reinterpret_cast<std::uintptr_t>(guess);
        // Hidden from the compiler: knowing the two equal, it would go on with the link and
        // wait for it again.
        asm("" : "+r"(differs));
        if (__builtin_expect(differs == 0, 1)) {
            return guess;
        }
        m_stride = reinterpret_cast<std::uintptr_t>(link) - here;
        return link;
    }

private:
    std::uintptr_t m_stride = 0;
};

} // namespace lisp
