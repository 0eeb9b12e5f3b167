#include "document/DataGroupXml.h"

#include "document/XmlText.h"

#include <QXmlStreamReader>

namespace {

const QString InfoNode = QStringLiteral("datagroupinfo");
const QString ParentTextNode = QStringLiteral("parenttext");

// The header's children in the order they are written (not the order of the fields).
QList<std::pair<QString, QString>> headerValues(const struct TDoc::DataGroupInfo& h) {
    return {{QStringLiteral("keshiname"), h.keshiname},   {QStringLiteral("sex"), h.sex},
            {QStringLiteral("mbname"), h.mbname},         {QStringLiteral("mbkind"), QString::number(h.mbkind)},
            {QStringLiteral("mbnamepy"), h.mbnamepy},     {QStringLiteral("peoplename"), h.peoplename},
            {QStringLiteral("hospitalname"), h.hospitalname}};
}

bool isReserved(const QString& code) { return code == InfoNode || code == ParentTextNode; }

bool isParentText(const QDomNode& n) { return n.isElement() && n.toElement().tagName() == ParentTextNode; }

// The text of an element (all its character content) or of a text node; comments and
// other nodes hold none.
QString nodeText(const QDomNode& n) {
    if (n.isElement()) return n.toElement().text();
    if (n.isText()) return n.nodeValue();   // CDATA sections are text nodes too
    return {};
}

void setNodeText(QDomNode n, const QString& text) {
    if (n.isText()) {
        // An empty text leaves no node, as an element whose text is emptied.
        if (text.isEmpty())
            n.parentNode().removeChild(n);
        else
            n.setNodeValue(text);
        return;
    }
    while (n.hasChildNodes()) n.removeChild(n.firstChild());
    if (!text.isEmpty()) n.appendChild(n.ownerDocument().createTextNode(text));
}

// A group's text: its parent text when not empty, else its other children's texts joined.
QString groupText(const QDomElement& e) {
    QString joined;
    for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling()) {
        const QString t = nodeText(c);
        if (isParentText(c)) {
            if (!t.isEmpty()) return t;
            continue;
        }
        joined += t;
    }
    return joined;
}

QDomElement appendGroup(QDomDocument& xml, QDomElement parent, const TDoc::TDataGroupInfo& row) {
    QDomElement e = xml.createElement(row.DataGroupID);
    e.setAttribute(QStringLiteral("datagroup"), row.DataGroupName);
    e.setAttribute(QStringLiteral("UID"), row.UID);
    parent.appendChild(e);
    return e;
}

}  // namespace

bool DataGroupXml::IsValidCode(const QString& code) {
    if (code.isEmpty() || isReserved(code) || code.contains(QLatin1Char(':'))) return false;
    QXmlStreamReader reader(QStringLiteral("<%1/>").arg(code));
    reader.setNamespaceProcessing(false);
    bool named = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) named = reader.name() == code;
    }
    return named && !reader.hasError();
}

void DataGroupXml::Build(QDomDocument& xml, const QString& guid, const struct TDoc::DataGroupInfo& header,
                         const QList<TDoc::TDataGroupInfo>& catalogue) {
    QDomElement root = xml.documentElement();
    root.setAttribute(QStringLiteral("Root"), guid);
    QDomElement info = xml.createElement(InfoNode);
    root.appendChild(info);
    for (const auto& [name, value] : headerValues(header)) {
        QDomElement child = xml.createElement(name);
        if (!value.isEmpty()) child.appendChild(xml.createTextNode(value));
        info.appendChild(child);
    }
    for (const TDoc::TDataGroupInfo& top : catalogue) {
        if (!top.BelongDataGroupID.isEmpty() || !IsValidCode(top.DataGroupID)) continue;
        QDomElement group = appendGroup(xml, root, top);
        bool hasSubGroups = false;
        for (const TDoc::TDataGroupInfo& sub : catalogue) {
            if (sub.BelongDataGroupID != top.DataGroupID || !IsValidCode(sub.DataGroupID)) continue;
            appendGroup(xml, group, sub);
            hasSubGroups = true;
        }
        if (hasSubGroups) group.appendChild(xml.createElement(ParentTextNode));
    }
}

QString DataGroupXml::Text(const QDomDocument& xml, const QString& code) {
    if (isReserved(code)) return {};
    for (QDomElement e = xml.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == InfoNode) continue;
        if (e.tagName() == code) return groupText(e);
        const QDomElement sub = e.firstChildElement(code);
        if (!sub.isNull()) return sub.text();
    }
    return {};
}

void DataGroupXml::SetText(QDomDocument& xml, const QString& code, const QString& text) {
    if (isReserved(code)) return;
    for (QDomElement e = xml.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == InfoNode) continue;
        if (e.tagName() != code) {
            for (QDomElement sub = e.firstChildElement(code); !sub.isNull(); sub = sub.nextSiblingElement(code))
                setNodeText(sub, text);
            continue;
        }
        if (!e.hasChildNodes()) {
            setNodeText(e, text);
            continue;
        }
        // The group's own text is its parent text, or its content when it has no sub-groups.
        const bool single = e.childNodes().count() == 1;
        for (QDomNode c = e.firstChild(); !c.isNull();) {
            const QDomNode next = c.nextSibling();
            if (single || isParentText(c)) setNodeText(c, text);
            c = next;
        }
    }
}

