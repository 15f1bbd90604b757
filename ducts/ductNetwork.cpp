/*
 * Finds a duct's neighbours in two ways, by asking the product's LISP and by walking the DISTANCE
 * indexes of the duct table, and derives fittings, axes and sections from them. Choosing a fitting
 * asks for the next ducts, compares directions through their frames and turns a project option
 * into a fitting name. The table's current row is shared state: several helpers read whatever row
 * the last seek left, so a row must be copied or sought again once another lookup has run. The two
 * visited lists are shared too, and carry a search's trail through its recursion.
 */
#include "ducts/ductNetwork.h"

#include "database/tblDuct.h"
#include "database/tblGlobal.h"
#include "lisp/adslib.h"
#include "shell/angles.h"
#include "shell/geometry.h"
#include "shell/hvacApp.h"
#include "shell/lispArgs.h"
#include "shell/productLisp.h"

#include <cmath>
#include <set>

// These live outside the functions because the searches recurse; clearing one in the middle of a
// search would let a loop of risers run on without end. The 10 is the list's allocation block, not
// a limit on its length.
CList<int, int> neighbourSearchVisited{10};
CList<int, int> frameSearchVisited{10};

namespace {

// Below this sine of the angle between two ducts the next one runs straight on.
constexpr double kStraightOnSine = 0.1;

tblDuct* currentTblDuct() {
    hvacAppData* app = getAppData();
    return app ? app->getTblDuct() : nullptr;
}

// Key 0 means no duct and is refused before the table is asked. Success leaves the table on this
// duct's row, which callers read straight afterwards.
bool seekDuct(long ixDuct) {
    tblDuct* table = currentTblDuct();
    return table != nullptr && ixDuct != 0 && table->Seek(ixDuct);
}

bool isVisited(const CList<int, int>& visited, long ixDuct) {
    return visited.Find(static_cast<int>(ixDuct)) != nullptr;
}

struct AutofitCodes {
    const wchar_t* rectangular;
    const wchar_t* round;
    const wchar_t* fittings[6];
};

// The position within fittings is the digit stored in the project option, so reordering the names
// would change what saved projects mean.
const AutofitCodes kAutofitOptions[] = {
    {L"AUTOFIT-RC2",
     L"AUTOFIT-RD2",
     {L"SQUARE ELBOW", L"RADIUS ELBOW", L"NONE", L"NONE", L"NONE", L"NONE"}},
    {L"AUTOFIT-RC3",
     L"AUTOFIT-RD3",
     {L"ANYANGLE", L"asym_branch", L"conical_branch", L"strt_branch", L"WYE", L"BRANCH_ELBOW"}},
    {L"AUTOFIT-RC4",
     L"AUTOFIT-RD4",
     {L"asym_branch", L"conical_branch", L"strt_branch", L"NONE", L"NONE", L"NONE"}},
};

// The sine of the angle between the two ducts' directions.
double turnSine(const QvDuctDbInfo& duct, const QvDuctDbInfo& next) {
    AcGeVector3d ductFrame[3];
    AcGeVector3d nextFrame[3];
    getDuctFrame(duct, ductFrame, false, true);
    getDuctFrame(next, nextFrame, false, true);
    // The directions are unit vectors, so the length of their cross product is the sine itself: 30
    // degrees gives 0.5. A duct of no length has a zero direction and gives 0.
    return ductFrame[0].crossProduct(nextFrame[0]).length();
}

bool copyDuct(long ixDuct, QvDuctDbInfo& out) {
    if (!seekDuct(ixDuct)) {
        return false;
    }
    // Taken as a copy because working out a frame can seek other rows before the data is used.
    out = currentTblDuct()->GetDuctDbInfo();
    return true;
}

// The previous duct's key through the product's answer to call.
bool readKeyReply(const ProductLispCall& call, long& out) {
    // Cleared first, so a missing or nil reply leaves the caller with 0 and not an old key.
    out = 0;
    resbuf* reply = call.reply();
    if (reply == nullptr || reply->restype == RTNIL) {
        return false;
    }
    lispReadInt(reply, out);
    return true;
}

// Loads the row's section, following "p" ducts upstream; a duct met twice on the chain ends it
// with false, since a loop of ducts that each take the previous one's section has none.
bool loadDuctSectionChain(long ixDuct, QvDuctDbInfo* duct, bool bLoad, std::set<long>& chain) {
    if (!chain.insert(ixDuct).second || !seekDuct(ixDuct)) {
        return false;
    }
    tblDuct* table = currentTblDuct();
    // The full row is copied for the duct first asked about; the recursion passes false. If duct 7
    // takes its section from duct 5, the record keeps the key and ends of 7 and receives the
    // width, depth and other section fields of 5.
    if (bLoad) {
        *duct = table->GetDuctDbInfo();
    }
    if (table->GetOFFSET() == L"p") {
        long ixPrev = 0;
        if (findPrevDuct(ixDuct, ixPrev)) {
            return loadDuctSectionChain(ixPrev, duct, false, chain);
        }
        // The lookup of the previous duct went out to the product, so the row is sought again
        // before its own section is used in place of an inherited one.
        if (!seekDuct(ixDuct)) {
            return false;
        }
    }
    duct->MATERIAL = table->GetMATERIAL();
    duct->SHAPE = table->GetSHAPE();
    // An inherited section brings the upstream OFFSET with it, so the "p" of the duct's own row is
    // overwritten in the record.
    duct->OFFSET = table->GetOFFSET();
    duct->VERTICALOFFSET = table->GetVERTICALOFFSET();
    duct->ixLayerSystem = table->GetixLayerSystem();
    duct->AIRFLOW = table->GetAIRFLOW();
    duct->DOUBLE_LINE = table->GetDOUBLE_LINE();
    duct->LINING = table->GetLINING();
    duct->dExteriorLining = table->GetdExteriorLining();
    duct->WIDTH = table->GetWIDTH();
    duct->DEPTH = table->GetDEPTH();
    return true;
}

} // namespace

