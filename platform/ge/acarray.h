// Stands in for the host's growable array template (AcArray) on which the geometry and
// database arrays are built. Indices are int as on the host; an index out of range is
// ignored by the mutators and answered with a default value by the readers, never UB.
#pragma once

#include <algorithm>
#include <vector>

// Keeps its elements in a std::vector, whose size is the logical length and whose capacity is the
// physical length. Element access and the single-element changes test the index first, and at()
// answers a bad index with a shared static object instead of failing. The searches all rest on the
// find overload that takes a start index. References, pointers and iterators into the array follow
// the vector's rules, so an insertion that reallocates invalidates them. Most mutators return the
// array itself so that calls can be chained.
template <typename T> class AcArray {
public:
    AcArray() = default;
    explicit AcArray(int physicalLength, int growLength = 8) : m_growLength(growLength) {
        // Reserves room without creating elements: AcArray(10) still has length 0. A negative
        // length is cut to 0 because it would convert to a huge unsigned size.
        m_items.reserve(physicalLength > 0 ? physicalLength : 0);
    }

    int length() const { return static_cast<int>(m_items.size()); }
    int logicalLength() const { return length(); }
    int physicalLength() const { return static_cast<int>(m_items.capacity()); }
    int growLength() const { return m_growLength; }
    bool isEmpty() const { return m_items.empty(); }
    bool isValid(int index) const { return index >= 0 && index < length(); }

    const T& at(int index) const { return isValid(index) ? m_items[index] : fallback(); }
    T& at(int index) { return isValid(index) ? m_items[index] : scratch(); }
    const T& operator[](int index) const { return at(index); }
    T& operator[](int index) { return at(index); }
    const T& first() const { return at(0); }
    // On an empty array the index is -1, so the default value comes back.
    const T& last() const { return at(length() - 1); }
    const T* asArrayPtr() const { return m_items.data(); }
    T* asArrayPtr() { return m_items.data(); }

    int append(const T& value) {
        m_items.push_back(value);
        return length() - 1;
    }
    AcArray& append(const AcArray& other) {
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        return *this;
    }
    AcArray& insertAt(int index, const T& value) {
        // An index equal to the length is allowed and appends at the end.
        if (index >= 0 && index <= length()) {
            m_items.insert(m_items.begin() + index, value);
        }
        return *this;
    }
    AcArray& removeAt(int index) {
        if (isValid(index)) {
            m_items.erase(m_items.begin() + index);
        }
        return *this;
    }
    // Removes one match, the first at or after start: {3,5,3} with remove(3, 1) becomes {3,5}.
    bool remove(const T& value, int start = 0) {
        int index = -1;
        if (!find(value, index, start)) {
            return false;
        }
        removeAt(index);
        return true;
    }
    AcArray& removeFirst() { return removeAt(0); }
    AcArray& removeLast() { return removeAt(length() - 1); }
    AcArray& removeAll() {
        m_items.clear();
        return *this;
    }
    AcArray& setAt(int index, const T& value) {
        if (isValid(index)) {
            m_items[index] = value;
        }
        return *this;
    }
    AcArray& setLogicalLength(int n) {
        // Growing adds value-initialised elements, which are zeros for numbers. A negative n
        // empties the array.
        m_items.resize(n > 0 ? n : 0);
        return *this;
    }
    AcArray& setPhysicalLength(int n) {
        // A physical length below the current length drops the elements past n, so n = 3 on five
        // elements keeps the first three.
        if (n < length()) {
            setLogicalLength(n);
        }
        m_items.reserve(n > 0 ? n : 0);
        return *this;
    }
    AcArray& setGrowLength(int n) {
        m_growLength = n;
        return *this;
    }
    AcArray& reverse() {
        std::reverse(m_items.begin(), m_items.end());
        return *this;
    }
    bool contains(const T& value, int start = 0) const {
        int index = -1;
        return find(value, index, start);
    }
    // foundAt is written only on success. The overload below relies on this to return -1 when
    // nothing matches.
    bool find(const T& value, int& foundAt, int start = 0) const {
        for (int i = std::max(start, 0); i < length(); ++i) {
            if (m_items[i] == value) {
                foundAt = i;
                return true;
            }
        }
        return false;
    }
    int find(const T& value) const {
        int index = -1;
        find(value, index);
        return index;
    }

    bool operator==(const AcArray& other) const { return m_items == other.m_items; }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    static const T& fallback() {
        static const T value{};
        return value;
    }
    // Writes through an out-of-range index land here and are lost.
    static T& scratch() {
        static T value{};
        // Reset on each use, so a value lost in an earlier stray write is not read back later.
        value = T{};
        return value;
    }

    std::vector<T> m_items;
    int m_growLength = 8;
};
