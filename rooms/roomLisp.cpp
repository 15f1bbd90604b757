/*
 * Connects LISP calls to hvacRoom entities: arguments are read one after another through a moving
 * cursor, a room is opened or created, and the outcome goes back as a LISP value plus a status
 * code. Functions for an existing room run through one of two templates, which differ in whether
 * the room is opened before or after the remaining arguments are read. Drawing, inserting and
 * updating attributes first resolve the text style and layers, and stop if one is not to be had.
 * Apart from the selection function, each call sets nil first, so an early exit answers nil
 * without further work.
 */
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
// findRoomContaining takes 0 as "any room", so a room numbered 0 cannot be asked for by its
// number.
constexpr long kAnyRoomIndex = 0;

// The argument list of the running call, released when the body ends.
class LispArgs {
public:
    // The cursor moves on as arguments are read, while m_args stays on the head so that the
    // destructor can release the whole chain.
    LispArgs() : m_args(acedGetArgs()), cursor(m_args) {}
    ~LispArgs() { acutRelRb(m_args); }
    // A copy would release the same chain a second time.
    LispArgs(const LispArgs&) = delete;
    LispArgs& operator=(const LispArgs&) = delete;

private:
    // Must stay declared ahead of cursor: members are initialised in declaration order, and cursor
    // copies this pointer.
    resbuf* m_args;

public:
    resbuf* cursor;
};

// Filled by getRoomAttributes and only to be used when that returned true; after a failure some
// ids may be set and the others still null.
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
    // The first key that fails ends the loop, so only its message is printed and later layers are
    // not looked up.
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
    // Stepping past the other value keeps the next argument in line, such as the location that
    // lispRoomInsert reads after the width.
    lispNextArg(cursor);
    return false;
}

// What draw and insert are given first: index, leader block and scale, label text and the
// optional width.
struct NewRoomArgs {
    Adesk::Int32 index = 0;
    CString blockName;
    double scale = 0.0;
    CString text;
    bool hasWidth = false;
    double width = 0.0;
};

// The reads run in the order of the LISP arguments and stop at the first wrong one. The width
// cannot make the call fail; it only decides hasWidth.
bool readNewRoomArgs(resbuf*& cursor, NewRoomArgs& given) {
    long index = 0;
    if (!lispReadInt(cursor, index) || !lispReadString(cursor, given.blockName) ||
        !lispReadNumber(cursor, given.scale) || !lispReadString(cursor, given.text)) {
        return false;
    }
    given.index = static_cast<Adesk::Int32>(index);
    given.hasWidth = readOptionalWidth(cursor, given.width);
    return true;
}

// Shared by draw and insert so that new rooms get the same style, layers and leader block
// whichever way they are made. Index and label width are left to the callers.
void prepareNewRoom(hvacRoom* room, const RoomAttributes& attributes, const CString& blockName,
                    double scale) {
    room->setLayer(attributes.outlineLayer, true, false);
    room->setTextStyle(attributes.textStyle);
    room->setLabelLayer(attributes.labelLayer);
    room->setTextHeight(attributes.textHeight);
    room->setLeaderLayer(attributes.leaderLayer);
    room->setLeaderBlock(blockName, scale);
}

// Appends after tail and moves tail to the new item, so tail must already point to an item, which
// lispListBegin provides. The height is written as 0.
void addPoint2d(const AcGePoint2d& point, resbuf*& tail) {
    const ads_point xyz = {point.x, point.y, 0.0};
    tail->rbnext = acutBuildList(RTPOINT, xyz, 0);
    tail = tail->rbnext;
}

void addNil(resbuf*& tail) {
    tail->rbnext = acutBuildList(RTNIL, 0);
    tail = tail->rbnext;
}

// The bodies that open the room for write right after its name, before the other arguments:
// change reads the rest and works on the open room; a room that does not open answers nil.
template <class Change> int withRoomOpenedFirst(Change change) {
    LispArgs args;
    acedRetNil();
    AcDbObjectId id;
    if (!lispReadObjectId(args.cursor, id)) {
        return kLispWrongType;
    }
    // The pointer object closes the room when this function returns, after change has finished, so
    // the bodies must not close it themselves.
    AcDbObjectPointer<hvacRoom> room(id, AcDb::kForWrite);
    if (room.openStatus() != Acad::eOk) {
        return kLispOk;
    }
    return change(room.object(), args.cursor);
}

