/*
 * Implements a spline described either by fit points with optional end tangents or by control
 * points, knots and weights, and answers geometry queries through an OpenCASCADE B-spline. curve()
 * builds that B-spline on first use and keeps it in m_curve; edits are followed by changed(),
 * because a kept curve is returned without another look at the data. Parameter, distance and
 * closest-point queries use the exact curve, while drawing, extents, area and intersections use
 * chords between the points of samples(). Filing stores the description, and DXF output adds the
 * interpolated poles of a fit-point spline.
 */
#include "db/dbspline.h"

#include "db/dbfields.h"
#include "db/dbfiler.h"
#include "db/dbgeom.h"
#include "db/dbinternal.h"
#include "gi/acgi.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_HArray1OfBoolean.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfVec.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>

ACRX_DEFINE_MEMBERS(AcDbSpline, AcDbCurve, L"SPLINE")

struct DbSplineCurve {
    // Null when the stored data gives no valid curve; the other fields mean something only when it
    // is set.
    Handle(Geom_BSplineCurve) curve;
    // The parameter range. For control points it comes from the knots: degree 3 with knots
    // 0,0,0,0,1,1,1,1 runs from 0 to 1.
    double first = 0.0;
    double last = 0.0;
    // Arc length of the whole range, measured once when the curve is built because it takes
    // numerical integration.
    double length = 0.0;
};

namespace {

// Bits of m_flags, which the field table files under group 70. A closed rational spline holds 1 |
// 4 = 5.
constexpr Adesk::Int16 kClosed = 1;
constexpr Adesk::Int16 kPeriodic = 2;
constexpr Adesk::Int16 kRational = 4;
constexpr Adesk::Int16 kPlanar = 8;
// Chords per knot span for drawing, intersections and snaps.
constexpr int kSamplesPerSpan = 48;
// Consecutive fit points no farther apart than this make the interpolator throw, and curve() then
// reports no curve.
constexpr double kInterpolationTolerance = 1e-9;
constexpr int kFitDegree = 3;

gp_Pnt toOcct(const AcGePoint3d& p) {
    return gp_Pnt(p.x, p.y, p.z);
}
gp_Vec toOcct(const AcGeVector3d& v) {
    return gp_Vec(v.x, v.y, v.z);
}
AcGePoint3d fromOcct(const gp_Pnt& p) {
    return {p.X(), p.Y(), p.Z()};
}
AcGeVector3d fromOcct(const gp_Vec& v) {
    return {v.X(), v.Y(), v.Z()};
}

} // namespace

