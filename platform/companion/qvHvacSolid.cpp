/*
 * Implements a custom drawing entity that owns a list of Open CASCADE solids and grows it one
 * fitting at a time. An add call turns the caller's axis triples into frames, has a qvfit builder
 * make the solid and appends it through one common gate; when any step fails, neither the list nor
 * the caller's points change. Elbows and wyes have a preparatory call that moves the end points
 * out by the collar and computes outlines, and the matching add call then takes those ends as
 * final. Slicing, union and transforms rework the stored list, while both file readers fill a
 * separate list and swap it in only when complete.
 */
#include "companion/fittingBodies.h"
#include "companion/qvSolidInterface.h"
#include "companion/solidBodies.h"
#include "db/dbfiler.h"
#include "solid/solidbody.h"

#include <cmath>

namespace {

// Serves as the runtime class name and as the DXF subclass marker that dxfInFields looks for, so
// changing it makes existing DXF records unreadable.
constexpr const wchar_t* kClassName = L"qv_hvacSolid";
constexpr const wchar_t* kParentName = L"AcDbEntity";
constexpr const wchar_t* kDxfName = L"QV_HVACSOLID";
constexpr const wchar_t* kAppName = L"qv_qv-solid|Product: Velloran HVAC fittings";
constexpr int kDwgVersion = 1;
constexpr int kMaintenanceVersion = 1;
constexpr int kProxyFlags = 1;
// Raise this when the DWG layout changes: dwgInFields answers a higher number than its own with a
// request for a proxy.
constexpr Adesk::Int16 kFiledVersion = 1;
// Group codes of the DXF record: the body count, and the marker before each body's text.
constexpr int kDxfBodyCount = 90;
constexpr int kDxfBodyStart = 70;

// Cached class descriptor, set by rxInit or by the first successful lookup in desc(). It must be
// cleared once the class is deleted, or it would dangle.
AcRxClass* gDesc = nullptr;

// Factory handed to newAcRxClass: ObjectARX creates an empty entity with it and then reads the
// filed data into that entity.
AcRxObject* makeSolid() {
    return new qv_hvacSolid;
}

// Writes exactly four points. Callers pass an array offset by 4 to fill its second half.
void copySection(const AcGePoint3d points[4], AModeler::Point3d* out) {
    for (int i = 0; i < 4; ++i) {
        out[i] = AModeler::Point3d(points[i]);
    }
}

} // namespace

// Falls back to the class registry when rxInit has not set the cache. A failed lookup leaves the
// cache null, so the next call tries again.
AcRxClass* qv_hvacSolid::desc() {
    if (gDesc == nullptr) {
        gDesc = acrxClassNamed(kClassName);
    }
    return gDesc;
}

// Drops const from the argument, so the caller gets a writable pointer even from a const object.
qv_hvacSolid* qv_hvacSolid::cast(const AcRxObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    AcRxClass* cls = desc();
    // The runtime class test needs both descriptors. While either is null, as before registration,
    // the C++ dynamic_cast below decides instead.
    if (cls != nullptr && object->isA() != nullptr) {
        return object->isKindOf(cls) ? static_cast<qv_hvacSolid*>(const_cast<AcRxObject*>(object))
                                     : nullptr;
    }
    return dynamic_cast<qv_hvacSolid*>(const_cast<AcRxObject*>(object));
}

AcRxClass* qv_hvacSolid::isA() const {
    return desc();
}

// A repeated call does nothing as long as the registered class is still the cached one.
void qv_hvacSolid::rxInit() {
    if (gDesc != nullptr && acrxClassNamed(kClassName) == gDesc) {
        return;
    }
    gDesc = newAcRxClass(kClassName, kParentName, kDwgVersion, kMaintenanceVersion, kProxyFlags,
                         makeSolid, kDxfName, kAppName);
    // Must follow newAcRxClass: the new class takes its place in the runtime tree only when the
    // hierarchy is rebuilt, and isKindOf depends on that.
    acrxBuildClassHierarchy();
}

void qv_hvacSolid::rxUninit() {
    deleteAcRxClass(acrxClassNamed(kClassName));
    gDesc = nullptr;
}

// The body holder is created here and no method replaces it, only its contents, which is why the
// other methods use m_bodies without a null test.
qv_hvacSolid::qv_hvacSolid() : m_bodies(std::make_unique<Bodies>()) {}

