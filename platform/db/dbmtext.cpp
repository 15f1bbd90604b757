/*
 * Keeps a block of wrapped text in a plane, files it to DWG and DXF through one field table, and
 * works out its layout on demand. The contents are stored with their formatting codes;
 * paragraphs() takes these out, lines() breaks the result to the width, and lineStarts() places
 * the lines in the box that topLeft() derives from the attachment. Drawing, exploding and the
 * bounding points share this path, so they agree on where the text lies. No layout is cached: each
 * request measures the text again from the current fields. Layout code takes the text direction
 * from direction(), which projects it into the plane.
 */
#include "db/dbmtext.h"

#include "db/dbfields.h"
#include "db/dbfiler.h"
#include "db/dbgeom.h"
#include "db/dbinternal.h"
#include "db/dbtext.h"
#include "db/dbtextmetric.h"
#include "gi/acgi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

ACRX_DEFINE_MEMBERS(AcDbMText, AcDbEntity, L"MTEXT")

namespace {

// DXF keeps long contents in pieces of this many characters: 3 for all but the last, 1.
constexpr size_t kDxfChunk = 250;

// Paragraphs of the contents with the formatting codes this metric understands taken out:
// \P ends a paragraph, \~ is a space, \\ \{ \} are the characters; braces group.
std::vector<std::wstring> paragraphs(const std::wstring& contents) {
    // Starting with one empty paragraph keeps back() valid from the first character, and makes
    // empty contents come out as one empty paragraph instead of none.
    std::vector<std::wstring> result(1);
    for (size_t i = 0; i < contents.size(); ++i) {
        wchar_t c = contents[i];
        if (c == L'\\' && i + 1 < contents.size()) {
            wchar_t code = contents[++i];
            if (code == L'P') {
                result.emplace_back();
            } else if (code == L'~') {
                result.back() += L' ';
            } else if (code == L'\\' || code == L'{' || code == L'}') {
                result.back() += code;
            } else {
                // A code with an argument up to ';' (font, height ...): dropped.
                while (i < contents.size() && contents[i] != L';') {
                    // The loop stops on the ';' and the outer ++i steps over it, so "\H2.5;AB"
                    // leaves "AB". Without a ';' everything to the end of the contents is dropped.
                    ++i;
                }
            }
        } else if (c == L'{' || c == L'}') {
            continue;
        } else if (c == L'\n') {
            result.emplace_back();
        } else {
            // A single backslash at the very end has no code after it, so it also lands here and
            // is kept as a character.
            result.back() += c;
        }
    }
    return result;
}

} // namespace

