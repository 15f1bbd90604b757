/*
 * Answers reads and writes of named system variables and converts points between coordinate
 * systems. The first two entry points fold the name to lower case, find its row in one constant
 * table and call that row's get or set function, which exchanges a typed value through a resbuf. A
 * row works either on the current working database or on the session-wide HostSessionVariables
 * object, and a flag in the row says whether a drawing must be open. The conversion builds a
 * matrix to world coordinates for both systems and combines the two. Refusals come back as
 * RTERROR.
 */
#include "db/dbmain.h"
#include "ed/aced.h"
#include "ed/hostvars.h"
#include "ed/transcript.h"
#include "ge/gemat3d.h"
#include "rx/rxclass.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

HostSessionVariables& HostSessionVariables::instance() {
    static HostSessionVariables variables;
    return variables;
}

namespace {

// The runtime layer prints (module messages, the abort text) on the command line.
const bool kRuntimeMessagesOnCommandLine = [] {
    // Runs during static initialisation. The transcript is looked up inside the sink, when a
    // message arrives, so it is constructed on first use and the order in which source files are
    // initialised does not matter.
    acrxSetMessageSink([](const ACHAR* text) { HostTranscript::instance().write(text); });
    return true;
}();

// Fetched afresh on each call, since the working database can change between calls. The callers
// test for null, which stands for no drawing.
AcDbDatabase* drawing() {
    return acdbHostApplicationServices()->workingDatabase();
}

// Fills all three coordinates even for the 2D type RTPOINT, so the third one does not keep an old
// value.
void setPoint(resbuf* rb, short type, const AcGePoint3d& p) {
    rb->restype = type;
    rb->resval.rpoint[0] = p.x;
    rb->resval.rpoint[1] = p.y;
    rb->resval.rpoint[2] = p.z;
}

void setReal(resbuf* rb, double value) {
    rb->restype = RTREAL;
    rb->resval.rreal = value;
}

// Integers are accepted too, so a view size passed as RTSHORT 2 is read as 2.0. On any other type
// the value is left as it was.
bool readReal(const resbuf* rb, double& value) {
    switch (rb->restype) {
    case RTREAL:
        value = rb->resval.rreal;
        return true;
    case RTSHORT:
        value = rb->resval.rint;
        return true;
    case RTLONG:
        value = rb->resval.rlong;
        return true;
    default:
        return false;
    }
}

// Hands back a long so that callers can check the range before narrowing to short. With a 16-bit
// short, an RTLONG of 65537 would otherwise shrink to 1 and pass as a valid switch.
bool readInteger(const resbuf* rb, long& value) {
    if (rb->restype == RTSHORT) {
        value = rb->resval.rint;
        return true;
    }
    if (rb->restype == RTLONG) {
        value = rb->resval.rlong;
        return true;
    }
    return false;
}

// A 2D point gets z = 0, because its third coordinate is not part of the value and may hold
// anything.
bool readPoint(const resbuf* rb, AcGePoint3d& p) {
    if (rb->restype != RT3DPOINT && rb->restype != RTPOINT) {
        return false;
    }
    p.set(rb->resval.rpoint[0], rb->resval.rpoint[1],
          rb->restype == RT3DPOINT ? rb->resval.rpoint[2] : 0.0);
    return true;
}

// One row per variable: how to read it and (when it can change) how to write it.
struct Variable {
    const wchar_t* name;
    // When true, acedGetVar and acedSetVar refuse the call without a drawing, so the row's
    // functions use db unchecked. When false, db may be null and the functions must not touch it.
    bool needsDrawing;
    // Sets the type and the value but not rbnext, which acedGetVar clears beforehand.
    bool (*get)(AcDbDatabase* db, resbuf* out);
    bool (*set)(AcDbDatabase* db, const resbuf* in); // null: read only
};

// Names must be written in lower case here: findVariable folds the caller's name but compares the
// table's name as it stands, so a row with a capital letter would not be found.
const Variable kVariables[] = {
    {L"viewctr", true,
     [](AcDbDatabase* db, resbuf* out) {
         setPoint(out, RT3DPOINT, db->viewCenter());
         return true;
     },
     [](AcDbDatabase* db, const resbuf* in) {
         AcGePoint3d p;
         if (!readPoint(in, p)) {
             return false;
         }
         db->setViewCenter(p);
         return true;
     }},
    {L"viewsize", true,
     [](AcDbDatabase* db, resbuf* out) {
         setReal(out, db->viewSize());
         return true;
     },
     [](AcDbDatabase* db, const resbuf* in) {
         double value = 0.0;
         // The type check comes first, so a value of the wrong type does not reach the database as
         // 0.0. A refusal by the database setter also ends as RTERROR.
         return readReal(in, value) && db->setViewSize(value) == Acad::eOk;
     }},
    {L"dimscale", true,
     [](AcDbDatabase* db, resbuf* out) {
         setReal(out, db->dimscale());
         return true;
     },
     [](AcDbDatabase* db, const resbuf* in) {
         double value = 0.0;
         return readReal(in, value) && db->setDimscale(value) == Acad::eOk;
     }},
    {L"ucsorg", true,
     [](AcDbDatabase* db, resbuf* out) {
         setPoint(out, RT3DPOINT, db->ucsorg());
         return true;
     },
     [](AcDbDatabase* db, const resbuf* in) {
         AcGePoint3d p;
         return readPoint(in, p) && db->setUcsorg(p) == Acad::eOk;
     }},
    {L"ucsxdir", true,
     [](AcDbDatabase* db, resbuf* out) {
         AcGeVector3d v = db->ucsxdir();
         setPoint(out, RT3DPOINT, AcGePoint3d(v.x, v.y, v.z));
         return true;
     },
     nullptr},
    {L"ucsydir", true,
     [](AcDbDatabase* db, resbuf* out) {
         AcGeVector3d v = db->ucsydir();
         setPoint(out, RT3DPOINT, AcGePoint3d(v.x, v.y, v.z));
         return true;
     },
     nullptr},
    {L"worlducs", true,
     [](AcDbDatabase* db, resbuf* out) {
         out->restype = RTSHORT;
         out->resval.rint = db->isUcsWorld() ? 1 : 0;
         return true;
     },
     nullptr},
    {L"screensize", false,
     [](AcDbDatabase*, resbuf* out) {
         auto& session = HostSessionVariables::instance();
         setPoint(out, RTPOINT, AcGePoint3d(session.screenWidth, session.screenHeight, 0.0));
         return true;
     },
     nullptr},
    {L"cmdecho", false,
     [](AcDbDatabase*, resbuf* out) {
         out->restype = RTSHORT;
         out->resval.rint = HostSessionVariables::instance().commandEcho;
         return true;
     },
     [](AcDbDatabase*, const resbuf* in) {
         if ((in->restype != RTSHORT && in->restype != RTLONG)) {
             return false;
         }
         long value = in->restype == RTSHORT ? in->resval.rint : in->resval.rlong;
         // Compared while still a long, so a large number cannot turn into 0 or 1 through the cast
         // below.
         if (value != 0 && value != 1) {
             return false;
         }
         HostSessionVariables::instance().commandEcho = static_cast<short>(value);
         return true;
     }},
    {L"orthomode", false,
     [](AcDbDatabase*, resbuf* out) {
         out->restype = RTSHORT;
         out->resval.rint = HostSessionVariables::instance().orthoMode;
         return true;
     },
     [](AcDbDatabase*, const resbuf* in) {
         long value = 0;
         if (!readInteger(in, value) || (value != 0 && value != 1)) {
             return false;
         }
         HostSessionVariables::instance().orthoMode = static_cast<short>(value);
         return true;
     }},
    {L"osmode", false,
     [](AcDbDatabase*, resbuf* out) {
         out->restype = RTSHORT;
         out->resval.rint = HostSessionVariables::instance().osMode;
         return true;
     },
     [](AcDbDatabase*, const resbuf* in) {
         long value = 0;
         // The largest value a 16-bit short can hold, so a number that passes the range check
         // survives the cast to short unchanged.
         constexpr long kAllSnapBits = 32767;
         if (!readInteger(in, value) || value < 0 || value > kAllSnapBits) {
             return false;
         }
         HostSessionVariables::instance().osMode = static_cast<short>(value);
         return true;
     }},
    {L"savefile", false,
     [](AcDbDatabase*, resbuf* out) {
         const std::wstring& text = HostSessionVariables::instance().saveFile;
         // One extra character makes room for the terminating zero: a path of 3 characters takes 4
         // * sizeof(ACHAR) bytes.
         size_t bytes = (text.size() + 1) * sizeof(ACHAR);
         out->restype = RTSTR;
         // The caller receives its own malloc'd copy and has to free it. Later changes to saveFile
         // do not affect it.
         out->resval.rstring = static_cast<ACHAR*>(std::malloc(bytes));
         std::memcpy(out->resval.rstring, text.c_str(), bytes);
         return true;
     },
     [](AcDbDatabase*, const resbuf* in) {
         // The null test has to precede the assignment below, as a std::wstring cannot be assigned
         // from a null pointer. The assignment copies the characters, so the caller keeps its
         // buffer.
         if (in->restype != RTSTR || in->resval.rstring == nullptr) {
             return false;
         }
         HostSessionVariables::instance().saveFile = in->resval.rstring;
         return true;
     }},
};

// Makes lookup independent of case, so "CMDECHO" finds the "cmdecho" row. The result points into
// the constant table and must not be freed; null means an unknown or missing name.
const Variable* findVariable(const ACHAR* name) {
    if (name == nullptr) {
        return nullptr;
    }
    std::wstring lower;
    for (const ACHAR* p = name; *p; ++p) {
        lower += static_cast<wchar_t>(std::towlower(*p));
    }
    for (const auto& variable : kVariables) {
        if (lower == variable.name) {
            return &variable;
        }
    }
    return nullptr;
}

// The matrix from a system's coordinates to world coordinates.
bool toWorld(const resbuf* system, AcGeMatrix3d& matrix) {
    if (system == nullptr || (system->restype != RTSHORT && system->restype != RTLONG)) {
        return false;
    }
    long code = system->restype == RTSHORT ? system->resval.rint : system->resval.rlong;
    switch (code) {
    case 0: // world
    case 2: // the view: the plan view of the world, target at the origin
        matrix.setToIdentity();
        return true;
    case 1: {
        // This is the one system that depends on the drawing; the codes above work without one.
        AcDbDatabase* db = drawing();
        if (db == nullptr) {
            return false;
        }
        AcGeVector3d x = db->ucsxdir();
        AcGeVector3d y = db->ucsydir();
        // The database supplies two axes, and the third is their cross product, which makes the
        // system right-handed. With world axes and an origin of (10,0,0), the point (1,2,0) maps
        // to (11,2,0).
        matrix.setCoordSystem(db->ucsorg(), x, y, x.crossProduct(y).normal());
        return true;
    }
    default:
        return false;
    }
}

} // namespace