const DbFieldTable& AcDbSpline::fieldTable() {
    using F = DbFieldTable;
    using S = AcDbSpline;
    F::Custom data;
    // Holds each group code that dxfOut writes. The normal, flags and degree (210, 70 and 71) have
    // rows of their own in the table below.
    data.groups = {72, 73, 74, 40, 41, 10, 11, 12, 13, 42, 43, 44};
    // A count goes ahead of each list so that dwgIn knows how much to read, and the order of the
    // items has to stay the same in both. A cubic with 4 control points, 8 knots, no fit points
    // and no weights writes the counts 0, 4, 8 and 0.
    data.dwgOut = [](const AcDbObject* object, AcDbDwgFiler* filer) {
        auto* self = static_cast<const S*>(object);
        filer->writeInt32(static_cast<Adesk::Int32>(self->m_fitPoints.size()));
        for (const AcGePoint3d& p : self->m_fitPoints) {
            filer->writePoint3d(p);
        }
        filer->writeVector3d(self->m_startTangent);
        filer->writeVector3d(self->m_endTangent);
        filer->writeDouble(self->m_fitTolerance);
        filer->writeInt32(static_cast<Adesk::Int32>(self->m_controlPoints.size()));
        for (const AcGePoint3d& p : self->m_controlPoints) {
            filer->writePoint3d(p);
        }
        filer->writeInt32(static_cast<Adesk::Int32>(self->m_knots.size()));
        for (double k : self->m_knots) {
            filer->writeDouble(k);
        }
        filer->writeInt32(static_cast<Adesk::Int32>(self->m_weights.size()));
        for (double w : self->m_weights) {
            filer->writeDouble(w);
        }
        return filer->filerStatus();
    };
    data.dwgIn = [](AcDbObject* object, AcDbDwgFiler* filer) {
        auto* self = static_cast<S*>(object);
        auto readPoints = [&](std::vector<AcGePoint3d>& out) {
            Adesk::Int32 count = 0;
            if (!dbReadCount(filer, count)) {
                return false;
            }
            out.clear();
            for (Adesk::Int32 i = 0; i < count; ++i) {
                AcGePoint3d p;
                if (filer->readPoint3d(&p) != Acad::eOk) {
                    return false;
                }
                out.push_back(p);
            }
            return true;
        };
        auto readReals = [&](std::vector<double>& out) {
            Adesk::Int32 count = 0;
            if (!dbReadCount(filer, count)) {
                return false;
            }
            out.clear();
            for (Adesk::Int32 i = 0; i < count; ++i) {
                double v = 0.0;
                if (filer->readDouble(&v) != Acad::eOk) {
                    return false;
                }
                out.push_back(v);
            }
            return true;
        };
        // Everything is read into locals and moved into the spline only when the last list has
        // arrived, so a read that breaks off never leaves new fit points beside old knots or
        // weights.
        std::vector<AcGePoint3d> fit, control;
        std::vector<double> knots, weights;
        AcGeVector3d start, end;
        double tolerance = 0.0;
        if (readPoints(fit) && filer->readVector3d(&start) == Acad::eOk &&
            filer->readVector3d(&end) == Acad::eOk && filer->readDouble(&tolerance) == Acad::eOk &&
            readPoints(control) && readReals(knots) && readReals(weights)) {
            self->m_fitPoints = std::move(fit);
            self->m_startTangent = start;
            self->m_endTangent = end;
            self->m_fitTolerance = tolerance;
            self->m_controlPoints = std::move(control);
            self->m_knots = std::move(knots);
            self->m_weights = std::move(weights);
            self->changed();
        }
        return filer->filerStatus();
    };
    // Other readers need the control points and knots even of a spline made from fit
    // points: those of the interpolated curve are written too.
    data.dxfOut = [](const AcDbObject* object, AcDbDxfFiler* filer) {
        auto* self = static_cast<const S*>(object);
        std::vector<AcGePoint3d> control = self->m_controlPoints;
        std::vector<double> knots = self->m_knots;
        std::vector<double> weights = self->m_weights;
        // The members stay as they are; only the local copies are replaced by the interpolated
        // curve's data. Weights stay empty because interpolation gives a curve without weights. If
        // no curve can be built, the stored lists are written instead.
        if (!self->m_fitPoints.empty() && self->curve() != nullptr) {
            const Handle(Geom_BSplineCurve)& c = self->curve()->curve;
            control.clear();
            knots.clear();
            weights.clear();
            for (int i = 1; i <= c->NbPoles(); ++i) {
                control.push_back(fromOcct(c->Pole(i)));
            }
            // OpenCASCADE keeps distinct knots with multiplicities, but DXF lists each knot as
            // often as it counts. The flat list has poles + degree + 1 entries: 5 poles of degree
            // 3 give 9 knots.
            TColStd_Array1OfReal flat(1, c->NbPoles() + c->Degree() + 1);
            if (!c->IsPeriodic()) {
                c->KnotSequence(flat);
                for (int i = flat.Lower(); i <= flat.Upper(); ++i) {
                    knots.push_back(flat(i));
                }
            }
        }
        // The counts are taken from the local lists, after the replacement above, so that they
        // agree with the points and knots that follow.
        filer->writeInt16(72, static_cast<Adesk::Int16>(knots.size()));
        filer->writeInt16(73, static_cast<Adesk::Int16>(control.size()));
        filer->writeInt16(74, static_cast<Adesk::Int16>(self->m_fitPoints.size()));
        filer->writeDouble(42, 1e-10);
        filer->writeDouble(43, 1e-10);
        filer->writeDouble(44, self->m_fitTolerance);
        // A zero vector stands for an end without a given tangent, so the group is left out;
        // dxfInStart sets the same zero vector before reading, and the absence survives a round
        // trip.
        if (!self->m_startTangent.isZeroLength()) {
            filer->writeVector3d(12, self->m_startTangent);
        }
        if (!self->m_endTangent.isZeroLength()) {
            filer->writeVector3d(13, self->m_endTangent);
        }
        for (double k : knots) {
            filer->writeDouble(40, k);
        }
        for (double w : weights) {
            filer->writeDouble(41, w);
        }
        for (const AcGePoint3d& p : control) {
            filer->writePoint3d(10, p);
        }
        for (const AcGePoint3d& p : self->m_fitPoints) {
            filer->writePoint3d(11, p);
        }
        return filer->filerStatus();
    };
    // dxfIn appends one item at a time, so the lists have to be emptied first; otherwise reading
    // into a spline that already has data would add the new points to the old ones.
    data.dxfInStart = [](AcDbObject* object) {
        auto* self = static_cast<S*>(object);
        self->m_fitPoints.clear();
        self->m_controlPoints.clear();
        self->m_knots.clear();
        self->m_weights.clear();
        self->m_startTangent = AcGeVector3d();
        self->m_endTangent = AcGeVector3d();
        self->changed();
    };
    // Called once for each item. Points, knots and weights are kept in the order they arrive,
    // since their position in the list is what ties a weight to its control point.
    data.dxfIn = [](AcDbObject* object, const resbuf& item) {
        auto* self = static_cast<S*>(object);
        AcGePoint3d p(item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]);
        switch (item.restype) {
        case 10:
            self->m_controlPoints.push_back(p);
            break;
        case 11:
            self->m_fitPoints.push_back(p);
            break;
        case 12:
            self->m_startTangent = p.asVector();
            break;
        case 13:
            self->m_endTangent = p.asVector();
            break;
        case 40:
            self->m_knots.push_back(item.resval.rreal);
            break;
        case 41:
            self->m_weights.push_back(item.resval.rreal);
            break;
        case 44:
            self->m_fitTolerance = item.resval.rreal;
            break;
        default:
            break; // counts and the other tolerances follow from the data
        }
        self->changed();
        return true;
    };
    // Built on the first call and shared by all splines. The rows hold member pointers and lambdas
    // without captures, so the object is handed in with each use.
    static const DbFieldTable table{
        F::subclass(L"AcDbSpline"),
        F::vector(210, &S::m_normal),
        F::int16(70, &S::m_flags),
        F::int16(71, &S::m_degree),
        F::custom(data),
    };
    return table;
}