const DbFieldTable& AcDbMText::fieldTable() {
    using F = DbFieldTable;
    F::Custom contents;
    contents.groups = {1, 3};
    contents.dwgOut = [](const AcDbObject* object, AcDbDwgFiler* filer) {
        filer->writeString(static_cast<const AcDbMText*>(object)->m_contents.c_str());
        return filer->filerStatus();
    };
    // The member is replaced only after a successful read; a failed read leaves the old contents
    // and is reported through the filer's status.
    contents.dwgIn = [](AcDbObject* object, AcDbDwgFiler* filer) {
        AcString text;
        if (filer->readString(text) == Acad::eOk) {
            static_cast<AcDbMText*>(object)->m_contents = text.kwszPtr();
        }
        return filer->filerStatus();
    };
    contents.dxfOut = [](const AcDbObject* object, AcDbDxfFiler* filer) {
        const std::wstring& text = static_cast<const AcDbMText*>(object)->m_contents;
        size_t at = 0;
        // The comparison is strict so that the last part always goes out as group 1: 600
        // characters give pieces of 250 and 250 and a last part of 100, while exactly 250 go out
        // whole as group 1. Empty contents still write one empty group 1. The subtraction cannot
        // wrap, because at advances only when more than a full piece is left.
        while (text.size() - at > kDxfChunk) {
            filer->writeString(3, text.substr(at, kDxfChunk).c_str());
            at += kDxfChunk;
        }
        filer->writeString(1, text.substr(at).c_str());
        return filer->filerStatus();
    };
    // Pieces (3) come before the last part (1); a 1 after a 1 starts the contents again.
    contents.dxfInStart = [](AcDbObject* object) {
        static_cast<AcDbMText*>(object)->m_contents.clear();
    };
    contents.dxfIn = [](AcDbObject* object, const resbuf& item) {
        auto* self = static_cast<AcDbMText*>(object);
        // Appending a null pointer to a wstring is undefined behaviour, so an item without a
        // string adds nothing and is still accepted.
        if (item.resval.rstring != nullptr) {
            self->m_contents += item.resval.rstring;
        }
        return true;
    };
    // Other writers may give the direction as a rotation (50, degrees in the plane) instead of
    // a vector (11); it is read, and written as the vector.
    F::Custom rotation;
    rotation.groups = {50};
    rotation.dxfIn = [](AcDbObject* object, const resbuf& item) {
        auto* self = static_cast<AcDbMText*>(object);
        // The divisor is the number of degrees in a radian, so 90 becomes about 1.5708 and the
        // direction becomes the plane's y axis. The plane is that of m_normal at the time this
        // runs. Groups 50 and 11 set the same member, so the one handled later decides.
        double angle = item.resval.rreal / 57.29577951308232;
        self->m_direction =
            acgePlaneToWorld(self->m_normal) * AcGeVector3d(std::cos(angle), std::sin(angle), 0);
        return true;
    };
    static const DbFieldTable table{
        F::subclass(L"AcDbMText"),
        F::point(10, &AcDbMText::m_location),
        F::real(40, &AcDbMText::m_height),
        F::real(41, &AcDbMText::m_width),
        F::int16(71, &AcDbMText::m_attachment),
        F::int16(72, &AcDbMText::m_drawingDirection),
        F::custom(contents),
        F::symbol(7, &AcDbMText::m_style, &AcDbDatabase::textStyleTableId),
        F::vector(210, &AcDbMText::m_normal),
        F::vector(11, &AcDbMText::m_direction),
        F::int16(73, &AcDbMText::m_lineSpacingStyle),
        F::real(44, &AcDbMText::m_lineSpacing),
        F::custom(rotation),
    };
    return table;
}
QV_DB_TABLE_FILING(AcDbMText, AcDbEntity)
QV_DB_PIECE_QUERIES(AcDbMText)

