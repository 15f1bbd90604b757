/*
 * Stores a single line of text as points, angles, sizes and flag bits, and works out its box,
 * drawing and editing from them. The static field tables pair each stored member with a DXF group
 * code. Baseline direction, up direction, width and justification combine in baselineStart, and
 * both the four-sided outline and the drawing begin from that point. Transforming goes the other
 * way, turning a moved direction back into a normal, a rotation and a backwards flag. Public
 * accessors assert read or write access before touching members, while the geometry helpers rely
 * on their callers for that.
 */
#include "db/dbtext.h"

#include "db/dbfields.h"
#include "db/dbgeom.h"
#include "db/dbinternal.h"
#include "db/dbtextmetric.h"
#include "gi/acgi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>

ACRX_DEFINE_MEMBERS(AcDbText, AcDbEntity, L"TEXT")

namespace {
// Separate bits of m_generation, filed as group 71, so both can be set at once: 6 is backwards and
// upside-down.
constexpr Adesk::Int16 kBackwards = 2;
constexpr Adesk::Int16 kUpsideDown = 4;
} // namespace

// Built once on the first call and shared by every text object, since the entries hold member
// pointers and not values. The subclass marker comes first because the groups after it belong to
// that subclass.
const DbFieldTable& AcDbText::textFields() {
    using F = DbFieldTable;
    static const DbFieldTable table{
        F::subclass(L"AcDbText"),
        F::real(39, &AcDbText::m_thickness),
        F::ocsPoint(10, &AcDbText::m_position),
        F::real(40, &AcDbText::m_height),
        F::text(1, &AcDbText::m_text),
        F::angle(50, &AcDbText::m_rotation),
        F::real(41, &AcDbText::m_widthFactor),
        F::angle(51, &AcDbText::m_oblique),
        F::symbol(7, &AcDbText::m_style, &AcDbDatabase::textStyleTableId),
        F::int16(71, &AcDbText::m_generation),
        F::int16(72, &AcDbText::m_horizontal),
        F::ocsPoint(11, &AcDbText::m_alignment),
        F::vector(210, &AcDbText::m_normal),
    };
    return table;
}

const DbFieldTable& AcDbText::fieldTable() {
    using F = DbFieldTable;
    // TEXT carries the AcDbText marker twice in DXF, with the vertical mode (73) after the second
    // one. The shared fields therefore come first and this marker starts a new section; moving 73
    // into textFields would change the file layout.
    static const DbFieldTable table(textFields(), {
                                                      F::subclass(L"AcDbText"),
                                                      F::int16(73, &AcDbText::m_vertical),
                                                  });
    return table;
}
QV_DB_TABLE_FILING(AcDbText, AcDbEntity)
QV_DB_PIECE_QUERIES(AcDbText)

AcDbText::AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style,
                   double height, double rotation)
    : m_position(position), m_alignment(position), m_text(text ? text : L""), m_style(style),
      m_height(height), m_rotation(rotation) {}