// Reading a spline with fit points keeps it a fit-point spline: the control points written
// beside them are the interpolated curve's and are made again from the fit points.
Acad::ErrorStatus AcDbSpline::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    es = fieldTable().dxfIn(this, filer);
    if (!m_fitPoints.empty()) {
        m_controlPoints.clear();
        m_knots.clear();
        m_weights.clear();
        // The fit-point branch of curve() does not read m_degree, but degree() falls back on it
        // when no curve can be built, so it is set to the cubic that interpolation ends with.
        m_degree = kFitDegree;
    }
    changed();
    return es;
}
Acad::ErrorStatus AcDbSpline::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbCurve::dxfOutFields(filer);
    return es == Acad::eOk ? fieldTable().dxfOut(this, filer) : es;
}
Acad::ErrorStatus AcDbSpline::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbCurve::dwgOutFields(filer);
    return es == Acad::eOk ? fieldTable().dwgOut(this, filer) : es;
}
Acad::ErrorStatus AcDbSpline::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbCurve::dwgInFields(filer);
    // Comes before the table reads anything and also runs when the base class failed; the custom
    // row calls changed() again once its lists are stored.
    changed();
    return es == Acad::eOk ? fieldTable().dwgIn(this, filer) : es;
}

// The order argument is ignored, as a fit-point spline is always made cubic. A zero tangent leaves
// that end free. The number of points is not tested here; curve() needs at least two.
AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent,
                       const AcGeVector3d& endTangent, int, double fitTolerance)
    : m_startTangent(startTangent), m_endTangent(endTangent), m_fitTolerance(fitTolerance) {
    for (int i = 0; i < fitPoints.length(); ++i) {
        m_fitPoints.push_back(fitPoints[i]);
    }
}

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, int order, double fitTolerance)
    : AcDbSpline(fitPoints, AcGeVector3d(), AcGeVector3d(), order, fitTolerance) {}

// Stores the data without testing it; curve() later decides whether it forms a valid spline. The
// rational argument only sets a flag bit, while the curve becomes rational through the weights.
// The two trailing tolerances are ignored.
AcDbSpline::AcDbSpline(int degree, bool rational, bool closed, bool periodic,
                       const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
                       const AcGeDoubleArray& weights, double, double)
    : m_flags(static_cast<Adesk::Int16>((closed ? kClosed : 0) | (periodic ? kPeriodic : 0) |
                                        (rational ? kRational : 0))),
      m_degree(static_cast<Adesk::Int16>(degree)) {
    for (int i = 0; i < controlPoints.length(); ++i) {
        m_controlPoints.push_back(controlPoints[i]);
    }
    for (int i = 0; i < knots.length(); ++i) {
        m_knots.push_back(knots[i]);
    }
    for (int i = 0; i < weights.length(); ++i) {
        m_weights.push_back(weights[i]);
    }
}