AcGePoint3d AcDbMText::location() const {
    assertReadEnabled();
    return m_location;
}
Acad::ErrorStatus AcDbMText::setLocation(const AcGePoint3d& location) {
    assertWriteEnabled();
    m_location = location;
    return Acad::eOk;
}
AcGeVector3d AcDbMText::normal() const {
    assertReadEnabled();
    return m_normal;
}
Acad::ErrorStatus AcDbMText::setNormal(const AcGeVector3d& normal) {
    // Tested before assertWriteEnabled, here and in the other setters that can refuse a value, so
    // that a refused call does not open an undo record or mark the object as modified.
    if (normal.isZeroLength()) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_normal = normal.normal();
    // The direction stays in the plane.
    AcGeVector3d d = m_direction - m_normal * m_direction.dotProduct(m_normal);
    // Turning the normal can leave the old direction parallel to it: direction (1,0,0) with a new
    // normal (1,0,0) projects to zero, and the plane's own x axis takes over.
    m_direction = d.isZeroLength() ? acgeOcsXAxis(m_normal) : d.normal();
    return Acad::eOk;
}
AcGeVector3d AcDbMText::direction() const {
    assertReadEnabled();
    // Projected again on reading because filing fills m_direction and m_normal separately, without
    // going through the setters. Callers therefore get a unit vector in the plane.
    AcGeVector3d d = m_direction - m_normal * m_direction.dotProduct(m_normal);
    return d.isZeroLength() ? acgeOcsXAxis(m_normal) : d.normal();
}
// A zero direction is taken as the plane's x axis.
Acad::ErrorStatus AcDbMText::setDirection(const AcGeVector3d& direction) {
    assertWriteEnabled();
    AcGeVector3d d = direction - m_normal * direction.dotProduct(m_normal);
    m_direction = d.isZeroLength() ? acgeOcsXAxis(m_normal) : d.normal();
    return Acad::eOk;
}
double AcDbMText::rotation() const {
    assertReadEnabled();
    // The angle is measured from the plane's x axis, not the world's. atan2 gives -pi to pi, and
    // negative results move up a full turn: a local direction of (0,-1) gives -pi/2 and is
    // returned as 3*pi/2.
    AcGeVector3d local = acgePlaneToWorld(m_normal).inverse() * direction();
    double angle = std::atan2(local.y, local.x);
    return angle < 0.0 ? angle + 6.283185307179586 : angle;
}
Acad::ErrorStatus AcDbMText::setRotation(double angle) {
    assertWriteEnabled();
    m_direction = acgePlaneToWorld(m_normal) * AcGeVector3d(std::cos(angle), std::sin(angle), 0);
    return Acad::eOk;
}
double AcDbMText::width() const {
    assertReadEnabled();
    return m_width;
}
Acad::ErrorStatus AcDbMText::setWidth(double width) {
    // Zero is allowed and means no wrapping; lines() then breaks only at paragraph ends.
    if (width < 0.0) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_width = width;
    return Acad::eOk;
}
double AcDbMText::textHeight() const {
    assertReadEnabled();
    return m_height;
}
Acad::ErrorStatus AcDbMText::setTextHeight(double height) {
    // Written as a negated comparison so that NaN is refused along with zero and negative heights.
    if (!(height > 0.0)) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_height = height;
    return Acad::eOk;
}
AcDbMText::AttachmentPoint AcDbMText::attachment() const {
    assertReadEnabled();
    return static_cast<AttachmentPoint>(m_attachment);
}
Acad::ErrorStatus AcDbMText::setAttachment(AttachmentPoint attachment) {
    // topLeft() and lineStarts() split this number into a row and a column by arithmetic, so it
    // has to stay within the nine attachment points.
    if (attachment < kTopLeft || attachment > kBottomRight) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_attachment = static_cast<Adesk::Int16>(attachment);
    return Acad::eOk;
}
AcDbObjectId AcDbMText::textStyle() const {
    assertReadEnabled();
    return m_style;
}
// The style does not affect the layout: lines are measured by dbTextWidth from the string and the
// height, without the style.
Acad::ErrorStatus AcDbMText::setTextStyle(AcDbObjectId style) {
    assertWriteEnabled();
    m_style = style;
    return Acad::eOk;
}
double AcDbMText::lineSpacingFactor() const {
    assertReadEnabled();
    return m_lineSpacing;
}
Acad::ErrorStatus AcDbMText::setLineSpacingFactor(double factor) {
    // Both limits are themselves accepted.
    if (factor < 0.25 || factor > 4.0) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_lineSpacing = factor;
    return Acad::eOk;
}
ACHAR* AcDbMText::contents() const {
    assertReadEnabled();
    return dbNewString(m_contents);
}
// Points into m_contents itself, so the pointer must not be used after the contents change or the
// object is destroyed.
const ACHAR* AcDbMText::contentsConst() const {
    assertReadEnabled();
    return m_contents.c_str();
}
Acad::ErrorStatus AcDbMText::setContents(const ACHAR* text) {
    if (text == nullptr) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_contents = text;
    return Acad::eOk;
}

