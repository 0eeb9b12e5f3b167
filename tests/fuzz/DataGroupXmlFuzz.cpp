// The data-group document. Whatever document parses is written so that it parses again
// to the same groups and the same bytes; any text set into a group comes back (characters
// XML cannot hold as blanks).

#include "document/DataGroupXml.h"
#include "document/XmlText.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

QStringList entries(const QDomDocument& xml) {
    QStringList out;
    for (const TDoc::TDataGroupInfo& g : DataGroupXml::Entries(xml)) out << g.DataGroupID + QLatin1Char('=') + g.DataGroupText;
    return out;
}

// What a blank text comes back as: a CDATA section reads a carriage return as a line feed.
QString expected(const QString& text) {
    QString e = XmlText::legal(text);
    if (!e.isEmpty() && e.trimmed().isEmpty()) e.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray in = fuzz::bytes(data, size);
    // Before the first NUL: a document; after it: a text set into a group.
    const qsizetype nul = in.indexOf('\0');
    const QByteArray xmlPart = nul < 0 ? in : in.left(nul);

    QDomDocument xml;
    if (DataGroupXml::Parse(xmlPart, xml, nullptr)) {
        const QByteArray once = DataGroupXml::Bytes(xml);
        fuzz::check(!once.isEmpty(), "a document that parsed is written");
        QDomDocument back;
        fuzz::check(DataGroupXml::Parse(once, back, nullptr), "what is written parses");
        fuzz::check(entries(back) == entries(xml), "the groups read back as they were");
        fuzz::check(DataGroupXml::Bytes(back) == once, "write, read and write changes the bytes");
    }

    if (nul >= 0) {
        const QString text = QString::fromUtf8(in.mid(nul + 1));
        QDomDocument groups;
        fuzz::check(DataGroupXml::Parse(QByteArray("<emrdoc><S.01/><G><A/><parenttext/></G></emrdoc>"), groups, nullptr),
                    "the skeleton parses");
        DataGroupXml::SetText(groups, QStringLiteral("S.01"), text);
        DataGroupXml::SetText(groups, QStringLiteral("A"), text);
        struct TDoc::DataGroupInfo header;
        header.mbname = text;
        DataGroupXml::WriteHeader(groups, header);
        const QByteArray once = DataGroupXml::Bytes(groups);
        QDomDocument back;
        fuzz::check(DataGroupXml::Parse(once, back, nullptr), "a document with any text parses once written");
        fuzz::check(DataGroupXml::Text(back, QStringLiteral("S.01")) == expected(text), "a group's text comes back");
        fuzz::check(DataGroupXml::Text(back, QStringLiteral("A")) == expected(text), "a sub-group's text comes back");
        fuzz::check(DataGroupXml::HeaderValue(back, QStringLiteral("mbname")) == expected(text), "a header text comes back");
    }
    return 0;
}