AcGePoint3d AcDbText::position() const {
    assertReadEnabled();
    return m_position;
}
Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& position) {
    assertWriteEnabled();
    m_position = position;
    return Acad::eOk;
}
AcGePoint3d AcDbText::alignmentPoint() const {
    assertReadEnabled();
    return m_alignment;
}
Acad::ErrorStatus AcDbText::setAlignmentPoint(const AcGePoint3d& point) {
    assertWriteEnabled();
    m_alignment = point;
    return Acad::eOk;
}
bool AcDbText::isDefaultAlignment() const {
    assertReadEnabled();
    return m_horizontal == kTextLeft && m_vertical == kTextBase;
}
// Points into m_text, so the pointer is good only until the string changes or the object goes
// away. textString hands out a separate string instead.
const ACHAR* AcDbText::textStringConst() const {
    assertReadEnabled();
    return m_text.c_str();
}
ACHAR* AcDbText::textString() const {
    assertReadEnabled();
    return dbNewString(m_text);
}
// Null is refused, but an empty string is accepted. The check comes before assertWriteEnabled, so
// a refused call leaves the object untouched; the other checking setters keep the same order.
Acad::ErrorStatus AcDbText::setTextString(const ACHAR* text) {
    if (text == nullptr) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_text = text;
    return Acad::eOk;
}
AcDbObjectId AcDbText::textStyle() const {
    assertReadEnabled();
    return m_style;
}
Acad::ErrorStatus AcDbText::setTextStyle(AcDbObjectId style) {
    assertWriteEnabled();
    m_style = style;
    return Acad::eOk;
}
double AcDbText::height() const {
    assertReadEnabled();
    return m_height;
}
Acad::ErrorStatus AcDbText::setHeight(double height) {
    // Written as a negated comparison so that NaN is refused along with zero and negative heights.
    // setWidthFactor tests its factor in the same way.
    if (!(height > 0.0)) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_height = height;
    return Acad::eOk;
}
double AcDbText::widthFactor() const {
    assertReadEnabled();
    return m_widthFactor;
}
Acad::ErrorStatus AcDbText::setWidthFactor(double factor) {
    if (!(factor > 0.0)) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_widthFactor = factor;
    return Acad::eOk;
}
double AcDbText::oblique() const {
    assertReadEnabled();
    return m_oblique;
}
Acad::ErrorStatus AcDbText::setOblique(double angle) {
    assertWriteEnabled();
    m_oblique = angle;
    return Acad::eOk;
}
double AcDbText::rotation() const {
    assertReadEnabled();
    return m_rotation;
}
Acad::ErrorStatus AcDbText::setRotation(double angle) {
    assertWriteEnabled();
    m_rotation = angle;
    return Acad::eOk;
}
AcGeVector3d AcDbText::normal() const {
    assertReadEnabled();
    return m_normal;
}
Acad::ErrorStatus AcDbText::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength()) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    // Kept at unit length, whatever length the caller passes; a zero vector has no direction to
    // keep and was refused above.
    m_normal = normal.normal();
    return Acad::eOk;
}
double AcDbText::thickness() const {
    assertReadEnabled();
    return m_thickness;
}
Acad::ErrorStatus AcDbText::setThickness(double thickness) {
    assertWriteEnabled();
    m_thickness = thickness;
    return Acad::eOk;
}
AcDbTextHorzMode AcDbText::horizontalMode() const {
    assertReadEnabled();
    return static_cast<AcDbTextHorzMode>(m_horizontal);
}
Acad::ErrorStatus AcDbText::setHorizontalMode(AcDbTextHorzMode mode) {
    // The range test relies on the modes being numbered in sequence from kTextLeft to kTextFit.
    if (mode < kTextLeft || mode > kTextFit) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_horizontal = static_cast<Adesk::Int16>(mode);
    return Acad::eOk;
}
AcDbTextVertMode AcDbText::verticalMode() const {
    assertReadEnabled();
    return static_cast<AcDbTextVertMode>(m_vertical);
}
Acad::ErrorStatus AcDbText::setVerticalMode(AcDbTextVertMode mode) {
    if (mode < kTextBase || mode > kTextTop) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_vertical = static_cast<Adesk::Int16>(mode);
    return Acad::eOk;
}
bool AcDbText::isMirroredInX() const {
    assertReadEnabled();
    return (m_generation & kBackwards) != 0;
}
bool AcDbText::isMirroredInY() const {
    assertReadEnabled();
    return (m_generation & kUpsideDown) != 0;
}

// Measured along the baseline from the string, height and width factor, so a change to any of them
// moves the start of centred and right-justified text.
double AcDbText::textWidth() const {
    return dbTextWidth(m_text, m_height, m_widthFactor);
}

// Up from the baseline: across the rotation's direction in the plane, turned over for
// upside-down text (a backwards text keeps it).
AcGeVector3d AcDbText::upDirection() const {
    AcGeMatrix3d toWorld = acgePlaneToWorld(m_normal);
    AcGeVector3d along = toWorld * AcGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0);
    // With the normal on Z and no rotation, along is X and Z cross X gives Y. The normal is made
    // unit length here so that up can be multiplied directly by a height.
    AcGeVector3d up = m_normal.normal().crossProduct(along);
    return (m_generation & kUpsideDown) ? -up : up;
}

