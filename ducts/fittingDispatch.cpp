// The fitting at a duct's end chosen by its name, and the three LISP functions through which
// the product's 3D command asks for fittings, duct bodies and diffusers.
#include "ducts/ductNetwork.h"
#include "ducts/fittingPieces.h"
#include "ducts/fittingSolids.h"
#include "ducts/solidGeometry.h"
#include "ed/aced.h"
#include "lisp/adslib.h"
#include "shell/lispArgs.h"
#include "shell/lispTable.h"

namespace {

bool isOneOf(const CString& name, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* candidate : names) {
        if (name == candidate) {
            return true;
        }
    }
    return false;
}

// Reads (ixDuct arg convert ...) and leaves the cursor after them.
bool readTripleArguments(resbuf*& cursor, long& key, long& componentArg, bool& bConvert) {
    // The chain stops at the first argument that cannot be read, and the order of the reads has to
    // match the order in the LISP call.
    return lispReadInt(cursor, key) && lispReadInt(cursor, componentArg) &&
           lispReadBool(cursor, bConvert);
}

// The same for a function that takes nothing more; releases the arguments.
bool readOnlyTripleArguments(long& key, long& componentArg, bool& bConvert) {
    resbuf* args = acedGetArgs();
    // Reading moves cursor along the list, so args keeps the head that acutRelRb needs to release
    // all of it.
    resbuf* cursor = args;
    const bool read = readTripleArguments(cursor, key, componentArg, bConvert);
    acutRelRb(args);
    return read;
}

// Sets the LISP result to the list of (key . entity) pairs, nil where a solid was not made.
void returnPieces(std::initializer_list<std::pair<const wchar_t*, AcDbObjectId>> pieces) {
    resbuf *head = nullptr, *tail = nullptr;
    lispListBegin(head, tail);
    for (const auto& [key, id] : pieces) {
        lispListAddPairObjectId(key, id, tail);
    }
    lispListReturn(head, tail);
}

} // namespace

bool clearFittingLengths(long ixDuct) {
    long next[3] = {0, 0, 0};
    // The query comes before the first write, so when it fails the stored lengths stay as they
    // were.
    if (!nextDucts(ixDuct, next[0], next[1], next[2])) {
        return false;
    }
    setHeadLength3D(ixDuct, 0.0);
    for (long key : next) {
        setTailLength3D(key, 0.0);
    }
    return true;
}

// The tests go from cases that need only this duct's row to those that need a neighbour. True with
// null ids means the fitting stands without a solid; false means none was built, and pairOfPants
// marks the one such case the caller passes on by name.
bool buildEndFittingSolid(long ixDuct, bool bConvert, int componentArg, AcDbObjectId& solid,
                          AcDbObjectId& transition1, AcDbObjectId& transition2,
                          const CString& givenName, bool& pairOfPants) {
    pairOfPants = false;
    // Cleared before any return, so a duct that ends up with no fitting does not keep its body
    // shortened by an earlier one. The builder chosen below records the new length.
    setHeadLength3D(ixDuct, 0.0);
    QvDuctDbInfo duct;
    if (ixDuct == 0 || !loadDuctSectionOutside(ixDuct, &duct, true)) {
        return false;
    }
    long next1 = 0, next2 = 0, next3 = 0;
    // No fitting is made for such a duct, so the next ducts also give up the length a fitting took
    // at their start.
    if (duct.DOUBLE_LINE == L"n") {
        if (nextDucts(ixDuct, next1, next2, next3)) {
            setTailLength3D(next1, 0.0);
            setTailLength3D(next2, 0.0);
            setTailLength3D(next3, 0.0);
        }
        return false;
    }
    // Trailing blanks would defeat the exact comparisons below: "END  " does not equal "END".
    CString name = CString(duct.FITTING).TrimRight();
    CString param = CString(duct.FIT1).TrimRight();
    // A given name replaces the name alone. The parameter still comes from FIT1, so RADIUS ELBOW
    // given for a row whose FIT1 is "2.0" is built with ratio 2.0. The automatic choice is asked
    // only when both names are empty.
    if (!givenName.IsEmpty()) {
        name = givenName;
    } else if (name.IsEmpty() && !chooseAutoFitting(duct, name, param)) {
        return false;
    }
    // This has to come before the query for next ducts, because a duct ending in a diffuser may
    // have none and would be refused there.
    if (name == L"DCONN" || name == L"PDIF_CON") {
        return buildDiffuserSolid(ixDuct, 0, bConvert, componentArg, solid);
    }
    if (duct.MATERIAL == L"FX") {
        return true; // the flex run's body makes its solids
    }
    QvDuctDbInfo next;
    // From here on a loadable first next duct is required, even for names that make no solid, such
    // as END or NONE.
    if (!nextDucts(ixDuct, next1, next2, next3) || next1 == 0 ||
        !loadDuctSectionOutside(next1, &next, true)) {
        return false;
    }
    // The flex run lies downstream here, and its body makes the transition from this duct, so a
    // fitting would duplicate it.
    if (next.MATERIAL == L"FX") {
        return true;
    }
    if (name == L"SQUARE ELBOW") {
        return buildElbowSolid(ixDuct, true, 0.0, bConvert, componentArg, solid, transition1);
    }
    // A FIT1 with no leading number gives 0.0, which the elbow builder takes as ratio 1.5.
    if (name == L"RADIUS ELBOW") {
        return buildElbowSolid(ixDuct, false, leadingNumber(param), bConvert, componentArg, solid,
                               transition1);
    }
    if (isOneOf(name,
                {L"strt_branch", L"asym_branch", L"conical_branch", L"TRANS TEE", L"ANYANGLE"})) {
        return buildBranchSolid(ixDuct, bConvert, componentArg, solid, transition1);
    }
    if (name == L"TRANSITION") {
        return buildTransitionSolid(ixDuct, bConvert, componentArg, solid);
    }
    if (name == L"OFFSET") {
        return buildOffsetSolid(ixDuct, bConvert, componentArg, solid);
    }
    // The flag goes with a false answer, since the LISP caller looks at it only after a refusal.
    if (name == L"PAIR OF PANTS") {
        pairOfPants = true;
        return false;
    }
    if (name == L"SPLIT FITTING") {
        acutPrintf(L"\nSplit fitting not currently supported in 3D.\nPlease draw it manually "
                   L"with a wyes, takeoffs, and elbows.\n");
        return buildWyeSolid(ixDuct, bConvert, componentArg, solid, transition1, transition2);
    }
    // These stand without a solid: the LISP caller gets the list with three nil values, not the
    // plain nil of a refusal.
    if (isOneOf(name, {L"SPLIT FITTINGX", L"FIRE DAMPER", L"FLEX CONNECTION", L"END"})) {
        return true;
    }
    if (name == L"WYE") {
        return buildWyeSolid(ixDuct, bConvert, componentArg, solid, transition1, transition2);
    }
    // Unlike the names above, NONE also resets the tail lengths of the next ducts, so their bodies
    // begin at their own start points.
    if (name == L"NONE") {
        return clearFittingLengths(ixDuct);
    }
    return false;
}