// Defined here, where Bodies is a complete type, because unique_ptr needs that to delete it.
qv_hvacSolid::~qv_hvacSolid() = default;

// The gate through which the add methods store their result. A shape without a solid is turned
// away before the entity is marked as modified, so a refused body leaves no undo record.
bool qv_hvacSolid::addBody(const TopoDS_Shape& body) {
    // Every builder has had the body checked by Open CASCADE already.
    if (qvocc::solidCount(body) == 0) {
        return false;
    }
    assertWriteEnabled();
    m_bodies->shapes.push_back(body);
    return true;
}

// The chain stops at the first failure, so the body is stored only after both frames and the loft
// have succeeded. Each end carries its own shape flag, so a rectangular end can run into a round
// one.
bool qv_hvacSolid::addTransition(const AcGePoint3d& p1, bool rect1, double w1, double d1,
                                 const AcGePoint3d& p2, bool rect2, double w2, double d2,
                                 const AcGeVector3d frame1[3], const AcGeVector3d frame2[3],
                                 int /*arg*/) {
    qvocc::Frame f1, f2;
    TopoDS_Shape body;
    return qvfit::frameOf(frame1, f1) && qvfit::frameOf(frame2, f2) &&
           qvfit::transitionBody(p1, {rect1, w1, d1}, f1, p2, {rect2, w2, d2}, f2, body) &&
           addBody(body);
}

// Computes the layout of a mitred elbow without adding a body. On success p1 and p2 move to the
// ends of the fitting, collar included, ready to be passed to addSquareElbow; on failure no
// argument is touched.
bool qv_hvacSolid::addSquareElbowPrep(AcGePoint3d& p1, double w1, double d1, AcGePoint3d& p2,
                                      double w2, double d2, const AcGeVector3d frame1[3],
                                      const AcGeVector3d frame2[3], bool rect,
                                      AModeler::Point3d inlet[8], AModeler::Point3d outlet[8],
                                      AcGePoint3d mitre[8], bool withCollar, double collar) {
    qvocc::Frame f1, f2;
    qvfit::ElbowLayout layout;
    qvfit::Section s1{rect, w1, d1}, s2{rect, w2, d2};
    if (!qvfit::frameOf(frame1, f1) || !qvfit::frameOf(frame2, f2) ||
        !qvfit::mitreLayout(p1, f1, s1, p2, f2, s2, withCollar ? collar : 0.0, layout)) {
        return false;
    }
    // The mitre points: each section corner carried along its leg onto the mitre plane.
    AcGePoint3d ends[4], mitrePoints[4], outletEnds[4];
    qvfit::sectionPoints(layout.inlet, f1, s1, ends);
    qvfit::sectionPoints(layout.outlet, f2, s2, outletEnds);
    const AcGeVector3d& m = layout.mitreNormal;
    // Serves as the divisor below, so the inlet direction must not lie in the mitre plane;
    // mitreLayout has to refuse such turns beforehand.
    double along = f1.along.dotProduct(m);
    for (int i = 0; i < 4; ++i) {
        // Distance along the inlet leg to the mitre plane. The length of m cancels out. With the
        // leg along X, the corner at (10,0,0) and m = (1,1,0), the outline point (0,2,0) gives t =
        // (10 - 2) / 1 = 8 and lands on (8,2,0); its opposite (0,-2,0) gives 12, the longer outer
        // edge.
        double t = (layout.corner - ends[i]).dotProduct(m) / along;
        mitrePoints[i] = ends[i] + f1.along * t;
    }
    // Both arrays run in flow direction: inlet holds the open end in 0-3 and the mitre in 4-7,
    // outlet holds the mitre in 0-3 and the open end in 4-7.
    copySection(ends, inlet);
    copySection(mitrePoints, inlet + 4);
    copySection(mitrePoints, outlet);
    copySection(outletEnds, outlet + 4);
    // Slots 0-2 trace the centre line, slot 3 is a point off the corner that gives the direction
    // of the plane's normal, and slots 4-7 are the outline on the mitre plane.
    mitre[0] = layout.inlet;
    mitre[1] = layout.corner;
    mitre[2] = layout.outlet;
    mitre[3] = layout.corner + m;
    for (int i = 0; i < 4; ++i) {
        mitre[4 + i] = mitrePoints[i];
    }
    p1 = layout.inlet;
    p2 = layout.outlet;
    return true;
}