// The bodies that read the room, then all other arguments, then open it: read reads the
// rest and answers false for a wrong argument; change runs on the open room.
template <class Read, class Change>
int withRoom(AcDb::OpenMode mode, int notARoomStatus, Read read, Change change) {
    LispArgs args;
    acedRetNil();
    AcDbObjectId id;
    // Reading everything before the open means that a wrong argument leaves the room untouched.
    if (!lispReadObjectId(args.cursor, id) || !read(args.cursor)) {
        return kLispWrongType;
    }
    AcDbObjectPointer<hvacRoom> room(id, mode);
    if (room.openStatus() != Acad::eOk) {
        // The caller picks this status: inserting and removing a corner report kLispBadData, the
        // other users kLispOk with the nil set above.
        return notARoomStatus;
    }
    return change(room.object());
}

// For functions whose only argument is the room itself.
bool noMoreArguments(resbuf*&) {
    return true;
}

// Carries the wanted number to isRoomWithFilterIndex, because the selection takes a plain function
// pointer that receives nothing but the entity. It keeps its value between calls, so it has to be
// set before each selection.
Adesk::Int32 roomFilterIndex = hvacRoom::kNoIndex;

bool isRoomWithFilterIndex(AcDbEntity* entity) {
    return isRoomWithIndex(entity, roomFilterIndex);
}

} // namespace

// The jig owns the room being drawn; its settings are all made before doIt starts.
int lispRoomDraw() {
    LispArgs args;
    acedRetNil();
    NewRoomArgs given;
    if (!readNewRoomArgs(args.cursor, given)) {
        return kLispWrongType;
    }
    RoomAttributes attributes;
    if (!getRoomAttributes(attributes)) {
        return kLispOk;
    }
    hvacRoomJig jig(given.index);
    hvacRoom* room = jig.room();
    prepareNewRoom(room, attributes, given.blockName, given.scale);
    room->setLabelText(given.text);
    room->setLabelWidth(given.hasWidth, given.width);
    jig.doIt();
    return kLispOk;
}

int lispRoomInsert() {
    LispArgs args;
    acedRetNil();
    NewRoomArgs given;
    if (!readNewRoomArgs(args.cursor, given)) {
        return kLispWrongType;
    }
    RoomAttributes attributes;
    if (!getRoomAttributes(attributes)) {
        return kLispOk;
    }
    AcGePoint3d location;
    // The location comes last in the argument list, behind the optional width, so it can only be
    // read once readNewRoomArgs has moved the cursor past that.
    if (!lispReadPoint(args.cursor, location)) {
        return kLispWrongType;
    }
    auto* room = new hvacRoom;
    room->setRoomIndex(given.index);
    prepareNewRoom(room, attributes, given.blockName, given.scale);
    room->setLabelLocation(location);
    room->setLabelWidth(given.hasWidth, given.width);
    // After success the room is still open, so it is returned to LISP and then closed. After a
    // failure the pointer must not be used again, because a failed append may already have deleted
    // the room.
    if (appendToModelSpace(room) == Acad::eOk) {
        lispReturnObject(room);
        room->close();
    }
    return kLispOk;
}

// Answers T only once all the settings are made; a missing style or layer definition leaves the
// nil and the room as it was.
int lispRoomUpdateAttributes() {
    return withRoomOpenedFirst([&](hvacRoom* room, resbuf*& cursor) {
        CString blockName;
        double scale = 0.0;
        if (!lispReadString(cursor, blockName) || !lispReadNumber(cursor, scale)) {
            return kLispWrongType;
        }
        double width = 0.0;
        const bool hasWidth = readOptionalWidth(cursor, width);
        RoomAttributes attributes;
        if (!getRoomAttributes(attributes)) {
            return kLispOk;
        }
        const AcDbObjectId layers[3] = {attributes.outlineLayer, attributes.labelLayer,
                                        attributes.leaderLayer};
        // The position in the array selects the setter: 0 outline, 1 label, 2 leader. A layer that
        // cannot be opened is skipped alone, and the others are still applied.
        for (int i = 0; i < 3; ++i) {
            AcDbLayerTableRecord* layer = nullptr;
            if (acdbOpenObject(layer, layers[i], AcDb::kForRead) != Acad::eOk) {
                continue;
            }
            const ACHAR* name = nullptr;
            layer->getName(name);
            // The service's fallback layer means the project defines none, so the room keeps the
            // layer it has. If only the leader's key gives "0", the outline and label layers still
            // change. The name is compared before the record that supplied it is closed.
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
    });
}

// Answers the corners in order as 2D points, without their bPointInfo flags.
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
    return withRoomOpenedFirst([&](hvacRoom* room, resbuf*& cursor) {
        // The corners are changed directly and not through a setter, so the room has to be marked
        // as modified first. That records undo and leads to the modification notice by which the
        // room finder widens its bounds.
        room->assertWriteEnabled();
        room->vertices.RemoveAll();
        lispSkipListBegin(cursor);
        // Each turn reads a point and then its flag, until the closing parenthesis or the end of
        // the arguments.
        while (cursor != nullptr && cursor->restype != RTLE) {
            AcGePoint2d point;
            if (!lispReadPoint2d(cursor, point)) {
                return kLispWrongType;
            }
            bool flag = false;
            // A list opening where the flag belongs means the next point follows directly; that
            // form is refused.
            if (cursor != nullptr && cursor->restype == RTLB) {
                return kLispWrongType;
            }
            // The result is not checked, because flag already holds false as its default.
            lispReadBool(cursor, flag);
            room->vertices.Add(roomVertex(point, flag));
        }
        lispSkipListEnd(cursor);
        return kLispOk;
    });
}

