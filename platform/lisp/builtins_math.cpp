/*
 * Supplies arithmetic, comparison, bitwise and transcendental functions for numbers that are
 * either 32-bit integers or reals. Integer results are computed in 64 bits or in unsigned form and
 * then reduced to 32 bits, so overflow wraps without undefined behaviour. In arithmetic, REM, MIN
 * and MAX one real operand is enough to make the result real. The operators share a few workers,
 * arithmetic, comparison, extreme and bitwise, which the registered lambdas call with an operator
 * code. Wrong types are left to numberArg and intArg, while domain errors such as division by zero
 * throw LispError here.
 */
#include "lisp/lispengine.h"
#include "lisp/lispstate.h"

#include <climits>
#include <cmath>

namespace lisp {
namespace {

// 32-bit integers wrap on overflow, as the interpreter's own integers do.
int32_t wrap(int64_t value) {
    // Conversion to unsigned is defined as modulo 2^32, so 2147483648 comes out as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

Value number(bool real, double r, int64_t i) {
    return real ? makeReal(r) : makeInt(wrap(i));
}

enum class Op { Add, Sub, Mul, Div };

// Folds the operands from left to right with two running totals, r for reals and i for integers.
// Until a real operand turns up, i is the true result; from then on only r counts.
Value arithmetic(Args& a, Op op) {
    if (a.empty()) {
        return makeInt(op == Op::Mul ? 1 : 0);
    }
    bool real = false;
    double r = numberArg(a[0]);
    int64_t i = isType(a[0], Type::Int) ? a[0]->integer : 0;
    real = isType(a[0], Type::Real);
    // With a single operand, minus negates and the other operators return it unchanged, except
    // that dividing the integer 0 is an error. The negation is done in 64 bits, so the smallest
    // integer wraps and does not overflow.
    if (a.size() == 1) {
        if (op == Op::Sub) {
            return number(real, -r, -i);
        }
        if (op == Op::Div && !real && i == 0) {
            throw LispError(L"divide by zero");
        }
        return a[0];
    }
    for (size_t k = 1; k < a.size(); ++k) {
        double rv = numberArg(a[k]);
        if (isType(a[k], Type::Real) && !real) {
            real = true;
            // The real total restarts from the integer one, which keeps earlier truncation and
            // wrapping. In (/ 7 2 2.0) the first step gives 3, so the result is 3.0 / 2.0 = 1.5
            // and not 1.75.
            r = static_cast<double>(i);
        }
        int32_t iv = isType(a[k], Type::Int) ? a[k]->integer : 0;
        switch (op) {
        case Op::Add:
            r += rv;
            // Wrapping after each step keeps i within 32 bits, so the next product of two such
            // values fits in 64 bits.
            i = wrap(i + iv);
            break;
        case Op::Sub:
            r -= rv;
            i = wrap(i - iv);
            break;
        case Op::Mul:
            r *= rv;
            i = wrap(i * iv);
            break;
        case Op::Div:
            // Tests the operand as a double, which catches integer 0 and real 0.0 alike and also
            // protects the integer division below.
            if (rv == 0.0) {
                throw LispError(L"divide by zero");
            }
            r /= rv;
            if (!real) {
                i = wrap(i / iv); // in 64 bits, so INT_MIN / -1 wraps instead of trapping
            }
            break;
        }
    }
    return number(real, r, i);
}

enum class Cmp { Eq, Ne, Lt, Gt, Le, Ge };

// Reduces any pair to an order below, at or above zero. Two strings compare by character code,
// equality tests accept values of any type, and the other comparisons of anything but two strings
// go through numberArg.
bool compareTwo(const Value& x, const Value& y, Cmp cmp) {
    int order;
    if (isType(x, Type::Str) && isType(y, Type::Str)) {
        order = x->text.compare(y->text);
    } else if (cmp == Cmp::Eq || cmp == Cmp::Ne) {
        if (isNumber(x) && isNumber(y)) {
            order = numberOf(x) < numberOf(y) ? -1 : numberOf(x) > numberOf(y) ? 1 : 0;
        } else {
            // Only zero or not zero matters here, because this branch is reached by the equality
            // tests alone.
            order = equalValues(x, y, 0.0) ? 0 : 1;
        }
    } else {
        double a = numberArg(x);
        double b = numberArg(y);
        order = a < b ? -1 : a > b ? 1 : 0;
    }
    switch (cmp) {
    case Cmp::Eq:
        return order == 0;
    case Cmp::Ne:
        return order != 0;
    case Cmp::Lt:
        return order < 0;
    case Cmp::Gt:
        return order > 0;
    case Cmp::Le:
        return order <= 0;
    case Cmp::Ge:
        return order >= 0;
    }
    return false;
}

Value comparison(Args& a, Cmp cmp) {
    checkArity(a, 1, SIZE_MAX);
    // Only neighbours are compared, so (/= 1 2 1) is true. The loop ends at the first pair that
    // fails, and a single argument gives T without a look at its type.
    for (size_t k = 1; k < a.size(); ++k) {
        if (!compareTwo(a[k - 1], a[k], cmp)) {
            return nullptr;
        }
    }
    return symT();
}

// The pointer type selects the double overload of functions such as std::sin. The result is real
// even for an integer argument.
Value realFunction(Args& a, double (*f)(double)) {
    checkArity(a, 1, 1);
    return makeReal(f(numberArg(a[0])));
}

[[noreturn]] void undefinedFor(const Value& v) {
    throw LispError(L"function undefined for argument: " + prin1Text(v));
}

Value extreme(Args& a, bool wantMax) {
    checkArity(a, 1, SIZE_MAX);
    bool real = false;
    size_t best = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        real = real || isType(a[k], Type::Real);
        double v = numberArg(a[k]);
        // Read after numberArg has checked a[k]; in the first round best is 0, the same element.
        double b = numberOf(a[best]);
        if (wantMax ? v > b : v < b) {
            best = k;
        }
    }
    // A real anywhere among the arguments makes the result real, even when an integer wins: (max 1
    // 2.0 3) gives 3.0. On equal values the earlier argument is kept.
    return real ? makeReal(numberOf(a[best])) : a[best];
}

// boole's operator: bit 1 gives the result for bits 1 1, bit 2 for 1 0, bit 4 for 0 1 and
// bit 8 for 0 0, so 1 is AND, 6 XOR, 7 OR and 8 NOR.
uint32_t booleOf(int32_t op, uint32_t a, uint32_t b) {
    // Each operator bit adds one of four disjoint masks. With op 6, a = 12 and b = 10, the second
    // mask gives 4 and the third gives 2, so the result is 6.
    uint32_t result = 0;
    if (op & 1) {
        result |= a & b;
    }
    if (op & 2) {
        result |= a & ~b;
    }
    if (op & 4) {
        result |= ~a & b;
    }
    if (op & 8) {
        result |= ~a & ~b;
    }
    return result;
}

// Folds from the left with the first operand as the starting value, so a single operand comes back
// unchanged whatever op is, and no operands give 0.
Value bitwise(Args& a, int32_t op) {
    uint32_t result = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        auto bits = static_cast<uint32_t>(intArg(a[k]));
        result = k == 0 ? bits : booleOf(op, result, bits);
    }
    return makeInt(static_cast<int32_t>(result));
}

constexpr int32_t kBooleAnd = 1;
constexpr int32_t kBooleOr = 7;
constexpr int kIntBits = 32;

} // namespace