// Builds the body straight from p1 to p2 and adds no collar, so the points should be the ones
// addSquareElbowPrep returned.
bool qv_hvacSolid::addSquareElbow(const AcGePoint3d& p1, double w1, double d1,
                                  const AcGePoint3d& p2, double w2, double d2,
                                  const AcGeVector3d frame1[3], const AcGeVector3d frame2[3],
                                  bool rect, const AModeler::Point3d* /*inlet*/,
                                  const AModeler::Point3d* /*outlet*/, const AcGePoint3d* /*mitre*/,
                                  int /*arg*/) {
    qvocc::Frame f1, f2;
    qvfit::ElbowLayout layout;
    TopoDS_Shape body;
    // The body is built from a single section, so both ends must match apart from rounding: 12 x 8
    // into 12 x 10 is refused.
    if (std::fabs(w1 - w2) > 1e-9 || std::fabs(d1 - d2) > 1e-9) {
        return false;
    }
    return qvfit::frameOf(frame1, f1) && qvfit::frameOf(frame2, f2) &&
           qvfit::mitredElbowBody(p1, f1, p2, f2, {rect, w1, d1}, body, layout) && addBody(body);
}

// The inlet section w1 x d1 is swept round the whole bend, so it also sets the size at the outlet.
bool qv_hvacSolid::addRadiusElbow(AcGePoint3d& p1, double w1, double d1, double /*lining*/,
                                  double /*exteriorLining*/, AcGePoint3d& p2, double /*w2*/,
                                  double /*d2*/, const AcGeVector3d frame1[3],
                                  const AcGeVector3d frame2[3], bool rect, double ratio,
                                  bool /*withCollar*/, int /*arg*/, bool /*roundCorners*/) {
    qvocc::Frame f1, f2;
    TopoDS_Shape body;
    // radiusElbowBody overwrites the points it is given. Working on copies keeps p1 and p2 intact
    // until the body has been stored.
    AcGePoint3d inlet = p1, outlet = p2;
    if (!qvfit::frameOf(frame1, f1) || !qvfit::frameOf(frame2, f2) ||
        !qvfit::radiusElbowBody(inlet, f1, outlet, f2, {rect, w1, d1}, ratio, body) ||
        !addBody(body)) {
        return false;
    }
    p1 = inlet;
    p2 = outlet;
    return true;
}

// A tray bend is a radius elbow that is always rectangular, has the same section at both ends and
// carries no lining or collar.
bool qv_hvacSolid::addCableTraySquareRadiusElbow(AcGePoint3d& p1, double w, double d,
                                                 AcGePoint3d& p2, const AcGeVector3d frame1[3],
                                                 const AcGeVector3d frame2[3], double ratio,
                                                 int arg) {
    return addRadiusElbow(p1, w, d, 0.0, 0.0, p2, w, d, frame1, frame2, true, ratio, false, arg,
                          false);
}

namespace {

// Inputs of a wye in the form the builders take: f0 and s0 belong to the main leg, index 0 and 1
// of the arrays to the first and second branch.
struct WyeInput {
    qvocc::Frame f0, f[2];
    qvfit::Section s0, s[2];
    AcGePoint3d branch[2];
};

// One shape flag covers all three legs, so a wye is either wholly rectangular or wholly round.
// When a frame is unusable the result is false and the input may be only partly filled.
bool readWye(const AcGeVector3d frame0[3], const AcGeVector3d frame1[3],
             const AcGeVector3d frame2[3], bool rect, double w, double d, double w1, double d1,
             double w2, double d2, const AcGePoint3d& b1, const AcGePoint3d& b2, WyeInput& in) {
    in.s0 = {rect, w, d};
    in.s[0] = {rect, w1, d1};
    in.s[1] = {rect, w2, d2};
    in.branch[0] = b1;
    in.branch[1] = b2;
    return qvfit::frameOf(frame0, in.f0) && qvfit::frameOf(frame1, in.f[0]) &&
           qvfit::frameOf(frame2, in.f[1]);
}

// Gives each leg eight points: its outline at the open end in 0-3 and the same outline at the
// junction in 4-7. The junction outlines are taken in each leg's own frame and are not trimmed
// against the other legs. The work and points arrays receive the same coordinates in two point
// types.
void fillWyeArrays(const qvfit::WyeLayout& layout, const WyeInput& in, AModeler::Point3d* work[3],
                   AcGePoint3d* points[3]) {
    AcGePoint3d ends[4], atJunction[4];
    const AcGePoint3d endPoints[3] = {layout.inlet, layout.outlet[0], layout.outlet[1]};
    const qvocc::Frame* frames[3] = {&in.f0, &in.f[0], &in.f[1]};
    const qvfit::Section* sections[3] = {&in.s0, &in.s[0], &in.s[1]};
    for (int k = 0; k < 3; ++k) {
        qvfit::sectionPoints(endPoints[k], *frames[k], *sections[k], ends);
        qvfit::sectionPoints(layout.junction, *frames[k], *sections[k], atJunction);
        copySection(ends, work[k]);
        copySection(atJunction, work[k] + 4);
        for (int i = 0; i < 4; ++i) {
            points[k][i] = ends[i];
            points[k][4 + i] = atJunction[i];
        }
    }
}

} // namespace

