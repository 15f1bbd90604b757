/*
 * Builds, copies, classifies and frees chains of resbuf elements. One table of type ranges is
 * expanded at compile time into lookup arrays, and each function takes from them what an element
 * carries: acutBuildList to know which argument to read, acutCopyRb to know what needs a copy of
 * its own, acutRelRb to know what to free. Elements live in a BlockPool, while their texts and
 * binary buffers come from malloc, so the two are given back by different routes. A chain is
 * linked through rbnext and handed around by its head, with null standing for an empty one.
 */
#include "lisp/adslib.h"
#include "lisp/blockpool.h"
#include "lisp/chainwalk.h"
#include "lisp/rbtypes.h"

#include <array>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// Both ends are inclusive. A code that falls in no range is Unknown, and if ranges overlapped the
// later row would win.
struct TypeRange {
    int first;
    int last;
    RbValueKind kind;
};

// What each result type and group code carries.
constexpr TypeRange kTypeTable[] = {
    {RTREAL, RTREAL, RbValueKind::Real},
    {RTPOINT, RTPOINT, RbValueKind::Point},
    {RTSHORT, RTSHORT, RbValueKind::Short},
    {RTANG, RTANG, RbValueKind::Real},
    {RTSTR, RTSTR, RbValueKind::Text},
    {RTENAME, RTPICKS, RbValueKind::Name},
    {RTORINT, RTORINT, RbValueKind::Real},
    {RT3DPOINT, RT3DPOINT, RbValueKind::Point},
    {RTLONG, RTLONG, RbValueKind::Long},
    {RTVOID, RTVOID, RbValueKind::None},
    {RTLB, RTNIL, RbValueKind::None},
    {RTDXF0, RTDXF0, RbValueKind::Text},
    {RTT, RTT, RbValueKind::None},
    {-5, -4, RbValueKind::Text},
    {-3, -3, RbValueKind::None},
    {-2, -1, RbValueKind::Name},
    {0, 9, RbValueKind::Text},
    {10, 17, RbValueKind::Point},
    {38, 59, RbValueKind::Real},
    {60, 79, RbValueKind::Short},
    {90, 99, RbValueKind::Long},
    {100, 109, RbValueKind::Text},
    {110, 119, RbValueKind::Point},
    {140, 149, RbValueKind::Real},
    {170, 179, RbValueKind::Short},
    {210, 210, RbValueKind::Point},
    {270, 289, RbValueKind::Short},
    {290, 299, RbValueKind::Short},
    {300, 309, RbValueKind::Text},
    {310, 319, RbValueKind::Binary},
    {320, 329, RbValueKind::Text},
    {330, 369, RbValueKind::Name}, // object references show as entity names
    {370, 389, RbValueKind::Short},
    {390, 399, RbValueKind::Name},
    {400, 409, RbValueKind::Short},
    {410, 419, RbValueKind::Text},
    {420, 429, RbValueKind::Long},
    {430, 439, RbValueKind::Text},
    {440, 459, RbValueKind::Long},
    {460, 469, RbValueKind::Real},
    {470, 479, RbValueKind::Text},
    {999, 1003, RbValueKind::Text},
    {1004, 1004, RbValueKind::Binary},
    {1005, 1009, RbValueKind::Text},
    {1010, 1013, RbValueKind::Point},
    {1040, 1042, RbValueKind::Real},
    {1070, 1070, RbValueKind::Short},
    {1071, 1071, RbValueKind::Long},
};

// The table spread out by code, so that classifying an element is one index: group codes
// from kFirstCode to kLastCode, result types from RTNONE to kLastResultType.
constexpr int kFirstCode = -5;
// Must not be below the highest group code in the table: kindsOf silently drops rows outside its
// bounds, and kindOf would then answer Unknown.
constexpr int kLastCode = 1071;
constexpr int kLastResultType = RTMODELESS;

