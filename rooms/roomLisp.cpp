#include "rooms/roomLisp.h"

#include "db/dbsymtb.h"
#include "ed/aced.h"
#include "lisp/adslib.h"
#include "rooms/hvacRoom.h"
#include "rooms/hvacRoomJig.h"
#include "rooms/roomFinder.h"
#include "shell/drawingUtils.h"
#include "shell/hvacApp.h"
#include "shell/lispArgs.h"
#include "shell/lispTable.h"

namespace {

constexpr const wchar_t* kLabelStyleKey = L"ROOM LABELS";
constexpr const wchar_t* kOutlineLayerKey = L"ROOM OUTLINES";
constexpr const wchar_t* kLabelLayerKey = L"ROOM LABELS";
constexpr const wchar_t* kLeaderLayerKey = L"ROOM LEADER";
// The layer the layer service answers when the project has none for a key.
constexpr const wchar_t* kFallbackLayer = L"0";
constexpr long kNoLayerSystem = 0;
constexpr long kAnyRoomIndex = 0;

// The argument list of the running call, released when the body ends.
class LispArgs {
public:
    LispArgs() : m_args(acedGetArgs()), cursor(m_args) {}
    ~LispArgs() { acutRelRb(m_args); }
    LispArgs(const LispArgs&) = delete;
    LispArgs& operator=(const LispArgs&) = delete;

private:
    resbuf* m_args;

public:
    resbuf* cursor;
};

struct RoomAttributes {
    AcDbObjectId textStyle;
    double textHeight = 0.0;
    AcDbObjectId outlineLayer;
    AcDbObjectId labelLayer;
    AcDbObjectId leaderLayer;
};

// The label's text style and the three layers from the project database, created in the
// drawing when missing. False (after the message) when one cannot be had.
bool getRoomAttributes(RoomAttributes& attributes) {
    hvacAppData* app = getAppData();
    if (app == nullptr) {
        return false;
    }
    if (!app->ensureTextStyle(kLabelStyleKey, attributes.textStyle, attributes.textHeight)) {
        acutPrintf(L"\nCould not find ROOM LABELS text style.");
        return false;
    }
    const struct {
        const wchar_t* key;
        AcDbObjectId* id;
        const wchar_t* message;
    } layers[] = {
        {kOutlineLayerKey, &attributes.outlineLayer,
         L"\nCould not find ROOM OUTLINES layer definition."},
        {kLabelLayerKey, &attributes.labelLayer, L"\nCould not find ROOM LABELS layer definition."},
        {kLeaderLayerKey, &attributes.leaderLayer,
         L"\nCould not find ROOM LEADER layer definition."},
    };
    for (const auto& layer : layers) {
        if (!app->ensureLayer(layer.key, *layer.id, false, kNoLayerSystem)) {
            acutPrintf(L"%s", layer.message);
            return false;
        }
    }
    return true;
}

// The optional label width: a number, or anything else stepped over.
bool readOptionalWidth(resbuf*& cursor, double& width) {
    if (lispReadNumber(cursor, width)) {
        return true;
    }
    lispNextArg(cursor);
    return false;
}

void prepareNewRoom(hvacRoom* room, const RoomAttributes& attributes, const CString& blockName,
                    double scale) {
    room->setLayer(attributes.outlineLayer, true, false);
    room->setTextStyle(attributes.textStyle);
    room->setLabelLayer(attributes.labelLayer);
    room->setTextHeight(attributes.textHeight);
    room->setLeaderLayer(attributes.leaderLayer);
    room->setLeaderBlock(blockName, scale);
}

void addPoint2d(const AcGePoint2d& point, resbuf*& tail) {
    const ads_point xyz = {point.x, point.y, 0.0};
    tail->rbnext = acutBuildList(RTPOINT, xyz, 0);
    tail = tail->rbnext;
}

void addNil(resbuf*& tail) {
    tail->rbnext = acutBuildList(RTNIL, 0);
    tail = tail->rbnext;
}

// Opens the room named at the cursor; the pointer's status says whether it opened.
// wrongType is set when the argument is not an entity name at all.
void openRoomArgument(resbuf*& cursor, AcDbObjectPointer<hvacRoom>& room, AcDb::OpenMode mode,
                      bool& wrongType) {
    AcDbObjectId id;
    wrongType = !lispReadObjectId(cursor, id);
    if (!wrongType) {
        room.open(id, mode);
    }
}

// The bodies that read the room, then all other arguments, then open it: read reads the
// rest and answers false for a wrong argument; change runs on the open room.
template <class Read, class Change>
int withRoom(AcDb::OpenMode mode, int notARoomStatus, Read read, Change change) {
    LispArgs args;
    acedRetNil();
    AcDbObjectId id;
    if (!lispReadObjectId(args.cursor, id) || !read(args.cursor)) {
        return kLispWrongType;
    }
    AcDbObjectPointer<hvacRoom> room(id, mode);
    if (room.openStatus() != Acad::eOk) {
        return notARoomStatus;
    }
    return change(room.object());
}

bool noMoreArguments(resbuf*&) {
    return true;
}

Adesk::Int32 roomFilterIndex = hvacRoom::kNoIndex;

bool isRoomWithFilterIndex(AcDbEntity* entity) {
    return isRoomWithIndex(entity, roomFilterIndex);
}

} // namespace

