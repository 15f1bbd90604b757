// The module's angle constants. PI is deliberately the short literal the product has always
// used, and the others are derived from it, so angles computed here match drawings and data
// made by earlier releases bit for bit. Every file that includes this keeps its own copies.
#pragma once

static const double PI = 3.14159265;
static const double PI_4 = PI / 4.0;
static const double PI_2 = PI / 2.0;
static const double PI3_4 = PI_4 * 3.0;
static const double PI5_4 = PI + PI_4;
static const double PI3_2 = PI + PI_2;
static const double PI7_4 = PI + PI3_4;
static const double PI2 = PI + PI;
