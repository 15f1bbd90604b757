// Stands in for MFC's collection templates and their string and pointer kinds.
// A list position is its node: it stays valid while other elements are inserted or removed,
// and a position whose element was removed is refused (the nodes live in blocks owned by the
// list until it is destroyed, so a stale position never points into freed memory). Bad indexes and
// positions throw CInvalidArgException, as MFC does in its checked builds.
#pragma once

#include "mfc/afxexcept.h"
#include "mfc/afxobject.h"
#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"

#include <cwchar>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Provides doubly linked lists, growable arrays and hash maps as templates, with named kinds for
// strings, pointers and integers. POSITION is an opaque pointer that is never defined as a real
// type: a list casts its Node to it and a map casts its Assoc, so a position means something only
// to the container that gave it out. Lists and maps keep each element in a node that does not
// move, so references and positions outlast other insertions; arrays sit on a std::vector, where
// growth can move everything. A walk starts with a start position and passes it by reference to
// the "next" call, which advances it until it is null.
struct QvCollectionPosition;
typedef QvCollectionPosition* POSITION;

// An all-ones address that no element can have. It is not null, so code that takes a position has
// to compare against it before dereferencing.
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<intptr_t>(-1)))

// The two types may differ: a map compares its stored KEY with the ARG_KEY it was asked for, such
// as a CString with a const wchar_t*, so a mixed operator== has to exist for them.
template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* a, const ARG_TYPE* b) {
    return *a == *b;
}

// The bucket of a map key. Specialise it for a key type of your own.
template <class ARG_KEY> inline UINT HashKey(ARG_KEY key) {
    using Key = std::decay_t<ARG_KEY>;
    // Folds the high bits into the low ones before the result is cut to 32 bits. Aligned pointers
    // differ little in their lowest bits, and the bucket is later chosen by a remainder.
    auto mix = [](uint64_t v) {
        v ^= v >> 33;
        v *= 0xff51afd7ed558ccdULL;
        v ^= v >> 33;
        return static_cast<UINT>(v);
    };
    // Stops at the first null character. A null pointer hashes like an empty string, since the
    // loop then never runs.
    auto text = [](const wchar_t* s) {
        uint32_t h = 2166136261u; // FNV-1a
        for (; s && *s; ++s) {
            h = (h ^ static_cast<uint32_t>(*s)) * 16777619u;
        }
        return static_cast<UINT>(h);
    };
    // The order of the branches matters: a wchar_t pointer is also a pointer, so it has to be
    // caught before the general pointer case or it would be hashed by address instead of by its
    // characters. CString and wchar_t pointers share one function, so equal text gives an equal
    // hash in either form.
    if constexpr (std::is_same_v<Key, CString>) {
        return text(key.GetString());
    } else if constexpr (std::is_same_v<Key, const wchar_t*> || std::is_same_v<Key, wchar_t*>) {
        return text(key);
    } else if constexpr (std::is_integral_v<Key> || std::is_enum_v<Key>) {
        return mix(static_cast<uint64_t>(key));
    } else if constexpr (std::is_pointer_v<Key>) {
        return mix(reinterpret_cast<uintptr_t>(key));
    } else {
        return static_cast<UINT>(std::hash<Key>()(key));
    }
}