int lispRoomInsertPoint() {
    long index = 0;
    AcGePoint2d point;
    return withRoom(
        AcDb::kForWrite, kLispBadData,
        [&](resbuf*& cursor) {
            AcGePoint3d at;
            if (!lispReadInt(cursor, index) || !lispReadPoint(cursor, at)) {
                return false;
            }
            // Only x and y are kept, as corners have no height.
            point.set(at.x, at.y);
            return true;
        },
        [&](hvacRoom* room) {
            // A negative index names no corner: bad data, and the room stays as it was.
            if (index < 0) {
                return static_cast<int>(kLispBadData);
            }
            room->assertWriteEnabled();
            const INT_PTR n = room->vertices.GetSize();
            // A new corner takes the flag of the corner before it, going round at the start. With
            // four corners, index 0 copies from corner 3 and index 2 from corner 1, while index 4
            // or more appends and copies from corner 3. In a room without corners the flag is
            // false.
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
        AcDb::kForWrite, kLispBadData, [&](resbuf*& cursor) { return lispReadInt(cursor, index); },
        [&](hvacRoom* room) {
            // A negative index names no corner: bad data, and the room stays as it was.
            if (index < 0) {
                return static_cast<int>(kLispBadData);
            }
            room->assertWriteEnabled();
            const INT_PTR n = room->vertices.GetSize();
            if (n > 0) {
                // An index past the end wraps to the first corner: with four corners, 3 removes
                // the last one, and 4 or 9 removes corner 0. An empty room is left alone and still
                // answers kLispOk.
                room->vertices.RemoveAt(index < n ? index : 0);
            }
            return static_cast<int>(kLispOk);
        });
}

int lispRoomSetPointInfo() {
    return withRoomOpenedFirst([&](hvacRoom* room, resbuf*& cursor) {
        long index = 0;
        bool flag = false;
        if (!lispReadInt(cursor, index) || !lispReadBool(cursor, flag)) {
            return kLispWrongType;
        }
        // An index the room does not have (negative ones too) changes nothing.
        if (index >= 0 && index < room->vertices.GetSize()) {
            // Called only for a valid index, so a wrong one does not mark the room as modified.
            // The T below tells LISP that the flag was set.
            room->assertWriteEnabled();
            room->vertices[index].bPointInfo = flag;
            acedRetT();
        }
        return kLispOk;
    });
}

// The list has three places: label grip, leader end, leader middle. End comes before middle, the
// order in which lispRoomSetLeaderLocation reads them.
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
            // Two nils hold the places of end and middle, so the list keeps its length when the
            // leader is hidden.
            addNil(tail);
            addNil(tail);
        }
        lispListReturn(head, tail);
        return static_cast<int>(kLispOk);
    });
}

int lispRoomSetLeaderLocation() {
    return withRoomOpenedFirst([&](hvacRoom* room, resbuf*& cursor) {
        bool show = false;
        if (cursor == nullptr || !lispReadBool(cursor, show)) {
            return kLispWrongType;
        }
        room->setLeaderShown(show);
        // The two points are needed only when the leader is shown; for hiding it, the flag is
        // enough.
        if (show) {
            AcGePoint3d end, middle;
            if (!lispReadPoint(cursor, end) || !lispReadPoint(cursor, middle)) {
                return kLispWrongType;
            }
            room->setLeaderPoints(end, middle);
        }
        return kLispOk;
    });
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
        // When no area can be had, the nil set by withRoom stays as the answer.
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
            // No result is set here, so LISP sees nil after a successful change too, unlike
            // lispRoomUpdateLabel, which answers T.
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
        // Without a usable number the search takes the first room that contains the point,
        // whatever its index.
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
    // Must be set before the selection starts, since the filter reads it for each entity.
    roomFilterIndex = static_cast<Adesk::Int32>(index);
    lispReturnModelSpaceSelection(isRoomWithFilterIndex);
    return kLispOk;
}
