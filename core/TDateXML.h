#pragma once
// The XML documents every document object owns: its element side-car, the side-car of a
// sub-template being inserted, and the data-group document.

#include <QDomDocument>

class TDateXML {
public:
    TDateXML() = default;

    QDomDocument XMLDocument1;
    QDomDocument XMLDocument2;
    QDomDocument XMLDocumentDataGroup;
};
