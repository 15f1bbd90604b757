// Result buffers are made and dropped by the hundred on every LISP call: their storage
// comes from a pool of blocks of their size (see lisp/blockpool.h).
#include "lisp/adsdef.h"
#include "lisp/blockpool.h"

void* resbuf::operator new(std::size_t size) {
    return size == sizeof(resbuf) ? lisp::BlockPool<sizeof(resbuf)>::allocate()
                                  : ::operator new(size);
}

void resbuf::operator delete(void* storage, std::size_t size) noexcept {
    if (size == sizeof(resbuf)) {
        lisp::BlockPool<sizeof(resbuf)>::release(storage);
    } else {
        ::operator delete(storage);
    }
}