// The direction in which the characters advance. Backwards text runs against its stored rotation,
// so at rotation 0 it advances towards minus X.
AcGeVector3d AcDbText::baselineDirection() const {
    AcGeMatrix3d toWorld = acgePlaneToWorld(m_normal);
    AcGeVector3d dir = toWorld * AcGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0);
    return (m_generation & kBackwards) ? -dir : dir;
}

// Left on the baseline starts at the position; the other justifications are placed by the
// alignment point (aligned and fitted text run from the position to it).
AcGePoint3d AcDbText::baselineStart() const {
    if (m_horizontal == kTextLeft && m_vertical == kTextBase) {
        return m_position;
    }
    if (m_horizontal == kTextAlign || m_horizontal == kTextFit) {
        return m_position;
    }
    AcGeVector3d dir = baselineDirection();
    AcGeVector3d up = upDirection();
    double width = textWidth();
    // Offsets from the alignment point back to the start, measured in the text's own directions,
    // so the mirror flags need no further handling. For text 40 wide, centre and middle give -20
    // and right gives -40.
    double along = m_horizontal == kTextCenter || m_horizontal == kTextMid ? -0.5 * width
                   : m_horizontal == kTextRight                            ? -width
                                                                           : 0.0;
    // Middle justification centres the height whatever the vertical mode is. For height 10 the
    // rise is -5 when centred and -10 for top, which puts the baseline below the alignment point.
    double rise = m_horizontal == kTextMid || m_vertical == kTextVertMid ? -0.5 * m_height
                  : m_vertical == kTextTop                               ? -m_height
                                                                         : 0.0;
    return m_alignment + dir * along + up * rise;
}

// The outline is a closed loop: along the baseline, up, back along the top and down. Each side
// starts where the previous one ends, and getGeomExtents depends on this.
std::vector<DbPiece> AcDbText::pieces() const {
    AcGeVector3d dir = baselineDirection();
    AcGeVector3d up = upDirection();
    AcGePoint3d a = baselineStart();
    AcGePoint3d b = a + dir * textWidth();
    AcGePoint3d c = b + up * m_height;
    AcGePoint3d d = a + up * m_height;
    return {DbPiece::segment(a, b), DbPiece::segment(b, c), DbPiece::segment(c, d),
            DbPiece::segment(d, a)};
}

void AcDbText::extraOsnaps(AcDb::OsnapMode mode, AcGePoint3dArray& points) const {
    if (mode == AcDb::kOsModeIns) {
        // Left baseline text snaps to its position and other justifications to the alignment
        // point, the same choice getStretchPoints makes for the grip.
        points.append(isDefaultAlignment() ? m_position : m_alignment);
    }
}

bool AcDbText::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    AcGeVector3d dir = baselineDirection();
    // Backwards or upside-down text is drawn from the other side of its plane, so that the
    // drawing's up direction stays the text's own.
    AcGeVector3d normal = m_normal;
    // One flag alone reverses the turn from baseline to up, so the normal must flip. With both
    // flags set the two reversals cancel, which amounts to a half turn in the same plane, and the
    // normal stays.
    if (((m_generation & kUpsideDown) != 0) != ((m_generation & kBackwards) != 0)) {
        normal = -normal;
    }
    mode->geometry().text(baselineStart(), normal, dir, m_height, m_widthFactor, m_oblique,
                          m_text.c_str());
    return true;
}

Acad::ErrorStatus AcDbText::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    for (const DbPiece& piece : pieces()) {
        // The four start points are the four corners, so the end points would add nothing. The
        // points are added to whatever extents the caller passed in.
        extents.addPoint(piece.startPoint());
    }
    return Acad::eOk;
}