template <class TYPE, class ARG_TYPE = const TYPE&> class CList : public CObject {
    // One slot of a block. The storage is raw bytes, so a TYPE exists in it only while used is
    // true, and blocks can be allocated for types without a default constructor. While the slot is
    // free, next links the free list instead of the element order.
    struct Node {
        Node* next;
        Node* prev;
        const void* owner;
        bool used;
        alignas(TYPE) unsigned char storage[sizeof(TYPE)];
        TYPE& value() { return *std::launder(reinterpret_cast<TYPE*>(storage)); }
    };

public:
    // A block size of zero or less becomes 10, because makeNode relies on each new block adding at
    // least one free node.
    explicit CList(INT_PTR blockSize = 10) : m_blockSize(blockSize > 0 ? blockSize : 10) {}
    CList(const CList& other) : m_blockSize(other.m_blockSize) { AddTail(&other); }
    CList& operator=(const CList& other) {
        // Without this test, assigning a list to itself would empty the source before it was
        // copied.
        if (this != &other) {
            RemoveAll();
            AddTail(&other);
        }
        return *this;
    }
    // The elements have to be destroyed here: freeing the blocks releases raw storage and runs no
    // TYPE destructor.
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    TYPE& GetHead() { return nonEmpty(m_head)->value(); }
    const TYPE& GetHead() const { return nonEmpty(m_head)->value(); }
    TYPE& GetTail() { return nonEmpty(m_tail)->value(); }
    const TYPE& GetTail() const { return nonEmpty(m_tail)->value(); }

    // The value is moved out before unlink destroys what is left in the node. An empty list
    // throws.
    TYPE RemoveHead() {
        Node* node = nonEmpty(m_head);
        TYPE value = std::move(node->value());
        unlink(node);
        return value;
    }
    TYPE RemoveTail() {
        Node* node = nonEmpty(m_tail);
        TYPE value = std::move(node->value());
        unlink(node);
        return value;
    }

    POSITION AddHead(ARG_TYPE value) { return toPosition(link(makeNode(value), nullptr, m_head)); }
    POSITION AddTail(ARG_TYPE value) { return toPosition(link(makeNode(value), m_tail, nullptr)); }
    void AddHead(const CList* other) {
        if (!other) {
            return;
        }
        // Copy first, so adding a list to itself terminates.
        std::vector<TYPE> values;
        for (Node* n = other->m_head; n; n = n->next) {
            values.push_back(n->value());
        }
        // Goes backwards because each AddHead puts its value in front of the last: adding [1, 2]
        // to [3] inserts 2, then 1, and gives [1, 2, 3].
        for (auto it = values.rbegin(); it != values.rend(); ++it) {
            AddHead(*it);
        }
    }
    void AddTail(const CList* other) {
        if (!other) {
            return;
        }
        // The snapshot is taken for the same reason as in AddHead: walking the live chain of this
        // very list while appending would never reach its end.
        std::vector<TYPE> values;
        for (Node* n = other->m_head; n; n = n->next) {
            values.push_back(n->value());
        }
        for (const TYPE& value : values) {
            AddTail(value);
        }
    }

    // The nodes return to the free list and the blocks stay allocated, so refilling the list
    // reuses them.
    void RemoveAll() {
        while (m_head) {
            unlink(m_head);
        }
    }

    POSITION GetHeadPosition() const { return toPosition(m_head); }
    POSITION GetTailPosition() const { return toPosition(m_tail); }

    // The position moves on before the value is returned and becomes null after the last element.
    // A caller that kept the earlier position can therefore remove the returned element and go on
    // walking.
    TYPE& GetNext(POSITION& position) {
        Node* node = checked(position);
        position = toPosition(node->next);
        return node->value();
    }
    const TYPE& GetNext(POSITION& position) const {
        Node* node = checked(position);
        position = toPosition(node->next);
        return node->value();
    }
    TYPE& GetPrev(POSITION& position) {
        Node* node = checked(position);
        position = toPosition(node->prev);
        return node->value();
    }
    const TYPE& GetPrev(POSITION& position) const {
        Node* node = checked(position);
        position = toPosition(node->prev);
        return node->value();
    }

    TYPE& GetAt(POSITION position) { return checked(position)->value(); }
    const TYPE& GetAt(POSITION position) const { return checked(position)->value(); }
    void SetAt(POSITION position, ARG_TYPE value) { checked(position)->value() = value; }
    void RemoveAt(POSITION position) { unlink(checked(position)); }

    // A null position inserts at the head (before) or the tail (after).
    POSITION InsertBefore(POSITION position, ARG_TYPE value) {
        if (!position) {
            return AddHead(value);
        }
        Node* at = checked(position);
        return toPosition(link(makeNode(value), at->prev, at));
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE value) {
        if (!position) {
            return AddTail(value);
        }
        Node* at = checked(position);
        return toPosition(link(makeNode(value), at, at->next));
    }

    // The search begins after startAfter, not at it, so passing the last hit back in finds the
    // next equal element. Null starts at the head, and null is returned when nothing matches.
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
        Node* node = startAfter ? checked(startAfter)->next : m_head;
        for (; node; node = node->next) {
            if (CompareElements(&node->value(), &value)) {
                return toPosition(node);
            }
        }
        return nullptr;
    }
    // Walks from the head, so the cost grows with the index. An index out of range gives null here
    // rather than an exception.
    POSITION FindIndex(INT_PTR index) const {
        if (index < 0 || index >= m_count) {
            return nullptr;
        }
        Node* node = m_head;
        while (index-- > 0) {
            node = node->next;
        }
        return toPosition(node);
    }