int lispRoomDraw() {
    LispArgs args;
    acedRetNil();
    long index = 0;
    CString blockName;
    double scale = 0.0;
    CString text;
    if (!lispReadInt(args.cursor, index) || !lispReadString(args.cursor, blockName) ||
        !lispReadNumber(args.cursor, scale) || !lispReadString(args.cursor, text)) {
        return kLispWrongType;
    }
    double width = 0.0;
    const bool hasWidth = readOptionalWidth(args.cursor, width);
    RoomAttributes attributes;
    if (!getRoomAttributes(attributes)) {
        return kLispOk;
    }
    hvacRoomJig jig(static_cast<Adesk::Int32>(index));
    hvacRoom* room = jig.room();
    prepareNewRoom(room, attributes, blockName, scale);
    room->setLabelText(text);
    room->setLabelWidth(hasWidth, width);
    jig.doIt();
    return kLispOk;
}

int lispRoomInsert() {
    LispArgs args;
    acedRetNil();
    long index = 0;
    CString blockName;
    double scale = 0.0;
    CString text;
    if (!lispReadInt(args.cursor, index) || !lispReadString(args.cursor, blockName) ||
        !lispReadNumber(args.cursor, scale) || !lispReadString(args.cursor, text)) {
        return kLispWrongType;
    }
    double width = 0.0;
    const bool hasWidth = readOptionalWidth(args.cursor, width);
    RoomAttributes attributes;
    if (!getRoomAttributes(attributes)) {
        return kLispOk;
    }
    AcGePoint3d location;
    if (!lispReadPoint(args.cursor, location)) {
        return kLispWrongType;
    }
    auto* room = new hvacRoom;
    room->setRoomIndex(static_cast<Adesk::Int32>(index));
    prepareNewRoom(room, attributes, blockName, scale);
    room->setLabelLocation(location);
    room->setLabelWidth(hasWidth, width);
    if (appendToModelSpace(room) == Acad::eOk) {
        lispReturnObject(room);
        room->close();
    }
    return kLispOk;
}

int lispRoomUpdateAttributes() {
    LispArgs args;
    acedRetNil();
    AcDbObjectPointer<hvacRoom> room;
    bool wrongType = false;
    openRoomArgument(args.cursor, room, AcDb::kForWrite, wrongType);
    if (wrongType) {
        return kLispWrongType;
    }
    if (room.openStatus() != Acad::eOk) {
        return kLispOk;
    }
    CString blockName;
    double scale = 0.0;
    if (!lispReadString(args.cursor, blockName) || !lispReadNumber(args.cursor, scale)) {
        return kLispWrongType;
    }
    double width = 0.0;
    const bool hasWidth = readOptionalWidth(args.cursor, width);
    RoomAttributes attributes;
    if (!getRoomAttributes(attributes)) {
        return kLispOk;
    }
    const AcDbObjectId layers[3] = {attributes.outlineLayer, attributes.labelLayer,
                                    attributes.leaderLayer};
    for (int i = 0; i < 3; ++i) {
        AcDbLayerTableRecord* layer = nullptr;
        if (acdbOpenObject(layer, layers[i], AcDb::kForRead) != Acad::eOk) {
            continue;
        }
        const ACHAR* name = nullptr;
        layer->getName(name);
        const bool usable = name != nullptr && CString(name) != kFallbackLayer;
        layer->close();
        if (!usable) {
            continue;
        }
        if (i == 0) {
            room->setLayer(layers[i], true, false);
        } else if (i == 1) {
            room->setLabelLayer(layers[i]);
        } else {
            room->setLeaderLayer(layers[i]);
        }
    }
    room->setTextStyle(attributes.textStyle);
    room->setTextHeight(attributes.textHeight);
    room->setLeaderBlock(blockName, scale);
    room->setLabelWidth(hasWidth, width);
    acedRetT();
    return kLispOk;
}

