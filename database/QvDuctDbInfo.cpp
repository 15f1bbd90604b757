/*
 * Derives a duct's geometry from its stored columns. Both point getters go through alignedPoint,
 * which first lets the product's LISP convert the point if asked and then, given a frame, shifts
 * it by half the depth and width to the centre line. The sizes used there are absolute values, so
 * the sign of a stored column never turns a shift around.
 */
#include "database/QvDuctDbInfo.h"

#include "shell/productLisp.h"

#include <cmath>

namespace {

// The section codes of round and oval ducts, in the two cases the product writes them.
const wchar_t* const kNotRectangularShapes[] = {L"RD", L"OO", L"DX", L"OX",
                                                L"rd", L"oo", L"dx", L"ox"};
constexpr const wchar_t* kFlexMaterial = L"FX";

} // namespace

void QvDuctDbInfo::resetLabelAndDamper() {
    TEXTX = 0.0;
    TEXTY = 0.0;
    SIZEFOR = L"X";
    DAMPERTYPE = 0;
    DAMPERLOCATION = 0.0;
}

AcGePoint3d& QvDuctDbInfo::getStartPoint(AcGePoint3d& out, const AcGeVector3d* frame,
                                         bool bConvert) const {
    return alignedPoint(out, AcGePoint3d(X1, Y1, Z1), iAlignmentPointNumber1, frame, bConvert);
}

AcGePoint3d& QvDuctDbInfo::getEndPoint(AcGePoint3d& out, const AcGeVector3d* frame,
                                       bool bConvert) const {
    return alignedPoint(out, AcGePoint3d(X2, Y2, Z2), iAlignmentPointNumber2, frame, bConvert);
}

AcGePoint3d& QvDuctDbInfo::alignedPoint(AcGePoint3d& out, const AcGePoint3d& stored,
                                        long alignmentNumber, const AcGeVector3d* frame,
                                        bool bConvert) const {
    out = stored;
    if (bConvert) {
        ProductLispCall call = callConvertRpDp(stored, alignmentNumber);
        // Without a 3D point as reply, the stored point set above stands.
        if (const resbuf* reply = call.reply(); reply && reply->restype == RT3DPOINT) {
            out.set(reply->resval.rpoint[0], reply->resval.rpoint[1], reply->resval.rpoint[2]);
        }
    }
    if (!frame) {
        return out;
    }
    const double halfDepth = getDepth() * 0.5;
    const double halfWidth = getWidth() * 0.5;
    // With a depth of 10, "t" moves the point 5 against frame[2] and "b" 5 along it. "h" adds the
    // hanger depth when there is a hanger: 5 + 1 = 6.
    if (VERTICALOFFSET == L"t") {
        out -= halfDepth * frame[2];
    } else if (VERTICALOFFSET == L"h" && iHangerType != 0) {
        out += (halfDepth + dHangerDepth) * frame[2];
    } else if (VERTICALOFFSET == L"b" || VERTICALOFFSET == L"h") {
        out += halfDepth * frame[2];
    }
    if (OFFSET == L"r") {
        out -= halfWidth * frame[1];
    } else if (OFFSET == L"l") {
        out += halfWidth * frame[1];
    }
    return out;
}

bool QvDuctDbInfo::isVertical() const {
    if (bForceVertical) {
        return true;
    }
    // Z is left out: ends that coincide in plan within the tolerance make a vertical duct.
    return AcGePoint2d(X1, Y1).isEqualTo(AcGePoint2d(X2, Y2));
}

bool QvDuctDbInfo::isRectangular() const {
    // Codes match exactly, so mixed case such as "Rd" counts as rectangular.
    for (const wchar_t* shape : kNotRectangularShapes) {
        if (SHAPE == shape) {
            return false;
        }
    }
    return MATERIAL != kFlexMaterial;
}

double QvDuctDbInfo::getWidth() const {
    return std::fabs(WIDTH);
}

double QvDuctDbInfo::getDepth() const {
    return std::fabs(DEPTH);
}
