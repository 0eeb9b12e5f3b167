#pragma once
// One row of the basic element tree as the element library holds it: ids and kinds are
// kept as decimal texts, so a child finds its parent by comparing texts.

#include <QString>

struct TBaseElement {
    QString id;
    QString caption;
    QString BasicElementTypeID;   // "-1" directory, "1" selection, "2" input, "3" patient information
    QString DefaultValue;         // input elements: filled when the element is shown
    QString ParentID;             // "-1" at the root
    int IsMultiSelect = 0;
    int isDir = 0;
    QString infofiled;            // patient-information elements: a column of view_EMR_DOC_EMR_INFO
};
