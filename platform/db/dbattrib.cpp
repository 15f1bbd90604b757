/*
 * Holds the text that a block reference shows for one tag, with the same flag bits as the
 * definition it can be filled from. setAttributeFromBlock copies the definition's state while it
 * is still in block coordinates and then moves the result into place with the block's transform,
 * so from then on the attribute stands on its own. Drawing and listing add the invisible flag and
 * the tag to what AcDbText does.
 */
#include "db/dbattrib.h"

#include "db/dbattdef.h"
#include "db/dbfields.h"
#include "db/dbinternal.h"
#include "gi/acgi.h"

#include <cstdlib>
#include <cstring>

ACRX_DEFINE_MEMBERS(AcDbAttribute, AcDbText, L"ATTRIB")

namespace {
using namespace DbAttributeFlags;
} // namespace

const DbFieldTable& AcDbAttribute::fieldTable() {
    using F = DbFieldTable;
    using A = AcDbAttribute;
    // Same groups as the definition's table, less the prompt, which an attribute does not keep.
    static const DbFieldTable table(textFields(), {
                                                      F::subclass(L"AcDbAttribute"),
                                                      F::text(2, &A::m_tag),
                                                      F::int16(70, &A::m_flags),
                                                      F::int16(73, &A::m_fieldLength),
                                                      F::int16(74, &A::m_vertical),
                                                  });
    return table;
}
QV_DB_TABLE_FILING(AcDbAttribute, AcDbEntity)

AcDbAttribute::AcDbAttribute(const AcGePoint3d& position, const ACHAR* text, const ACHAR* tag,
                             AcDbObjectId style)
    : AcDbText(position, text, style), m_tag(tag ? tag : L"") {}

const ACHAR* AcDbAttribute::tagConst() const {
    assertReadEnabled();
    return m_tag.c_str();
}
ACHAR* AcDbAttribute::tag() const {
    assertReadEnabled();
    return dbNewString(m_tag);
}
Acad::ErrorStatus AcDbAttribute::setTag(const ACHAR* tag) {
    std::wstring kept;
    // Uses the same rule as the definition's setTag, so tags set on either side have the same
    // form. A refused tag leaves the old one in place.
    if (!dbAttributeTag(tag, kept)) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_tag = kept;
    return Acad::eOk;
}
bool AcDbAttribute::isInvisible() const {
    assertReadEnabled();
    return (m_flags & kInvisible) != 0;
}
// The one flag with a setter here; the others come from the definition or from filing.
Acad::ErrorStatus AcDbAttribute::setInvisible(bool value) {
    assertWriteEnabled();
    m_flags = value ? (m_flags | kInvisible) : (m_flags & ~kInvisible);
    return Acad::eOk;
}
bool AcDbAttribute::isConstant() const {
    assertReadEnabled();
    return (m_flags & kConstant) != 0;
}
bool AcDbAttribute::isVerifiable() const {
    assertReadEnabled();
    return (m_flags & kVerifiable) != 0;
}
bool AcDbAttribute::isPreset() const {
    assertReadEnabled();
    return (m_flags & kPreset) != 0;
}
Adesk::UInt16 AcDbAttribute::fieldLength() const {
    assertReadEnabled();
    return static_cast<Adesk::UInt16>(m_fieldLength);
}
Acad::ErrorStatus AcDbAttribute::setFieldLength(Adesk::UInt16 length) {
    assertWriteEnabled();
    m_fieldLength = static_cast<Adesk::Int16>(length);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbAttribute::setAttributeFromBlock(const AcDbAttributeDefinition* definition,
                                                       const AcGeMatrix3d& blockTransform) {
    // Tested before assertWriteEnabled, so a null definition leaves the attribute unchanged.
    if (definition == nullptr) {
        return Acad::eNullObjectPointer;
    }
    assertWriteEnabled();
    // The definition's text part is copied field by field through its own table.
    m_position = definition->position();
    m_alignment = definition->alignmentPoint();
    m_text = definition->textStringConst();
    m_style = definition->textStyle();
    m_height = definition->height();
    m_widthFactor = definition->widthFactor();
    m_oblique = definition->oblique();
    m_rotation = definition->rotation();
    m_thickness = definition->thickness();
    m_horizontal = static_cast<Adesk::Int16>(definition->horizontalMode());
    m_vertical = static_cast<Adesk::Int16>(definition->verticalMode());
    m_normal = definition->normal();
    // Rebuilds the generation bits from the two queries: 2 for X, 4 for Y, so a text mirrored both
    // ways gets 6.
    m_generation = static_cast<Adesk::Int16>((definition->isMirroredInX() ? 2 : 0) |
                                             (definition->isMirroredInY() ? 4 : 0));
    m_tag = definition->tagConst();
    // Assigned as a whole, so flags set earlier on this attribute are dropped: an invisible,
    // preset definition gives 1 | 8 = 9.
    m_flags = static_cast<Adesk::Int16>(
        (definition->isInvisible() ? kInvisible : 0) | (definition->isConstant() ? kConstant : 0) |
        (definition->isVerifiable() ? kVerifiable : 0) | (definition->isPreset() ? kPreset : 0));
    m_fieldLength = static_cast<Adesk::Int16>(definition->fieldLength());
    setLayer(definition->layerId());
    setColorIndex(definition->colorIndex());
    setLinetype(definition->linetypeId());
    // Must follow the copying above, since transformBy works on the position, height and rotation
    // just taken over.
    if (blockTransform.isUniScaledOrtho()) {
        return transformBy(blockTransform);
    }
    // Uneven scaling: the text keeps its shape and goes where its insertion point goes.
    AcGePoint3d before = isDefaultAlignment() ? m_position : m_alignment;
    // For an insertion point (2, 1, 0) and a transform that scales x by 3, the move is (6, 1, 0) -
    // (2, 1, 0) = (4, 0, 0); the height stays the definition's.
    AcGeVector3d move = blockTransform * before - before;
    return transformBy(AcGeMatrix3d::translation(move));
}

bool AcDbAttribute::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    if ((m_flags & kInvisible) != 0) {
        return true;
    }
    return AcDbText::worldDraw(mode);
}

// Does not look at the invisible flag, so a hidden attribute is listed too.
void AcDbAttribute::list() const {
    assertReadEnabled();
    dbListEntityHeader(this, L"ATTRIB");
    listTextFields();
    dbListPrintf(L"%20ls%ls\n", L"Tag: ", m_tag.c_str());
}
