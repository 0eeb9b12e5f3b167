#pragma once
// One element of a document: a structured spot whose items in the body carry its GUID as
// their tag. A plain value record; the side-car stores every field but none of the groups'.

#include <QString>
#include <QStringList>

struct TDocKey {
    QString GUID;
    QString DateGroupNo;     // data-group id for kind "数据组", empty otherwise
    QString kind;            // "自由输入", "有备选项", ... "特殊表达示", compared as exact text
    bool Must = false;
    bool IsMutile = false;
    QStringList datevalue;   // option texts
    QString DefineStr;
    QString DateFiled;       // column of view_EMR_DOC_EMR_INFO
    QString TimeFormate;
    QString DateFiledTimeFormate;
    QString SplitStr;
    QString resulttext;
    QString BdsKind;
    QStringList bdsvalues;
    QString fontname;
    qint32 fontsize = 0;
    double fontcolor = 0;
    bool ShowLine = false;

    bool operator==(const TDocKey&) const = default;
};
