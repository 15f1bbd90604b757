// Stands in for the host's filers: the DWG filer through which an object writes and reads
// its fields as a sequence of typed items, and the DXF filer of group-coded items. A filer
// keeps a status: the first failing read or write sets it, and every later call answers it
// without doing anything, so a chain of reads stops at the first failure.
#pragma once

#include "db/acadstrc.h"
#include "db/dbid.h"
#include "db/dbmain.h"
#include "ge/gepnt.h"
#include "rx/acstring.h"

#include <string>
#include <variant>
#include <vector>

// Streams an object's fields either as an ordered run of typed items or as items tagged with group
// codes, with an in-memory implementation of each form. The typed helpers on the abstract classes
// are not virtual and end in the virtual calls, so an implementation supplies the primitives and
// inherits the overloads. Both in-memory filers hold a vector of items, a read index and a status.
// A round trip writes the items, rewinds, and reads them back in the order written. Rewinding
// moves the index alone, so a filer that has failed also needs resetFilerStatus() before it is
// used again.
class AcDbDwgFiler : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbDwgFiler);

    // A caller can run a whole chain of reads or writes and test this once at the end, because a
    // failure stays here until it is reset.
    virtual Acad::ErrorStatus filerStatus() const = 0;
    // An object may write different fields for different purposes. Its reader must then branch on
    // the same type as its writer did, or the items fall out of step.
    virtual AcDb::FilerType filerType() const = 0;
    // Lets an object stop the chain itself when it reads a value it cannot accept, such as a
    // version number it does not know.
    virtual void setFilerStatus(Acad::ErrorStatus status) = 0;
    virtual void resetFilerStatus() = 0;
    // Null means that the filer is bound to no database, so callers have to test the result before
    // using it.
    virtual AcDbDatabase* database() const { return nullptr; }

    // A text read into a new buffer belongs to the caller, who frees it with free() (as
    // acutNewString allocates).
    virtual Acad::ErrorStatus readString(ACHAR** value) = 0;
    virtual Acad::ErrorStatus writeString(const ACHAR* value) = 0;
    virtual Acad::ErrorStatus readString(AcString& value) = 0;
    virtual Acad::ErrorStatus writeString(const AcString& value) = 0;
    // The size is an input only, and no call reports how long the stored block is. A block of
    // varying length therefore needs its length written as an item ahead of it.
    virtual Acad::ErrorStatus readBytes(void* buffer, Adesk::UInt64 size) = 0;
    virtual Acad::ErrorStatus writeBytes(const void* buffer, Adesk::UInt64 size) = 0;
    virtual Acad::ErrorStatus readBool(bool* value) = 0;
    virtual Acad::ErrorStatus writeBool(bool value) = 0;
    virtual Acad::ErrorStatus readInt8(Adesk::Int8* value) = 0;
    virtual Acad::ErrorStatus writeInt8(Adesk::Int8 value) = 0;
    virtual Acad::ErrorStatus readUInt8(Adesk::UInt8* value) = 0;
    virtual Acad::ErrorStatus writeUInt8(Adesk::UInt8 value) = 0;
    virtual Acad::ErrorStatus readInt16(Adesk::Int16* value) = 0;
    virtual Acad::ErrorStatus writeInt16(Adesk::Int16 value) = 0;
    virtual Acad::ErrorStatus readUInt16(Adesk::UInt16* value) = 0;
    virtual Acad::ErrorStatus writeUInt16(Adesk::UInt16 value) = 0;
    virtual Acad::ErrorStatus readInt32(Adesk::Int32* value) = 0;
    virtual Acad::ErrorStatus writeInt32(Adesk::Int32 value) = 0;
    virtual Acad::ErrorStatus readUInt32(Adesk::UInt32* value) = 0;
    virtual Acad::ErrorStatus writeUInt32(Adesk::UInt32 value) = 0;
    virtual Acad::ErrorStatus readInt64(Adesk::Int64* value) = 0;
    virtual Acad::ErrorStatus writeInt64(Adesk::Int64 value) = 0;
    virtual Acad::ErrorStatus readUInt64(Adesk::UInt64* value) = 0;
    virtual Acad::ErrorStatus writeUInt64(Adesk::UInt64 value) = 0;
    virtual Acad::ErrorStatus readDouble(double* value) = 0;
    virtual Acad::ErrorStatus writeDouble(double value) = 0;
    virtual Acad::ErrorStatus readPoint2d(AcGePoint2d* value) = 0;
    virtual Acad::ErrorStatus writePoint2d(const AcGePoint2d& value) = 0;
    virtual Acad::ErrorStatus readPoint3d(AcGePoint3d* value) = 0;
    virtual Acad::ErrorStatus writePoint3d(const AcGePoint3d& value) = 0;
    virtual Acad::ErrorStatus readVector2d(AcGeVector2d* value) = 0;
    virtual Acad::ErrorStatus writeVector2d(const AcGeVector2d& value) = 0;
    virtual Acad::ErrorStatus readVector3d(AcGeVector3d* value) = 0;
    virtual Acad::ErrorStatus writeVector3d(const AcGeVector3d& value) = 0;
    virtual Acad::ErrorStatus readAcDbHandle(AcDbHandle* value) = 0;
    virtual Acad::ErrorStatus writeAcDbHandle(const AcDbHandle& value) = 0;
    // The kind of reference is part of the item. An id written as a hard pointer has to be read as
    // a hard pointer, even though the in-memory filer has the same value type for all four kinds.
    virtual Acad::ErrorStatus readHardOwnershipId(AcDbHardOwnershipId* value) = 0;
    virtual Acad::ErrorStatus writeHardOwnershipId(const AcDbHardOwnershipId& value) = 0;
    virtual Acad::ErrorStatus readSoftOwnershipId(AcDbSoftOwnershipId* value) = 0;
    virtual Acad::ErrorStatus writeSoftOwnershipId(const AcDbSoftOwnershipId& value) = 0;
    virtual Acad::ErrorStatus readHardPointerId(AcDbHardPointerId* value) = 0;
    virtual Acad::ErrorStatus writeHardPointerId(const AcDbHardPointerId& value) = 0;
    virtual Acad::ErrorStatus readSoftPointerId(AcDbSoftPointerId* value) = 0;
    virtual Acad::ErrorStatus writeSoftPointerId(const AcDbSoftPointerId& value) = 0;

    // A second name that forwards to the virtual call, so an override of readBool serves both.
    Acad::ErrorStatus readBoolean(bool* value) { return readBool(value); }
    Acad::ErrorStatus writeBoolean(bool value) { return writeBool(value); }

    // The same by overloading on the item's type.
    Acad::ErrorStatus readItem(ACHAR** value) { return readString(value); }
    // Needed beside the AcString form. A text pointer would otherwise convert to bool, since a
    // built-in conversion is preferred to constructing an AcString, and a flag would be stored in
    // place of the text.
    Acad::ErrorStatus writeItem(const ACHAR* value) { return writeString(value); }
    // Takes a pointer so that it is called like the other readItem forms. It is dereferenced here,
    // so it must not be null.
    Acad::ErrorStatus readItem(AcString* value) { return readString(*value); }
    Acad::ErrorStatus writeItem(const AcString& value) { return writeString(value); }
    Acad::ErrorStatus readItem(bool* value) { return readBool(value); }
    // The static type of the argument picks the item type. A flag passed as the literal 1 goes out
    // as an integer item, and a later readItem(bool*) would not match it.
    Acad::ErrorStatus writeItem(bool value) { return writeBool(value); }
    Acad::ErrorStatus readItem(Adesk::Int8* value) { return readInt8(value); }
    Acad::ErrorStatus writeItem(Adesk::Int8 value) { return writeInt8(value); }
    Acad::ErrorStatus readItem(Adesk::UInt8* value) { return readUInt8(value); }
    Acad::ErrorStatus writeItem(Adesk::UInt8 value) { return writeUInt8(value); }
    Acad::ErrorStatus readItem(Adesk::Int16* value) { return readInt16(value); }
    // Arithmetic on small integers yields int: the sum of two Int16 values is written as an Int32
    // item unless it is cast back first.
    Acad::ErrorStatus writeItem(Adesk::Int16 value) { return writeInt16(value); }
    Acad::ErrorStatus readItem(Adesk::UInt16* value) { return readUInt16(value); }
    Acad::ErrorStatus writeItem(Adesk::UInt16 value) { return writeUInt16(value); }
    Acad::ErrorStatus readItem(Adesk::Int32* value) { return readInt32(value); }
    Acad::ErrorStatus writeItem(Adesk::Int32 value) { return writeInt32(value); }
    Acad::ErrorStatus readItem(Adesk::UInt32* value) { return readUInt32(value); }
    Acad::ErrorStatus writeItem(Adesk::UInt32 value) { return writeUInt32(value); }
    Acad::ErrorStatus readItem(Adesk::Int64* value) { return readInt64(value); }
    Acad::ErrorStatus writeItem(Adesk::Int64 value) { return writeInt64(value); }
    Acad::ErrorStatus readItem(Adesk::UInt64* value) { return readUInt64(value); }
    Acad::ErrorStatus writeItem(Adesk::UInt64 value) { return writeUInt64(value); }
    Acad::ErrorStatus readItem(double* value) { return readDouble(value); }
    Acad::ErrorStatus writeItem(double value) { return writeDouble(value); }
    Acad::ErrorStatus readItem(AcGePoint2d* value) { return readPoint2d(value); }
    Acad::ErrorStatus writeItem(const AcGePoint2d& value) { return writePoint2d(value); }
    Acad::ErrorStatus readItem(AcGePoint3d* value) { return readPoint3d(value); }
    Acad::ErrorStatus writeItem(const AcGePoint3d& value) { return writePoint3d(value); }
    Acad::ErrorStatus readItem(AcGeVector2d* value) { return readVector2d(value); }
    Acad::ErrorStatus writeItem(const AcGeVector2d& value) { return writeVector2d(value); }
    Acad::ErrorStatus readItem(AcGeVector3d* value) { return readVector3d(value); }
    Acad::ErrorStatus writeItem(const AcGeVector3d& value) { return writeVector3d(value); }
    Acad::ErrorStatus readItem(AcDbHandle* value) { return readAcDbHandle(value); }
    Acad::ErrorStatus writeItem(const AcDbHandle& value) { return writeAcDbHandle(value); }
    Acad::ErrorStatus readItem(AcDbHardOwnershipId* value) { return readHardOwnershipId(value); }
    // No overload takes a plain AcDbObjectId. The caller states by the wrapper type whether the
    // reference owns or points, and whether it is hard or soft.
    Acad::ErrorStatus writeItem(const AcDbHardOwnershipId& v) { return writeHardOwnershipId(v); }
    Acad::ErrorStatus readItem(AcDbSoftOwnershipId* value) { return readSoftOwnershipId(value); }
    Acad::ErrorStatus writeItem(const AcDbSoftOwnershipId& v) { return writeSoftOwnershipId(v); }
    Acad::ErrorStatus readItem(AcDbHardPointerId* value) { return readHardPointerId(value); }
    Acad::ErrorStatus writeItem(const AcDbHardPointerId& v) { return writeHardPointerId(v); }
    Acad::ErrorStatus readItem(AcDbSoftPointerId* value) { return readSoftPointerId(value); }
    Acad::ErrorStatus writeItem(const AcDbSoftPointerId& v) { return writeSoftPointerId(v); }
};

