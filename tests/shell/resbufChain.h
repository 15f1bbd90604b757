// A result-buffer chain a test builds, released when the test ends.
#pragma once

#include "lisp/adslib.h"

#include <vector>

namespace resbuftest {

// Owns a resbuf list and releases it on destruction; copying is deleted because two owners would
// release the same list twice.
struct Chain {
    explicit Chain(resbuf* head) : head(head) {}
    ~Chain() { acutRelRb(head); }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    // An index past the end gives null; zero or a negative one gives the head.
    resbuf* at(int index) const {
        resbuf* rb = head;
        for (; rb && index > 0; --index) {
            rb = rb->rbnext;
        }
        return rb;
    }
    resbuf* head;
};

inline std::vector<short> typesOf(const resbuf* chain) {
    std::vector<short> types;
    for (; chain; chain = chain->rbnext) {
        types.push_back(chain->restype);
    }
    return types;
}

} // namespace resbuftest