private:
    static POSITION toPosition(Node* node) { return reinterpret_cast<POSITION>(node); }

    Node* checked(POSITION position) const {
        Node* node = reinterpret_cast<Node*>(position);
        // Null and the sentinel are tested first because the later tests read through the pointer.
        // The owner test refuses a node of another list, and the used test a node that is on the
        // free list.
        if (!node || position == BEFORE_START_POSITION || node->owner != this || !node->used) {
            AfxThrowInvalidArgException();
        }
        return node;
    }
    Node* nonEmpty(Node* node) const {
        if (!node) {
            AfxThrowInvalidArgException();
        }
        return node;
    }

    // Returns a node that holds a copy of the value but is not yet in the chain; link has to
    // follow.
    Node* makeNode(ARG_TYPE value) {
        if (!m_free) {
            m_blocks.push_back(std::make_unique<Node[]>(m_blockSize));
            Node* block = m_blocks.back().get();
            // Filling from the end leaves block[0] at the front of the free list, so a fresh block
            // is handed out in address order.
            for (INT_PTR i = m_blockSize - 1; i >= 0; --i) {
                block[i].owner = this;
                block[i].used = false;
                block[i].next = m_free;
                m_free = &block[i];
            }
        }
        Node* node = m_free;
        // The copy is made before the node leaves the free list. If the constructor throws, the
        // node is still free and the list is unchanged.
        new (node->storage) TYPE(value);
        m_free = node->next;
        node->used = true;
        return node;
    }
    // prev and next have to be neighbours, with null standing for the end of the list. In an empty
    // list both are null, so the node becomes head and tail at once.
    Node* link(Node* node, Node* prev, Node* next) {
        node->prev = prev;
        node->next = next;
        (prev ? prev->next : m_head) = node;
        (next ? next->prev : m_tail) = node;
        ++m_count;
        return node;
    }
    // The neighbours are joined first, while the node's links still describe the chain; next is
    // then reused for the free list. The node freed last is the first one makeNode takes.
    void unlink(Node* node) {
        (node->prev ? node->prev->next : m_head) = node->next;
        (node->next ? node->next->prev : m_tail) = node->prev;
        --m_count;
        node->value().~TYPE();
        node->used = false;
        node->prev = nullptr;
        node->next = m_free;
        m_free = node;
    }

    INT_PTR m_blockSize;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_free = nullptr;
    INT_PTR m_count = 0;
};

// Indexes are signed and pass through checked before they reach the vector. References and GetData
// pointers hold only until the array next reallocates or the element is moved.
template <class TYPE, class ARG_TYPE = const TYPE&> class CArray : public CObject {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    // Gives -1 for an empty array, so a loop up to and including this bound does not run.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // Shrinking destroys the elements at the end, and growing adds value-initialised ones, such as
    // zeros for numbers. A positive growBy reserves room for this call alone and is not
    // remembered.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
        if (newSize < 0) {
            AfxThrowInvalidArgException();
        }
        if (growBy > 0) {
            m_items.reserve(static_cast<size_t>(newSize + growBy));
        }
        m_items.resize(static_cast<size_t>(newSize));
    }
    void FreeExtra() { m_items.shrink_to_fit(); }
    // Keeps the capacity for reuse; FreeExtra is the call that asks for it to be given back.
    void RemoveAll() { m_items.clear(); }

    const TYPE& GetAt(INT_PTR index) const { return m_items[checked(index)]; }
    TYPE& GetAt(INT_PTR index) { return m_items[checked(index)]; }
    void SetAt(INT_PTR index, ARG_TYPE value) { m_items[checked(index)] = value; }
    TYPE& ElementAt(INT_PTR index) { return m_items[checked(index)]; }
    const TYPE& ElementAt(INT_PTR index) const { return m_items[checked(index)]; }
    TYPE& operator[](INT_PTR index) { return m_items[checked(index)]; }
    const TYPE& operator[](INT_PTR index) const { return m_items[checked(index)]; }
    TYPE* GetData() { return m_items.data(); }
    const TYPE* GetData() const { return m_items.data(); }

    // Setting index 5 in an array of 2 resizes it to 6, leaving elements 2 to 4 value-initialised.
    void SetAtGrow(INT_PTR index, ARG_TYPE value) {
        if (index < 0) {
            AfxThrowInvalidArgException();
        }
        if (index >= GetSize()) {
            TYPE copy(value); // value may refer into the array
            m_items.resize(static_cast<size_t>(index + 1));
            m_items[static_cast<size_t>(index)] = std::move(copy);
            return;
        }
        m_items[static_cast<size_t>(index)] = value;
    }
    INT_PTR Add(ARG_TYPE value) {
        m_items.push_back(TYPE(value));
        return GetSize() - 1;
    }
    INT_PTR Append(const CArray& other) {
        INT_PTR first = GetSize();
        // other may be this array, and a vector cannot insert a range of its own elements, so they
        // are copied out first. The result is the index of the first element added.
        std::vector<TYPE> copy(other.m_items);
        m_items.insert(m_items.end(), copy.begin(), copy.end());
        return first;
    }
    void Copy(const CArray& other) {
        if (this != &other) {
            m_items = other.m_items;
        }
    }
    // An index past the end grows the array up to it first.
    void InsertAt(INT_PTR index, ARG_TYPE value, INT_PTR count = 1) {
        if (index < 0 || count < 0) {
            AfxThrowInvalidArgException();
        }
        // Copied up front because value may refer to an element that the resize or the insertion
        // moves. With 3 elements, index 5 and count 2, the array grows to 5 and then takes the
        // copies at 5 and 6, ending with 7.
        TYPE copy(value);
        if (index > GetSize()) {
            m_items.resize(static_cast<size_t>(index));
        }
        m_items.insert(m_items.begin() + index, static_cast<size_t>(count), copy);
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1) {
        // The range may end exactly at the size, so a count of zero at the end is accepted and
        // removes nothing.
        if (index < 0 || count < 0 || index + count > GetSize()) {
            AfxThrowInvalidArgException();
        }
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
    }

