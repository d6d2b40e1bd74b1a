#include "data/NetGross.h"

#include <cfloat>
#include <cmath>

double OtherPriceForm(double one, double tax, bool shownet) {
    long double two;
    if (shownet) {
        long double q = static_cast<long double>(one) / 100.0L;
        long double p = static_cast<long double>(tax) * q;
        two = static_cast<long double>(one) + p;
    } else {
        long double n = static_cast<long double>(one) * 100.0L;
        long double d = static_cast<long double>(tax) + 100.0L;
        if (d == 0.0L)
            return one;
        two = n / d;
    }
    if (!std::isfinite(two) || std::fabs(two) > static_cast<long double>(DBL_MAX))
        return one;
    return static_cast<double>(two);
}