CString projectOptionText(const CString& key) {
    hvacAppData* app = getAppData();
    tblGlobal* options = app ? app->getTblGlobal() : nullptr;
    CString text;
    if (options == nullptr || !options->SeekKey(key) || !options->GetsText(text)) {
        return CString();
    }
    return text;
}

CString resolveAutofitOption(const CString& optionKey) {
    for (const AutofitCodes& option : kAutofitOptions) {
        if (optionKey != option.rectangular && optionKey != option.round) {
            continue;
        }
        const CString value = projectOptionText(optionKey);
        for (int code = 0; code < 6; ++code) {
            // The value must be a single digit from 0 to 5. Under AUTOFIT-RC2 a "1" gives RADIUS
            // ELBOW, while "12" or "7" matches nothing and ends at NONE.
            if (value.GetLength() == 1 && value[0] == L'0' + code) {
                return option.fittings[code];
            }
        }
    }
    return L"NONE";
}

bool chooseTwoWayFitting(const QvDuctDbInfo& duct, long ixNext, bool bRectangular,
                         CString& fitting) {
    fitting = L"NONE";
    QvDuctDbInfo next;
    if (!copyDuct(ixNext, next)) {
        return false;
    }
    // The limit lies at about 5.7 degrees: a turn of 5 degrees (sine 0.087) becomes a transition,
    // one of 6 degrees (sine 0.105) takes the elbow from the project option.
    if (turnSine(duct, next) < kStraightOnSine) {
        fitting = L"TRANSITION";
    } else {
        fitting = resolveAutofitOption(bRectangular ? L"AUTOFIT-RC2" : L"AUTOFIT-RD2");
    }
    return true;
}

bool chooseThreeWayFitting(const QvDuctDbInfo& duct, long ixNext1, long ixNext2, bool bRectangular,
                           CString& fitting) {
    fitting = L"NONE";
    QvDuctDbInfo first;
    QvDuctDbInfo second;
    if (!copyDuct(ixNext1, first) || !copyDuct(ixNext2, second)) {
        return false;
    }
    // Both ducts must turn away for a wye. Turns of 45 and 45 degrees give WYE; 0 and 90 leave a
    // straight run with one branch, which the project option decides.
    if (turnSine(duct, first) >= kStraightOnSine && turnSine(duct, second) >= kStraightOnSine) {
        fitting = L"WYE";
    } else {
        fitting = resolveAutofitOption(bRectangular ? L"AUTOFIT-RC3" : L"AUTOFIT-RD3");
    }
    return true;
}