// Returns the built curve, or null if the data gives none. Fit points win over control points when
// there are at least two of them. The pointer belongs to m_curve, so it should not be held across
// an edit of the spline.
const DbSplineCurve* AcDbSpline::curve() const {
    // An unset m_curve means not built yet, while a set one with a null handle means the build was
    // tried and failed. Keeping the failure avoids repeating a hopeless build at each query.
    if (m_curve != nullptr) {
        return m_curve->curve.IsNull() ? nullptr : m_curve.get();
    }
    auto built = std::make_shared<DbSplineCurve>();
    try {
        if (m_fitPoints.size() >= 2) {
            auto points = new TColgp_HArray1OfPnt(1, static_cast<int>(m_fitPoints.size()));
            for (size_t i = 0; i < m_fitPoints.size(); ++i) {
                // OpenCASCADE arrays run from 1, the vectors here from 0, hence the shift by one
                // in this and the later loops.
                points->SetValue(static_cast<int>(i) + 1, toOcct(m_fitPoints[i]));
            }
            // Two points cannot enclose a loop, so a closed flag on fewer than three is passed
            // over and an open curve is made. This is the only use curve() makes of the flag.
            bool periodic = (m_flags & kClosed) != 0 && m_fitPoints.size() >= 3;
            GeomAPI_Interpolate interpolation(points, periodic, kInterpolationTolerance);
            // The fit points are parameterised by chord length, so a tangent's direction
            // with unit length is the curve's derivative there; only directions count.
            bool start = !m_startTangent.isZeroLength();
            bool end = !m_endTangent.isZeroLength();
            // End tangents apply to open curves only: a periodic one has no ends and joins
            // smoothly at its seam by itself.
            if (!periodic && start && end) {
                interpolation.Load(toOcct(m_startTangent.normal()), toOcct(m_endTangent.normal()),
                                   false);
            } else if (!periodic && (start || end)) {
                // With a single tangent, the form of Load that takes one vector and one flag per
                // fit point is needed. The (1,0,0) entries are fillers that the interpolator skips
                // because their flags are false; only the first or the last flag is raised.
                int n = static_cast<int>(m_fitPoints.size());
                TColgp_Array1OfVec tangents(1, n);
                Handle(TColStd_HArray1OfBoolean) flags = new TColStd_HArray1OfBoolean(1, n);
                for (int i = 1; i <= n; ++i) {
                    tangents(i) = gp_Vec(1, 0, 0);
                    flags->SetValue(i, false);
                }
                if (start) {
                    tangents(1) = toOcct(m_startTangent.normal());
                    flags->SetValue(1, true);
                }
                if (end) {
                    tangents(n) = toOcct(m_endTangent.normal());
                    flags->SetValue(n, true);
                }
                interpolation.Load(tangents, flags, false);
            }
            interpolation.Perform();
            if (interpolation.IsDone()) {
                built->curve = interpolation.Curve();
                // Few fit points interpolate with a lower degree; a fit-point spline is cubic
                // (raising the degree keeps the same curve).
                if (built->curve->Degree() < kFitDegree) {
                    built->curve->IncreaseDegree(kFitDegree);
                }
            }
        } else if (m_degree >= 1 && m_controlPoints.size() >= static_cast<size_t>(m_degree) + 1 &&
                   m_knots.size() == m_controlPoints.size() + m_degree + 1) {
            int n = static_cast<int>(m_controlPoints.size());
            TColgp_Array1OfPnt poles(1, n);
            for (int i = 0; i < n; ++i) {
                poles(i + 1) = toOcct(m_controlPoints[i]);
            }
            // Turns the flat knot list into distinct values with multiplicities. 0,0,0,0,1,2,2,2,2
            // becomes 0,1,2 with 4,1,4, which fits 5 control points of degree 3. Each knot is
            // compared with the first of its run, so tiny differences cannot add up along a long
            // run. Knots that decrease make the curve constructor throw.
            std::vector<double> unique;
            std::vector<int> multiplicity;
            for (double k : m_knots) {
                if (!unique.empty() && std::fabs(k - unique.back()) <= 1e-12) {
                    ++multiplicity.back();
                } else {
                    unique.push_back(k);
                    multiplicity.push_back(1);
                }
            }
            TColStd_Array1OfReal knots(1, static_cast<int>(unique.size()));
            TColStd_Array1OfInteger mults(1, static_cast<int>(unique.size()));
            for (size_t i = 0; i < unique.size(); ++i) {
                knots(static_cast<int>(i) + 1) = unique[i];
                mults(static_cast<int>(i) + 1) = multiplicity[i];
            }
            // Weights count only when there is one for each control point; otherwise they are
            // passed over and the curve is built without any.
            if (m_weights.size() == m_controlPoints.size()) {
                TColStd_Array1OfReal weights(1, n);
                for (int i = 0; i < n; ++i) {
                    weights(i + 1) = m_weights[i];
                }
                built->curve = new Geom_BSplineCurve(poles, weights, knots, mults, m_degree);
            } else {
                built->curve = new Geom_BSplineCurve(poles, knots, mults, m_degree);
            }
        }
        // Range and length are stored beside the curve so that later queries can test their input
        // without measuring again.
        if (!built->curve.IsNull()) {
            built->first = built->curve->FirstParameter();
            built->last = built->curve->LastParameter();
            GeomAdaptor_Curve adaptor(built->curve);
            built->length = GCPnts_AbscissaPoint::Length(adaptor);
        }
    } catch (const Standard_Failure&) {
        // The handle may already be set when a later step throws, for instance the length
        // measurement. Clearing it keeps a curve with incomplete range or length from being handed
        // out.
        built->curve.Nullify();
    }
    m_curve = built;
    return built->curve.IsNull() ? nullptr : m_curve.get();
}

// Points at even parameter steps from the start to the end of the curve, both included; empty if
// there is no curve. With 5 distinct knots there are 4 spans, so 4 * 48 = 192 chords and 193
// points. The steps divide the whole range rather than each span, so with uneven knots a short
// span gets fewer than 48 chords.
std::vector<AcGePoint3d> AcDbSpline::samples() const {
    std::vector<AcGePoint3d> points;
    const DbSplineCurve* c = curve();
    if (c == nullptr) {
        return points;
    }
    int spans = std::max(1, c->curve->NbKnots() - 1);
    int count = spans * kSamplesPerSpan;
    for (int i = 0; i <= count; ++i) {
        double t = c->first + (c->last - c->first) * i / count;
        points.push_back(fromOcct(c->curve->Value(t)));
    }
    return points;
}

