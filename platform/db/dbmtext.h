// Stands in for the host's multi-line text. Its contents break into lines at paragraph
// codes (\P) and, with a width set, at word boundaries within that width; its size comes from
// the platform's fixed font metric (db/dbtextmetric.h): a character 0.6 of the height wide,
// lines 5/3 of the height apart times the line spacing factor. The box of its lines is placed
// on its location by its attachment (top left by default).
#pragma once

#include "db/dbentitydecl.h"

#include <string>

class AcDbMText : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbMText);
    AcDbMText() = default;

    enum AttachmentPoint {
        kTopLeft = 1,
        kTopCenter = 2,
        kTopRight = 3,
        kMiddleLeft = 4,
        kMiddleCenter = 5,
        kMiddleRight = 6,
        kBottomLeft = 7,
        kBottomCenter = 8,
        kBottomRight = 9,
    };

    AcGePoint3d location() const;
    Acad::ErrorStatus setLocation(const AcGePoint3d& location);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    // The text's x axis (unit vector in its plane).
    AcGeVector3d direction() const;
    Acad::ErrorStatus setDirection(const AcGeVector3d& direction);
    double rotation() const;
    Acad::ErrorStatus setRotation(double angle);
    double width() const;
    Acad::ErrorStatus setWidth(double width);
    double textHeight() const;
    Acad::ErrorStatus setTextHeight(double height);
    AttachmentPoint attachment() const;
    Acad::ErrorStatus setAttachment(AttachmentPoint attachment);
    AcDbObjectId textStyle() const;
    Acad::ErrorStatus setTextStyle(AcDbObjectId style);
    double lineSpacingFactor() const;
    Acad::ErrorStatus setLineSpacingFactor(double factor);
    // A copy the caller frees with free().
    ACHAR* contents() const;
    const ACHAR* contentsConst() const;
    Acad::ErrorStatus setContents(const ACHAR* text);
    // The contents without formatting codes, lines separated by new lines.
    std::wstring text() const;
    // The size of the laid-out lines.
    double actualHeight() const;
    double actualWidth() const;
    // The corners of the box of the lines: bottom left, bottom right, top left, top right.
    void getBoundingPoints(AcGePoint3dArray& points) const;

    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    QV_DB_ENTITY_INTERFACE;
    QV_DB_FILING_INTERFACE;

    // The platform's own: the laid-out lines.
    std::vector<std::wstring> lines() const;

private:
    void extraOsnaps(AcDb::OsnapMode mode, AcGePoint3dArray& points) const;
    // The top left corner of the box of the lines.
    AcGePoint3d topLeft() const;
    std::vector<AcGePoint3d> lineStarts(const std::vector<std::wstring>& lines) const;
    AcGeVector3d upAxis() const;
    double lineAdvance() const;
    static const DbFieldTable& fieldTable();
    AcGePoint3d m_location;
    AcGeVector3d m_normal{0, 0, 1};
    AcGeVector3d m_direction{1, 0, 0};
    std::wstring m_contents;
    AcDbObjectId m_style;
    double m_height = 1.0;
    double m_width = 0.0;
    double m_lineSpacing = 1.0;
    Adesk::Int16 m_attachment = kTopLeft;
    Adesk::Int16 m_drawingDirection = 1;
    Adesk::Int16 m_lineSpacingStyle = 1;
};
