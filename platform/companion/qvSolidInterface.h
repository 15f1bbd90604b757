// The companion solid module (qv_qv-solidZuv15.arx) as the HVAC module sees it: the fitting
// solid entity qv_hvacSolid, which holds the B-rep bodies of duct pieces and draws, files,
// transforms and explodes them. The class is registered while the companion is loaded.
//
// Conventions of every operation:
// - A frame is three vectors (along, across, up). A frame that is not right-handed, or whose
//   vectors are not square or unit, is made right-handed and orthonormal first (along kept,
//   up squared to it, across = up x along); a frame with a zero along vector, or whose up and
//   across vectors both lie along it, is refused.
// - w, d are outside width (along across) and depth (along up). A rectangular section is a
//   w x d rectangle; a round one with w equal to d is a circle of diameter w, otherwise a flat
//   oval (straight sides along the larger size).
// - arg is handed through by the caller and not interpreted.
// - Every add operation answers true when it added a body and false when it did not
//   (degenerate input, a piece that would need more length than its duct has, a modeller
//   failure); on false nothing changes, points passed by reference included. Nothing throws.
#pragma once

#include "companion/amodeler.h"
#include "db/dbmain.h"
#include "ge/gearray.h"
#include "solid/solidbodies.h"

#include <memory>

class TopoDS_Shape;

#if defined(QV_COMPANION_BUILD)
#define QV_COMPANION_API __attribute__((visibility("default")))
#else
#define QV_COMPANION_API
#endif

// The diffuser kinds of addDiffuser (ceiling kinds) and addSidewallDiffuser.
enum DiffuserType {
    kRectangularDiffuser = 0,
    kRoundDiffuser = 1,
    kSlotDiffuser = 2,
    kSidewallDiffuser = 3,
};

class QV_COMPANION_API qv_hvacSolid : public AcDbEntity, public SolidBodySource {
public:
    static AcRxClass* desc();
    static qv_hvacSolid* cast(const AcRxObject* object);
    AcRxClass* isA() const override;
    // Registration while the companion is loaded (its entry point calls these).
    static void rxInit();
    static void rxUninit();

    qv_hvacSolid();
    ~qv_hvacSolid() override;

    // A straight (equal sections) or tapering body lofted from section 1 centred at p1 to
    // section 2 at p2, each square to its frame's along vector.
    virtual bool addTransition(const AcGePoint3d& p1, bool rect1, double w1, double d1,
                               const AcGePoint3d& p2, bool rect2, double w2, double d2,
                               const AcGeVector3d frame1[3], const AcGeVector3d frame2[3], int arg);

    // A mitred elbow where the centre line of the duct entering at p1 (along frame1) meets
    // that of the duct leaving to p2 (along frame2). True when the outlet section (w2, d2)
    // meets the inlet section (w1, d1) in a clean mitre, which needs equal sections; the
    // elbow then runs from the mitre by its reach plus collar on each side, p1 and p2 become
    // its inlet and outlet, inlet[0..3] and outlet[4..7] are the section corners (quadrant
    // points of a round section) at the ends, inlet[4..7] and outlet[0..3] the same at the
    // mitre, and mitre[] holds inlet, corner, outlet, corner + mitre normal and the four
    // mitre points. False when the ducts are parallel, do not meet, or are too short.
    virtual bool addSquareElbowPrep(AcGePoint3d& p1, double w1, double d1, AcGePoint3d& p2,
                                    double w2, double d2, const AcGeVector3d frame1[3],
                                    const AcGeVector3d frame2[3], bool rect,
                                    AModeler::Point3d inlet[8], AModeler::Point3d outlet[8],
                                    AcGePoint3d mitre[8], bool withCollar, double collar);
    // The mitred elbow body from inlet p1 to outlet p2 (as addSquareElbowPrep wrote them).
    virtual bool addSquareElbow(const AcGePoint3d& p1, double w1, double d1, const AcGePoint3d& p2,
                                double w2, double d2, const AcGeVector3d frame1[3],
                                const AcGeVector3d frame2[3], bool rect,
                                const AModeler::Point3d inlet[8], const AModeler::Point3d outlet[8],
                                const AcGePoint3d mitre[8], int arg);
    // A radius elbow of the inlet section swept about the bend centre: its centre-line radius
    // is ratio times the section's size in the plane of the bend (above 0.5, so the inner
    // radius stays positive). p1 and p2 become the inlet and outlet. The linings are part of
    // the outside sizes already; the outlet size is the caller's to meet with a transition.
    virtual bool addRadiusElbow(AcGePoint3d& p1, double w1, double d1, double lining,
                                double exteriorLining, AcGePoint3d& p2, double w2, double d2,
                                const AcGeVector3d frame1[3], const AcGeVector3d frame2[3],
                                bool rect, double ratio, bool withCollar, int arg,
                                bool roundCorners);
    // The same elbow with a rectangular section, as cable trays use.
    virtual bool addCableTraySquareRadiusElbow(AcGePoint3d& p1, double w, double d, AcGePoint3d& p2,
                                               const AcGeVector3d frame1[3],
                                               const AcGeVector3d frame2[3], double ratio, int arg);