// Text follows rotation, translation and even scaling; a mirror turns the text backwards
// (the host keeps it readable by default, which is the drawing command's business).
Acad::ErrorStatus AcDbText::transformBy(const AcGeMatrix3d& transform) {
    if (!transform.isUniScaledOrtho()) {
        return Acad::eCannotScaleNonUniformly;
    }
    assertWriteEnabled();
    // Taken before any member changes, because baselineDirection reads the old normal, rotation
    // and flags. The untransformed direction has unit length, so the length of the result is the
    // scale: doubling gives 2.
    AcGeVector3d dir = transform * baselineDirection();
    double scale = dir.length();
    AcGeVector3d n = transform * m_normal;
    bool mirrored = transform.det() < 0.0;
    m_normal = n.isZeroLength() ? AcGeVector3d(0, 0, 1) : n.normal();
    m_position.transformBy(transform);
    m_alignment.transformBy(transform);
    m_height *= scale;
    if (mirrored) {
        // Toggled and not set, so a second mirror restores the text: flags of 4 become 6, then 4
        // again.
        m_generation ^= kBackwards;
    }
    // Removes the backwards sign that baselineDirection will put back. Mirroring unrotated text in
    // X gives a dir of minus X and sets the flag, so along is plus X and the rotation stays 0.
    AcGeVector3d along = (m_generation & kBackwards) ? -dir : dir;
    // Needs the new normal, already stored above, because the rotation is measured from the axes
    // of the plane the text now lies in.
    AcGeVector3d local = acgePlaneToWorld(m_normal).inverse() * along;
    m_rotation = std::atan2(local.y, local.x);
    // atan2 answers from minus pi to pi; negative angles gain a full turn, so -90 degrees is
    // stored as 270.
    if (m_rotation < 0.0) {
        m_rotation += 6.283185307179586;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                          AcDbIntArray&) const {
    // The grip and the stretch point are the same single point, so both pairs of methods share one
    // implementation.
    return getStretchPoints(gripPoints);
}
Acad::ErrorStatus AcDbText::moveGripPointsAt(const AcDbIntArray& indices,
                                             const AcGeVector3d& offset) {
    return moveStretchPointsAt(indices, offset);
}
Acad::ErrorStatus AcDbText::getStretchPoints(AcGePoint3dArray& stretchPoints) const {
    assertReadEnabled();
    stretchPoints.append(isDefaultAlignment() ? m_position : m_alignment);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbText::moveStretchPointsAt(const AcDbIntArray& indices,
                                                const AcGeVector3d& offset) {
    assertWriteEnabled();
    // There is just one point to pick, so the index values are not examined and the offset is
    // applied once. Position and alignment point move together, which keeps the distance between
    // them; an empty list moves nothing.
    if (indices.length() > 0) {
        m_position += offset;
        m_alignment += offset;
    }
    return Acad::eOk;
}

bool AcDbText::isPlanar() const {
    return true;
}
Acad::ErrorStatus AcDbText::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
    assertReadEnabled();
    plane = AcGePlane(m_position, m_normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

// Leaves the read check and the entity header to its caller, as list does. Angles are stored in
// radians and printed as whole degrees, so 1.5708 is listed as 90.
void AcDbText::listTextFields() const {
    std::wstring style = dbRecordName(m_style);
    dbListPrintf(L"%20ls\"%ls\"\n", L"Style = ", style.c_str());
    dbListPoint(L"start point,", m_position);
    dbListPrintf(L"%20ls%10.4f\n", L"height", m_height);
    dbListPrintf(L"%20ls%ls\n", L"text ", m_text.c_str());
    dbListPrintf(L"%20ls%10.0f\n", L"rotation angle", m_rotation * 57.29577951308232);
    dbListPrintf(L"%20ls%10.4f\n", L"width scale factor", m_widthFactor);
    dbListPrintf(L"%20ls%10.0f\n", L"obliquing angle", m_oblique * 57.29577951308232);
}

void AcDbText::list() const {
    assertReadEnabled();
    dbListEntityHeader(this, L"TEXT");
    listTextFields();
}