int lispRoomGetPoints() {
    return withRoom(AcDb::kForRead, kLispOk, noMoreArguments, [](hvacRoom* room) {
        resbuf* head = nullptr;
        resbuf* tail = nullptr;
        lispListBegin(head, tail);
        for (INT_PTR i = 0; i < room->vertices.GetSize(); ++i) {
            addPoint2d(room->vertices[i].pt, tail);
        }
        lispListReturn(head, tail);
        return static_cast<int>(kLispOk);
    });
}

int lispRoomSetPoints() {
    LispArgs args;
    acedRetNil();
    AcDbObjectPointer<hvacRoom> room;
    bool wrongType = false;
    openRoomArgument(args.cursor, room, AcDb::kForWrite, wrongType);
    if (wrongType) {
        return kLispWrongType;
    }
    if (room.openStatus() != Acad::eOk) {
        return kLispOk;
    }
    room->assertWriteEnabled();
    room->vertices.RemoveAll();
    lispSkipListBegin(args.cursor);
    while (args.cursor != nullptr && args.cursor->restype != RTLE) {
        AcGePoint2d point;
        if (!lispReadPoint2d(args.cursor, point)) {
            return kLispWrongType;
        }
        bool flag = false;
        if (args.cursor != nullptr && args.cursor->restype == RTLB) {
            return kLispWrongType;
        }
        lispReadBool(args.cursor, flag);
        room->vertices.Add(roomVertex(point, flag));
    }
    lispSkipListEnd(args.cursor);
    return kLispOk;
}

namespace {

// A corner index as the LISP side gives it: a number, negative ones refused as bad data.
bool readCornerIndex(resbuf*& cursor, long& index) {
    return lispReadInt(cursor, index);
}

} // namespace

int lispRoomInsertPoint() {
    long index = 0;
    AcGePoint2d point;
    return withRoom(
        AcDb::kForWrite, kLispBadData,
        [&](resbuf*& cursor) {
            AcGePoint3d at;
            if (!readCornerIndex(cursor, index) || !lispReadPoint(cursor, at)) {
                return false;
            }
            point.set(at.x, at.y);
            return true;
        },
        [&](hvacRoom* room) {
            if (index < 0) {
                return static_cast<int>(kLispBadData);
            }
            room->assertWriteEnabled();
            const INT_PTR n = room->vertices.GetSize();
            if (index < n) {
                const INT_PTR before = index == 0 ? n - 1 : index - 1;
                room->vertices.InsertAt(index,
                                        roomVertex(point, room->vertices[before].bPointInfo));
            } else {
                const bool flag = n > 0 && room->vertices[n - 1].bPointInfo;
                room->vertices.Add(roomVertex(point, flag));
            }
            return static_cast<int>(kLispOk);
        });
}

int lispRoomRemovePoint() {
    long index = 0;
    return withRoom(
        AcDb::kForWrite, kLispBadData,
        [&](resbuf*& cursor) { return readCornerIndex(cursor, index); },
        [&](hvacRoom* room) {
            if (index < 0) {
                return static_cast<int>(kLispBadData);
            }
            room->assertWriteEnabled();
            const INT_PTR n = room->vertices.GetSize();
            if (n > 0) {
                room->vertices.RemoveAt(index < n ? index : 0);
            }
            return static_cast<int>(kLispOk);
        });
}

int lispRoomSetPointInfo() {
    LispArgs args;
    acedRetNil();
    AcDbObjectPointer<hvacRoom> room;
    bool wrongType = false;
    openRoomArgument(args.cursor, room, AcDb::kForWrite, wrongType);
    if (wrongType) {
        return kLispWrongType;
    }
    if (room.openStatus() != Acad::eOk) {
        return kLispOk;
    }
    long index = 0;
    bool flag = false;
    if (!readCornerIndex(args.cursor, index) || !lispReadBool(args.cursor, flag)) {
        return kLispWrongType;
    }
    // An index the room does not have (negative ones too) changes nothing.
    if (index >= 0 && index < room->vertices.GetSize()) {
        room->assertWriteEnabled();
        room->vertices[index].bPointInfo = flag;
        acedRetT();
    }
    return kLispOk;
}