// A DWG filer in memory: each item is kept with its type, so reading an item as another
// type fails with eWrongFieldType (the item stays unread) and reading past the last item
// fails with eEndOfObject. Used for copies, undo and tests. Write, then rewind() and read.
// Object ids are kept as ids (the filer stays within one session).
class MemoryDwgFiler : public AcDbDwgFiler {
public:
    ACRX_DECLARE_MEMBERS(MemoryDwgFiler);
    // With the defaults it acts as a copy filer without a database. The database pointer is merely
    // kept, not owned, so the database must live as long as anyone asks this filer for it.
    explicit MemoryDwgFiler(AcDb::FilerType type = AcDb::kCopyFiler,
                            AcDbDatabase* database = nullptr)
        : m_type(type), m_database(database) {}

    // The tag is stored beside the value because the value alone cannot tell these types apart:
    // there are more of them than there are alternatives in the variant.
    enum class ItemType {
        // One type covers both string forms, the ACHAR pointer and the AcString.
        kString,
        kBytes,
        kBool,
        // The width counts as well as the number. A 5 written as Int16 is a different item from a
        // 5 written as Int32, although both fit the variant's one signed 64-bit alternative.
        kInt8,
        kUInt8,
        kInt16,
        kUInt16,
        kInt32,
        kUInt32,
        kInt64,
        kUInt64,
        kDouble,
        // Points and vectors, in two or three dimensions, have tags of their own, while the
        // variant's only geometric alternative is a 3D point.
        kPoint2d,
        kPoint3d,
        kVector2d,
        kVector3d,
        kHandle,
        kHardOwnershipId,
        kSoftOwnershipId,
        kHardPointerId,
        kSoftPointerId,
    };

