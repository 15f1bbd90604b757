// Stands in for the host's single-line text: its text at a position, with height, width
// factor, slant, rotation (from the plane's x axis) and justification. Left-on-baseline text
// starts at its position; any other justification places it by its alignment point, with
// the platform's fixed font metric (db/dbtextmetric.h).
#pragma once

#include "db/dbentitydecl.h"

#include <string>

enum AcDbTextHorzMode {
    kTextLeft = 0,
    kTextCenter = 1,
    kTextRight = 2,
    kTextAlign = 3,
    kTextMid = 4,
    kTextFit = 5
};
enum AcDbTextVertMode { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };

class AcDbText : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbText);
    AcDbText() = default;
    AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style = AcDbObjectId(),
             double height = 0.0, double rotation = 0.0);

    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcGePoint3d alignmentPoint() const;
    Acad::ErrorStatus setAlignmentPoint(const AcGePoint3d& point);
    bool isDefaultAlignment() const;
    const ACHAR* textStringConst() const;
    // A copy the caller frees with free().
    ACHAR* textString() const;
    Acad::ErrorStatus setTextString(const ACHAR* text);
    AcDbObjectId textStyle() const;
    Acad::ErrorStatus setTextStyle(AcDbObjectId style);
    double height() const;
    Acad::ErrorStatus setHeight(double height);
    double widthFactor() const;
    Acad::ErrorStatus setWidthFactor(double factor);
    double oblique() const;
    Acad::ErrorStatus setOblique(double angle);
    double rotation() const;
    Acad::ErrorStatus setRotation(double angle);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    AcDbTextHorzMode horizontalMode() const;
    Acad::ErrorStatus setHorizontalMode(AcDbTextHorzMode mode);
    AcDbTextVertMode verticalMode() const;
    Acad::ErrorStatus setVerticalMode(AcDbTextVertMode mode);
    // Mirrored in x (backwards) or y (upside down): flags 2 and 4.
    bool isMirroredInX() const;
    bool isMirroredInY() const;

    QV_DB_ENTITY_INTERFACE;
    QV_DB_FILING_INTERFACE;

    // The platform's own: where the baseline starts and its direction (unit vector).
    AcGePoint3d baselineStart() const;
    AcGeVector3d baselineDirection() const;
    AcGeVector3d upDirection() const;
    double textWidth() const;

protected:
    // The fields shared with attributes and attribute definitions (the first AcDbText part).
    static const DbFieldTable& textFields();
    void listTextFields() const;

    AcGePoint3d m_position;
    AcGePoint3d m_alignment;
    std::wstring m_text;
    AcDbObjectId m_style;
    double m_height = 0.0;
    double m_widthFactor = 1.0;
    double m_oblique = 0.0;
    double m_rotation = 0.0;
    double m_thickness = 0.0;
    Adesk::Int16 m_generation = 0;
    Adesk::Int16 m_horizontal = kTextLeft;
    Adesk::Int16 m_vertical = kTextBase;
    AcGeVector3d m_normal{0, 0, 1};

private:
    void extraOsnaps(AcDb::OsnapMode mode, AcGePoint3dArray& points) const;
    static const DbFieldTable& fieldTable();
};
