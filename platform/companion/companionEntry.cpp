// The companion module's entry point: it registers the fitting solid class while it is loaded,
// and gives every drawing a few LISP functions that make fitting solids from a script (to look
// at them, export them or edit them without a project database).
#include "companion/qvSolidInterface.h"
#include "db/dbsymtb.h"
#include "ed/aced.h"
#include "lisp/adslib.h"
#include "rx/rxregsvc.h"

#include <vector>

namespace {

// Far above the HVAC module's own codes, so the two never share one.
constexpr int kFirstFunctionCode = 9000;

struct Args {
    std::vector<const resbuf*> items;
    bool point(size_t i, AcGePoint3d& p) const {
        if (i >= items.size() || items[i]->restype != RT3DPOINT) {
            return false;
        }
        p.set(items[i]->resval.rpoint[0], items[i]->resval.rpoint[1], items[i]->resval.rpoint[2]);
        return true;
    }
    bool number(size_t i, double& value) const {
        if (i >= items.size()) {
            return false;
        }
        switch (items[i]->restype) {
        case RTREAL:
            value = items[i]->resval.rreal;
            return true;
        case RTSHORT:
            value = items[i]->resval.rint;
            return true;
        case RTLONG:
            value = items[i]->resval.rlong;
            return true;
        default:
            return false;
        }
    }
    bool flag(size_t i, bool& value) const {
        if (i >= items.size() || (items[i]->restype != RTT && items[i]->restype != RTNIL)) {
            return false;
        }
        value = items[i]->restype == RTT;
        return true;
    }
};

// Along the axis, across to its left (level), up square to both.
bool frameAlong(const AcGeVector3d& axis, AcGeVector3d frame[3]) {
    if (!(axis.length() > 1e-12)) {
        return false;
    }
    frame[0] = axis.normal();
    AcGeVector3d across = AcGeVector3d(0, 0, 1).crossProduct(frame[0]);
    if (across.length() < 1e-9) {
        across = AcGeVector3d(0, 1, 0);
    }
    frame[1] = across.normal();
    frame[2] = frame[0].crossProduct(frame[1]);
    return true;
}

// Appends the solid to model space of the working drawing and answers its name, or nil when
// it made no body.
int answer(qv_hvacSolid* solid, bool made) {
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTableRecord* space = nullptr;
    if (!made || database == nullptr ||
        acdbOpenObject(space, database->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) {
        delete solid;
        return acedRetNil() == RTNORM ? RSRSLT : RSERR;
    }
    AcDbObjectId id;
    Acad::ErrorStatus es = space->appendAcDbEntity(id, solid);
    space->close();
    if (es != Acad::eOk) {
        delete solid;
        acedRetNil();
        return RSRSLT;
    }
    solid->close();
    ads_name name;
    acdbGetAdsName(name, id);
    acedRetName(name, RTENAME);
    return RSRSLT;
}

template <class Body> int withArgs(const wchar_t* usage, Body body) {
    resbuf* chain = acedGetArgs();
    Args args;
    for (const resbuf* rb = chain; rb != nullptr; rb = rb->rbnext) {
        args.items.push_back(rb);
    }
    int result = body(args);
    acutRelRb(chain);
    if (result == RSERR) {
        acutPrintf(L"\n; usage: %s", usage);
    }
    return result;
}

// (qv_solid-transition p1 rect1 w1 d1 p2 rect2 w2 d2)
int lispTransition() {
    return withArgs(
        L"(qv_solid-transition p1 rect1 w1 d1 p2 rect2 w2 d2)", [](const Args& a) -> int {
            AcGePoint3d p1, p2;
            bool rect1, rect2;
            double w1, d1, w2, d2;
            AcGeVector3d frame[3];
            if (!a.point(0, p1) || !a.flag(1, rect1) || !a.number(2, w1) || !a.number(3, d1) ||
                !a.point(4, p2) || !a.flag(5, rect2) || !a.number(6, w2) || !a.number(7, d2)) {
                return RSERR;
            }
            auto* solid = new qv_hvacSolid;
            bool made = frameAlong(p2 - p1, frame) &&
                        solid->addTransition(p1, rect1, w1, d1, p2, rect2, w2, d2, frame, frame, 0);
            return answer(solid, made);
        });
}

// (qv_solid-elbow start corner end w d rect ratio): ratio 0 makes a mitred elbow.
int lispElbow() {
    return withArgs(L"(qv_solid-elbow start corner end w d rect ratio)", [](const Args& a) -> int {
        AcGePoint3d start, corner, end;
        double w, d, ratio;
        bool rect;
        AcGeVector3d f1[3], f2[3];
        if (!a.point(0, start) || !a.point(1, corner) || !a.point(2, end) || !a.number(3, w) ||
            !a.number(4, d) || !a.flag(5, rect) || !a.number(6, ratio)) {
            return RSERR;
        }
        auto* solid = new qv_hvacSolid;
        bool made = frameAlong(corner - start, f1) && frameAlong(end - corner, f2);
        if (made && ratio == 0.0) {
            AModeler::Point3d inlet[8], outlet[8];
            AcGePoint3d mitre[8];
            made = solid->addSquareElbowPrep(start, w, d, end, w, d, f1, f2, rect, inlet, outlet,
                                             mitre, true, 3.0) &&
                   solid->addSquareElbow(start, w, d, end, w, d, f1, f2, rect, inlet, outlet, mitre,
                                         0);
        } else if (made) {
            made = solid->addRadiusElbow(start, w, d, 0.0, 0.0, end, w, d, f1, f2, rect, ratio,
                                         true, 0, true);
        }
        return answer(solid, made);
    });
}

struct ScriptFunction {
    const wchar_t* name;
    int (*handler)();
};
const ScriptFunction kScriptFunctions[] = {
    {L"qv_solid-transition", lispTransition},
    {L"qv_solid-elbow", lispElbow},
};

void defineScriptFunctions() {
    int code = kFirstFunctionCode;
    for (const auto& function : kScriptFunctions) {
        acedDefun(function.name, code);
        acedRegFunc(function.handler, code);
        ++code;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int msg, void* appId) {
    switch (msg) {
    case AcRx::kInitAppMsg:
        qv_hvacSolid::rxInit();
        acrxUnlockApplication(appId);
        acrxRegisterAppMDIAware(appId);
        defineScriptFunctions();
        break;
    case AcRx::kUnloadAppMsg:
        qv_hvacSolid::rxUninit();
        break;
    case AcRx::kLoadDwgMsg:
        defineScriptFunctions();
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}
