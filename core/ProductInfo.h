#pragma once
// The suite's product name and version as every program shows them in its window titles and
// about box ("PavrelEMR V6.3.4.0 医生工作站"); each program adds only its own workstation name.
// The version is the build's: the texts a workstation compares with table ver and records
// there stay its own (TDMod::VersionText).

#include <QString>

class ProductInfo {
public:
    static QString Name();
    static QString Version();
    // "PavrelEMR V6.3.4.0".
    static QString NameAndVersion();
    // The product and version, then the program's own name; the product alone when the name is empty.
    static QString WindowTitle(const QString& station);
};