// Words go on a line while the line stays within the width; a word longer than the width
// stands on its own line.
std::vector<std::wstring> AcDbMText::lines() const {
    std::vector<std::wstring> result;
    for (const std::wstring& paragraph : paragraphs(m_contents)) {
        if (m_width <= 0.0) {
            result.push_back(paragraph);
            continue;
        }
        std::wstring line;
        size_t at = 0;
        bool any = false;
        // The bound includes size() so that an empty paragraph still goes round once and yields a
        // blank line, and a trailing space yields a last empty word.
        while (at <= paragraph.size()) {
            size_t space = paragraph.find(L' ', at);
            std::wstring word =
                paragraph.substr(at, space == std::wstring::npos ? std::wstring::npos : space - at);
            std::wstring candidate = line.empty() ? word : line + L" " + word;
            // An empty line takes the next word without measuring, which is how an overlong word
            // gets its own line. The small tolerance keeps rounding from breaking a line that fits
            // exactly. If each character were 1 wide and the width 5, "aa bb cc" would give "aa
            // bb" and "cc".
            if (!line.empty() && dbTextWidth(candidate, m_height, 1.0) > m_width + 1e-12) {
                result.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            any = true;
            if (space == std::wstring::npos) {
                break;
            }
            at = space + 1;
        }
        if (any) {
            result.push_back(line);
        }
    }
    return result;
}

// The line breaks are those of the layout, so with a width set, changing the width or the text
// height can change this string while the contents stay the same.
std::wstring AcDbMText::text() const {
    assertReadEnabled();
    std::wstring joined;
    for (const std::wstring& line : lines()) {
        if (!joined.empty()) {
            joined += L'\n';
        }
        joined += line;
    }
    return joined;
}

double AcDbMText::lineAdvance() const {
    return kDbLineAdvanceRatio * m_height * m_lineSpacing;
}

double AcDbMText::actualHeight() const {
    assertReadEnabled();
    size_t count = lines().size();
    // N lines need one text height plus N - 1 advances, so a single line is exactly m_height tall.
    // The zero case is kept apart because count is unsigned and count - 1 would wrap.
    return count == 0 ? 0.0 : m_height + (count - 1) * lineAdvance();
}

// This is the widest line as laid out, not m_width: it is usually smaller, and larger when a
// single word does not fit the width.
double AcDbMText::actualWidth() const {
    assertReadEnabled();
    double widest = 0.0;
    for (const std::wstring& line : lines()) {
        widest = std::max(widest, dbTextWidth(line, m_height, 1.0));
    }
    return widest;
}

// Normal cross direction, in that order, gives up: z cross x is y. Both factors are unit length
// and perpendicular, so the result is a unit vector too.
AcGeVector3d AcDbMText::upAxis() const {
    return m_normal.normal().crossProduct(direction());
}

AcGePoint3d AcDbMText::topLeft() const {
    int column = (m_attachment - 1) % 3; // 0 left, 1 centre, 2 right
    int row = (m_attachment - 1) / 3;    // 0 top, 1 middle, 2 bottom
    double w = actualWidth();
    double h = actualHeight();
    // Goes back from the attachment point by half the box for each column and row. Attachment 5
    // gives column 1 and row 1, so half the width left and half the height up; 9 gives 2 and 2,
    // the whole width and height.
    return m_location - direction() * (0.5 * column * w) + upAxis() * (0.5 * row * h);
}

// The order is bottom left, bottom right, top left, top right. pieces() picks corners by these
// indices, so the two must change together.
void AcDbMText::getBoundingPoints(AcGePoint3dArray& points) const {
    assertReadEnabled();
    AcGePoint3d top = topLeft();
    AcGeVector3d across = direction() * actualWidth();
    AcGeVector3d down = upAxis() * -actualHeight();
    points.append(top + down);
    points.append(top + down + across);
    points.append(top);
    points.append(top + across);
}

std::vector<DbPiece> AcDbMText::pieces() const {
    AcGePoint3dArray corners;
    getBoundingPoints(corners);
    // Goes round the box as 0-1-3-2-0; taking the corners in index order would draw the diagonals.
    return {DbPiece::segment(corners[0], corners[1]), DbPiece::segment(corners[1], corners[3]),
            DbPiece::segment(corners[3], corners[2]), DbPiece::segment(corners[2], corners[0])};
}

void AcDbMText::extraOsnaps(AcDb::OsnapMode mode, AcGePoint3dArray& points) const {
    if (mode == AcDb::kOsModeIns) {
        points.append(m_location);
    }
}

// Each line starts at the left of the box, or is centred or right-aligned in it after the
// attachment's column.
std::vector<AcGePoint3d> AcDbMText::lineStarts(const std::vector<std::wstring>& all) const {
    AcGePoint3d top = topLeft();
    AcGeVector3d dir = direction();
    AcGeVector3d up = upAxis();
    double boxWidth = actualWidth();
    int column = (m_attachment - 1) % 3;
    std::vector<AcGePoint3d> starts;
    for (size_t i = 0; i < all.size(); ++i) {
        double lineWidth = dbTextWidth(all[i], m_height, 1.0);
        starts.push_back(top + up * -(m_height + i * lineAdvance()) +
                         dir * (0.5 * column * (boxWidth - lineWidth)));
    }
    return starts;
}

bool AcDbMText::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    std::vector<std::wstring> all = lines();
    std::vector<AcGePoint3d> starts = lineStarts(all);
    for (size_t i = 0; i < all.size(); ++i) {
        mode->geometry().text(starts[i], m_normal, direction(), m_height, 1.0, 0.0, all[i].c_str());
    }
    // True tells the graphics system that the drawing is complete here and no viewport-dependent
    // pass is needed.
    return true;
}