// Prefers the built curve's degree and gives the stored one only if no curve can be built.
int AcDbSpline::degree() const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    return c ? c->curve->Degree() : m_degree;
}
bool AcDbSpline::hasFitData() const {
    assertReadEnabled();
    return !m_fitPoints.empty();
}
int AcDbSpline::numFitPoints() const {
    assertReadEnabled();
    return static_cast<int>(m_fitPoints.size());
}
Acad::ErrorStatus AcDbSpline::getFitPointAt(int index, AcGePoint3d& point) const {
    assertReadEnabled();
    if (index < 0 || index >= static_cast<int>(m_fitPoints.size())) {
        return Acad::eInvalidIndex;
    }
    point = m_fitPoints[index];
    return Acad::eOk;
}
// The index is tested before write access is asserted, so a refused call leaves the spline
// untouched. The two methods below do the same.
Acad::ErrorStatus AcDbSpline::setFitPointAt(int index, const AcGePoint3d& point) {
    if (index < 0 || index >= static_cast<int>(m_fitPoints.size())) {
        return Acad::eInvalidIndex;
    }
    assertWriteEnabled();
    m_fitPoints[index] = point;
    changed();
    return Acad::eOk;
}
// An index equal to the number of fit points is allowed and appends.
Acad::ErrorStatus AcDbSpline::insertFitPointAt(int index, const AcGePoint3d& point) {
    if (index < 0 || index > static_cast<int>(m_fitPoints.size())) {
        return Acad::eInvalidIndex;
    }
    assertWriteEnabled();
    m_fitPoints.insert(m_fitPoints.begin() + index, point);
    changed();
    return Acad::eOk;
}
// The count may fall below two here; with no control points stored either, curve() then returns
// null and the queries report eNotApplicable until points are added.
Acad::ErrorStatus AcDbSpline::removeFitPointAt(int index) {
    if (index < 0 || index >= static_cast<int>(m_fitPoints.size())) {
        return Acad::eInvalidIndex;
    }
    assertWriteEnabled();
    m_fitPoints.erase(m_fitPoints.begin() + index);
    changed();
    return Acad::eOk;
}
// A zero vector in either result means that this end has no given tangent.
Acad::ErrorStatus AcDbSpline::getFitTangents(AcGeVector3d& startTangent,
                                             AcGeVector3d& endTangent) const {
    assertReadEnabled();
    if (m_fitPoints.empty()) {
        return Acad::eNotApplicable;
    }
    startTangent = m_startTangent;
    endTangent = m_endTangent;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSpline::setFitTangents(const AcGeVector3d& startTangent,
                                             const AcGeVector3d& endTangent) {
    assertWriteEnabled();
    m_startTangent = startTangent;
    m_endTangent = endTangent;
    changed();
    return Acad::eOk;
}
// Makes the spline a fit-point spline whatever it was before. The order is ignored, and the flags
// stay, so a spline marked closed is interpolated as a loop if it gets three points or more.
Acad::ErrorStatus AcDbSpline::setFitData(const AcGePoint3dArray& fitPoints, int,
                                         double fitTolerance, const AcGeVector3d& startTangent,
                                         const AcGeVector3d& endTangent) {
    if (fitPoints.length() < 2) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_fitPoints.clear();
    for (int i = 0; i < fitPoints.length(); ++i) {
        m_fitPoints.push_back(fitPoints[i]);
    }
    m_fitTolerance = fitTolerance;
    m_startTangent = startTangent;
    m_endTangent = endTangent;
    // The old control data would describe another curve than the new fit points, so only one
    // description is kept.
    m_controlPoints.clear();
    m_knots.clear();
    m_weights.clear();
    m_degree = kFitDegree;
    changed();
    return Acad::eOk;
}
double AcDbSpline::fitTolerance() const {
    assertReadEnabled();
    return m_fitTolerance;
}
// For a fit-point spline this counts the poles of the interpolated curve, since its own control
// list is empty. getControlPointAt reads the same poles, so the two agree whenever a curve exists.
int AcDbSpline::numControlPoints() const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    return c ? c->curve->NbPoles() : static_cast<int>(m_controlPoints.size());
}
Acad::ErrorStatus AcDbSpline::getControlPointAt(int index, AcGePoint3d& point) const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    if (c == nullptr || index < 0 || index >= c->curve->NbPoles()) {
        return Acad::eInvalidIndex;
    }
    // Poles are numbered from 1, so index 0 is pole 1.
    point = fromOcct(c->curve->Pole(index + 1));
    return Acad::eOk;
}
// Asks the curve, not the flag: weights that are all equal have no effect on the shape, and
// OpenCASCADE then treats the curve as not rational.
bool AcDbSpline::isRational() const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    return c != nullptr && c->curve->IsRational();
}
void AcDbSpline::setClosed(bool closed) {
    assertWriteEnabled();
    m_flags = static_cast<Adesk::Int16>(closed ? (m_flags | kClosed) : (m_flags & ~kClosed));
    changed();
}
// Judged by whether the ends of the built curve meet, so an open-flagged spline whose first and
// last points coincide counts as closed. The flag decides only when there is no curve.
bool AcDbSpline::isClosed() const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    return c != nullptr ? c->curve->IsClosed() : (m_flags & kClosed) != 0;
}
// Unlike isClosed(), this tells whether the curve is built as periodic; a curve whose ends merely
// meet is closed but not periodic.
bool AcDbSpline::isPeriodic() const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    return c != nullptr && c->curve->IsPeriodic();
}
AcGeVector3d AcDbSpline::normal() const {
    assertReadEnabled();
    return m_normal;
}
double AcDbSpline::length() const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    return c ? c->length : 0.0;
}

// Splits the curve into straight pieces for the shared intersection code: n + 1 sample points give
// n segments. Starting at 1 also makes an empty sample list give no pieces.
std::vector<DbPiece> AcDbSpline::pieces() const {
    std::vector<DbPiece> result;
    std::vector<AcGePoint3d> points = samples();
    for (size_t i = 1; i < points.size(); ++i) {
        result.push_back(DbPiece::segment(points[i - 1], points[i]));
    }
    return result;
}

bool AcDbSpline::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    std::vector<AcGePoint3d> points = samples();
    if (points.size() >= 2) {
        mode->geometry().polyline(static_cast<Adesk::UInt32>(points.size()), points.data());
    }
    return true;
}