    // A wye: the duct entering from main (along frames[0]) splits into branches leaving to
    // branch1 and branch2 (along frames[1] and [2]) with the outlet sections given. True when
    // the branches meet the main duct and every duct has the length the wye needs; the
    // junction is where the main centre line meets the branch lines. The arrays take the
    // section corners at the inlet and the two outlets (work[k][0..3]) and at the junction
    // (work[k][4..7]); points[k] the same as host points.
    virtual bool addWyePrep(AcGePoint3d& main, double w, double d, AcGePoint3d& branch1, double w1,
                            double d1, AcGePoint3d& branch2, double w2, double d2,
                            const AcGeVector3d frame0[3], const AcGeVector3d frame1[3],
                            const AcGeVector3d frame2[3], bool rect, AModeler::Point3d work0[8],
                            AModeler::Point3d work1[8], AModeler::Point3d work2[8],
                            AcGePoint3d points0[8], AcGePoint3d points1[8], AcGePoint3d points2[8],
                            bool withCollar, double collar);
    // The wye body about the junction given (moved onto the main centre line); main, the
    // branches and the junction are written back as inlet, outlets and junction.
    virtual bool addWye(AcGePoint3d& main, double w, double d, AcGePoint3d& branch1, double w1,
                        double d1, AcGePoint3d& branch2, double w2, double d2,
                        AcGePoint3d& junction, const AcGeVector3d frame0[3],
                        const AcGeVector3d frame1[3], const AcGeVector3d frame2[3], bool rect,
                        AModeler::Point3d work0[8], AModeler::Point3d work1[8],
                        AModeler::Point3d work2[8], AcGePoint3d points0[8], AcGePoint3d points1[8],
                        AcGePoint3d points2[8], int arg);

    // A ceiling diffuser: its face plate (width across, length along the diffuser frame) at
    // p, a neck (rectangular neck1 x neck2, or round neck1) and a transition of the given
    // length to the duct's section. A top connection rises along the frame's up axis; a side
    // connection sits on a plenum and leaves it against the duct's direction. connection
    // becomes where the duct meets the diffuser.
    virtual bool addDiffuser(const AcGePoint3d& p, AcGePoint3d& connection, DiffuserType type,
                             double width, double length, bool rectNeck, double neck1, double neck2,
                             double transitionLength, bool ductRect, double ductW, double ductD,
                             bool notTop, bool notTilted, const AcGeVector3d diffuserFrame[3],
                             const AcGeVector3d ductFrame[3], int arg);
    // A sidewall diffuser plate width (across) x length (up) at p, facing along the frame.
    virtual bool addSidewallDiffuser(const AcGePoint3d& p, double width, double length,
                                     const AcGeVector3d frame[3], int arg);
    // A round flexible tube of the radius along a smooth path through the points, leaving
    // and arriving in the directions given.
    virtual bool addFlex(const AcArray<AcGePoint3d>& path, double radius,
                         const AcGeVector3d& startDirection, const AcGeVector3d& endDirection,
                         int arg);

    // Cut the first (or last) body with the plane through p1, p2 and p3, keeping the part on
    // keep's side (with keep on the plane, the side (p2 - p1) x (p3 - p1) points to). A body
    // cut away whole is removed; collinear points cut nothing.
    virtual void sliceFirst(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                            const AcGePoint3d& keep);
    virtual void sliceLast(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                           const AcGePoint3d& keep);
    // Fuses every body of both solids into one body of this one. False (nothing changes)
    // when either has no body, the other is this, or the bodies do not join into one solid.
    // The other keeps its bodies; erasing it is the caller's.
    virtual bool doUnion(qv_hvacSolid* other);
    virtual void clearBodies();

    int bodyCount() const;
    // Sum of the bodies' volumes; every body passes Open CASCADE's checker.
    double volume() const;
    bool bodiesValid() const;

    // Plain 3D faces (the triangles of every face of every body), new and the caller's.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    bool worldDraw(AcGiWorldDraw* mode) override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    void collectSolidBodies(SolidBodyList& bodies) const override;

    struct Bodies;

private:
    bool addBody(const TopoDS_Shape& body);
    void sliceBody(bool first, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                   const AcGePoint3d& keep);
    std::unique_ptr<Bodies> m_bodies;
};