Acad::ErrorStatus AcDbMText::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    AcGePoint3dArray corners;
    getBoundingPoints(corners);
    // All four corners are added, since the text may be turned or tilted and two opposite corners
    // would not cover the box.
    for (int i = 0; i < corners.length(); ++i) {
        extents.addPoint(corners[i]);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::transformBy(const AcGeMatrix3d& transform) {
    // The entity has one height and one direction, which cannot express a skew or unequal scales,
    // so such transforms are refused before anything changes.
    if (!transform.isUniScaledOrtho()) {
        return Acad::eCannotScaleNonUniformly;
    }
    assertWriteEnabled();
    // Both axes are taken before m_normal is replaced, because direction() and upAxis() depend on
    // it. direction() has unit length, so the length of its image is the scale factor.
    AcGeVector3d dir = transform * direction();
    AcGeVector3d up = transform * upAxis();
    double scale = dir.length();
    m_location.transformBy(transform);
    AcGeVector3d n = transform * m_normal;
    m_normal = n.isZeroLength() ? AcGeVector3d(0, 0, 1) : n.normal();
    if (transform.det() < 0.0) {
        // Kept readable: the text keeps the image of its up direction and runs across it
        // the usual way, instead of reading backwards.
        dir = up.crossProduct(m_normal);
    }
    m_direction = dir.normal();
    m_height *= scale;
    m_width *= scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                           AcDbIntArray&) const {
    return getStretchPoints(gripPoints);
}
Acad::ErrorStatus AcDbMText::moveGripPointsAt(const AcDbIntArray& indices,
                                              const AcGeVector3d& offset) {
    return moveStretchPointsAt(indices, offset);
}
Acad::ErrorStatus AcDbMText::getStretchPoints(AcGePoint3dArray& stretchPoints) const {
    assertReadEnabled();
    stretchPoints.append(m_location);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbMText::moveStretchPointsAt(const AcDbIntArray& indices,
                                                 const AcGeVector3d& offset) {
    assertWriteEnabled();
    // The location is the only grip, so any non-empty index list moves it, and by the offset once
    // however many indices are given.
    if (indices.length() > 0) {
        m_location += offset;
    }
    return Acad::eOk;
}

bool AcDbMText::isPlanar() const {
    return true;
}
Acad::ErrorStatus AcDbMText::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
    assertReadEnabled();
    plane = AcGePlane(m_location, m_normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

// One single-line text per laid-out line, left-justified where the line is drawn.
Acad::ErrorStatus AcDbMText::explode(AcDbVoidPtrArray& entitySet) const {
    assertReadEnabled();
    double angle = rotation();
    std::vector<std::wstring> all = lines();
    std::vector<AcGePoint3d> starts = lineStarts(all);
    for (size_t i = 0; i < all.size(); ++i) {
        // Blank lines produce an entity too, so the result has one text for each laid-out line.
        // The new entities are not added to a database here; they pass to the caller through
        // entitySet.
        auto* line = new AcDbText(starts[i], all[i].c_str(), m_style, m_height, angle);
        line->setNormal(m_normal);
        if (database() != nullptr) {
            // The defaults come first because they set the layer and colour to the database's
            // current ones, which the calls after them replace with this entity's own.
            line->setDatabaseDefaults(database());
            line->setLayer(layerId());
        }
        line->setColorIndex(colorIndex());
        entitySet.append(line);
    }
    return Acad::eOk;
}

void AcDbMText::list() const {
    assertReadEnabled();
    dbListEntityHeader(this, L"MTEXT");
    dbListPoint(L"Location:", m_location);
    dbListPrintf(L"%20ls%10.4f\n", L"Width:", m_width);
    dbListPrintf(L"%20ls%10.4f\n", L"Text height:", m_height);
    dbListPrintf(L"%20ls%10.0f\n", L"Rotation:", rotation() * 57.29577951308232);
    // Prints the stored contents, formatting codes included, not the laid-out text.
    dbListPrintf(L"%20ls%ls\n", L"Contents:", m_contents.c_str());
}