private:
    size_t checked(INT_PTR index) const {
        if (index < 0 || index >= GetSize()) {
            AfxThrowInvalidArgException();
        }
        return static_cast<size_t>(index);
    }

    std::vector<TYPE> m_items;
};

// Chained hash table. KEY and VALUE are what is stored, ARG_KEY and ARG_VALUE what callers pass;
// HashKey is run on the ARG_KEY form on insertion as well as on lookup, so that both arrive at the
// same bucket.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap : public CObject {
    // The full hash is kept so that most unequal keys are passed over without comparing them, and
    // so that rehash and GetNextAssoc can find a bucket without hashing the key again.
    struct Assoc {
        Assoc* next;
        UINT hash;
        KEY key;
        VALUE value;
    };

public:
    // The block size is accepted but has no effect, since each association is allocated on its
    // own.
    explicit CMap(INT_PTR blockSize = 10) { (void)blockSize; }
    CMap(const CMap& other) { copyFrom(other); }
    CMap& operator=(const CMap& other) {
        if (this != &other) {
            RemoveAll();
            copyFrom(other);
        }
        return *this;
    }
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }
    UINT GetHashTableSize() const { return static_cast<UINT>(m_buckets.size()); }
    // Takes effect on an empty map; a filled one keeps its table.
    void InitHashTable(UINT size, BOOL = TRUE) {
        if (m_count == 0 && size > 0) {
            m_buckets.assign(size, nullptr);
        }
    }

    // On a miss the caller's value is left as it was.
    BOOL Lookup(ARG_KEY key, VALUE& value) const {
        const Assoc* assoc = find(key);
        if (!assoc) {
            return FALSE;
        }
        value = assoc->value;
        return TRUE;
    }
    BOOL LookupKey(ARG_KEY key, KEY& storedKey) const {
        const Assoc* assoc = find(key);
        if (!assoc) {
            return FALSE;
        }
        storedKey = assoc->key;
        return TRUE;
    }
    // A missing key is inserted with a value-initialised VALUE, so even reading through this
    // operator can add an entry. Use Lookup to test for a key without changing the map.
    VALUE& operator[](ARG_KEY key) {
        if (Assoc* assoc = find(key)) {
            return assoc->value;
        }
        return insert(key)->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }

    BOOL RemoveKey(ARG_KEY key) {
        if (m_buckets.empty()) {
            return FALSE;
        }
        UINT hash = HashKey<ARG_KEY>(key);
        // link points at the pointer that leads to the current association, whether that is the
        // bucket itself or the previous next, so the first of a chain is removed in the same way
        // as a later one.
        for (Assoc** link = &m_buckets[hash % m_buckets.size()]; *link; link = &(*link)->next) {
            if ((*link)->hash == hash && CompareElements(&(*link)->key, &key)) {
                Assoc* gone = *link;
                *link = gone->next;
                delete gone;
                --m_count;
                return TRUE;
            }
        }
        return FALSE;
    }
    // head is a reference to the bucket, so each bucket ends up null while the table keeps its
    // size.
    void RemoveAll() {
        for (Assoc*& head : m_buckets) {
            while (head) {
                Assoc* next = head->next;
                delete head;
                head = next;
            }
        }
        m_count = 0;
    }

    POSITION GetStartPosition() const { return m_count == 0 ? nullptr : toPosition(firstFrom(0)); }
    // Walks in bucket order, not in order of insertion. The position has to name an association
    // still in this map. Removing the key just returned does not disturb the walk, as the position
    // has already moved on, but inserting keys may rehash and change the order halfway.
    void GetNextAssoc(POSITION& position, KEY& key, VALUE& value) const {
        const Assoc* assoc = reinterpret_cast<const Assoc*>(position);
        if (!assoc || position == BEFORE_START_POSITION) {
            AfxThrowInvalidArgException();
        }
        key = assoc->key;
        value = assoc->value;
        // At the end of a chain the search goes on from the next bucket: a hash of 40 in 17
        // buckets lies in bucket 6, so it resumes at 7. After the last bucket firstFrom returns
        // null, which ends the walk.
        const Assoc* next =
            assoc->next ? assoc->next : firstFrom(assoc->hash % m_buckets.size() + 1);
        position = toPosition(next);
    }

