// Stands in for the host's attribute: a tagged text owned by a block reference.
#pragma once

#include "db/dbattdef.h"

class AcDbAttribute : public AcDbText {
public:
    ACRX_DECLARE_MEMBERS(AcDbAttribute);
    AcDbAttribute() = default;
    AcDbAttribute(const AcGePoint3d& position, const ACHAR* text, const ACHAR* tag,
                  AcDbObjectId style = AcDbObjectId());

    const ACHAR* tagConst() const;
    ACHAR* tag() const;
    Acad::ErrorStatus setTag(const ACHAR* tag);
    bool isInvisible() const;
    Acad::ErrorStatus setInvisible(bool value);
    bool isConstant() const;
    bool isVerifiable() const;
    bool isPreset() const;
    Adesk::UInt16 fieldLength() const;
    Acad::ErrorStatus setFieldLength(Adesk::UInt16 length);
    // Takes the definition's text, properties and flags, placed by the block's transform.
    Acad::ErrorStatus setAttributeFromBlock(const AcDbAttributeDefinition* definition,
                                            const AcGeMatrix3d& blockTransform);

    // An invisible attribute draws nothing.
    bool worldDraw(AcGiWorldDraw* mode) override;
    void list() const override;
    QV_DB_FILING_INTERFACE;

private:
    static const DbFieldTable& fieldTable();
    std::wstring m_tag;
    Adesk::Int16 m_flags = 0;
    Adesk::Int16 m_fieldLength = 0;
};
