// A small drawing for the file tests (layers with their properties, a registered
// application, pipes in model space and in a block, extended data) and a scratch folder.
#pragma once

#include "db/dbdrawingfile.h"
#include "db/dbfileformat.h"
#include "db/dbsymtb.h"
#include "platform/db/testPipe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace drawingtest {

inline std::wstring qvWide(const std::string& text) {
    std::wstring wide;
    dbFromUtf8(text, wide);
    return wide;
}
inline std::string qvNarrow(const std::wstring& text) {
    return dbToUtf8(text);
}

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string, not an error.
inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file. The stream is flushed and closed on return, so a read that follows sees
// the new bytes.
inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder that lives as long as the object. Hand it on by reference, since a copy's destructor
// would remove the same folder.
class ScratchFolder {
public:
    ScratchFolder() {
        // The process id separates test programs running side by side and the counter separates
        // folders within one of them: process 4242 gets qv-drawings-4242-1, then
        // qv-drawings-4242-2.
        m_path = std::filesystem::temp_directory_path() /
                 ("qv-drawings-" + std::to_string(::getpid()) + "-" + std::to_string(++count()));
        // Process ids come round again, so a run that was cut short may have left a folder of this
        // name with files in it.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    const std::filesystem::path& path() const { return m_path; }

private:
    static int& count() {
        // The function is inline, so test sources that include this header share one counter
        // within a program.
        static int n = 0;
        return n;
    }
    std::filesystem::path m_path;
};

// Both the record and the table are closed before returning; left open for write, either would
// make the next open fail. The id stays usable after the closes.
inline AcDbObjectId addLayer(AcDbDatabase& db, const ACHAR* name, Adesk::UInt16 color) {
    AcDbLayerTable* layers = nullptr;
    EXPECT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* layer = new AcDbLayerTableRecord;
    layer->setName(name);
    layer->setColorIndex(color);
    AcDbObjectId id;
    EXPECT_EQ(layers->add(id, layer), Acad::eOk);
    layer->close();
    layers->close();
    return id;
}

inline void addRegApp(AcDbDatabase& db, const ACHAR* name) {
    AcDbRegAppTable* apps = nullptr;
    // ASSERT_EQ returns from the function, which gtest allows only where the result is void; the
    // helpers that return an id use EXPECT_EQ instead.
    ASSERT_EQ(db.getRegAppTable(apps, AcDb::kForWrite), Acad::eOk);
    auto* app = new AcDbRegAppTableRecord;
    app->setName(name);
    apps->add(app);
    app->close();
    apps->close();
}

// Takes an entity that is not yet in a database and closes it after the append, so the caller goes
// on with the id and not with the pointer.
inline AcDbObjectId appendTo(AcDbObjectId blockId, AcDbEntity* entity) {
    AcDbBlockTableRecord* block = nullptr;
    EXPECT_EQ(acdbOpenObject(block, blockId, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(block->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    block->close();
    return id;
}

inline AcDbObjectId addBlock(AcDbDatabase& db, const ACHAR* name, const AcGePoint3d& origin) {
    AcDbBlockTable* blocks = nullptr;
    EXPECT_EQ(db.getBlockTable(blocks, AcDb::kForWrite), Acad::eOk);
    auto* block = new AcDbBlockTableRecord;
    block->setName(name);
    block->setOrigin(origin);
    AcDbObjectId id;
    EXPECT_EQ(blocks->add(id, block), Acad::eOk);
    block->close();
    blocks->close();
    return id;
}

// The pipe comes back outside the block tables and belongs to the caller until it is given to
// appendTo. The layer must already exist in the drawing.
inline TestPipe* newPipe(AcDbDatabase& db, const ACHAR* layer, double diameter,
                         const std::wstring& label) {
    auto* pipe = new TestPipe;
    // This ties the pipe to db before a layer of that drawing is named.
    pipe->setDatabaseDefaults(&db);
    EXPECT_EQ(pipe->setLayer(layer), Acad::eOk);
    pipe->diameter = diameter;
    pipe->label = label;
    return pipe;
}

// Extended data under "VELLORAN": ("KEY" . "YES") and a real.
inline void setVelloranData(AcDbObject* object, const ACHAR* key, double value) {
    // The chain is built from its end, since each item needs the address of the one after it; it
    // reads as 1001, 1000, 1000, 1040. The items live on this stack frame, so setXData has to take
    // its own copy.
    resbuf real;
    real.restype = 1040;
    real.resval.rreal = value;
    resbuf yes;
    yes.restype = 1000;
    yes.resval.rstring = const_cast<ACHAR*>(L"YES");
    yes.rbnext = &real;
    resbuf keyItem;
    keyItem.restype = 1000;
    keyItem.resval.rstring = const_cast<ACHAR*>(key);
    keyItem.rbnext = &yes;
    resbuf app;
    app.restype = 1001;
    app.resval.rstring = const_cast<ACHAR*>(L"VELLORAN");
    app.rbnext = &keyItem;
    EXPECT_EQ(object->setXData(&app), Acad::eOk);
}

struct SampleDrawing {
    AcDbObjectId pipesLayer, lockedLayer, block, modelPipe, blockPipe, erasedPipe;
};

// Two pipes in model space (one with extended data), one in the block "VALVE", one erased;
// the layer "PIPES" not plotted with a line weight and plot style, "FROZEN-LOCKED" frozen
// and locked; "VELLORAN" registered; the current layer "PIPES".
inline SampleDrawing buildSample(AcDbDatabase& db) {
    // Registration comes before the first pipe, because isA() looks the class up by name.
    TestPipe::rxInit();
    SampleDrawing s;
    s.pipesLayer = addLayer(db, L"PIPES", 3);
    s.lockedLayer = addLayer(db, L"FROZEN-LOCKED", 5);
    {
        AcDbLayerTableRecord* layer = nullptr;
        EXPECT_EQ(acdbOpenObject(layer, s.pipesLayer, AcDb::kForWrite), Acad::eOk);
        layer->setIsPlottable(false);
        layer->setLineWeight(AcDb::kLnWt050);
        layer->setPlotStyleName(L"Thick");
        layer->close();
        EXPECT_EQ(acdbOpenObject(layer, s.lockedLayer, AcDb::kForWrite), Acad::eOk);
        layer->setIsFrozen(true);
        layer->setIsLocked(true);
        layer->close();
    }
    // Must come before setVelloranData, as setXData refuses an application name that is not
    // registered.
    addRegApp(db, L"VELLORAN");
    db.setClayer(s.pipesLayer);
    db.setDimscale(48.0);

    // The accented letters need more than one byte each in UTF-8, so a label written or read in
    // the wrong encoding will not compare equal.
    TestPipe* pipe = newPipe(db, L"PIPES", 0.25, L"main \u00e9t\u00e9");
    setVelloranData(pipe, L"ROOM OUTLINE", 2.5);
    s.modelPipe = appendTo(db.modelSpaceId(), pipe);
    appendTo(db.modelSpaceId(), newPipe(db, L"FROZEN-LOCKED", 0.5, L"riser"));
    s.erasedPipe = appendTo(db.modelSpaceId(), newPipe(db, L"0", 9.0, L"gone"));
    // The pipe is erased after it was appended, so it keeps its id and its place in the block
    // while ordinary opens refuse it.
    AcDbObject* erased = nullptr;
    EXPECT_EQ(acdbOpenObject(erased, s.erasedPipe, AcDb::kForWrite), Acad::eOk);
    erased->erase();
    erased->close();

    // An origin away from zero makes a lost or defaulted origin show up.
    s.block = addBlock(db, L"VALVE", AcGePoint3d(1, 2, 0));
    s.blockPipe = appendTo(s.block, newPipe(db, L"0", 0.125, L"stem"));
    return s;
}

// The pipes of a block in order, as (layer, diameter, label).
inline std::vector<std::tuple<std::wstring, double, std::wstring>> pipesOf(AcDbObjectId blockId) {
    std::vector<std::tuple<std::wstring, double, std::wstring>> pipes;
    AcDbBlockTableRecord* block = nullptr;
    if (acdbOpenObject(block, blockId, AcDb::kForRead) != Acad::eOk) {
        return pipes;
    }
    for (AcDbObjectId id : block->entityIds()) {
        AcDbEntity* entity = nullptr;
        // An erased entity refuses this open and is left out: model space of the sample gives two
        // pipes, "main" and "riser", but not "gone".
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) {
            continue;
        }
        if (auto* pipe = TestPipe::cast(entity)) {
            pipes.emplace_back(entity->layer(), pipe->diameter, pipe->label);
        } else {
            // Other entities stay in the list, so a count or an order does not shift. The diameter
            // -1 sets them apart from the sample's pipes, and the class name stands in place of
            // the label.
            pipes.emplace_back(entity->layer(), -1.0, entity->isA() ? entity->isA()->name() : L"?");
        }
        entity->close();
    }
    block->close();
    return pipes;
}

// The result is a null id if the table cannot be opened, so check it before opening the block.
inline AcDbObjectId blockNamed(AcDbDatabase& db, const ACHAR* name) {
    AcDbBlockTable* blocks = nullptr;
    AcDbObjectId id;
    if (db.getBlockTable(blocks, AcDb::kForRead) == Acad::eOk) {
        blocks->getAt(name, id);
        blocks->close();
    }
    return id;
}

inline AcDbObjectId layerNamed(AcDbDatabase& db, const ACHAR* name) {
    AcDbLayerTable* layers = nullptr;
    AcDbObjectId id;
    if (db.getLayerTable(layers, AcDb::kForRead) == Acad::eOk) {
        layers->getAt(name, id);
        layers->close();
    }
    return id;
}

} // namespace drawingtest
