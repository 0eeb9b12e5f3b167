#pragma once
// A value read from an outside database (interface source, HIS) as it is written into a
// stay: whole numbers stay numbers, an empty date (null, invalid, or the zero day
// 1899-12-30 that SQL Server gives for one) becomes NULL, bytes stay bytes, every other
// value goes in as its text.

#include <QVariant>

QVariant outsideValue(const QVariant& value);