    // Keeps the items and the status. After three writes and a rewind, position() is 0 and
    // itemCount() is still 3, so the same items can be read any number of times.
    void rewind() { m_next = 0; }
    // Counts everything stored, read or not. What is left to read is itemCount() - position().
    int itemCount() const { return static_cast<int>(m_items.size()); }
    int position() const { return static_cast<int>(m_next); }
    // Also true of an empty filer, where the index and the size are both 0.
    bool atEnd() const { return m_next >= m_items.size(); }
    // The type of the item at the read position (for tests and tools).
    bool nextItemType(ItemType& type) const;
    void clear();

    Acad::ErrorStatus filerStatus() const override { return m_status; }
    AcDb::FilerType filerType() const override { return m_type; }
    // Overwrites whatever was there: passing eOk clears a failure, and passing an error replaces
    // an earlier one.
    void setFilerStatus(Acad::ErrorStatus status) override { m_status = status; }
    // Leaves the read position where it is. After a type mismatch the item is still unread, so a
    // caller can reset the status and try again with the right type.
    void resetFilerStatus() override { m_status = Acad::eOk; }
    AcDbDatabase* database() const override { return m_database; }

    Acad::ErrorStatus readString(ACHAR** value) override;
    Acad::ErrorStatus writeString(const ACHAR* value) override;
    Acad::ErrorStatus readString(AcString& value) override;
    Acad::ErrorStatus writeString(const AcString& value) override;
    Acad::ErrorStatus readBytes(void* buffer, Adesk::UInt64 size) override;
    Acad::ErrorStatus writeBytes(const void* buffer, Adesk::UInt64 size) override;
    Acad::ErrorStatus readBool(bool* value) override;
    Acad::ErrorStatus writeBool(bool value) override;
    Acad::ErrorStatus readInt8(Adesk::Int8* value) override;
    Acad::ErrorStatus writeInt8(Adesk::Int8 value) override;
    Acad::ErrorStatus readUInt8(Adesk::UInt8* value) override;
    Acad::ErrorStatus writeUInt8(Adesk::UInt8 value) override;
    Acad::ErrorStatus readInt16(Adesk::Int16* value) override;
    Acad::ErrorStatus writeInt16(Adesk::Int16 value) override;
    Acad::ErrorStatus readUInt16(Adesk::UInt16* value) override;
    Acad::ErrorStatus writeUInt16(Adesk::UInt16 value) override;
    Acad::ErrorStatus readInt32(Adesk::Int32* value) override;
    Acad::ErrorStatus writeInt32(Adesk::Int32 value) override;
    Acad::ErrorStatus readUInt32(Adesk::UInt32* value) override;
    Acad::ErrorStatus writeUInt32(Adesk::UInt32 value) override;
    Acad::ErrorStatus readInt64(Adesk::Int64* value) override;
    Acad::ErrorStatus writeInt64(Adesk::Int64 value) override;
    Acad::ErrorStatus readUInt64(Adesk::UInt64* value) override;
    Acad::ErrorStatus writeUInt64(Adesk::UInt64 value) override;
    Acad::ErrorStatus readDouble(double* value) override;
    Acad::ErrorStatus writeDouble(double value) override;
    Acad::ErrorStatus readPoint2d(AcGePoint2d* value) override;
    Acad::ErrorStatus writePoint2d(const AcGePoint2d& value) override;
    Acad::ErrorStatus readPoint3d(AcGePoint3d* value) override;
    Acad::ErrorStatus writePoint3d(const AcGePoint3d& value) override;
    Acad::ErrorStatus readVector2d(AcGeVector2d* value) override;
    Acad::ErrorStatus writeVector2d(const AcGeVector2d& value) override;
    Acad::ErrorStatus readVector3d(AcGeVector3d* value) override;
    Acad::ErrorStatus writeVector3d(const AcGeVector3d& value) override;
    Acad::ErrorStatus readAcDbHandle(AcDbHandle* value) override;
    Acad::ErrorStatus writeAcDbHandle(const AcDbHandle& value) override;
    Acad::ErrorStatus readHardOwnershipId(AcDbHardOwnershipId* value) override;
    Acad::ErrorStatus writeHardOwnershipId(const AcDbHardOwnershipId& value) override;
    Acad::ErrorStatus readSoftOwnershipId(AcDbSoftOwnershipId* value) override;
    Acad::ErrorStatus writeSoftOwnershipId(const AcDbSoftOwnershipId& value) override;
    Acad::ErrorStatus readHardPointerId(AcDbHardPointerId* value) override;
    Acad::ErrorStatus writeHardPointerId(const AcDbHardPointerId& value) override;
    Acad::ErrorStatus readSoftPointerId(AcDbSoftPointerId* value) override;
    Acad::ErrorStatus writeSoftPointerId(const AcDbSoftPointerId& value) override;

private:
    using Value = std::variant<std::wstring, std::vector<unsigned char>, bool, Adesk::Int64,
                               Adesk::UInt64, double, AcGePoint3d, AcDbObjectId>;
    // Tag and value must agree: the tag is what a read is checked against, and the variant
    // alternative is where the value is then found.
    struct Item {
        ItemType type;
        Value value;
    };
    // The type is its own argument because the value cannot supply it: a signed 64-bit alternative
    // may stand for kInt8, kInt16, kInt32 or kInt64.
    Acad::ErrorStatus put(ItemType type, Value value);
    // The next item when it has that type; null (and the status set) otherwise.
    const Item* take(ItemType type);

