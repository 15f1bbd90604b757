/*
 * Keeps a tag, a prompt and four on/off flags beside the fields of AcDbText, which does the text
 * drawing. Setters that can refuse a value do so before assertWriteEnabled, so a refused call
 * changes nothing. The flag setters share one helper that works on a single bit field, and filing
 * is driven by one table of members. For drawing, the object lends its tag to the base class in
 * place of its text.
 */
#include "db/dbattdef.h"

#include "db/dbfields.h"
#include "db/dbinternal.h"
#include "gi/acgi.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

ACRX_DEFINE_MEMBERS(AcDbAttributeDefinition, AcDbText, L"ATTDEF")

namespace {
using namespace DbAttributeFlags;
} // namespace

// Tags hold no spaces and are kept in capitals, as the host keeps them.
bool dbAttributeTag(const ACHAR* tag, std::wstring& kept) {
    // The null test comes first because the other two read through the pointer. On false, kept is
    // left as it was.
    if (tag == nullptr || *tag == 0 || std::wcschr(tag, L' ') != nullptr) {
        return false;
    }
    kept = tag;
    // Done in place, one character at a time: "Part_no" becomes "PART_NO".
    for (auto& c : kept) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    return true;
}

const DbFieldTable& AcDbAttributeDefinition::fieldTable() {
    using F = DbFieldTable;
    using D = AcDbAttributeDefinition;
    // Built once, on the first call, and shared by all objects; it extends the fields from
    // textFields(). Group 74 is bound to m_vertical, a member inherited from AcDbText.
    static const DbFieldTable table(textFields(), {
                                                      F::subclass(L"AcDbAttributeDefinition"),
                                                      F::text(3, &D::m_prompt),
                                                      F::text(2, &D::m_tag),
                                                      F::int16(70, &D::m_flags),
                                                      F::int16(73, &D::m_fieldLength),
                                                      F::int16(74, &D::m_vertical),
                                                  });
    return table;
}
QV_DB_TABLE_FILING(AcDbAttributeDefinition, AcDbEntity)

AcDbAttributeDefinition::AcDbAttributeDefinition(const AcGePoint3d& position, const ACHAR* text,
                                                 const ACHAR* tag, const ACHAR* prompt,
                                                 AcDbObjectId style)
    : AcDbText(position, text, style), m_tag(tag ? tag : L""), m_prompt(prompt ? prompt : L"") {}

// The pointer leads into m_tag itself, so it must not be kept past a change of the tag or the end
// of the object.
const ACHAR* AcDbAttributeDefinition::tagConst() const {
    assertReadEnabled();
    return m_tag.c_str();
}
ACHAR* AcDbAttributeDefinition::tag() const {
    assertReadEnabled();
    return dbNewString(m_tag);
}
Acad::ErrorStatus AcDbAttributeDefinition::setTag(const ACHAR* tag) {
    std::wstring kept;
    if (!dbAttributeTag(tag, kept)) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_tag = kept;
    return Acad::eOk;
}
const ACHAR* AcDbAttributeDefinition::promptConst() const {
    assertReadEnabled();
    return m_prompt.c_str();
}
ACHAR* AcDbAttributeDefinition::prompt() const {
    assertReadEnabled();
    return dbNewString(m_prompt);
}
Acad::ErrorStatus AcDbAttributeDefinition::setPrompt(const ACHAR* prompt) {
    // Only null is refused; an empty prompt is accepted.
    if (prompt == nullptr) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_prompt = prompt;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbAttributeDefinition::setFlag(Adesk::Int16 flag, bool value) {
    assertWriteEnabled();
    // Touches only the given bit: with flags 5 (invisible and verifiable), clearing kInvisible
    // leaves 4.
    m_flags = value ? (m_flags | flag) : (m_flags & ~flag);
    return Acad::eOk;
}
bool AcDbAttributeDefinition::isInvisible() const {
    assertReadEnabled();
    return (m_flags & kInvisible) != 0;
}
Acad::ErrorStatus AcDbAttributeDefinition::setInvisible(bool value) {
    return setFlag(kInvisible, value);
}
bool AcDbAttributeDefinition::isConstant() const {
    assertReadEnabled();
    return (m_flags & kConstant) != 0;
}
Acad::ErrorStatus AcDbAttributeDefinition::setConstant(bool value) {
    return setFlag(kConstant, value);
}
bool AcDbAttributeDefinition::isVerifiable() const {
    assertReadEnabled();
    return (m_flags & kVerifiable) != 0;
}
Acad::ErrorStatus AcDbAttributeDefinition::setVerifiable(bool value) {
    return setFlag(kVerifiable, value);
}
bool AcDbAttributeDefinition::isPreset() const {
    assertReadEnabled();
    return (m_flags & kPreset) != 0;
}
Acad::ErrorStatus AcDbAttributeDefinition::setPreset(bool value) {
    return setFlag(kPreset, value);
}
Adesk::UInt16 AcDbAttributeDefinition::fieldLength() const {
    assertReadEnabled();
    return static_cast<Adesk::UInt16>(m_fieldLength);
}
Acad::ErrorStatus AcDbAttributeDefinition::setFieldLength(Adesk::UInt16 length) {
    assertWriteEnabled();
    // The member is signed to suit its int16 field, and fieldLength() casts it back: 40000 is kept
    // as -25536 and read as 40000.
    m_fieldLength = static_cast<Adesk::Int16>(length);
    return Acad::eOk;
}

bool AcDbAttributeDefinition::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    std::wstring value = m_text;
    // The base class draws m_text, so the tag takes its place during the call and the value is put
    // back afterwards; without that the default value would be lost. A constant definition shows
    // its value.
    m_text = isConstant() ? value : m_tag;
    AcDbText::worldDraw(mode);
    m_text = value;
    return true;
}

void AcDbAttributeDefinition::list() const {
    assertReadEnabled();
    dbListEntityHeader(this, L"ATTDEF");
    listTextFields();
    dbListPrintf(L"%20ls%ls\n", L"Tag: ", m_tag.c_str());
    dbListPrintf(L"%20ls%ls\n", L"Prompt: ", m_prompt.c_str());
}
