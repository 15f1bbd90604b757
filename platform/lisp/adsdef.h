// Stands in for the host's LISP interface types: result buffers, entity and selection-set
// names, the result type codes and the status codes of host calls.
#pragma once

#include <cstddef>
#include <cstdint>

typedef double ads_real;
typedef ads_real ads_point[3];
typedef int64_t ads_name[2];
typedef ads_real ads_matrix[4][4];
typedef wchar_t ACHAR;

enum AdsResultType : short {
    RTNONE = 5000,
    RTREAL = 5001,
    RTPOINT = 5002,
    RTSHORT = 5003,
    RTANG = 5004,
    RTSTR = 5005,
    RTENAME = 5006,
    RTPICKS = 5007,
    RTORINT = 5008,
    RT3DPOINT = 5009,
    RTLONG = 5010,
    RTVOID = 5014,
    RTLB = 5016,
    RTLE = 5017,
    RTDOTE = 5018,
    RTNIL = 5019,
    RTDXF0 = 5020,
    RTT = 5021,
    RTRESBUF = 5023,
    RTMODELESS = 5027,
};

// Status codes of host calls.
enum AdsStatus : int {
    RTNORM = 5100,
    RTERROR = -5001,
    RTCAN = -5002,
    RTREJ = -5003,
    RTFAIL = -5004,
    RTKWORD = -5005,
    RTINPUTTRUNCATED = -5008,
};

// Result codes an external LISP function hands back to the host.
enum AdsFunctionResult : int {
    RSRSLT = 1,
    RSERR = 3,
};

union ads_u_val {
    ads_real rreal;
    ads_real rpoint[3];
    short rint;
    ACHAR* rstring;
    int64_t rlname[2];
    int32_t rlong;
    int64_t mnLongPtr;
    struct ads_binary {
        short clen;
        char* buf;
    } rbinary;
};

// Allocated with new and released with delete, as the host does; its texts and binary chunks
// are the C heap's. The storage comes from a per-thread free list, since result lists are
// built and dropped by the hundred on every LISP call.
struct resbuf {
    resbuf* rbnext = nullptr;
    short restype = RTNONE;
    ads_u_val resval{};

    static void* operator new(std::size_t size);
    static void operator delete(void* storage, std::size_t size) noexcept;
};

inline void ads_name_set(const ads_name from, ads_name to) {
    to[0] = from[0];
    to[1] = from[1];
}
inline void ads_name_clear(ads_name name) {
    name[0] = name[1] = 0;
}
inline bool ads_name_nil(const ads_name name) {
    return name[0] == 0 && name[1] == 0;
}
inline bool ads_name_equal(const ads_name a, const ads_name b) {
    return a[0] == b[0] && a[1] == b[1];
}
