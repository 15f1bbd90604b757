// Stands in for the host's spline: a B-spline curve given by fit points (with optional end
// tangents; the curve passes through every fit point) or by control points and knots. Open
// CASCADE does the curve math: interpolation, lengths, points at distances, closest points.
// Its parameter is the B-spline's own. Without a valid curve (fewer than two fit points ...)
// the curve queries answer eNotApplicable.
#pragma once

#include "db/dbentitydecl.h"

#include <memory>

struct DbSplineCurve;

class AcDbSpline : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbSpline);
    AcDbSpline() = default;
    // Through the fit points; a zero tangent leaves that end free.
    AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent,
               const AcGeVector3d& endTangent, int order = 4, double fitTolerance = 0.0);
    AcDbSpline(const AcGePoint3dArray& fitPoints, int order = 4, double fitTolerance = 0.0);
    // From control points, knots (with repeats) and optional weights (empty: all 1).
    AcDbSpline(int degree, bool rational, bool closed, bool periodic,
               const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
               const AcGeDoubleArray& weights, double controlPointTolerance = 0.0,
               double knotTolerance = 0.0);

    int degree() const;
    bool hasFitData() const;
    int numFitPoints() const;
    Acad::ErrorStatus getFitPointAt(int index, AcGePoint3d& point) const;
    Acad::ErrorStatus setFitPointAt(int index, const AcGePoint3d& point);
    Acad::ErrorStatus insertFitPointAt(int index, const AcGePoint3d& point);
    Acad::ErrorStatus removeFitPointAt(int index);
    Acad::ErrorStatus getFitTangents(AcGeVector3d& startTangent, AcGeVector3d& endTangent) const;
    Acad::ErrorStatus setFitTangents(const AcGeVector3d& startTangent,
                                     const AcGeVector3d& endTangent);
    Acad::ErrorStatus setFitData(const AcGePoint3dArray& fitPoints, int degree, double fitTolerance,
                                 const AcGeVector3d& startTangent, const AcGeVector3d& endTangent);
    double fitTolerance() const;
    int numControlPoints() const;
    Acad::ErrorStatus getControlPointAt(int index, AcGePoint3d& point) const;
    bool isRational() const;
    void setClosed(bool closed);
    AcGeVector3d normal() const;
    // The curve's length (0 without a valid curve).
    double length() const;

    bool isClosed() const override;
    bool isPeriodic() const override;
    Acad::ErrorStatus getArea(double& area) const override;
    Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& firstDeriv) const override;
    Acad::ErrorStatus getSecondDeriv(double param, AcGeVector3d& secondDeriv) const override;
    QV_DB_ENTITY_INTERFACE;
    QV_DB_CURVE_INTERFACE;
    QV_DB_FILING_INTERFACE;

private:
    // The curve, built on demand from the fields and kept until they change.
    const DbSplineCurve* curve() const;
    void changed() { m_curve.reset(); }
    std::vector<AcGePoint3d> samples() const;
    Acad::ErrorStatus derivative(double param, int order, AcGeVector3d& deriv) const;
    static const DbFieldTable& fieldTable();

    Adesk::Int16 m_flags = 0; // 1 closed, 2 periodic, 4 rational, 8 planar
    Adesk::Int16 m_degree = 3;
    std::vector<AcGePoint3d> m_fitPoints;
    AcGeVector3d m_startTangent;
    AcGeVector3d m_endTangent;
    double m_fitTolerance = 0.0;
    std::vector<AcGePoint3d> m_controlPoints;
    std::vector<double> m_knots;
    std::vector<double> m_weights;
    AcGeVector3d m_normal{0, 0, 1};
    mutable std::shared_ptr<DbSplineCurve> m_curve;
};