bool chooseAutoFitting(const QvDuctDbInfo& duct, CString& fitting, CString& param) {
    long next1 = 0;
    long next2 = 0;
    long next3 = 0;
    // When the product gives no answer, fitting and param stay as the caller had them.
    if (!getNextDucts(duct.ixDuct, next1, next2, next3, false)) {
        return false;
    }
    const bool rectangular = duct.isRectangular();
    // The keys are tested from the third down, so the count of following ducts is judged by the
    // last slot filled; this relies on the slots being filled in order.
    if (next3 != 0) {
        fitting = resolveAutofitOption(rectangular ? L"AUTOFIT-RC4" : L"AUTOFIT-RD4");
    } else if (next2 != 0) {
        if (!chooseThreeWayFitting(duct, next1, next2, rectangular, fitting)) {
            return false;
        }
    } else if (next1 != 0) {
        if (!chooseTwoWayFitting(duct, next1, rectangular, fitting)) {
            return false;
        }
    } else {
        fitting = L"END";
    }
    if (fitting == L"RADIUS ELBOW" || fitting == L"branch_elbow" || fitting == L"PAIR OF PANTS") {
        param = projectOptionText(L"ELBOW RADIUS");
    } else if (fitting == L"SQUARE ELBOW") {
        param = projectOptionText(L"TURNING VANES");
    } else {
        param.Empty();
    }
    return true;
}

bool getNextDucts(long ixDuct, long& next1, long& next2, long& next3, bool bTransparent) {
    next1 = next2 = next3 = 0;
    ProductLispCall call = callGetNextDuctsTransparent(ixDuct, bTransparent);
    resbuf* cursor = call.reply();
    // False means there was no answer. A duct with nothing after it can still return true with
    // three zero keys, which chooseAutoFitting turns into END.
    if (cursor == nullptr || cursor->restype == RTNIL) {
        return false;
    }
    lispSkipListBegin(cursor);
    AcGePoint3d keys;
    // The three keys may arrive as one point, whose coordinates are then the keys: (12.0, 15.0,
    // 0.0) gives 12, 15 and 0. Otherwise they are read as separate integers.
    if (lispReadPoint(cursor, keys)) {
        next1 = static_cast<long>(std::trunc(keys.x));
        next2 = static_cast<long>(std::trunc(keys.y));
        next3 = static_cast<long>(std::trunc(keys.z));
        return true;
    }
    // A list with fewer than three integers ends the loop early and still counts as an answer.
    for (long* slot : {&next1, &next2, &next3}) {
        if (!lispReadInt(cursor, *slot)) {
            break;
        }
    }
    return true;
}

bool findPrevDuct(long ixDuct, long& ixPrev) {
    return readKeyReply(callGetPrevDuct(ixDuct), ixPrev);
}

bool getDuctIxDiffL(long ixDuct, long& ixDiffL) {
    return readKeyReply(callDuctGetIxDiffL(ixDuct), ixDiffL);
}

// A sloped or level duct gets its axes from its own ends. A riser has no direction in plan, so it
// borrows the across axis from the previous duct, else from a non-vertical duct found downstream,
// else from a direct next duct. Outside callers that want a fresh search pass bResetVisited as
// true; the recursion through getCurrentRecordFrame passes false to keep the trail.
void getDuctFrame(const QvDuctDbInfo& duct, AcGeVector3d frame[3], bool bConvert,
                  bool bResetVisited) {
    AcGePoint3d start;
    AcGePoint3d end;
    duct.getStartPoint(start, nullptr, bConvert);
    duct.getEndPoint(end, nullptr, bConvert);
    frame[0] = end - start;
    frame[1] = AcGeVector3d();
    frame[2] = AcGeVector3d();
    if (duct.bForceVertical) {
        // A riser by its row: it rises at the end's plan position.
        start.set(end.x, end.y, start.z);
        frame[0] = AcGeVector3d(0.0, 0.0, 1.0);
    }
    if (!duct.isVertical()) {
        double directions[4];
        segmentDirections(start, end, directions);
        // A unit step 90 degrees to the left of travel in plan, so across stays horizontal even
        // when the duct slopes.
        frame[1] = polarPoint(start, directions[0] + PI_2, 1.0) - start;
        frame[2] = frame[0].crossProduct(frame[1]);
    } else {
        if (bResetVisited) {
            frameSearchVisited.RemoveAll();
        }
        bool done = false;
        // Meeting the same riser again means the borrowing has gone round in a loop; a fixed up
        // axis along world X ends it.
        if (isVisited(frameSearchVisited, duct.ixDuct)) {
            frame[2] = AcGeVector3d(1.0, 0.0, 0.0);
            done = true;
        } else {
            frameSearchVisited.AddTail(static_cast<int>(duct.ixDuct));
        }
        long ixPrev = 0;
        // The seek has to come directly before getCurrentRecordFrame, which works on the table's
        // current row. If the previous duct is a riser as well, the recursion carries on from
        // there.
        if (!done && findPrevDuct(duct.ixDuct, ixPrev) && seekDuct(ixPrev)) {
            getCurrentRecordFrame(frame, bConvert);
            done = true;
        }
        if (!done) {
            const long neighbour = findNonVerticalNeighbour(duct.ixDuct, true);
            if (neighbour > 0 && seekDuct(neighbour)) {
                getCurrentRecordFrame(frame, bConvert);
                done = true;
            }
        }
        if (!done) {
            long next[3] = {0, 0, 0};
            // World X is set before the search and stays as the up axis if no next duct can lend a
            // direction.
            frame[2] = AcGeVector3d(1.0, 0.0, 0.0);
            if (getNextDucts(duct.ixDuct, next[0], next[1], next[2], true)) {
                for (long key : next) {
                    if (key != 0 && seekDuct(key) &&
                        !currentTblDuct()->GetDuctDbInfo().isVertical()) {
                        getCurrentRecordFrame(frame, bConvert);
                        break;
                    }
                }
            }
        }
    }
    // Across is rebuilt from up and along, which makes the three axes square to one another. For a
    // riser along (0,0,1) that borrowed across (0,1,0), up is (-1,0,0) and across comes out as
    // (0,1,0) again.
    frame[1] = frame[2].crossProduct(frame[0]);
    for (int i = 0; i < 3; ++i) {
        // A zero vector has no direction to scale and is left at zero.
        if (!frame[i].isZeroLength()) {
            frame[i].normalize();
        }
    }
}