int lispDrawTripleFitting() {
    resbuf* args = acedGetArgs();
    resbuf* cursor = args;
    long ixDuct = 0, componentArg = 0;
    bool bConvert = false;
    if (!readTripleArguments(cursor, ixDuct, componentArg, bConvert)) {
        acutRelRb(args);
        return kLispWrongType;
    }
    CString name;
    // The name is optional, so the answer is not checked; an empty name leaves the choice to the
    // duct's row.
    lispReadString(cursor, name);
    acutRelRb(args);
    // Nil is set first as the answer for a refused fitting; the branches below replace it.
    acedRetNil();
    AcDbObjectId solid, transition1, transition2;
    bool pairOfPants = false;
    if (buildEndFittingSolid(ixDuct, bConvert, static_cast<int>(componentArg), solid, transition1,
                             transition2, name, pairOfPants)) {
        returnPieces(
            {{L"Solid", solid}, {L"Transition1", transition1}, {L"Transition2", transition2}});
    } else if (pairOfPants) {
        acedRetStr(L"PAIR OF PANTS");
    }
    return kLispOk;
}

int lispDrawTripleCenter() {
    long ixDuct = 0, componentArg = 0;
    bool bConvert = false;
    if (!readOnlyTripleArguments(ixDuct, componentArg, bConvert)) {
        return kLispWrongType;
    }
    acedRetNil();
    AcDbObjectId body, transition;
    // The body is cut to the recorded head and tail lengths, so the fittings at both ends have to
    // be drawn before this call.
    if (buildDuctBodySolid(ixDuct, bConvert, static_cast<int>(componentArg), body, transition)) {
        returnPieces({{L"duct", body}, {L"transition", transition}});
    }
    return kLispOk;
}

int lispDrawTripleDiffuser() {
    long ixDiffL = 0, componentArg = 0;
    bool bConvert = false;
    if (!readOnlyTripleArguments(ixDiffL, componentArg, bConvert)) {
        return kLispWrongType;
    }
    acedRetNil();
    AcDbObjectId diffuser;
    // Key 0 is stopped here because the builder reads it as a request for the diffuser linked to a
    // duct, and no duct is given.
    if (ixDiffL != 0 &&
        buildDiffuserSolid(0, ixDiffL, bConvert, static_cast<int>(componentArg), diffuser)) {
        returnPieces({{L"diffuser", diffuser}});
    }
    return kLispOk;
}
