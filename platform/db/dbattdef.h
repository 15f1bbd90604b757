// Stands in for the host's attribute definition: a text in a block that, when the block is
// inserted, becomes an attribute of the reference (tag, prompt, default value and flags).
#pragma once

#include "db/dbtext.h"

// The flags of attributes and their definitions (group 70).
namespace DbAttributeFlags {
constexpr Adesk::Int16 kInvisible = 1;
constexpr Adesk::Int16 kConstant = 2;
constexpr Adesk::Int16 kVerifiable = 4;
constexpr Adesk::Int16 kPreset = 8;
} // namespace DbAttributeFlags

// A tag as attributes keep it (capitals); false for an empty tag or one with a space.
bool dbAttributeTag(const ACHAR* tag, std::wstring& kept);

class AcDbAttributeDefinition : public AcDbText {
public:
    ACRX_DECLARE_MEMBERS(AcDbAttributeDefinition);
    AcDbAttributeDefinition() = default;
    AcDbAttributeDefinition(const AcGePoint3d& position, const ACHAR* text, const ACHAR* tag,
                            const ACHAR* prompt, AcDbObjectId style = AcDbObjectId());

    const ACHAR* tagConst() const;
    ACHAR* tag() const;
    Acad::ErrorStatus setTag(const ACHAR* tag);
    const ACHAR* promptConst() const;
    ACHAR* prompt() const;
    Acad::ErrorStatus setPrompt(const ACHAR* prompt);
    bool isInvisible() const;
    Acad::ErrorStatus setInvisible(bool value);
    bool isConstant() const;
    Acad::ErrorStatus setConstant(bool value);
    bool isVerifiable() const;
    Acad::ErrorStatus setVerifiable(bool value);
    bool isPreset() const;
    Acad::ErrorStatus setPreset(bool value);
    Adesk::UInt16 fieldLength() const;
    Acad::ErrorStatus setFieldLength(Adesk::UInt16 length);

    // Shown as its tag while it stands in a block definition.
    bool worldDraw(AcGiWorldDraw* mode) override;
    void list() const override;
    QV_DB_FILING_INTERFACE;

private:
    Acad::ErrorStatus setFlag(Adesk::Int16 flag, bool value);
    static const DbFieldTable& fieldTable();
    std::wstring m_tag;
    std::wstring m_prompt;
    Adesk::Int16 m_flags = 0;
    Adesk::Int16 m_fieldLength = 0;
};