// Expects frame[0] to be set already and the table to stand on the neighbour. It keeps the
// caller's along axis, takes the neighbour's across axis and derives up from the two; without a
// table the frame is left alone.
void getCurrentRecordFrame(AcGeVector3d frame[3], bool bConvert) {
    tblDuct* table = currentTblDuct();
    if (table == nullptr) {
        return;
    }
    // Copied before the recursion, which may move the table to other rows.
    const QvDuctDbInfo neighbour = table->GetDuctDbInfo();
    AcGeVector3d neighbourFrame[3];
    getDuctFrame(neighbour, neighbourFrame, bConvert, false);
    frame[1] = neighbourFrame[1];
    frame[2] = frame[0].crossProduct(frame[1]);
}

// Searches depth first: the ducts beyond a riser are followed before that riser's sibling is
// looked at, so the order of the keys decides between several candidates.
long findNonVerticalNeighbour(long ixDuct, bool bResetVisited) {
    if (bResetVisited) {
        neighbourSearchVisited.RemoveAll();
    }
    if (isVisited(neighbourSearchVisited, ixDuct)) {
        return -1;
    }
    neighbourSearchVisited.AddTail(static_cast<int>(ixDuct));
    long next[3] = {0, 0, 0};
    if (!getNextDucts(ixDuct, next[0], next[1], next[2], true)) {
        return -1;
    }
    for (long key : next) {
        if (key == 0 || !seekDuct(key)) {
            continue;
        }
        if (!currentTblDuct()->GetDuctDbInfo().isVertical()) {
            return key;
        }
        const long found = findNonVerticalNeighbour(key, false);
        if (found > 0) {
            return found;
        }
    }
    return -1;
}

bool loadDuctSection(long ixDuct, QvDuctDbInfo* duct, bool bLoad) {
    std::set<long> chain;
    return loadDuctSectionChain(ixDuct, duct, bLoad, chain);
}

bool loadDuctSectionOutside(long ixDuct, QvDuctDbInfo* duct, bool bLoad) {
    const bool loaded = loadDuctSection(ixDuct, duct, bLoad);
    if (!loaded || !bLoad) {
        return loaded;
    }
    // The linings count on both sides: a width of 20 with lining 1 and exterior lining 2 becomes
    // 20 + 2 + 4 = 26. The sign is dropped first, so a stored -20 also gives 26; without linings
    // the sizes keep their sign.
    if (duct->LINING != 0.0 || duct->dExteriorLining != 0.0) {
        const double linings = 2.0 * duct->LINING + 2.0 * duct->dExteriorLining;
        duct->WIDTH = absDouble(duct->WIDTH) + linings;
        duct->DEPTH = absDouble(duct->DEPTH) + linings;
    }
    return true;
}

