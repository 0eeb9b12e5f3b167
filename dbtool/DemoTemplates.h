#pragma once
// The demo database's record templates: admission, first and daily progress notes,
// discharge, a female-only gynaecology admission, a surgical operation note and the
// nurses' general nursing record, each a page-editor document with elements (patient
// data fields, the writing time, choices) and its element side-car, stored in
// Emr_BlGSNew as the template loader reads them.
// The internal-medicine department's template set gets the first three.

#include "platform/db/DbConnection.h"

#include <QString>
#include <QStringList>

class DemoTemplates {
public:
    // Writes the templates on an open connection (inside the caller's transaction, if
    // any). The element side-car is built from the skeleton "data/doc.xml" beside the
    // program. False with the reason in error when a step fails.
    static bool Write(db::Connection& connection, QString* error);

    // The template names, in the order they are written.
    static QStringList Names();
};