// Finds the junction from the centre lines, then places the three ends with the collar included.
// No body is added. The ends come back through main, branch1 and branch2, but the junction does
// not, so a caller going on to addWye must supply it.
bool qv_hvacSolid::addWyePrep(AcGePoint3d& main, double w, double d, AcGePoint3d& branch1,
                              double w1, double d1, AcGePoint3d& branch2, double w2, double d2,
                              const AcGeVector3d frame0[3], const AcGeVector3d frame1[3],
                              const AcGeVector3d frame2[3], bool rect, AModeler::Point3d work0[8],
                              AModeler::Point3d work1[8], AModeler::Point3d work2[8],
                              AcGePoint3d points0[8], AcGePoint3d points1[8],
                              AcGePoint3d points2[8], bool withCollar, double collar) {
    WyeInput in;
    AcGePoint3d junction;
    qvfit::WyeLayout layout;
    if (!readWye(frame0, frame1, frame2, rect, w, d, w1, d1, w2, d2, branch1, branch2, in) ||
        !qvfit::wyeJunction(main, in.f0, in.branch, in.f, junction) ||
        !qvfit::wyeLayout(main, in.s0, in.f0, in.branch, in.s, in.f, junction,
                          withCollar ? collar : 0.0, layout)) {
        return false;
    }
    AModeler::Point3d* work[3] = {work0, work1, work2};
    AcGePoint3d* points[3] = {points0, points1, points2};
    fillWyeArrays(layout, in, work, points);
    main = layout.inlet;
    branch1 = layout.outlet[0];
    branch2 = layout.outlet[1];
    return true;
}

// Takes the junction as input and writes back the one the layout settled on. All outputs are
// written after the body is stored, so a failed call leaves them as they were.
bool qv_hvacSolid::addWye(AcGePoint3d& main, double w, double d, AcGePoint3d& branch1, double w1,
                          double d1, AcGePoint3d& branch2, double w2, double d2,
                          AcGePoint3d& junction, const AcGeVector3d frame0[3],
                          const AcGeVector3d frame1[3], const AcGeVector3d frame2[3], bool rect,
                          AModeler::Point3d work0[8], AModeler::Point3d work1[8],
                          AModeler::Point3d work2[8], AcGePoint3d points0[8],
                          AcGePoint3d points1[8], AcGePoint3d points2[8], int /*arg*/) {
    WyeInput in;
    qvfit::WyeLayout layout;
    TopoDS_Shape body;
    // The collar is already in main and the branch points when they come from addWyePrep; the
    // body spans exactly from them.
    if (!readWye(frame0, frame1, frame2, rect, w, d, w1, d1, w2, d2, branch1, branch2, in) ||
        !qvfit::wyeLayout(main, in.s0, in.f0, in.branch, in.s, in.f, junction, 0.0, layout)) {
        return false;
    }
    // The ends computed by wyeLayout are replaced with the caller's, so that call serves to check
    // the geometry and to supply the junction.
    layout.inlet = main;
    for (int k = 0; k < 2; ++k) {
        AcGeVector3d g = in.f[k].along;
        // Drops the branch point onto the leg's axis through the junction, which needs g to be of
        // unit length. With the junction at (10,0,0), g = (0,1,0) and a branch point at
        // (10.005,20,0), the dot product is 20 and the outlet becomes (10,20,0).
        layout.outlet[k] = layout.junction + g * (in.branch[k] - layout.junction).dotProduct(g);
    }
    if (!qvfit::wyeBody(layout, in.s0, in.f0, in.s, in.f, body) || !addBody(body)) {
        return false;
    }
    AModeler::Point3d* work[3] = {work0, work1, work2};
    AcGePoint3d* points[3] = {points0, points1, points2};
    fillWyeArrays(layout, in, work, points);
    main = layout.inlet;
    branch1 = layout.outlet[0];
    branch2 = layout.outlet[1];
    junction = layout.junction;
    return true;
}