double absDouble(double x) {
    // NaN is returned as it came.
    return x >= 0.0 || std::isnan(x) ? x : -x;
}

namespace {

// The rows found from a probe of the DISTANCE index near key, walked in index order while
// the row's own DISTANCE value stays below the key + 2; accept says whether a row counts and
// whether to go on.
template <typename Accept>
bool walkDistanceIndex(bool (tblDuct::*seek)(long), long (tblDuct::*distance)() const, long key,
                       Accept accept) {
    tblDuct* table = currentTblDuct();
    if (table == nullptr) {
        return false;
    }
    // The location keys are whole numbers, so the same place may be off by one between two rows.
    // For key 100 the probes are 99, 100 and 101, and the walk stops at the first row with 102 or
    // more.
    if (!(table->*seek)(key - 1) && !(table->*seek)(key) && !(table->*seek)(key + 1)) {
        return false;
    }
    for (; !table->IsEOF() && (table->*distance)() < key + 2; table->MoveNext()) {
        if (!accept(table->GetDuctDbInfo())) {
            break;
        }
    }
    return true;
}

AcGePoint3d storedStart(const QvDuctDbInfo& duct) {
    AcGePoint3d point;
    return duct.getStartPoint(point, nullptr, false);
}

AcGePoint3d storedEnd(const QvDuctDbInfo& duct) {
    AcGePoint3d point;
    return duct.getEndPoint(point, nullptr, false);
}

} // namespace

// True says that the index had rows near the key, not that a duct joins here, so count can be 0 on
// success and must be checked.
bool findDuctsAtEnd(const QvDuctDbInfo& duct, QvDuctDbInfo found[3], int& count) {
    count = 0;
    const AcGePoint3d end = storedEnd(duct);
    if (!walkDistanceIndex(&tblDuct::SeekDistance1, &tblDuct::GetDISTANCE1, duct.DISTANCE2,
                           [&](const QvDuctDbInfo& row) {
                               // Different places can share a distance key, so the stored points
                               // decide whether the row really begins at this duct's end.
                               if (storedStart(row).isEqualTo(end)) {
                                   found[count++] = row;
                               }
                               // Stopping at three keeps the writes within the found array.
                               return count < 3;
                           })) {
        return false;
    }
    return true;
}

bool findDuctsAtStart(const QvDuctDbInfo& duct, QvDuctDbInfo& found) {
    bool matched = false;
    const AcGePoint3d start = storedStart(duct);
    // The duct's start key is looked up among the end keys of the other rows; found is written on
    // a match and otherwise left alone.
    walkDistanceIndex(&tblDuct::SeekDistance2, &tblDuct::GetDISTANCE2, duct.DISTANCE1,
                      [&](const QvDuctDbInfo& row) {
                          matched = storedEnd(row).isEqualTo(start);
                          if (matched) {
                              found = row;
                          }
                          return !matched;
                      });
    return matched;
}

QvDuctDbInfo walkDuctsBack(const QvDuctDbInfo& duct) {
    QvDuctDbInfo current = duct;
    std::set<long> visited;
    // In a closed ring the insert fails on the duct met first, and that duct is the answer.
    while (visited.insert(current.ixDuct).second) {
        CString offset = current.OFFSET;
        offset.MakeLower();
        QvDuctDbInfo before;
        if (offset.Left(1) == L"p" || !findDuctsAtStart(current, before)) {
            break;
        }
        current = before;
    }
    return current;
}

// Without bWalk this is the plain previous duct, which may be a riser. After a false answer ixPrev
// holds what the last lookup left there, so the return value must be tested before the key is
// used.
bool findNonVerticalPrevDuct(long ixDuct, long& ixPrev, bool bWalk) {
    if (!bWalk) {
        return findPrevDuct(ixDuct, ixPrev);
    }
    std::set<long> visited = {ixDuct};
    long current = ixDuct;
    while (findPrevDuct(current, ixPrev) && visited.insert(ixPrev).second && seekDuct(ixPrev)) {
        const QvDuctDbInfo previous = currentTblDuct()->GetDuctDbInfo();
        // A duct whose two ends share one plan position is a riser and is stepped over, whatever
        // its heights.
        if (!AcGePoint2d(previous.X1, previous.Y1)
                 .isEqualTo(AcGePoint2d(previous.X2, previous.Y2))) {
            return true;
        }
        current = ixPrev;
    }
    return false;
}
