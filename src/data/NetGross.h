#pragma once

// The second form of a price: the gross amount of a net price (shownet) or the net amount of a
// gross price, in extended precision and rounded to a double once. On a division by zero, an
// invalid operation or an overflow the result is the price itself.
double OtherPriceForm(double one, double tax, bool shownet);