int acedGetVar(const ACHAR* name, resbuf* result) {
    const Variable* variable = findVariable(name);
    if (variable == nullptr || result == nullptr) {
        return RTERROR;
    }
    AcDbDatabase* db = drawing();
    // Session variables such as "screensize" can be read with no drawing open.
    if (variable->needsDrawing && db == nullptr) {
        return RTERROR;
    }
    // The result stands for a single value, so a link left over from an earlier use must not make
    // it look like a list.
    result->rbnext = nullptr;
    return variable->get(db, result) ? RTNORM : RTERROR;
}

int acedSetVar(const ACHAR* name, const resbuf* value) {
    (void)kRuntimeMessagesOnCommandLine;
    const Variable* variable = findVariable(name);
    // A read-only variable such as "worlducs" fails in the same way as an unknown name.
    if (variable == nullptr || variable->set == nullptr || value == nullptr) {
        return RTERROR;
    }
    AcDbDatabase* db = drawing();
    if (variable->needsDrawing && db == nullptr) {
        return RTERROR;
    }
    return variable->set(db, value) ? RTNORM : RTERROR;
}

// Both systems are resolved before anything is written, so a failed call leaves result untouched.
// The input is copied into a local first, which lets point and result be the same array.
int acedTrans(const ads_point point, const resbuf* from, const resbuf* to, int displacement,
              ads_point result) {
    AcGeMatrix3d fromWorld;
    AcGeMatrix3d toWorldOfTarget;
    if (point == nullptr || result == nullptr || !toWorld(from, fromWorld) ||
        !toWorld(to, toWorldOfTarget)) {
        return RTERROR;
    }
    // The right-hand matrix applies first: from the source system to world, then from world into
    // the target.
    AcGeMatrix3d change = toWorldOfTarget.inverse() * fromWorld;
    // A displacement has direction and length but no position, so the origins drop out. From world
    // to a UCS at (10,0,0) with world axes, the point (11,2,0) becomes (1,2,0), while the
    // displacement (11,2,0) stays as it is.
    if (displacement != 0) {
        AcGeVector3d v(point[0], point[1], point[2]);
        v.transformBy(change);
        result[0] = v.x;
        result[1] = v.y;
        result[2] = v.z;
    } else {
        AcGePoint3d p(point[0], point[1], point[2]);
        p.transformBy(change);
        result[0] = p.x;
        result[1] = p.y;
        result[2] = p.z;
    }
    return RTNORM;
}
