// The money rule of receipts: the host's floating-point amounts become 64-bit integers of minor units (and
// quantities integers of thousandths), the fiscal register accepting nothing else.
//
// The product is formed in x86 extended precision (80-bit `long double`, 64-bit significand) and rounded
// to the nearest integer with halves to the even neighbour, so 0.125 x 100 gives 12 and the 64-bit float
// nearest to 0.005, which lies just above it, gives 1. The host's process decides the x87 precision
// control (a host may have cut it to 53 bits), so every routine here runs under the library's own
// environment (zplat::FpuScope) and puts the host's back afterwards; the exports that read amounts hold
// one over their whole call, so that the texts are read at full precision too.
//
// A result beyond the 64-bit range raises `Exception` ("Invalid floating point operation"), which fails the
// item or the closing with 999. The integer steps that follow (a line from quantity and price, a discount,
// the receipt's total, the cash still due) are formed exactly in 128 bits, and a result that does not fit
// 64 bits fails the same way, with a message that names the step: never a wrapped amount.
//
// Used by the receipt items (prices, costs, discounts, quantities) and the closing (payment sums).
#pragma once

#include <cstdint>

#include "support/Int128.h"

// Round(Value x Multiplier): the product in extended precision, halves to even.
int64_t RoundProduct(long double Value, long double Multiplier);
// Round(Numerator / Denominator x Multiplier): quotient and product in extended precision, halves to even.
int64_t RoundQuotient(long double Numerator, long double Denominator, long double Multiplier);
// Value as a 64-bit amount; beyond that range `Exception` naming Step (the formula in the log's names) and
// the true value.
int64_t FitMoney(const TInt128& Value, const char* Step);
