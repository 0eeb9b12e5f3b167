#pragma once
// The data-group document of a stay or a typical case: under the root, the header
// "datagroupinfo" and one element per top-level group named by its code, whose content is
// its text, or its sub-groups followed by "parenttext" (the group's own text). Only two
// levels exist. Texts are stored and returned as given; callers drop the trailing ",".

#include "document/TDoc.h"

#include <QByteArray>
#include <QDomDocument>
#include <QList>
#include <QString>

class DataGroupXml {
public:
    // A code names an element of the document, so it must be an XML name; the two node
    // names of the document's own structure are refused too.
    static bool IsValidCode(const QString& code);

    // Fills a skeleton (its root element) with the Root attribute, the header and the
    // groups of the catalogue, every text empty. Rows whose code is not a valid name, whose
    // parent is a sub-group or names no top-level group get no node.
    static void Build(QDomDocument& xml, const QString& guid, const struct TDoc::DataGroupInfo& header,
                      const QList<TDoc::TDataGroupInfo>& catalogue);

    // A group's own text; a group with sub-groups gives its parent text or, when that is
    // empty, its sub-groups' texts joined. Empty when the code has no node.
    static QString Text(const QDomDocument& xml, const QString& code);
    // Sets every node of the code; a group with sub-groups keeps its sub-groups' texts.
    static void SetText(QDomDocument& xml, const QString& code, const QString& text);
    // The header's seven values from `header`; a missing header or value is added.
    static void WriteHeader(QDomDocument& xml, const struct TDoc::DataGroupInfo& header);
    // The last non-empty value of a header child, or empty.
    static QString HeaderValue(const QDomDocument& xml, const QString& name);

    // One entry per group with its text, sub-groups with a text before their parent;
    // only DataGroupID and DataGroupText are filled.
    static QList<TDoc::TDataGroupInfo> Entries(const QDomDocument& xml);

    // The document as stored and written to files (UTF-8 with its declaration). Characters
    // XML cannot hold are written as blanks; texts of blanks only are kept (as CDATA).
    // Empty when the document is empty or would not parse back: then nothing may be stored.
    static QByteArray Bytes(const QDomDocument& xml);
    // What the user is told when Bytes gave nothing for a document that has content.
    static QString UnwritableMessage();
    // False (with the parser's reason) when the bytes are not a well-formed document with
    // a root element; the document is then left as it was.
    static bool Parse(const QByteArray& bytes, QDomDocument& xml, QString* error);
    // The same for a text already decoded (a stored column); its declaration is ignored.
    static bool Parse(const QString& text, QDomDocument& xml, QString* error);
};