// Writes the point where the duct joins to connection, and only once the body has been stored.
bool qv_hvacSolid::addDiffuser(const AcGePoint3d& p, AcGePoint3d& connection, DiffuserType /*type*/,
                               double width, double length, bool rectNeck, double neck1,
                               double neck2, double transitionLength, bool ductRect, double ductW,
                               double ductD, bool notTop, bool /*notTilted*/,
                               const AcGeVector3d diffuserFrame[3], const AcGeVector3d ductFrame[3],
                               int /*arg*/) {
    qvfit::DiffuserInput in;
    in.p = p;
    in.width = width;
    in.length = length;
    // A round neck has one size, so neck1 fills both fields: a round 8 with neck2 = 6 becomes 8 x
    // 8.
    in.neck = {rectNeck, neck1, rectNeck ? neck2 : neck1};
    in.transitionLength = transitionLength;
    in.duct = {ductRect, ductW, ductD};
    in.topConnection = !notTop;
    // A duct frame matters only for a side connection; without a usable one the neck leaves
    // against the diffuser's own along axis.
    if (!qvfit::frameOf(diffuserFrame, in.diffuser)) {
        return false;
    }
    if (!qvfit::frameOf(ductFrame, in.duct_frame)) {
        in.duct_frame = in.diffuser;
    }
    TopoDS_Shape body;
    AcGePoint3d at;
    if (!qvfit::diffuserBody(in, body, at) || !addBody(body)) {
        return false;
    }
    connection = at;
    return true;
}

bool qv_hvacSolid::addSidewallDiffuser(const AcGePoint3d& p, double width, double length,
                                       const AcGeVector3d frame[3], int /*arg*/) {
    qvocc::Frame f;
    TopoDS_Shape body;
    return qvfit::frameOf(frame, f) && qvfit::sidewallBody(p, width, length, f, body) &&
           addBody(body);
}

// Copies the path into the container the builder takes. Its length is not checked here, so an
// empty or too short path is left for flexBody to refuse.
bool qv_hvacSolid::addFlex(const AcArray<AcGePoint3d>& path, double radius,
                           const AcGeVector3d& startDirection, const AcGeVector3d& endDirection,
                           int /*arg*/) {
    std::vector<AcGePoint3d> points;
    for (int i = 0; i < path.length(); ++i) {
        points.push_back(path[i]);
    }
    TopoDS_Shape body;
    return qvfit::flexBody(points, radius, startDirection, endDirection, body) && addBody(body);
}

// Cuts the first or the last body with the plane through p1, p2 and p3 and keeps the side on which
// keep lies. With a single body, first and last are the same one. There is no result to test: when
// the cut cannot be made, the bodies simply stay as they are.
void qv_hvacSolid::sliceBody(bool first, const AcGePoint3d& p1, const AcGePoint3d& p2,
                             const AcGePoint3d& p3, const AcGePoint3d& keep) {
    assertWriteEnabled();
    auto& shapes = m_bodies->shapes;
    if (shapes.empty()) {
        return;
    }
    AcGeVector3d normal = (p2 - p1).crossProduct(p3 - p1);
    // Coincident or collinear points span no plane and give a zero normal. The negated comparison
    // also catches NaN, which a plain "<=" would let through.
    if (!(normal.length() > 1e-12)) {
        return;
    }
    // Turns the normal towards the side to keep. For (0,0,0), (1,0,0), (0,1,0) it starts as
    // (0,0,1); with keep at (0,0,-5) the dot product is -5 and it becomes (0,0,-1). A keep point
    // on the plane itself leaves the direction to the order of the three points.
    if (normal.dotProduct(keep - p1) < 0.0) {
        normal = -normal;
    }
    size_t index = first ? 0 : shapes.size() - 1;
    TopoDS_Shape kept;
    if (!qvocc::slice(shapes[index], p1, normal, kept)) {
        return;
    }
    // A successful cut with a null result means nothing was left on the kept side. The body is
    // then removed, which shifts the later ones down and may leave the entity empty.
    if (kept.IsNull()) {
        shapes.erase(shapes.begin() + static_cast<long>(index));
    } else {
        shapes[index] = kept;
    }
}

