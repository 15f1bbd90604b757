// The fitting bodies of the companion module, built on Open CASCADE: the geometry behind each
// add operation of qv_hvacSolid. Each builder answers false for degenerate input instead of
// building a body of nonsense, and never throws.
#pragma once

#include "companion/amodeler.h"
#include "solid/occtbody.h"

#include <vector>

namespace qvfit {

struct Section {
    bool rect = true;
    double w = 0.0;
    double d = 0.0;
};

// Ducts meet at a fitting when their centre lines pass closer than this.
constexpr double kMeetTolerance = 0.01;
// Face plates of diffusers.
constexpr double kPlateThickness = 1.0;
// Necks of ceiling diffusers.
constexpr double kNeckLength = 3.0;

bool frameOf(const AcGeVector3d vectors[3], qvocc::Frame& frame);

// The section's outline points at centre: the corners of a rectangle, the quadrant points
// (across, up, -across, -up) of a round section.
void sectionPoints(const AcGePoint3d& centre, const qvocc::Frame& frame, const Section& section,
                   AcGePoint3d points[4]);

bool transitionBody(const AcGePoint3d& p1, const Section& s1, const qvocc::Frame& f1,
                    const AcGePoint3d& p2, const Section& s2, const qvocc::Frame& f2,
                    TopoDS_Shape& body);

// Where the centre line of a duct through p1 along a meets the one through p2 along b: the
// corner lies ahead of p1 and behind p2. False for parallel or skew lines.
bool cornerOf(const AcGePoint3d& p1, const AcGeVector3d& a, const AcGePoint3d& p2,
              const AcGeVector3d& b, AcGePoint3d& corner);

struct ElbowLayout {
    AcGePoint3d inlet, corner, outlet;
    AcGeVector3d mitreNormal; // points to the outlet side
};
// The mitred elbow about the corner: inlet and outlet lie reach + collar from the corner,
// where reach is how far the section's outer edge runs past the corner. False when the
// sections do not meet in a mitre, the turn is degenerate, or a duct is too short for it.
bool mitreLayout(const AcGePoint3d& p1, const qvocc::Frame& f1, const Section& s1,
                 const AcGePoint3d& p2, const qvocc::Frame& f2, const Section& s2, double collar,
                 ElbowLayout& layout);
// The two legs from inlet to the mitre and from the mitre to outlet, fused.
bool mitredElbowBody(const AcGePoint3d& inlet, const qvocc::Frame& f1, const AcGePoint3d& outlet,
                     const qvocc::Frame& f2, const Section& section, TopoDS_Shape& body,
                     ElbowLayout& layout);

// The radius elbow: the section at the inlet swept about the bend centre. p1 and p2 become the
// inlet and outlet.
bool radiusElbowBody(AcGePoint3d& p1, const qvocc::Frame& f1, AcGePoint3d& p2,
                     const qvocc::Frame& f2, const Section& section, double ratio,
                     TopoDS_Shape& body);

struct WyeLayout {
    AcGePoint3d junction, inlet, outlet[2];
};
// Finds the junction where the main centre line meets a branch line (when junction is null).
bool wyeJunction(const AcGePoint3d& main, const qvocc::Frame& f0, const AcGePoint3d branch[2],
                 const qvocc::Frame f[2], AcGePoint3d& junction);
bool wyeLayout(const AcGePoint3d& main, const Section& s0, const qvocc::Frame& f0,
               const AcGePoint3d branch[2], const Section s[2], const qvocc::Frame f[2],
               const AcGePoint3d& junction, double collar, WyeLayout& layout);
bool wyeBody(const WyeLayout& layout, const Section& s0, const qvocc::Frame& f0, const Section s[2],
             const qvocc::Frame f[2], TopoDS_Shape& body);

struct DiffuserInput {
    AcGePoint3d p;
    double width = 0.0, length = 0.0;
    Section neck;
    double transitionLength = 0.0;
    Section duct; // w 0: no duct
    bool topConnection = true;
    qvocc::Frame diffuser, duct_frame;
};
bool diffuserBody(const DiffuserInput& input, TopoDS_Shape& body, AcGePoint3d& connection);
bool sidewallBody(const AcGePoint3d& p, double width, double length, const qvocc::Frame& frame,
                  TopoDS_Shape& body);
bool flexBody(const std::vector<AcGePoint3d>& path, double radius, const AcGeVector3d& startDir,
              const AcGeVector3d& endDir, TopoDS_Shape& body);

} // namespace qvfit