private:
    static POSITION toPosition(const Assoc* assoc) {
        return reinterpret_cast<POSITION>(const_cast<Assoc*>(assoc));
    }
    static constexpr UINT kDefaultTableSize = 17;

    const Assoc* firstFrom(size_t bucket) const {
        for (; bucket < m_buckets.size(); ++bucket) {
            if (m_buckets[bucket]) {
                return m_buckets[bucket];
            }
        }
        return nullptr;
    }
    Assoc* find(ARG_KEY key) const {
        // The table is created by the first insertion or by InitHashTable, so before that a
        // remainder by its size would divide by zero.
        if (m_buckets.empty()) {
            return nullptr;
        }
        UINT hash = HashKey<ARG_KEY>(key);
        for (Assoc* assoc = m_buckets[hash % m_buckets.size()]; assoc; assoc = assoc->next) {
            if (assoc->hash == hash && CompareElements(&assoc->key, &key)) {
                return assoc;
            }
        }
        return nullptr;
    }
    // The key must not be present yet, as nothing here looks for it: operator[] has already
    // searched, and copyFrom fills an empty map from distinct keys.
    Assoc* insert(ARG_KEY key) {
        if (m_buckets.empty()) {
            m_buckets.assign(kDefaultTableSize, nullptr);
        } else if (static_cast<size_t>(m_count) >= 2 * m_buckets.size()) {
            // Grows at an average of two associations per bucket: with 17 buckets, the 35th key
            // first enlarges the table to 35. This has to come before head is taken, because head
            // refers into the table that rehash replaces.
            rehash(2 * m_buckets.size() + 1);
        }
        UINT hash = HashKey<ARG_KEY>(key);
        Assoc*& head = m_buckets[hash % m_buckets.size()];
        // The old head is read into the new association's next before head is overwritten, so the
        // new one goes to the front of its chain.
        head = new Assoc{head, hash, KEY(key), VALUE()};
        ++m_count;
        return head;
    }
    // Associations are relinked, not copied, so values handed out by operator[] stay put.
    void rehash(size_t size) {
        // The new table is allocated before any link changes, so a failed allocation leaves the
        // map intact.
        std::vector<Assoc*> buckets(size, nullptr);
        for (Assoc* head : m_buckets) {
            while (head) {
                Assoc* next = head->next;
                head->next = buckets[head->hash % size];
                buckets[head->hash % size] = head;
                head = next;
            }
        }
        m_buckets.swap(buckets);
    }
    void copyFrom(const CMap& other) {
        for (const Assoc* head : other.m_buckets) {
            for (const Assoc* a = head; a; a = a->next) {
                insert(a->key)->value = a->value;
            }
        }
    }

    std::vector<Assoc*> m_buckets;
    INT_PTR m_count = 0;
};

class CStringArray : public CArray<CString, const CString&> {};
class CStringList : public CList<CString, const CString&> {
public:
    explicit CStringList(INT_PTR blockSize = 10) : CList(blockSize) {}
};
// Holds bare pointers: removing an element or destroying the list does not delete what it points
// to. The same goes for the other pointer collections below.
class CPtrList : public CList<void*, void*> {
public:
    explicit CPtrList(INT_PTR blockSize = 10) : CList(blockSize) {}
};
class CPtrArray : public CArray<void*, void*> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CByteArray : public CArray<BYTE, BYTE> {};
class CWordArray : public CArray<WORD, WORD> {};
// Keys are passed as const wchar_t*, so a lookup hashes the caller's characters directly, while
// the map stores its own CString.
class CMapStringToString : public CMap<CString, const wchar_t*, CString, const wchar_t*> {};
class CMapStringToPtr : public CMap<CString, const wchar_t*, void*, void*> {};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {};