// The box encloses the sampled points, not the control points, which may lie well away from the
// curve. Between samples the curve may bulge past the box by a small fraction of a chord.
Acad::ErrorStatus AcDbSpline::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    std::vector<AcGePoint3d> points = samples();
    if (points.empty()) {
        return Acad::eNotApplicable;
    }
    for (const AcGePoint3d& p : points) {
        extents.addPoint(p);
    }
    return Acad::eOk;
}

// Moving the control points moves the curve in the same way, so knots and weights need no change.
// Fit points are moved likewise and interpolated afresh at the next curve().
Acad::ErrorStatus AcDbSpline::transformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    for (AcGePoint3d& p : m_fitPoints) {
        p.transformBy(transform);
    }
    for (AcGePoint3d& p : m_controlPoints) {
        p.transformBy(transform);
    }
    // A translation leaves these vectors alone, and a change in their length does not matter
    // because curve() normalizes them. A zero tangent stays zero and so still means a free end.
    m_startTangent = transform * m_startTangent;
    m_endTangent = transform * m_endTangent;
    AcGeVector3d n = transform * m_normal;
    // Scaling changes the normal's length, so it is brought back to 1; getArea relies on that. A
    // transform that flattens it to nothing gives the world Z axis instead.
    m_normal = n.isZeroLength() ? AcGeVector3d(0, 0, 1) : n.normal();
    changed();
    return Acad::eOk;
}

// The fit points of a fit-point spline, else its control points.
Acad::ErrorStatus AcDbSpline::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                            AcDbIntArray&) const {
    return getStretchPoints(gripPoints);
}
Acad::ErrorStatus AcDbSpline::moveGripPointsAt(const AcDbIntArray& indices,
                                               const AcGeVector3d& offset) {
    return moveStretchPointsAt(indices, offset);
}
Acad::ErrorStatus AcDbSpline::getStretchPoints(AcGePoint3dArray& stretchPoints) const {
    assertReadEnabled();
    // moveStretchPointsAt chooses its list by the same test, so an index into these points names
    // the same point there.
    for (const AcGePoint3d& p : m_fitPoints.empty() ? m_controlPoints : m_fitPoints) {
        stretchPoints.append(p);
    }
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSpline::moveStretchPointsAt(const AcDbIntArray& indices,
                                                  const AcGeVector3d& offset) {
    assertWriteEnabled();
    std::vector<AcGePoint3d>& points = m_fitPoints.empty() ? m_controlPoints : m_fitPoints;
    for (int i = 0; i < indices.length(); ++i) {
        // Indices out of range are skipped without an error. An index listed twice moves its point
        // twice.
        if (indices[i] >= 0 && static_cast<size_t>(indices[i]) < points.size()) {
            points[indices[i]] += offset;
        }
    }
    changed();
    return Acad::eOk;
}

// Ends, the middle by length, the nearest and perpendicular points on the curve itself, and
// the fit points as nodes.
Acad::ErrorStatus AcDbSpline::getOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker,
                                             const AcGePoint3d& pickPoint,
                                             const AcGePoint3d& lastPoint, const AcGeMatrix3d&,
                                             AcGePoint3dArray& snapPoints, AcDbIntArray&) const {
    assertReadEnabled();
    // Without a curve there is simply nothing to snap to. This test also lets the cases below use
    // the start, end and nearest points without looking at their status.
    if (curve() == nullptr) {
        return Acad::eOk;
    }
    AcGePoint3d p;
    switch (osnapMode) {
    case AcDb::kOsModeEnd:
        getStartPoint(p);
        snapPoints.append(p);
        // On a closed curve both ends are the same point, so it is offered once.
        if (!isClosed()) {
            getEndPoint(p);
            snapPoints.append(p);
        }
        break;
    case AcDb::kOsModeMid:
        // The middle is half the arc length, which in general is not the middle of the parameter
        // range.
        if (getPointAtDist(0.5 * length(), p) == Acad::eOk) {
            snapPoints.append(p);
        }
        break;
    case AcDb::kOsModeNear:
        getClosestPointTo(pickPoint, p);
        snapPoints.append(p);
        break;
    case AcDb::kOsModePerp:
        getClosestPointTo(lastPoint, p);
        snapPoints.append(p);
        break;
    case AcDb::kOsModeNode:
        for (const AcGePoint3d& fit : m_fitPoints) {
            snapPoints.append(fit);
        }
        break;
    default:
        break;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                            AcGePoint3dArray& points, Adesk::GsMarker,
                                            Adesk::GsMarker) const {
    assertReadEnabled();
    // The null stands for no projection plane; the overload below passes its plane. Both work on
    // chords, so the points found are as exact as the sampling.
    return dbIntersectWith(this, pieces(), other, type, nullptr, points);
}
Acad::ErrorStatus AcDbSpline::intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                            const AcGePlane& projectionPlane,
                                            AcGePoint3dArray& points, Adesk::GsMarker,
                                            Adesk::GsMarker) const {
    assertReadEnabled();
    return dbIntersectWith(this, pieces(), other, type, &projectionPlane, points);
}

// The status can be ignored because getPlane sets the planarity even when there are no points.
// Points on one line count as planar.
bool AcDbSpline::isPlanar() const {
    AcGePlane plane;
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    getPlane(plane, planarity);
    return planarity != AcDb::kNonPlanar;
}

