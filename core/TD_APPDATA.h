#pragma once
// The data module the login form creates: outpatient, PACS and LIS connections (never
// opened by the doctor workstation), two XML documents and seven texts.

#include "platform/db/DbConnection.h"

#include <QDomDocument>
#include <QString>

class TD_APPDATA {
public:
    TD_APPDATA();
    ~TD_APPDATA();

    // The password and name questions of its dialogs.
    bool AskPassword(QString& user, QString& password) const;
    bool AskName(QString& name) const;

    db::Connection Outpatient;
    db::Connection Pacs;
    db::Connection Lis;
    QDomDocument XMLDocument1;
    QDomDocument XMLDocument2;
    QString Text[7];
};

extern TD_APPDATA* D_APPDATA;
