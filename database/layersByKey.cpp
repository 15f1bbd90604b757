// Layers and text styles named by key: the project database says which layer or style a key
// stands for and how it looks; the drawing gets it when it lacks it.
#include "database/tblLayer.h"
#include "database/tblLayerKey.h"
#include "database/tblLayerSystem.h"
#include "database/tblTextStyle.h"
#include "db/dbsymtb.h"
#include "ed/aced.h"
#include "lisp/adslib.h"
#include "shell/drawingUtils.h"
#include "shell/formatting.h"
#include "shell/hvacApp.h"
#include "shell/lispArgs.h"
#include "shell/lispTable.h"

#include <climits>
#include <cwchar>

namespace {

constexpr const wchar_t* kDefaultKey = L"DEFAULT";
constexpr const wchar_t* kDefaultStyleName = L"SIMPLEX";
constexpr double kDefaultTextHeight = 0.1;
constexpr const wchar_t* kFontFileExtension = L".shx";

// The record object of the current drawing's project, null without one.
template <class Record>
Record* currentGeneralRecord(const qvAppData* app, Record* qvPerProjectData::*member) {
    // A drawing may have no data or no project yet; both give null, which the callers below test
    // for.
    qvPerDocData* current = app->getCurrentDocData();
    return current && current->pProject ? current->pProject->*member : nullptr;
}

// A decimal integer as the C run-time's _wtoi reads it: leading blanks, a sign, digits; no
// digits give 0.
int leadingInteger(const CString& text) {
    long value = std::wcstol(text.str().c_str(), nullptr, 10);
    // The limits are applied before narrowing, so a huge number ends at the nearest int instead of
    // wrapping round.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Opens the drawing's layer of that id for write and unlocks it.
void unlockLayer(AcDbObjectId layerId) {
    AcDbLayerTableRecord* layer = nullptr;
    // A layer that cannot be opened for write is left as it is, and the callers are not told.
    if (acdbOpenObject(layer, layerId, AcDb::kForWrite) == Acad::eOk) {
        layer->setIsLocked(false);
        layer->close();
    }
}

bool findLayer(AcDbDatabase* db, const CString& name, AcDbObjectId& layerId) {
    AcDbLayerTable* layers = nullptr;
    if (db->getLayerTable(layers, AcDb::kForRead) != Acad::eOk) {
        return false;
    }
    const bool found = layers->getAt(name.str().c_str(), layerId) == Acad::eOk;
    // The table must be closed again before anything can open it for write.
    layers->close();
    return found;
}

// A new layer record as the layer row describes it; false when the linetype table cannot be
// read.
bool describeNewLayer(AcDbDatabase* db, tblLayer* layerRow, AcDbLayerTableRecord* record) {
    long color = 0;
    // A row without a colour leaves the new record its default.
    if (layerRow->GetiColor(color)) {
        record->setColorIndex(static_cast<Adesk::UInt16>(color));
    }
    record->setName(layerRow->GetsName().str().c_str());
    record->setIsPlottable(layerRow->GetbPlot());

    CString linetype = layerRow->GetsLinetype();
    linetype.MakeUpper();
    // A new record is continuous already, so only other linetypes are looked up. One that the
    // drawing lacks is passed over and the layer is still made.
    if (linetype != ACDB_CONTINUOUS) {
        AcDbLinetypeTable* linetypes = nullptr;
        if (db->getLinetypeTable(linetypes, AcDb::kForRead) != Acad::eOk) {
            return false;
        }
        AcDbObjectId linetypeId;
        if (linetypes->getAt(linetype.str().c_str(), linetypeId) == Acad::eOk) {
            record->setLinetypeObjectId(linetypeId);
        }
        linetypes->close();
    }

    CString lineweight;
    if (layerRow->GetsLineweight(lineweight) && !lineweight.IsEmpty()) {
        // A value the host does not know is its to refuse; the layer keeps the default then.
        record->setLineWeight(static_cast<AcDb::LineWeight>(leadingInteger(lineweight)));
    }
    return true;
}

} // namespace

tblLayer* qvAppData::getTblLayer() const {
    return currentGeneralRecord(this, &qvPerProjectData::pTblLayer);
}
tblLayerKey* qvAppData::getTblLayerKey() const {
    return currentGeneralRecord(this, &qvPerProjectData::pTblLayerKey);
}
tblLayerSystem* qvAppData::getTblLayerSystem() const {
    return currentGeneralRecord(this, &qvPerProjectData::pTblLayerSystem);
}
tblTextStyle* qvAppData::getTblTextStyle() const {
    return currentGeneralRecord(this, &qvPerProjectData::pTblTextStyle);
}

bool qvAppData::ensureLayer(const CString& key, AcDbObjectId& layerId, bool useSystem,
                            long ixLayerSystem) {
    // Without a system the passed number is ignored, and the key is sought under system 0.
    if (!useSystem) {
        ixLayerSystem = 0;
    }
    tblLayerKey* keys = getTblLayerKey();
    tblLayer* layerRows = getTblLayer();
    AcDbDatabase* db = currentDatabase();
    if (!keys || !layerRows || !db) {
        return false;
    }
    // Names the key in both messages: key SUPPLY in system 3 reads "SUPPLY:3".
    const CString where = key + L":" + formatInt(static_cast<int>(ixLayerSystem));
    // The default key is tried only when the wanted one is missing, and in the same system.
    // Whichever seek succeeds leaves keys on the row that GetixLayer reads next.
    if (!keys->SeekSystemKey(ixLayerSystem, key) &&
        !keys->SeekSystemKey(ixLayerSystem, kDefaultKey)) {
        acutPrintf(L"\nLayer key %s does not exist in the database.",
                   static_cast<const wchar_t*>(where));
        return false;
    }
    if (!layerRows->Seek(keys->GetixLayer())) {
        acutPrintf(L"\nLayer corresponding to layer key %s does not exist in the database.",
                   static_cast<const wchar_t*>(where));
        return false;
    }
    const CString name = layerRows->GetsName();

    AcDbLayerTable* layers = nullptr;
    if (db->getLayerTable(layers, AcDb::kForRead) != Acad::eOk) {
        return false;
    }
    const bool exists = layers->getAt(name.str().c_str(), layerId) == Acad::eOk;
    // Closed here because the table is opened again for write when the layer has to be made.
    layers->close();
    if (exists) {
        // An existing layer keeps everything the drawing gave it, but must take new entities.
        unlockLayer(layerId);
        return true;
    }

    auto* record = new AcDbLayerTableRecord();
    // The order matters: describing the layer first means that a failure of either step leaves no
    // table open, only the record to delete.
    if (!describeNewLayer(db, layerRows, record) ||
        db->getLayerTable(layers, AcDb::kForWrite) != Acad::eOk) {
        delete record;
        return false;
    }
    // Until add succeeds the record belongs to this function and has to be deleted. Afterwards the
    // drawing owns it, and it may only be closed.
    if (layers->add(layerId, record) != Acad::eOk) {
        layers->close();
        delete record;
        return false;
    }
    CString plotStyle;
    // This waits until the record is in the drawing, where plot style names are kept. The result
    // is not checked, so a refused name does not undo the layer.
    if (layerRows->GetsPlotstyle(plotStyle)) {
        record->setPlotStyleName(plotStyle.str().c_str());
    }
    record->close();
    layers->close();

    if (!findLayer(db, name, layerId)) {
        return false;
    }
    unlockLayer(layerId);
    return true;
}

bool qvAppData::ensureTextStyle(const CString& key, AcDbObjectId& styleId, double& height) {
    tblTextStyle* styles = getTblTextStyle();
    AcDbDatabase* db = currentDatabase();
    if (!styles || !db) {
        return false;
    }
    CString name;
    // When the key is not found, the default row is not tried: the name falls back to the standard
    // style, and height keeps the value the caller passed in, so it must be set beforehand.
    if (styles->SeekKey(key)) {
        const bool hasName = styles->GetsStyleName(name);
        const bool hasHeight = styles->GetdHeight(height);
        // The default row fills only what is missing. If the key's row has a name but no height,
        // the name stays and just the height is taken from there, or 0.1 when that row has none
        // either.
        if ((!hasName || !hasHeight) && styles->SeekKey(kDefaultKey)) {
            if (!hasName && !styles->GetsStyleName(name)) {
                name = kDefaultStyleName;
            }
            if (!hasHeight && !styles->GetdHeight(height)) {
                height = kDefaultTextHeight;
            }
        }
    }
    if (name.IsEmpty()) {
        name = ACDB_STANDARD;
    }
    if (height == 0.0) {
        height = kDefaultTextHeight;
    }
    // Scaled after the fallbacks, so a default is scaled too: 0.1 at a dimension scale of 48 gives
    // 4.8. The caller gets this height whether or not the style already exists.
    height *= db->dimscale();

    AcDbTextStyleTable* table = nullptr;
    if (db->getTextStyleTable(table, AcDb::kForRead) != Acad::eOk) {
        return false;
    }
    const bool exists = table->getAt(name.str().c_str(), styleId) == Acad::eOk;
    table->close();
    if (exists) {
        return true;
    }

    auto* record = new AcDbTextStyleTableRecord();
    // A new style takes its font from its own name: SIMPLEX uses SIMPLEX.shx.
    const CString fontFile = name + kFontFileExtension;
    // The table is opened last, so when one of these steps fails there is only the record to
    // delete.
    if (record->setName(name.str().c_str()) != Acad::eOk ||
        record->setFileName(fontFile.str().c_str()) != Acad::eOk ||
        db->getTextStyleTable(table, AcDb::kForWrite) != Acad::eOk) {
        delete record;
        return false;
    }
    if (table->add(record) != Acad::eOk) {
        table->close();
        delete record;
        return false;
    }
    record->close();
    // The id is read back by name while the table is still open, since add was not asked for it.
    const bool found = table->getAt(name.str().c_str(), styleId) == Acad::eOk;
    table->close();
    return found;
}

namespace {

// The layer system argument: an integer names one; nil stands for none (useSystem false).
// Anything else, or no argument, is no answer.
bool readLayerSystem(resbuf*& cursor, long& system, bool& useSystem) {
    if (lispReadInt(cursor, system)) {
        useSystem = true;
        return true;
    }
    bool flag = false;
    // A missing argument and the end of a list are refused before reading, so that neither passes
    // for nil. A true value is refused as well, since it names no system.
    if (!cursor || cursor->restype == RTLE || !lispReadBool(cursor, flag) || flag) {
        return false;
    }
    useSystem = false;
    return true;
}

} // namespace

void qvAppData::lispLayerName() {
    // Nil is the answer from the start, and only full success replaces it, so a failing step needs
    // no handling of its own.
    acedRetNil();
    resbuf* args = acedGetArgs();
    resbuf* cursor = args;
    CString key;
    long system = 0;
    bool useSystem = false;
    AcDbObjectId layerId;
    AcDbLayerTableRecord* layer = nullptr;
    // Each step relies on the one before: the key is read first, which moves the cursor on to the
    // system, and only then is there a layer to open.
    if (lispReadString(cursor, key) && readLayerSystem(cursor, system, useSystem) &&
        ensureLayer(key, layerId, useSystem, system) &&
        acdbOpenObject(layer, layerId, AcDb::kForRead) == Acad::eOk) {
        acedRetStr(layer->name());
        layer->close();
    }
    // The argument list belongs to this function and is released whether or not a layer was found.
    acutRelRb(args);
}

int lispGetLayer() {
    // The return code is the same when no layer was found; LISP learns of that from the nil.
    getAppData()->lispLayerName();
    return kLispOk;
}