// Works on the defining points, not on samples. eOk alone does not mean planar: when a point lies
// off the candidate plane, that plane is still returned with kNonPlanar, so callers have to read
// the planarity too.
Acad::ErrorStatus AcDbSpline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
    assertReadEnabled();
    const std::vector<AcGePoint3d>& points = m_fitPoints.empty() ? m_controlPoints : m_fitPoints;
    planarity = AcDb::kNonPlanar;
    if (points.empty()) {
        return Acad::eNotApplicable;
    }
    // Looks for two points that do not lie on one line with the first. For (0,0,0), (1,0,0),
    // (2,0,0), (2,1,0) the pair 1,2 gives a zero cross product, and the pair 1,3 gives (0,0,1), so
    // the plane is z = 0.
    for (size_t i = 1; i < points.size(); ++i) {
        for (size_t j = i + 1; j < points.size(); ++j) {
            AcGeVector3d n = (points[i] - points[0]).crossProduct(points[j] - points[0]);
            // The limit grows with the squared distance because the cross product is an area; a
            // fixed limit would take rounding noise for a direction at large coordinates.
            if (n.length() > 1e-9 * std::max(1.0, (points[i] - points[0]).lengthSqrd())) {
                plane = AcGePlane(points[0], n.normal());
                // The first usable pair settles the answer: if one plane through three of the
                // points misses a fourth, no other plane can hold them all.
                for (const AcGePoint3d& p : points) {
                    if (plane.distanceTo(p) > 1e-9 * std::max(1.0, p.distanceTo(points[0]))) {
                        return Acad::eOk;
                    }
                }
                planarity = AcDb::kPlanar;
                return Acad::eOk;
            }
        }
    }
    // All points lie on one line or coincide, so many planes fit; the spline's own normal picks
    // one.
    plane = AcGePlane(points[0], m_normal);
    planarity = AcDb::kLinear;
    return Acad::eOk;
}

// A closed planar spline's area, from its chords in its plane.
Acad::ErrorStatus AcDbSpline::getArea(double& area) const {
    assertReadEnabled();
    AcGePlane plane;
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    getPlane(plane, planarity);
    std::vector<AcGePoint3d> points = samples();
    if (points.empty()) {
        return Acad::eNotApplicable;
    }
    // A spline that lies in no single plane, or on a line, is measured as seen along its stored
    // normal.
    AcGeVector3d n = planarity == AcDb::kPlanar ? plane.normal() : m_normal;
    AcGeVector3d twice;
    // The cross products of neighbouring points add up to twice the enclosed area as a vector. For
    // the unit square (0,0), (1,0), (1,1), (0,1) they are 0, 1, 1, 0, so the area is 2 / 2 = 1.
    // The modulo joins the last point to the first, which closes the outline; on a closed curve
    // that chord has no length. The direction of travel only changes the sign, which fabs removes.
    for (size_t i = 0; i < points.size(); ++i) {
        const AcGePoint3d& a = points[i];
        const AcGePoint3d& b = points[(i + 1) % points.size()];
        twice += a.asVector().crossProduct(b.asVector());
    }
    area = std::fabs(0.5 * twice.dotProduct(n));
    return Acad::eOk;
}

void AcDbSpline::list() const {
    assertReadEnabled();
    dbListEntityHeader(this, L"SPLINE");
    // Goes through degree(), so a fit-point spline lists the degree of its interpolated curve.
    dbListPrintf(L"%20ls%10d\n", L"Degree:", degree());
    dbListPrintf(L"%20ls%10.4f\n", L"Length:", length());
    for (const AcGePoint3d& p : m_fitPoints) {
        dbListPoint(L"Fit Point:", p);
    }
}