void DataGroupXml::WriteHeader(QDomDocument& xml, const struct TDoc::DataGroupInfo& header) {
    QDomElement root = xml.documentElement();
    if (root.firstChildElement(InfoNode).isNull()) root.insertBefore(xml.createElement(InfoNode), root.firstChild());
    for (QDomElement info = root.firstChildElement(InfoNode); !info.isNull(); info = info.nextSiblingElement(InfoNode)) {
        for (const auto& [name, value] : headerValues(header)) {
            if (info.firstChildElement(name).isNull()) info.appendChild(xml.createElement(name));
            for (QDomElement c = info.firstChildElement(name); !c.isNull(); c = c.nextSiblingElement(name))
                setNodeText(c, value);
        }
    }
}

QString DataGroupXml::HeaderValue(const QDomDocument& xml, const QString& name) {
    // Not a null text: stored, it is the empty text and not a missing value.
    QString value = QStringLiteral("");
    for (QDomElement info = xml.documentElement().firstChildElement(InfoNode); !info.isNull();
         info = info.nextSiblingElement(InfoNode))
        for (QDomElement c = info.firstChildElement(name); !c.isNull(); c = c.nextSiblingElement(name))
            if (!c.text().isEmpty()) value = c.text();
    return value;
}

QList<TDoc::TDataGroupInfo> DataGroupXml::Entries(const QDomDocument& xml) {
    QList<TDoc::TDataGroupInfo> entries;
    for (QDomElement e = xml.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == InfoNode) continue;
        for (QDomElement sub = e.firstChildElement(); !sub.isNull(); sub = sub.nextSiblingElement())
            if (sub.tagName() != ParentTextNode && !sub.text().isEmpty())
                entries.append({sub.tagName(), {}, {}, {}, sub.text()});
        entries.append({e.tagName(), {}, {}, {}, groupText(e)});
    }
    return entries;
}

namespace {

// Makes a copy fit to be written: characters XML cannot hold become blanks, a text of
// blanks only becomes a CDATA section (the parser keeps those where it drops blank text),
// every other text a plain one.
void prepareForWriting(QDomNode n) {
    if (n.isElement()) {
        QDomNamedNodeMap attrs = n.attributes();
        for (int i = 0; i < attrs.count(); ++i) {
            QDomAttr a = attrs.item(i).toAttr();
            if (!XmlText::isLegal(a.value())) a.setValue(XmlText::legal(a.value()));
        }
    }
    for (QDomNode c = n.firstChild(); !c.isNull();) {
        const QDomNode next = c.nextSibling();
        if (c.isText()) {  // CDATA sections too
            QString value = XmlText::legal(c.nodeValue());
            const bool blank = !value.isEmpty() && value.trimmed().isEmpty();
            // A CDATA section cannot escape a carriage return, and the parser reads it as a
            // line feed: written as one, it reads back as written.
            if (blank) value.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            if (blank != c.isCDATASection()) {  // other CDATA becomes plain text: it escapes all
                QDomDocument owner = c.ownerDocument();
                const QDomNode replacement =
                    blank ? QDomNode(owner.createCDATASection(value)) : QDomNode(owner.createTextNode(value));
                n.replaceChild(replacement, c);
            } else if (value != c.nodeValue()) {
                c.setNodeValue(value);
            }
        } else {
            prepareForWriting(c);
        }
        c = next;
    }
}

}  // namespace

QByteArray DataGroupXml::Bytes(const QDomDocument& xml) {
    if (xml.documentElement().isNull()) return {};
    // The declaration the document was read with may name another encoding; what is
    // written is always UTF-8, so it gets a declaration of its own.
    QDomDocument copy = xml.cloneNode(true).toDocument();
    for (QDomNode n = copy.firstChild(); !n.isNull();) {
        const QDomNode next = n.nextSibling();
        if (n.isProcessingInstruction() && n.nodeName() == QLatin1String("xml")) copy.removeChild(n);
        n = next;
    }
    prepareForWriting(copy.documentElement());
    const QByteArray bytes = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + copy.toByteArray(-1);
    // What cannot be read back is never handed out to be stored.
    QDomDocument check;
    if (!check.setContent(bytes) || check.documentElement().isNull()) {
        qWarning("data-group document does not parse back once written");
        return {};
    }
    return bytes;
}

QString DataGroupXml::UnwritableMessage() {
    return QStringLiteral("数据组内容不能写成有效的XML，未保存！");
}

namespace {

template <class Content>
bool parseContent(const Content& content, QDomDocument& xml, QString* error) {
    QDomDocument parsed;
    QString message;
    int line = 0;
    if (!parsed.setContent(content, &message, &line) || parsed.documentElement().isNull()) {
        if (error)
            *error = message.isEmpty() ? QStringLiteral("数据组内容为空")
                                       : QStringLiteral("数据组内容不是有效的XML（第%1行：%2）").arg(line).arg(message);
        return false;
    }
    xml = parsed;
    return true;
}

}  // namespace

bool DataGroupXml::Parse(const QByteArray& bytes, QDomDocument& xml, QString* error) {
    return parseContent(bytes, xml, error);
}

bool DataGroupXml::Parse(const QString& text, QDomDocument& xml, QString* error) {
    return parseContent(text, xml, error);
}