    // Order is the only link between an item and the field it came from. A write can reallocate
    // the vector, so a pointer obtained from take() must not be kept across one.
    std::vector<Item> m_items;
    // Index of the next unread item, from 0 up to m_items.size(), where the upper bound means that
    // nothing is left.
    size_t m_next = 0;
    // Starts as eOk and is separate from the position, so clearing one does not touch the other.
    Acad::ErrorStatus m_status = Acad::eOk;
    // Has no initialiser here because the constructor sets it, and no setter is declared to change
    // it later.
    AcDb::FilerType m_type;
    AcDbDatabase* m_database;
};

// The kind of value a DXF group code carries.
enum class DxfValueKind { kText, kPoint, kReal, kInt16, kInt32, kInt64, kBool, kHandle, kBinary };
// In DXF the group code alone fixes the kind of value: 1 is a text, 10 a point, 40 a real, 70 a
// 16-bit integer, 90 a 32-bit integer and 290 a boolean. A value must therefore be written under a
// code of its own kind.
DxfValueKind dxfValueKind(int groupCode);

// Because each item carries its code, a reader can loop over the items, switch on the code, skip
// what it does not know and push back an item that belongs to the next reader. This makes it less
// dependent on exact order than the DWG form.
class AcDbDxfFiler : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbDxfFiler);
    // A count of digits cannot be negative, so -1 marks that the caller asked for no particular
    // precision.
    static constexpr int kDfltPrec = -1;

    virtual Acad::ErrorStatus filerStatus() const = 0;
    virtual AcDb::FilerType filerType() const = 0;
    virtual void setFilerStatus(Acad::ErrorStatus status) = 0;
    virtual void resetFilerStatus() = 0;
    virtual AcDbDatabase* database() const { return nullptr; }

    // Reads the next item: restype is its group code, resval its value (a text stays the
    // filer's until the next read). eEndOfFile after the last item.
    virtual Acad::ErrorStatus readItem(resbuf* item) = 0;
    // Writes an item: restype is the group code.
    virtual Acad::ErrorStatus writeItem(const resbuf& item) = 0;
    // The next read answers the last item read again.
    virtual Acad::ErrorStatus pushBackItem() = 0;
    // Not const, so an implementation is free to read ahead in its source to find the answer.
    virtual bool atEOF() = 0;
    // True (and the marker consumed) when the next item is the subclass marker (100) with
    // this name; otherwise nothing is consumed.
    virtual bool atSubclassData(const ACHAR* subClassName) = 0;
    // True when the next item begins extended data (1001) or the end of the object.
    virtual bool atExtendedData() = 0;
    virtual bool atEndOfObject() = 0;

    Acad::ErrorStatus readResBuf(resbuf* item) { return readItem(item); }
    Acad::ErrorStatus writeResBuf(const resbuf& item) { return writeItem(item); }
    Acad::ErrorStatus writeString(int groupCode, const ACHAR* value);
    // The pointer handed on belongs to the AcString argument, which outlives this call.
    Acad::ErrorStatus writeString(int groupCode, const AcString& value) {
        return writeString(groupCode, value.kwszPtr());
    }
    Acad::ErrorStatus writeBool(int groupCode, bool value);
    // DXF has no 8-bit kind of its own. Widening loses nothing, the sign included: -5 stays -5.
    Acad::ErrorStatus writeInt8(int groupCode, Adesk::Int8 value) {
        return writeInt16(groupCode, value);
    }
    Acad::ErrorStatus writeInt16(int groupCode, Adesk::Int16 value);
    Acad::ErrorStatus writeInt32(int groupCode, Adesk::Int32 value);
    // The bits are kept but not the reading of them: 4294967295 goes out as -1. A reader expecting
    // an unsigned value has to cast the 32-bit integer back.
    Acad::ErrorStatus writeUInt32(int groupCode, Adesk::UInt32 value) {
        return writeInt32(groupCode, static_cast<Adesk::Int32>(value));
    }
    Acad::ErrorStatus writeDouble(int groupCode, double value, int precision = kDfltPrec);
    Acad::ErrorStatus writePoint2d(int groupCode, const AcGePoint2d& value,
                                   int precision = kDfltPrec);
    Acad::ErrorStatus writePoint3d(int groupCode, const AcGePoint3d& value,
                                   int precision = kDfltPrec);
    Acad::ErrorStatus writeVector3d(int groupCode, const AcGeVector3d& value,
                                    int precision = kDfltPrec);
    // Ids are written as the handle of their object (null: handle 0).
    Acad::ErrorStatus writeObjectId(int groupCode, const AcDbObjectId& id);
    Acad::ErrorStatus writeItem(int groupCode, const ACHAR* value) {
        return writeString(groupCode, value);
    }
    // A bool argument also lands here, since it promotes to int and there is no bool overload.
    // Flags under boolean codes need writeBool. Likewise writeItem(40, 1) writes an integer under
    // a code for reals, while 1.0 picks the double form.
    Acad::ErrorStatus writeItem(int groupCode, Adesk::Int32 value) {
        return writeInt32(groupCode, value);
    }
    // Chosen only for a value that really has this type. A literal such as the 0 in writeItem(70,
    // 0) is an int and takes the 32-bit form, so it needs a cast or a direct call of writeInt16.
    Acad::ErrorStatus writeItem(int groupCode, Adesk::Int16 value) {
        return writeInt16(groupCode, value);
    }
    Acad::ErrorStatus writeItem(int groupCode, double value, int precision = kDfltPrec) {
        return writeDouble(groupCode, value, precision);
    }
    // The only geometric overload. 2D points and vectors have to go through writePoint2d and
    // writeVector3d by name.
    Acad::ErrorStatus writeItem(int groupCode, const AcGePoint3d& value,
                                int precision = kDfltPrec) {
        return writePoint3d(groupCode, value, precision);
    }
    // Unlike the DWG form, the kind of reference is not in the argument's type. In DXF the code
    // tells it: 330 for a soft pointer, 340 for a hard pointer, 350 for a soft owner and 360 for a
    // hard owner.
    Acad::ErrorStatus writeItem(int groupCode, const AcDbObjectId& id) {
        return writeObjectId(groupCode, id);
    }
};

