// Plane geometry shared by the duct and room code: point conversions, points at an angle
// and a distance, angles and distances in plan (x and y only), segment directions, the pick
// window, and conversions between the current UCS and the world coordinate system.
#pragma once

#include "ge/gepnt.h"

AcGePoint2d toPoint2d(const AcGePoint3d& p);
AcGePoint3d toPoint3d(const AcGePoint2d& p);
AcGePoint3d toPoint3dAtZ(const AcGePoint2d& p, double z);
int fromAdsPoint(const double point[3], AcGePoint3d* out);
int toDoubles(const AcGePoint3d& p, double out[3]);

AcGePoint3d polarPoint(const AcGePoint3d& p, double angle, double distance);
AcGePoint2d polarPoint2d(const AcGePoint2d& p, double angle, double distance);
void polarOffset(const double p[3], double angle, double distance, double out[3]);
// In [0, 2*PI).
double angle2d(const AcGePoint2d& from, const AcGePoint2d& to);
double planAngle(const AcGePoint3d& from, const AcGePoint3d& to);
double planDistance(const AcGePoint3d& a, const AcGePoint3d& b);
double degreesToRadians(double degrees);
double radiansToDegrees(double radians);
bool nearlyEqual(double a, double b, double tolerance);
// The segment's angle and the three quarter turns after it, not reduced to [0, 2*PI).
void segmentDirections(const AcGePoint3d& from, const AcGePoint3d& to, double out[4]);
// Opposite corners of the crossing window that picks a duct at a point.
void pickWindowCorners(const double p[3], double corner1[3], double corner2[3]);

AcGeVector3d currentUcsNormal();
// In-place point conversions through the host; true when the host converted.
bool ucsToWcs(double point[3]);
bool wcsToUcs(double point[3]);
bool pointToWcs(AcGePoint3d& p);
// The angle measured from the UCS x axis instead of the world's.
double angleWcsToUcs(double angle);