template <int First, int Last> constexpr auto kindsOf() {
    std::array<RbValueKind, Last - First + 1> kinds{};
    kinds.fill(RbValueKind::Unknown);
    for (const auto& range : kTypeTable) {
        for (int type = range.first; type <= range.last; ++type) {
            // Both arrays are filled from the same table, so each skips the rows that belong to
            // the other. With First at -5, group code 10 lands at index 15.
            if (type >= First && type <= Last) {
                kinds[type - First] = range.kind;
            }
        }
    }
    return kinds;
}

constexpr auto kCodeKinds = kindsOf<kFirstCode, kLastCode>();
constexpr auto kResultKinds = kindsOf<RTNONE, kLastResultType>();

constexpr RbValueKind kindOf(int type) {
    if (type >= kFirstCode && type <= kLastCode) {
        return kCodeKinds[type - kFirstCode];
    }
    if (type >= RTNONE && type <= kLastResultType) {
        return kResultKinds[type - RTNONE];
    }
    return RbValueKind::Unknown;
}

} // namespace

RbValueKind rbValueKind(int type) {
    return kindOf(type);
}

// The storage comes from the pool that acutRelRb releases to, so an element must never be given to
// delete or free. The type is narrowed to short.
resbuf* acutNewRbSlowly(int type) {
    // What new does for a resbuf (see resbufalloc.cpp).
    auto* rb = ::new (lisp::BlockPool<sizeof(resbuf)>::allocate()) resbuf;
    rb->restype = static_cast<short>(type);
    return rb;
}

namespace {

// What an element of each type holds that acutRelRb frees, by the type read as unsigned, so
// that telling it is one look-up whatever the type.
enum class Held : uint8_t { Nothing, Text, Binary };

// Indexes run over the unsigned reading of a short, and the cast back restores negative types:
// index 65532 is type -4, a Text.
constexpr auto heldByType() {
    std::array<Held, 65536> held{};
    for (int bits = 0; bits < 65536; ++bits) {
        const RbValueKind kind = kindOf(static_cast<short>(bits));
        held[bits] = kind == RbValueKind::Text     ? Held::Text
                     : kind == RbValueKind::Binary ? Held::Binary
                                                   : Held::Nothing;
    }
    return held;
}
constexpr auto kHeldByType = heldByType();
static_assert(kHeldByType[RTSTR] == Held::Text && kHeldByType[RTLONG] == Held::Nothing &&
                  kHeldByType[uint16_t(-4)] == Held::Text && kHeldByType[1004] == Held::Binary,
              "what each type holds");

// Uses free because acutNewString and acutCopyRb allocate with malloc; a text or buffer put into
// an element by hand must come from malloc too. A null pointer does no harm.
__attribute__((noinline)) void freeHeld(resbuf* rb, Held held) {
    std::free(held == Held::Text ? static_cast<void*>(rb->resval.rstring) : rb->resval.rbinary.buf);
}

} // namespace

int acutRelRb(resbuf* chain) {
    lisp::BlockPool<sizeof(resbuf)>::Run freed;
    lisp::ChainWalk walk;
    while (chain) {
        // Read before the element is destroyed, since rbnext is gone afterwards. What the element
        // holds must likewise be freed before its destructor runs.
        resbuf* next = chain->rbnext;
        const Held held = kHeldByType[uint16_t(chain->restype)];
        if (held != Held::Nothing) {
            freeHeld(chain, held);
        }
        resbuf* freeing = chain;
        chain = walk.next(chain, next);
        freeing->~resbuf();
        freed.release(freeing);
    }
    return RTNORM;
}

// The caller owns the copy and frees it with free. Null gives an allocated empty string, so a null
// result means only that malloc failed. The size counts the terminator: L"ab" takes three
// characters.
ACHAR* acutNewString(const ACHAR* text) {
    if (!text) {
        text = L"";
    }
    size_t bytes = (std::wcslen(text) + 1) * sizeof(ACHAR);
    auto* copy = static_cast<ACHAR*>(std::malloc(bytes));
    if (copy) {
        std::memcpy(copy, text, bytes);
    }
    return copy;
}