Acad::ErrorStatus AcDbSpline::getStartParam(double& param) const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    if (c == nullptr) {
        return Acad::eNotApplicable;
    }
    param = c->first;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSpline::getEndParam(double& param) const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    if (c == nullptr) {
        return Acad::eNotApplicable;
    }
    param = c->last;
    return Acad::eOk;
}
// The ends are found through the parameter range, so the status of a missing curve passes through
// unchanged.
Acad::ErrorStatus AcDbSpline::getStartPoint(AcGePoint3d& point) const {
    double param = 0.0;
    Acad::ErrorStatus es = getStartParam(param);
    return es == Acad::eOk ? getPointAtParam(param, point) : es;
}
Acad::ErrorStatus AcDbSpline::getEndPoint(AcGePoint3d& point) const {
    double param = 0.0;
    Acad::ErrorStatus es = getEndParam(param);
    return es == Acad::eOk ? getPointAtParam(param, point) : es;
}
Acad::ErrorStatus AcDbSpline::getPointAtParam(double param, AcGePoint3d& point) const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    if (c == nullptr) {
        return Acad::eNotApplicable;
    }
    // Lets a parameter that is off by rounding count as the end; the clamp below then keeps the
    // evaluation inside the range. For a range of 0 to 10 the slack is 1e-11.
    double slack = 1e-12 * std::max(1.0, std::fabs(c->last - c->first));
    if (param < c->first - slack || param > c->last + slack) {
        return Acad::eInvalidInput;
    }
    try {
        point = fromOcct(c->curve->Value(std::clamp(param, c->first, c->last)));
    } catch (const Standard_Failure&) {
        return Acad::eGeneralModelingFailure;
    }
    return Acad::eOk;
}
// Gives the parameter of the nearest projection if the point lies on the curve within tolerance,
// else eInvalidInput. The tolerance grows with the curve: at length 500 it is 5e-5, and for
// lengths up to 1 it is 1e-7.
Acad::ErrorStatus AcDbSpline::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    if (c == nullptr) {
        return Acad::eNotApplicable;
    }
    try {
        GeomAPI_ProjectPointOnCurve projection(toOcct(point), c->curve);
        // The count has to be tested first, since asking for the lowest distance without any
        // projection throws.
        if (projection.NbPoints() == 0 ||
            projection.LowerDistance() > 1e-7 * std::max(1.0, c->length)) {
            return Acad::eInvalidInput;
        }
        param = projection.LowerDistanceParameter();
    } catch (const Standard_Failure&) {
        return Acad::eGeneralModelingFailure;
    }
    return Acad::eOk;
}
// Measures the arc from the start of the curve, so the start parameter gives 0 and the end
// parameter the full length.
Acad::ErrorStatus AcDbSpline::getDistAtParam(double param, double& dist) const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    if (c == nullptr) {
        return Acad::eNotApplicable;
    }
    if (param < c->first - 1e-12 || param > c->last + 1e-12) {
        return Acad::eInvalidInput;
    }
    try {
        GeomAdaptor_Curve adaptor(c->curve);
        dist =
            GCPnts_AbscissaPoint::Length(adaptor, c->first, std::clamp(param, c->first, c->last));
    } catch (const Standard_Failure&) {
        return Acad::eGeneralModelingFailure;
    }
    return Acad::eOk;
}
// The inverse of getDistAtParam: it walks the given length along the curve from its start.
Acad::ErrorStatus AcDbSpline::getParamAtDist(double dist, double& param) const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    if (c == nullptr) {
        return Acad::eNotApplicable;
    }
    // The upper limit allows for rounding in a caller's sum of lengths: at length 100 about 1e-7
    // more is accepted, and min() below brings it back to the end. Negative distances are refused
    // outright.
    if (dist < 0.0 || dist > c->length * (1 + 1e-9) + 1e-12) {
        return Acad::eInvalidInput;
    }
    try {
        GeomAdaptor_Curve adaptor(c->curve);
        GCPnts_AbscissaPoint abscissa(1e-10, adaptor, std::min(dist, c->length), c->first);
        if (!abscissa.IsDone()) {
            return Acad::eGeneralModelingFailure;
        }
        param = abscissa.Parameter();
    } catch (const Standard_Failure&) {
        return Acad::eGeneralModelingFailure;
    }
    return Acad::eOk;
}
// Goes from point to parameter to distance, so a point off the curve fails with eInvalidInput
// before anything is measured.
Acad::ErrorStatus AcDbSpline::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
    double param = 0.0;
    Acad::ErrorStatus es = getParamAtPoint(point, param);
    return es == Acad::eOk ? getDistAtParam(param, dist) : es;
}
Acad::ErrorStatus AcDbSpline::getPointAtDist(double dist, AcGePoint3d& point) const {
    double param = 0.0;
    Acad::ErrorStatus es = getParamAtDist(dist, param);
    return es == Acad::eOk ? getPointAtParam(param, point) : es;
}
// Common to both derivative getters. These are derivatives by the curve's parameter, so their
// length depends on the parameterisation. OpenCASCADE throws for an order below 1, which comes
// back as eGeneralModelingFailure.
Acad::ErrorStatus AcDbSpline::derivative(double param, int order, AcGeVector3d& deriv) const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    if (c == nullptr) {
        return Acad::eNotApplicable;
    }
    try {
        deriv = fromOcct(c->curve->DN(param, order));
    } catch (const Standard_Failure&) {
        return Acad::eGeneralModelingFailure;
    }
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSpline::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const {
    return derivative(param, 1, firstDeriv);
}
Acad::ErrorStatus AcDbSpline::getSecondDeriv(double param, AcGeVector3d& secondDeriv) const {
    return derivative(param, 2, secondDeriv);
}
// The last argument is ignored, so the curve is never extended beyond its ends.
Acad::ErrorStatus AcDbSpline::getClosestPointTo(const AcGePoint3d& givenPoint,
                                                AcGePoint3d& pointOnCurve, bool) const {
    assertReadEnabled();
    const DbSplineCurve* c = curve();
    if (c == nullptr) {
        return Acad::eNotApplicable;
    }
    try {
        GeomAPI_ProjectPointOnCurve projection(toOcct(givenPoint), c->curve);
        // A projection is a point where the line to the curve meets it at a right angle, and a
        // point lying beyond an end may have none. The nearer end is therefore the starting
        // answer, and a projection replaces it only when it is strictly closer.
        AcGePoint3d start = fromOcct(c->curve->Value(c->first));
        AcGePoint3d end = fromOcct(c->curve->Value(c->last));
        pointOnCurve = start.distanceTo(givenPoint) <= end.distanceTo(givenPoint) ? start : end;
        if (projection.NbPoints() > 0 &&
            projection.LowerDistance() < pointOnCurve.distanceTo(givenPoint)) {
            pointOnCurve = fromOcct(projection.NearestPoint());
        }
    } catch (const Standard_Failure&) {
        return Acad::eGeneralModelingFailure;
    }
    return Acad::eOk;
}
