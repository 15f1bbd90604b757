// Stands in for the host's symbol tables (blocks, layers, linetypes, text styles,
// registered applications) and their records. Names are compared ignoring case, as the host
// does; a record keeps the case it was given.
#pragma once

#include "db/dbfiler.h"
#include "db/dbmain.h"
#include "rx/acstring.h"

#include <string>
#include <vector>

class AcDbSymbolTableRecord;
class AcDbSymbolTableIterator;
class AcDbBlockTableRecordIterator;

class AcDbSymbolTableRecord : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbSymbolTableRecord);

    // A copy the caller frees with free().
    Acad::ErrorStatus getName(ACHAR*& name) const;
    // Points into the record; valid while it is open and unchanged.
    Acad::ErrorStatus getName(const ACHAR*& name) const;
    Acad::ErrorStatus getName(AcString& name) const;
    const ACHAR* name() const { return m_name.c_str(); }
    // eInvalidSymbolTableName for an empty name or one with characters a name cannot hold
    // (<>/\":;?*|,=`); eDuplicateRecordName when another record of its table has it.
    Acad::ErrorStatus setName(const ACHAR* name);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    // In DXF the name and the flags stand in the record kind's own subclass.
    Acad::ErrorStatus writeNameAndFlags(AcDbDxfFiler* filer, const ACHAR* subclass,
                                        Adesk::Int16 flags) const;
    // Takes a name item (group 2) read from a file; false for any other item.
    bool takeNameItem(const resbuf& item);
    // Reads the kind's subclass, handing every item but the name to take (which may be null).
    template <typename Take>
    Acad::ErrorStatus readSubclassItems(AcDbDxfFiler* filer, const ACHAR* subclass, Take take);

private:
    std::wstring m_name;
};

template <typename Take>
Acad::ErrorStatus AcDbSymbolTableRecord::readSubclassItems(AcDbDxfFiler* filer,
                                                           const ACHAR* subclass, Take take) {
    filer->atSubclassData(subclass);
    resbuf item;
    while (filer->readItem(&item) == Acad::eOk) {
        if (item.restype == 100 || item.restype == 1001) {
            filer->pushBackItem();
            break;
        }
        if (!takeNameItem(item)) {
            take(item);
        }
    }
    if (filer->filerStatus() == Acad::eEndOfFile) {
        filer->resetFilerStatus();
    }
    return filer->filerStatus();
}

class AcDbSymbolTable : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbSymbolTable);
    ~AcDbSymbolTable() override = default;

    // eKeyNotFound when there is no record of that name (erased ones count only with
    // getErased / openErased).
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbObjectId& id, bool getErased = false) const;
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                            bool openErased = false) const;
    bool has(const ACHAR* name) const;
    bool has(AcDbObjectId id) const;
    // The table must be open for write and in a database. eNullObjectPointer,
    // eInvalidSymbolTableName (no name), eDuplicateRecordName, eAlreadyInDb,
    // eWrongObjectType (a record of another table's kind). The record stays open for write.
    Acad::ErrorStatus add(AcDbSymbolTableRecord* record);
    Acad::ErrorStatus add(AcDbObjectId& id, AcDbSymbolTableRecord* record);
    // Iterates the records in the order they were added.
    Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;

    // The records' ids in order (the platform's own walk).
    const std::vector<AcDbObjectId>& recordIds() const { return m_records; }

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

protected:
    AcDbSymbolTable() = default;
    // Whether the record is of this table's kind.
    virtual bool acceptsRecord(const AcDbSymbolTableRecord* record) const = 0;

private:
    friend class AcDbSymbolTableRecord;
    std::vector<AcDbObjectId> m_records;
};

class AcDbSymbolTableIterator {
public:
    virtual ~AcDbSymbolTableIterator() = default;
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;
    Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                                bool openErased = false) const;

private:
    friend class AcDbSymbolTable;
    explicit AcDbSymbolTableIterator(std::vector<AcDbObjectId> ids) : m_ids(std::move(ids)) {}
    void skipErased(bool forward);
    std::vector<AcDbObjectId> m_ids;
    int m_index = 0;
    bool m_skipDeleted = true;
};

// Each table answers its own record type from getAt, and its iterator hands out its records.
#define QV_DB_SYMBOL_TABLE(TABLE, RECORD)                                                          \
    class TABLE##Iterator;                                                                         \
    class TABLE : public AcDbSymbolTable {                                                         \
    public:                                                                                        \
        ACRX_DECLARE_MEMBERS(TABLE);                                                               \
        using AcDbSymbolTable::getAt;                                                              \
        Acad::ErrorStatus getAt(const ACHAR* name, RECORD*& record, AcDb::OpenMode mode,           \
                                bool openErased = false) const;                                    \
        Acad::ErrorStatus newIterator(TABLE##Iterator*& iterator, bool atBeginning = true,         \
                                      bool skipDeleted = true) const;                              \
                                                                                                   \
    protected:                                                                                     \
        bool acceptsRecord(const AcDbSymbolTableRecord* record) const override;                    \
    };                                                                                             \
    class TABLE##Iterator : public AcDbSymbolTableIterator {                                       \
    public:                                                                                        \
        using AcDbSymbolTableIterator::getRecord;                                                  \
        Acad::ErrorStatus getRecord(RECORD*& record, AcDb::OpenMode mode,                          \
                                    bool openErased = false) const;                                \
                                                                                                   \
    private:                                                                                       \
        friend class TABLE;                                                                        \
        explicit TABLE##Iterator(AcDbSymbolTableIterator&& base)                                   \
            : AcDbSymbolTableIterator(std::move(base)) {}                                          \
    };

class AcDbBlockTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockTableRecord);
    ~AcDbBlockTableRecord() override = default;

    // The record must be open for write and in a database. eNullEntityPointer, eAlreadyInDb,
    // eNotOpenForWrite, eNotInDatabase. An entity without a layer takes the database's
    // defaults first. The entity stays open for write for the caller to close.
    Acad::ErrorStatus appendAcDbEntity(AcDbEntity* entity);
    Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity);
    // Iterates the entities in the order they were appended.
    Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    const std::vector<AcDbObjectId>& entityIds() const { return m_entities; }

    AcGePoint3d origin() const { return m_origin; }
    Acad::ErrorStatus setOrigin(const AcGePoint3d& origin);
    bool isLayout() const;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    std::vector<AcDbObjectId> m_entities;
    AcGePoint3d m_origin;
};

class AcDbBlockTableRecordIterator {
public:
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getEntityId(AcDbObjectId& id) const;
    Acad::ErrorStatus getEntity(AcDbEntity*& entity, AcDb::OpenMode mode,
                                bool openErased = false) const;

private:
    friend class AcDbBlockTableRecord;
    explicit AcDbBlockTableRecordIterator(std::vector<AcDbObjectId> ids) : m_ids(std::move(ids)) {}
    void skipErased(bool forward);
    std::vector<AcDbObjectId> m_ids;
    int m_index = 0;
    bool m_skipDeleted = true;
};

class AcDbLayerTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbLayerTableRecord);
    Adesk::UInt16 colorIndex() const { return m_colorIndex; }
    // 1 to 255.
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 color);
    bool isOff() const { return m_off; }
    void setIsOff(bool off);
    bool isFrozen() const { return m_frozen; }
    Acad::ErrorStatus setIsFrozen(bool frozen);
    bool isLocked() const { return m_locked; }
    void setIsLocked(bool locked);
    AcDbObjectId linetypeObjectId() const { return m_linetypeId; }
    void setLinetypeObjectId(AcDbObjectId linetypeId);
    // Whether the layer's entities are plotted.
    bool isPlottable() const { return m_plottable; }
    Acad::ErrorStatus setIsPlottable(bool plottable);
    // In hundredths of a millimetre (0 to 211), or -1 by layer, -2 by block, -3 the default.
    AcDb::LineWeight lineWeight() const { return m_lineWeight; }
    // eInvalidInput for a value outside those.
    Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight);
    // The plot style's name ("Normal" for a new layer).
    const ACHAR* plotStyleName() const { return m_plotStyleName.c_str(); }
    Acad::ErrorStatus setPlotStyleName(const ACHAR* name);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    Adesk::UInt16 m_colorIndex = 7;
    bool m_off = false;
    bool m_frozen = false;
    bool m_locked = false;
    bool m_plottable = true;
    AcDb::LineWeight m_lineWeight = AcDb::kLnWtByLwDefault;
    std::wstring m_plotStyleName = L"Normal";
    AcDbObjectId m_linetypeId;
};

class AcDbLinetypeTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbLinetypeTableRecord);
    const ACHAR* comments() const { return m_comments.c_str(); }
    Acad::ErrorStatus setComments(const ACHAR* comments);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    std::wstring m_comments;
};

class AcDbTextStyleTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbTextStyleTableRecord);
    double textSize() const { return m_textSize; }
    // eInvalidInput for a negative size (0 means the height is asked for each text).
    Acad::ErrorStatus setTextSize(double size);
    double xScale() const { return m_xScale; }
    Acad::ErrorStatus setXScale(double scale);
    double obliquingAngle() const { return m_obliquingAngle; }
    Acad::ErrorStatus setObliquingAngle(double angle);
    const ACHAR* fileName() const { return m_fileName.c_str(); }
    Acad::ErrorStatus setFileName(const ACHAR* fileName);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    double m_textSize = 0.0;
    double m_xScale = 1.0;
    double m_obliquingAngle = 0.0;
    std::wstring m_fileName = L"txt";
};

class AcDbRegAppTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbRegAppTableRecord);
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
};

QV_DB_SYMBOL_TABLE(AcDbBlockTable, AcDbBlockTableRecord)
QV_DB_SYMBOL_TABLE(AcDbLayerTable, AcDbLayerTableRecord)
QV_DB_SYMBOL_TABLE(AcDbLinetypeTable, AcDbLinetypeTableRecord)
QV_DB_SYMBOL_TABLE(AcDbTextStyleTable, AcDbTextStyleTableRecord)
QV_DB_SYMBOL_TABLE(AcDbRegAppTable, AcDbRegAppTableRecord)

// The standard names.
#define ACDB_MODEL_SPACE L"*Model_Space"
#define ACDB_PAPER_SPACE L"*Paper_Space"
#define ACDB_LAYER_ZERO L"0"
#define ACDB_CONTINUOUS L"CONTINUOUS"
#define ACDB_BYLAYER L"BYLAYER"
#define ACDB_BYBLOCK L"BYBLOCK"
#define ACDB_STANDARD L"Standard"