int lispRoomGetLeaderPoints() {
    return withRoom(AcDb::kForRead, kLispOk, noMoreArguments, [](hvacRoom* room) {
        resbuf* head = nullptr;
        resbuf* tail = nullptr;
        lispListBegin(head, tail);
        const AcGePoint3d grip = room->labelGripPoint();
        addPoint2d(AcGePoint2d(grip.x, grip.y), tail);
        if (room->isLeaderShown()) {
            AcGePoint3d start, middle, end;
            room->getLeaderPoints(start, middle, end);
            addPoint2d(AcGePoint2d(end.x, end.y), tail);
            addPoint2d(AcGePoint2d(middle.x, middle.y), tail);
        } else {
            addNil(tail);
            addNil(tail);
        }
        lispListReturn(head, tail);
        return static_cast<int>(kLispOk);
    });
}

int lispRoomSetLeaderLocation() {
    LispArgs args;
    acedRetNil();
    AcDbObjectPointer<hvacRoom> room;
    bool wrongType = false;
    openRoomArgument(args.cursor, room, AcDb::kForWrite, wrongType);
    if (wrongType) {
        return kLispWrongType;
    }
    if (room.openStatus() != Acad::eOk) {
        return kLispOk;
    }
    bool show = false;
    if (args.cursor == nullptr || !lispReadBool(args.cursor, show)) {
        return kLispWrongType;
    }
    room->setLeaderShown(show);
    if (show) {
        AcGePoint3d end, middle;
        if (!lispReadPoint(args.cursor, end) || !lispReadPoint(args.cursor, middle)) {
            return kLispWrongType;
        }
        room->setLeaderPoints(end, middle);
    }
    return kLispOk;
}

int lispRoomToggleLeader() {
    return withRoom(AcDb::kForWrite, kLispOk, noMoreArguments, [](hvacRoom* room) {
        room->toggleLeader();
        acedRetT();
        return static_cast<int>(kLispOk);
    });
}

int lispRoomGetArea() {
    return withRoom(AcDb::kForRead, kLispOk, noMoreArguments, [](hvacRoom* room) {
        double area = 0.0;
        if (room->getArea(area) == Acad::eOk) {
            acedRetReal(area);
        }
        return static_cast<int>(kLispOk);
    });
}

int lispRoomUpdateIndex() {
    long index = 0;
    return withRoom(
        AcDb::kForWrite, kLispOk, [&](resbuf*& cursor) { return lispReadInt(cursor, index); },
        [&](hvacRoom* room) {
            room->setRoomIndex(static_cast<Adesk::Int32>(index));
            return static_cast<int>(kLispOk);
        });
}

int lispRoomUpdateLabel() {
    CString text;
    return withRoom(
        AcDb::kForWrite, kLispOk, [&](resbuf*& cursor) { return lispReadString(cursor, text); },
        [&](hvacRoom* room) {
            room->setLabelText(text);
            acedRetT();
            return static_cast<int>(kLispOk);
        });
}

int lispRoomFind() {
    LispArgs args;
    acedRetNil();
    AcGePoint3d point;
    if (!lispReadPoint(args.cursor, point)) {
        return kLispWrongType;
    }
    long index = kAnyRoomIndex;
    if (!lispReadInt(args.cursor, index)) {
        index = kAnyRoomIndex;
    }
    Adesk::Int32 found = 0;
    if (findRoomContaining(acdbHostApplicationServices()->workingDatabase(),
                           AcGePoint2d(point.x, point.y), static_cast<Adesk::Int32>(index),
                           found)) {
        lispReturnInt(found);
    }
    return kLispOk;
}

int lispSsgetxRoom() {
    LispArgs args;
    long index = hvacRoom::kNoIndex;
    if (!lispReadInt(args.cursor, index)) {
        index = hvacRoom::kNoIndex;
    }
    roomFilterIndex = static_cast<Adesk::Int32>(index);
    lispReturnModelSpaceSelection(isRoomWithFilterIndex);
    return kLispOk;
}
