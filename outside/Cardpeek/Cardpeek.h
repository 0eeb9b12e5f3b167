#pragma once
// Entry point of the identity-number decoder (GB 11643 numbers, GB/T 2260 regions). The
// library is loaded at run time, so callers look the entry point up by this name.
//
//   Get_CardpeekDate(number, region, nativePlace, birthDate, sexDigit)
//     number      the resident identity number: 18 characters ending in the ISO 7064
//                 MOD 11-2 check character (digit or "X"), or 15 digits (born 19yy)
//     region      the six-digit region code
//     nativePlace province, prefecture and county joined ("市辖区" and "县" left out);
//                 empty for a code the table does not know
//     birthDate   "yyyy-MM-dd"
//     sexDigit    the sequence digit whose parity gives the sex (odd male, even female)
//   All outputs are UTF-8. False, outputs untouched, for a malformed number, a date that
//   does not exist or a wrong check character.

#include <QByteArray>

extern "C" {
typedef bool (*CardpeekEntry)(const char* number, QByteArray* region, QByteArray* nativePlace,
                              QByteArray* birthDate, QByteArray* sexDigit);
}

#define CARDPEEK_DECODE "Get_CardpeekDate"