void registerMathBuiltins() {
    defineBuiltin(L"PI", makeReal(3.14159265358979323846));
    defineFunction(L"+", [](Args& a) { return arithmetic(a, Op::Add); });
    defineFunction(L"-", [](Args& a) { return arithmetic(a, Op::Sub); });
    defineFunction(L"*", [](Args& a) { return arithmetic(a, Op::Mul); });
    defineFunction(L"/", [](Args& a) { return arithmetic(a, Op::Div); });
    defineFunction(L"=", [](Args& a) { return comparison(a, Cmp::Eq); });
    defineFunction(L"/=", [](Args& a) { return comparison(a, Cmp::Ne); });
    defineFunction(L"<", [](Args& a) { return comparison(a, Cmp::Lt); });
    defineFunction(L">", [](Args& a) { return comparison(a, Cmp::Gt); });
    defineFunction(L"<=", [](Args& a) { return comparison(a, Cmp::Le); });
    defineFunction(L">=", [](Args& a) { return comparison(a, Cmp::Ge); });
    defineFunction(L"REM", [](Args& a) {
        checkArity(a, 1, SIZE_MAX);
        Value result = a[0];
        // Called for its type check alone, since a single argument does not enter the loop.
        numberArg(result);
        for (size_t k = 1; k < a.size(); ++k) {
            double divisor = numberArg(a[k]);
            if (divisor == 0.0) {
                throw LispError(L"divide by zero");
            }
            if (isType(result, Type::Int) && isType(a[k], Type::Int)) {
                // Widened to 64 bits because the smallest 32-bit integer % -1 overflows in 32
                // bits. The remainder carries forward: (rem 17 10 4) goes 17 to 7 to 3.
                int64_t n = result->integer;
                result = makeInt(wrap(n % a[k]->integer));
            } else {
                result = makeReal(std::fmod(numberOf(result), divisor));
            }
        }
        return result;
    });
    defineFunction(L"1+", [](Args& a) {
        checkArity(a, 1, 1);
        double r = numberArg(a[0]);
        // The sum is formed in 64 bits and then wrapped, so 2147483647 becomes -2147483648.
        return isType(a[0], Type::Int) ? makeInt(wrap(int64_t(a[0]->integer) + 1))
                                       : makeReal(r + 1);
    });
    defineFunction(L"1-", [](Args& a) {
        checkArity(a, 1, 1);
        double r = numberArg(a[0]);
        return isType(a[0], Type::Int) ? makeInt(wrap(int64_t(a[0]->integer) - 1))
                                       : makeReal(r - 1);
    });
    defineFunction(L"ABS", [](Args& a) {
        checkArity(a, 1, 1);
        double r = numberArg(a[0]);
        // The smallest integer has no positive counterpart in 32 bits: its absolute value
        // 2147483648 wraps back to -2147483648.
        return isType(a[0], Type::Int) ? makeInt(wrap(std::llabs(a[0]->integer)))
                                       : makeReal(std::fabs(r));
    });
    defineFunction(L"MINUSP", [](Args& a) {
        checkArity(a, 1, 1);
        return numberArg(a[0]) < 0 ? symT() : nullptr;
    });
    defineFunction(L"ZEROP", [](Args& a) {
        checkArity(a, 1, 1);
        return numberArg(a[0]) == 0 ? symT() : nullptr;
    });
    defineFunction(L"FIX", [](Args& a) {
        checkArity(a, 1, 1);
        // Truncates toward zero before the range test, so -2.7 gives -2 and 2147483647.9 still
        // fits an integer.
        double r = std::trunc(numberArg(a[0]));
        // Beyond 32 bits the truncated value stays a real rather than wrapping silently.
        if (r >= double(INT32_MIN) && r <= double(INT32_MAX)) {
            return makeInt(static_cast<int32_t>(r));
        }
        return makeReal(r);
    });
    defineFunction(L"FLOAT", [](Args& a) {
        checkArity(a, 1, 1);
        return makeReal(numberArg(a[0]));
    });
    defineFunction(L"MIN", [](Args& a) { return extreme(a, false); });
    defineFunction(L"MAX", [](Args& a) { return extreme(a, true); });
    defineFunction(L"SQRT", [](Args& a) {
        checkArity(a, 1, 1);
        if (numberArg(a[0]) < 0) {
            undefinedFor(a[0]);
        }
        return makeReal(std::sqrt(numberOf(a[0])));
    });
    defineFunction(L"EXPT", [](Args& a) {
        checkArity(a, 2, 2);
        double base = numberArg(a[0]);
        double power = numberArg(a[1]);
        if (isType(a[0], Type::Int) && isType(a[1], Type::Int)) {
            int32_t n = a[1]->integer;
            if (n < 0) {
                // An integer base keeps an integer result, so 2 to the power -1 is 0.5 cut to 0.
                // Only 1 and -1 differ: 1 stays 1, and -1 follows whether the power is odd or
                // even.
                return makeInt(base == 1 ? 1 : base == -1 ? (n % 2 ? -1 : 1) : 0);
            }
            // Repeated squaring, in unsigned arithmetic so that overflow wraps. For 3 to the power
            // 5, result becomes 3, factor goes through 9 to 81, and the last bit gives 3 * 81 =
            // 243.
            uint32_t result = 1;
            uint32_t factor = static_cast<uint32_t>(a[0]->integer);
            for (uint32_t e = static_cast<uint32_t>(n); e; e >>= 1) {
                if (e & 1) {
                    result *= factor;
                }
                factor *= factor;
            }
            return makeInt(static_cast<int32_t>(result));
        }
        return makeReal(std::pow(base, power));
    });
    defineFunction(L"SIN", [](Args& a) { return realFunction(a, std::sin); });
    defineFunction(L"COS", [](Args& a) { return realFunction(a, std::cos); });
    defineFunction(L"EXP", [](Args& a) { return realFunction(a, std::exp); });
    defineFunction(L"LOG", [](Args& a) {
        checkArity(a, 1, 1);
        // Zero is refused along with negative values, because its logarithm is minus infinity.
        if (numberArg(a[0]) <= 0) {
            undefinedFor(a[0]);
        }
        return makeReal(std::log(numberOf(a[0])));
    });
    defineFunction(L"LOGAND", [](Args& a) { return bitwise(a, kBooleAnd); });
    defineFunction(L"LOGIOR", [](Args& a) { return bitwise(a, kBooleOr); });
    defineFunction(L"BOOLE", [](Args& a) {
        checkArity(a, 2, SIZE_MAX);
        int32_t op = intArg(a[0]);
        if (op < 0 || op > 15) {
            throw LispError(L"bad argument value: " + std::to_wstring(op));
        }
        // The operator code is taken off the front, so only the operands are folded.
        Args operands(a.begin() + 1, a.end());
        return bitwise(operands, op);
    });
    defineFunction(L"~", [](Args& a) {
        checkArity(a, 1, 1);
        return makeInt(~intArg(a[0]));
    });
    // Zeros come in from either side; bits shifted out are lost.
    defineFunction(L"LSH", [](Args& a) {
        checkArity(a, 0, 2);
        auto bits = static_cast<uint32_t>(a.empty() ? 0 : intArg(a[0]));
        int32_t shift = a.size() == 2 ? intArg(a[1]) : 0;
        // C++ leaves a shift by the full width or more undefined, so these cases are answered with
        // 0 directly. The test also keeps the negation of shift below within range.
        if (shift >= kIntBits || shift <= -kIntBits) {
            bits = 0;
        } else if (shift > 0) {
            bits <<= shift;
        } else {
            // The unsigned type brings in zeros at the top, so -1 shifted right by one gives
            // 2147483647.
            bits >>= -shift;
        }
        return makeInt(static_cast<int32_t>(bits));
    });
    defineFunction(L"GCD", [](Args& a) {
        checkArity(a, 2, 2);
        int64_t x = intArg(a[0]);
        int64_t y = intArg(a[1]);
        if (x <= 0 || y <= 0) {
            throw LispError(L"bad argument value: positive: " + std::to_wstring(x <= 0 ? x : y));
        }
        // Euclid's algorithm: 12 and 18 become 18 and 12, then 12 and 6, then 6 and 0, which
        // leaves 6.
        while (y != 0) {
            int64_t r = x % y;
            x = y;
            y = r;
        }
        return makeInt(static_cast<int32_t>(x));
    });
    defineFunction(L"ATAN", [](Args& a) {
        checkArity(a, 1, 2);
        double y = numberArg(a[0]);
        // With two arguments the signs of both choose the quadrant: (atan -1 -1) is -3pi/4, while
        // (atan 1) is pi/4.
        return makeReal(a.size() == 2 ? std::atan2(y, numberArg(a[1])) : std::atan(y));
    });
}

} // namespace lisp
