// One duct run as the module carries it around: the 62 columns of a tblDuct row, copied by
// value between the duct functions, the fitting choice, the 3D solids and the table record.
#pragma once

#include "ge/gepnt.h"
#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"

class QvDuctDbInfo {
public:
    QvDuctDbInfo() = default;

    // A new duct that takes its data from a neighbour starts without its label and damper.
    void resetLabelAndDamper();

    // The stored start (end) point; bConvert: as the product's LISP converts it for the
    // drawing; with a frame, moved from the alignment of the stored points to the centre line.
    AcGePoint3d& getStartPoint(AcGePoint3d& out, const AcGeVector3d* frame, bool bConvert) const;
    AcGePoint3d& getEndPoint(AcGePoint3d& out, const AcGeVector3d* frame, bool bConvert) const;

    bool isVertical() const;
    bool isRectangular() const;
    double getWidth() const;
    double getDepth() const;

    long ixDuct = 0;
    long ixLayerSystem = 0;
    CString AIRFLOW;
    double LINING = 0.0;
    double dExteriorLining = 0.0;
    CString SHAPE;
    CString OFFSET;
    double WIDTH = 0.0;
    double DEPTH = 0.0;
    CString MATERIAL;
    CString FITTING = L" ";
    double TAILLENGTH = 0.0;
    double HEADLENGTH = 0.0;
    CString FIT1;
    CString FIT2;
    CString FIT3;
    CString FIT4;
    CString DOUBLE_LINE;
    long CFM = 0;
    CString SIZEFOR;
    double SIZEVAL1 = 0.0;
    double SIZEVAL2 = 0.0;
    double SIZEVAL3 = 0.0;
    CString SIZESHAPE;
    long SIZEMAX = 0;
    double X1 = 0.0;
    double Y1 = 0.0;
    double Z1 = 0.0;
    double X2 = 0.0;
    double Y2 = 0.0;
    double Z2 = 0.0;
    long DISTANCE1 = 0;
    long DISTANCE2 = 0;
    double TEXTX = 0.0;
    double TEXTY = 0.0;
    CString DRAWING;
    CString DRAWING2;
    double PDROPFROMSTART = 0.0;
    double LASTVELOCITYPRESSURE = 0.0;
    double PDROPLOCK = 0.0;
    double STATICPRESSURE = 0.0;
    double PDROPTOEND = 0.0;
    double TOTALPRESSURE = 0.0;
    double HEADLENGTH3D = 0.0;
    double TAILLENGTH3D = 0.0;
    double CFMDIVERSITY = 1.0;
    CString VERTICALOFFSET;
    long DAMPERTYPE = 0;
    double DAMPERLOCATION = 0.0;
    BOOL bDeleted = FALSE;
    BOOL bForceVertical = FALSE;
    long iAlignmentPointNumber1 = 0;
    long iAlignmentPointNumber2 = 0;
    double dHangerZ = 120.0;
    double dHangerSize = 1.0;
    double dHangerDepth = 1.0;
    double dHangerStartOffset = 36.0;
    double dHangerSpacing = 1.0;
    double dHangerEndOffset = 36.0;
    double dHangerLeftExtension = 0.0;
    double dHangerRightExtension = 0.0;
    long iHangerType = 0;

private:
    AcGePoint3d& alignedPoint(AcGePoint3d& out, const AcGePoint3d& stored, long alignmentNumber,
                              const AcGeVector3d* frame, bool bConvert) const;
};