// Arguments come as a type followed by its value, ended by a type of 0. Group code 0 therefore
// can't be passed as a type; RTDXF0 is the nonzero type that carries a text in its place. A
// leading 0 gives null.
resbuf* acutBuildList(int type, ...) {
    va_list args;
    va_start(args, type);
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (; type != 0; type = va_arg(args, int)) {
        RbValueKind kind = kindOf(type);
        // Without a known kind there is no telling which argument to read next, and a binary value
        // has no length here. The part already built is released, and the null returned looks the
        // same as an empty list.
        if (kind == RbValueKind::Unknown || kind == RbValueKind::Binary) {
            acutRelRb(head);
            va_end(args);
            return nullptr;
        }
        resbuf* rb = acutNewRb(type);
        switch (kind) {
        case RbValueKind::Real:
            // The argument must really be a double: write 1.0, not 1, or the reading of the
            // arguments goes wrong from here on.
            rb->resval.rreal = va_arg(args, double);
            break;
        case RbValueKind::Point: {
            const ads_real* point = va_arg(args, const ads_real*);
            // Three numbers are read even for RTPOINT, whose third is then set to zero, so the
            // caller's array must hold three. A null pointer gives the origin.
            for (int i = 0; i < 3; ++i) {
                rb->resval.rpoint[i] = point ? point[i] : 0.0;
            }
            if (type == RTPOINT) {
                rb->resval.rpoint[2] = 0.0;
            }
            break;
        }
        case RbValueKind::Short:
            // A short passed through "..." arrives as an int. Values beyond the short range lose
            // their high bits: 70000 becomes 4464.
            rb->resval.rint = static_cast<short>(va_arg(args, int));
            break;
        case RbValueKind::Long:
            rb->resval.rlong = static_cast<int32_t>(va_arg(args, int));
            break;
        case RbValueKind::Text:
            rb->resval.rstring = acutNewString(va_arg(args, const ACHAR*));
            break;
        case RbValueKind::Name: {
            const int64_t* name = va_arg(args, const int64_t*);
            rb->resval.rlname[0] = name ? name[0] : 0;
            rb->resval.rlname[1] = name ? name[1] : 0;
            break;
        }
        // Kinds without a value, such as RTLB or RTNIL, take no argument, so the next one read is
        // already a type.
        default:
            break;
        }
        (head ? tail->rbnext : head) = rb;
        tail = rb;
    }
    va_end(args);
    return head;
}

resbuf* acutCopyRb(const resbuf* chain) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (; chain; chain = chain->rbnext) {
        resbuf* rb = acutNewRb(chain->restype);
        // Copies the whole value, pointers included. Text and Binary must then get their own
        // memory below, or releasing both chains would free the same block twice.
        rb->resval = chain->resval;
        switch (kindOf(chain->restype)) {
        case RbValueKind::Text:
            // Null stays null here, whereas acutNewString alone would turn it into an empty
            // string.
            rb->resval.rstring =
                chain->resval.rstring ? acutNewString(chain->resval.rstring) : nullptr;
            break;
        case RbValueKind::Binary: {
            short length = chain->resval.rbinary.clen;
            // Cleared first so that a failed malloc or a length of zero or less leaves null and
            // not the source's pointer. The length test also keeps a negative short from becoming
            // a huge size.
            rb->resval.rbinary.buf = nullptr;
            if (chain->resval.rbinary.buf && length > 0) {
                rb->resval.rbinary.buf = static_cast<char*>(std::malloc(length));
                if (rb->resval.rbinary.buf) {
                    std::memcpy(rb->resval.rbinary.buf, chain->resval.rbinary.buf, length);
                }
            }
            break;
        }
        default:
            break;
        }
        (head ? tail->rbnext : head) = rb;
        tail = rb;
    }
    return head;
}