// A DXF filer in memory: items in order, each with its group code. Ids are resolved through
// the database given (handles of other databases read back as null ids).
class MemoryDxfFiler : public AcDbDxfFiler {
public:
    ACRX_DECLARE_MEMBERS(MemoryDxfFiler);
    // With the null default there is no database through which a handle could be turned back into
    // an id.
    explicit MemoryDxfFiler(AcDbDatabase* database = nullptr) : m_database(database) {}
    ~MemoryDxfFiler() override;

    // As in the DWG form, the items and the status stay as they are.
    void rewind() { m_next = 0; }
    int itemCount() const { return static_cast<int>(m_items.size()); }

    Acad::ErrorStatus filerStatus() const override { return m_status; }
    // Fixed, unlike the DWG form: objects that look at the type write what they would write to a
    // file.
    AcDb::FilerType filerType() const override { return AcDb::kFileFiler; }
    void setFilerStatus(Acad::ErrorStatus status) override { m_status = status; }
    void resetFilerStatus() override { m_status = Acad::eOk; }
    AcDbDatabase* database() const override { return m_database; }

    Acad::ErrorStatus readItem(resbuf* item) override;
    // An override hides the base overloads of the same name. The using declaration that follows
    // brings them back, so that writeItem(40, 1.0) still compiles on a MemoryDxfFiler.
    Acad::ErrorStatus writeItem(const resbuf& item) override;
    using AcDbDxfFiler::writeItem;
    Acad::ErrorStatus pushBackItem() override;
    bool atEOF() override { return m_next >= m_items.size(); }
    // A test that moves on: a match consumes the marker, so asking again looks at the item after
    // it. Call it once for each expected marker, in the order they were written.
    bool atSubclassData(const ACHAR* subClassName) override;
    bool atExtendedData() override;
    // No end marker is kept between objects, so the end of the items is the end of the object, and
    // one filer holds the data of one object.
    bool atEndOfObject() override { return atEOF(); }

private:
    // A plain record with room for each kind of value. The group code says which member is
    // meaningful, and the others stay at their defaults.
    struct Item {
        // The one member without a default, so it must be set whenever an item is made.
        int group;
        std::wstring text;
        // Three slots, enough for the coordinates of a point.
        double real[3] = {0.0, 0.0, 0.0};
        // Wide enough for the 16, 32 and 64-bit kinds alike.
        Adesk::Int64 integer = 0;
        std::vector<unsigned char> bytes;
    };
    std::vector<Item> m_items;
    size_t m_next = 0;
    std::wstring m_readText; // the text of the last item read
    // A resbuf holds binary data as a pointer and a length, so the bytes need an owner that
    // outlives the read call, as the text does.
    std::vector<char> m_readBytes;
    Acad::ErrorStatus m_status = Acad::eOk;
    AcDbDatabase* m_database;
};