void qv_hvacSolid::sliceFirst(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                              const AcGePoint3d& keep) {
    sliceBody(true, p1, p2, p3, keep);
}

void qv_hvacSolid::sliceLast(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                             const AcGePoint3d& keep) {
    sliceBody(false, p1, p2, p3, keep);
}

// Replaces this entity's bodies with a single solid fused from both lists. The other entity is
// left unchanged, so removing it is up to the caller. On any failure this entity keeps its bodies
// too.
bool qv_hvacSolid::doUnion(qv_hvacSolid* other) {
    if (other == nullptr || other == this || m_bodies->shapes.empty() ||
        other->m_bodies->shapes.empty()) {
        return false;
    }
    // Copies of the shapes are cheap, as a TopoDS_Shape is a handle that shares its geometry.
    std::vector<TopoDS_Shape> all = m_bodies->shapes;
    all.insert(all.end(), other->m_bodies->shapes.begin(), other->m_bodies->shapes.end());
    TopoDS_Shape joined = all[0];
    // Fuses one body after the other. Only the final shape is tested for being one solid, so two
    // bodies that are apart can still be joined by a third that bridges them.
    for (size_t i = 1; i < all.size(); ++i) {
        TopoDS_Shape next;
        if (!qvocc::boolean(qvocc::BooleanKind::kUnite, joined, all[i], next) || next.IsNull()) {
            return false;
        }
        joined = next;
    }
    // Bodies that do not touch stay apart: that is no union.
    if (qvocc::solidCount(joined) != 1 || !qvocc::isValidSolid(joined)) {
        return false;
    }
    // Opened for modification only now, so a failed union leaves no undo record.
    assertWriteEnabled();
    m_bodies->shapes.assign(1, joined);
    return true;
}

void qv_hvacSolid::clearBodies() {
    assertWriteEnabled();
    m_bodies->shapes.clear();
}

int qv_hvacSolid::bodyCount() const {
    assertReadEnabled();
    return static_cast<int>(m_bodies->shapes.size());
}

// Adds up the bodies one by one, so space shared by overlapping bodies counts more than once.
double qv_hvacSolid::volume() const {
    assertReadEnabled();
    double total = 0.0;
    for (const auto& shape : m_bodies->shapes) {
        total += qvocc::volume(shape);
    }
    return total;
}

// An entity without bodies counts as not valid.
bool qv_hvacSolid::bodiesValid() const {
    assertReadEnabled();
    for (const auto& shape : m_bodies->shapes) {
        if (!qvocc::isValidSolid(shape)) {
            return false;
        }
    }
    return !m_bodies->shapes.empty();
}

Acad::ErrorStatus qv_hvacSolid::transformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    // The results are gathered first and swapped in together: if the third body cannot be
    // transformed, the first two have not moved either.
    std::vector<TopoDS_Shape> moved;
    for (const auto& shape : m_bodies->shapes) {
        TopoDS_Shape result;
        if (!qvocc::transform(shape, transform, result)) {
            return Acad::eInvalidInput;
        }
        moved.push_back(result);
    }
    m_bodies->shapes = std::move(moved);
    return Acad::eOk;
}

// Enlarges the caller's box rather than replacing it. A body that yields no extents is skipped,
// and only when none yields a box is eNotApplicable returned.
Acad::ErrorStatus qv_hvacSolid::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    AcDbExtents all;
    for (const auto& shape : m_bodies->shapes) {
        AcDbExtents box;
        if (qvocc::extents(shape, box)) {
            all.addExt(box);
        }
    }
    if (all.isEmpty()) {
        return Acad::eNotApplicable;
    }
    extents.addExt(all);
    return Acad::eOk;
}

bool qv_hvacSolid::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    for (const auto& shape : m_bodies->shapes) {
        qvocc::drawBody(mode, shape);
    }
    // Returning true tells the graphics system that the drawing is complete and no separate call
    // per viewport is needed.
    return true;
}

// Appends without clearing, so one list can collect the bodies of several entities.
void qv_hvacSolid::collectSolidBodies(SolidBodyList& bodies) const {
    for (const auto& shape : m_bodies->shapes) {
        bodies.shapes.push_back(shape);
    }
}

// The record is the base class data, a 16-bit version, a 32-bit count and then the bodies.
// dwgInFields must read the same types in the same order, since DWG data carries no tags to
// resynchronise on.
Acad::ErrorStatus qv_hvacSolid::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    filer->writeInt16(kFiledVersion);
    filer->writeUInt32(static_cast<Adesk::UInt32>(m_bodies->shapes.size()));
    for (const auto& shape : m_bodies->shapes) {
        es = qvocc::dwgOutBody(filer, shape);
        if (es != Acad::eOk) {
            return es;
        }
    }
    // The results of the plain write calls are not looked at one by one; an error among them shows
    // up in the filer's status.
    return filer->filerStatus();
}

Acad::ErrorStatus qv_hvacSolid::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    Adesk::Int16 version = 0;
    Adesk::UInt32 count = 0;
    if (filer->readInt16(&version) != Acad::eOk) {
        return filer->filerStatus();
    }
    // Tested before anything else is read, because the layout behind a newer version number is
    // unknown. The answer makes the host keep the object as a proxy.
    if (version > kFiledVersion) {
        return Acad::eMakeMeProxy;
    }
    // The count is read only when the version is at least 1. The line below then tells the two
    // failures apart: a bad version is a damaged object, otherwise the filer's own error is passed
    // on.
    if (version < 1 || filer->readUInt32(&count) != Acad::eOk) {
        return version < 1 ? Acad::eDwgObjectImproperlyRead : filer->filerStatus();
    }
    std::vector<TopoDS_Shape> shapes;
    for (Adesk::UInt32 i = 0; i < count; ++i) {
        TopoDS_Shape shape;
        es = qvocc::dwgInBody(filer, shape);
        if (es != Acad::eOk) {
            return es;
        }
        shapes.push_back(shape);
    }
    // Reached only when every body has been read, so a failure midway leaves the previous list in
    // place.
    m_bodies->shapes = std::move(shapes);
    return Acad::eOk;
}

Acad::ErrorStatus qv_hvacSolid::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // The marker separates this class's group codes from those of the base class, and
    // atSubclassData on the reading side must find the same name.
    filer->writeString(AcDb::kDxfSubclass, kClassName);
    filer->writeInt32(kDxfBodyCount, static_cast<Adesk::Int32>(m_bodies->shapes.size()));
    for (const auto& shape : m_bodies->shapes) {
        filer->writeInt16(kDxfBodyStart, kFiledVersion);
        es = qvocc::dxfOutBody(filer, shape);
        if (es != Acad::eOk) {
            return es;
        }
    }
    return filer->filerStatus();
}

// Expects the groups in exactly the order dxfOutFields writes them: marker, count, then a start
// group before each body. A group out of place ends the read with eBadDxfSequence.
Acad::ErrorStatus qv_hvacSolid::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    if (!filer->atSubclassData(kClassName)) {
        return Acad::eBadDxfSequence;
    }
    resbuf item;
    // A negative count is refused, while zero is accepted and gives an entity without bodies.
    if (filer->readItem(&item) != Acad::eOk || item.restype != kDxfBodyCount ||
        item.resval.rlong < 0) {
        return Acad::eBadDxfSequence;
    }
    int count = item.resval.rlong;
    std::vector<TopoDS_Shape> shapes;
    for (int i = 0; i < count; ++i) {
        if (filer->readItem(&item) != Acad::eOk || item.restype != kDxfBodyStart) {
            return Acad::eBadDxfSequence;
        }
        TopoDS_Shape shape;
        es = qvocc::dxfInBody(filer, shape);
        // A null shape is refused even when the read reports success, so no empty body gets into
        // the list.
        if (es != Acad::eOk || shape.IsNull()) {
            return es != Acad::eOk ? es : Acad::eBadDxfSequence;
        }
        shapes.push_back(shape);
    }
    m_bodies->shapes = std::move(shapes);
    return Acad::eOk;
}
