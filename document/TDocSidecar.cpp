// TDoc: the element side-car XML.
#include "document/TDoc.h"

#include "document/XmlText.h"
#include "platform/os/ProgramInfo.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamWriter>
#include <algorithm>

namespace {

const QString Skeleton = QStringLiteral("data/doc.xml");

// The spelling is one that parseBool reads back.
QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// Booleans in any letter case, or numbers (0 false, any other true).
bool parseBool(const QString& text, bool* ok) {
    *ok = true;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    // Any other text must be a number: "0" gives false and "-1" true, while "yes" or an empty text
    // clears ok, and the caller decides what that means.
    const double v = text.trimmed().toDouble(ok);
    return *ok && v != 0;
}

// Reads the attributes of one "date" node; false (with the reason) at the first one missing.
class KeyReader {
public:
    explicit KeyReader(const QDomElement& e) : e_(e) {}

    // Only absence is an error; an attribute that is present but empty is accepted. On failure out
    // keeps its earlier value.
    bool text(const char* name, QString& out) {
        if (!e_.hasAttribute(QLatin1String(name))) return missing(name);
        out = e_.attribute(QLatin1String(name));
        return true;
    }
    // Stricter than the flag in the optional block: an empty value does not convert and so counts
    // as an error here.
    bool flag(const char* name, bool& out) {
        QString t;
        if (!text(name, t)) return false;
        bool ok = false;
        const bool v = parseBool(t, &ok);
        if (!ok) {
            error = QStringLiteral("元素描述中属性“%1”的值“%2”不是逻辑值").arg(QLatin1String(name), t);
            return false;
        }
        out = v;
        return true;
    }
    // The optional block: an absent attribute or one that does not convert ends it; an
    // empty value is passed over.
    void optionalBlock(TDocKey& k) {
        // The attributes are read in a fixed order, and the first absent one stops the rest. A
        // node with ShowLine="true" and fontsize="12" but no BdsKind gets ShowLine, while its
        // fontsize stays 0. Nothing here sets error, so the key itself is still kept.
        QString t;
        bool ok = false;
        if (!present("ShowLine", t)) return;
        if (!t.isEmpty()) {
            const bool v = parseBool(t, &ok);
            if (!ok) return;
            k.ShowLine = v;
        }
        if (!present("BdsKind", t)) return;
        if (!t.isEmpty()) k.BdsKind = t;
        if (!present("fontname", t)) return;
        if (!t.isEmpty()) k.fontname = t;
        if (!present("fontsize", t)) return;
        if (!t.isEmpty()) {
            // Whole numbers only: "12.5" does not convert, which ends the block and leaves
            // fontcolor at its default too.
            const int v = t.trimmed().toInt(&ok);
            if (!ok) return;
            k.fontsize = v;
        }
        if (!present("fontcolor", t)) return;
        if (!t.isEmpty()) {
            const double v = t.trimmed().toDouble(&ok);
            if (ok) k.fontcolor = v;
        }
    }

    // The reason for the last failed text() or flag(); parseInto copies it to lastError_.
    QString error;

private:
    bool missing(const char* name) {
        error = QStringLiteral("元素描述缺少属性“%1”").arg(QLatin1String(name));
        return false;
    }
    bool present(const char* name, QString& out) {
        if (!e_.hasAttribute(QLatin1String(name))) return false;
        out = e_.attribute(QLatin1String(name));
        return true;
    }
    QDomElement e_;
};

// Decides who works out the encoding. True leaves it to the XML parser, false makes SetSidecar
// decode the bytes first. The byte order marks tested are those of UTF-8 and of UTF-16 in both
// byte orders.
bool declaresEncoding(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return true;
    // The word is looked for only before the first "?>", so "encoding" inside an element text does
    // not count as a declaration.
    const qsizetype end = bytes.indexOf("?>");
    return bytes.startsWith("<?xml") && end > 0 && bytes.left(end).contains("encoding");
}

// The attributes of the side-car's nodes in the order they are written; the DOM keeps none,
// and a stable text lets stored side-cars be compared.
const QStringList AttributeOrder = {
    QStringLiteral("GUID"),      QStringLiteral("DateGroupNo"), QStringLiteral("IsMutile"),
    QStringLiteral("kind"),      QStringLiteral("Must"),        QStringLiteral("DefineStr"),
    QStringLiteral("DateFiled"), QStringLiteral("TimeFormate"), QStringLiteral("DateFiledTimeFormate"),
    QStringLiteral("SplitStr"),  QStringLiteral("BdsKind"),     QStringLiteral("fontname"),
    QStringLiteral("fontsize"),  QStringLiteral("fontcolor"),   QStringLiteral("ShowLine"),
    QStringLiteral("resulttext"), QStringLiteral("values")};

// Writes a node with its whole subtree. Node types without a branch here, such as processing
// instructions, are passed over, so an XML declaration held in the DOM does not appear a second
// time after writeStartDocument().
void writeNode(QXmlStreamWriter& w, const QDomNode& node) {
    if (node.isElement()) {
        const QDomElement e = node.toElement();
        w.writeStartElement(e.tagName());
        const QDomNamedNodeMap attrs = e.attributes();
        QStringList names;
        for (int i = 0; i < attrs.count(); ++i) names << attrs.item(i).nodeName();
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            const auto ia = AttributeOrder.indexOf(a), ib = AttributeOrder.indexOf(b);
            // A name outside the list ranks as 17, the size of the list, and so comes after the
            // known ones: GUID is 0, kind is 3, values is 16. Two unknown names both have index -1
            // and fall through to the alphabetical comparison, which keeps their order stable as
            // well.
            if (ia != ib) return (ia < 0 ? AttributeOrder.size() : ia) < (ib < 0 ? AttributeOrder.size() : ib);
            return a < b;
        });
        // The writer would drop what XML cannot hold (element texts may carry control
        // characters from the record): they are written as blanks instead.
        for (const QString& n : names) w.writeAttribute(n, XmlText::legal(e.attribute(n)));
        for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling()) writeNode(w, c);
        w.writeEndElement();
    } else if (node.isCDATASection()) {
        w.writeCDATA(XmlText::legal(node.nodeValue()));
    } else if (node.isText()) {
        w.writeCharacters(XmlText::legal(node.nodeValue()));
    } else if (node.isComment()) {
        w.writeComment(XmlText::legal(node.nodeValue()));
    }
}

// Empty when the document is empty or could not be written whole.
QByteArray serialise(const QDomDocument& xml) {
    if (xml.documentElement().isNull()) return {};
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    for (QDomNode c = xml.firstChild(); !c.isNull(); c = c.nextSibling()) writeNode(w, c);
    w.writeEndDocument();
    // Asked after the end of the document, so that an error in any node counts; a partial text is
    // dropped and not handed on.
    if (w.hasError()) {
        qWarning("side-car could not be written whole");
        return {};
    }
    return out;
}

}  // namespace

bool TDoc::SetSidecar(QDomDocument& xml, const QByteArray& bytes) {
    xml = QDomDocument();
    // Blank bytes are no error: the document stays null, and parseInto reads that as a record
    // without groups.
    if (bytes.trimmed().isEmpty()) return true;
    QString message;
    int line = 0;
    bool ok = false;
    if (declaresEncoding(bytes)) {
        ok = xml.setContent(bytes, &message, &line);
    } else {
        // Without a mark or a declaration: UTF-8 when it is valid, else the ANSI code page.
        QStringDecoder utf8(QStringDecoder::Utf8);
        // decode() returns an object that converts only when it is assigned to the string, so
        // hasError() has an answer only after this statement. One invalid sequence makes the whole
        // text be decoded again as GBK.
        QString text = utf8.decode(bytes);
        if (utf8.hasError()) text = QStringDecoder("GBK").decode(bytes);
        ok = xml.setContent(text, &message, &line);
    }
    if (ok) return true;
    // A failed parse must not leave part of a tree behind, so the caller gets a null document
    // along with the message.
    xml = QDomDocument();
    lastError_ = QStringLiteral("元素描述不是有效的XML（第%1行：%2）").arg(line).arg(message);
    return false;
}

// Serialises the stored DOM and not Groups; changes to groups or keys show up only after BuildXml
// has run.
QByteArray TDoc::SidecarBytes() const { return serialise(DateXML->XMLDocument1); }

bool TDoc::loadSkeleton(QDomDocument& xml) {
    QFile f(os::programFile(Skeleton));
    if (!f.open(QIODevice::ReadOnly)) {
        lastError_ = QStringLiteral("不能打开文件%1").arg(Skeleton);
        return false;
    }
    QString message;
    if (!xml.setContent(f.readAll(), &message) || xml.documentElement().isNull()) {
        lastError_ = QStringLiteral("文件%1不是有效的XML：%2").arg(Skeleton, message);
        return false;
    }
    return true;
}

// Starts from the skeleton file each time, so nothing of the previous tree carries over. The new
// tree replaces XMLDocument1 only at the end; if the skeleton cannot be loaded, the old one stays
// in place.
bool TDoc::BuildXml() {
    QDomDocument xml;
    if (!loadSkeleton(xml)) return false;
    QDomElement root = xml.documentElement();
    root.setAttribute(QStringLiteral("GUID"), GUID);
    for (const TDocGroup& g : Groups) {
        QDomElement group = xml.createElement(QStringLiteral("dategroup"));
        // The guid is all that is stored of the group itself. DataGroupID, GroupName and
        // powerkindNo have their defaults again after parsing.
        group.setAttribute(QStringLiteral("GUID"), g.guid);
        root.appendChild(group);
        for (const TDocKey& k : g.Keys) {
            QDomElement date = xml.createElement(QStringLiteral("date"));
            date.setAttribute(QStringLiteral("GUID"), k.GUID);
            date.setAttribute(QStringLiteral("DateGroupNo"), k.DateGroupNo);
            date.setAttribute(QStringLiteral("IsMutile"), boolText(k.IsMutile));
            date.setAttribute(QStringLiteral("kind"), k.kind);
            date.setAttribute(QStringLiteral("Must"), boolText(k.Must));
            date.setAttribute(QStringLiteral("DefineStr"), k.DefineStr);
            date.setAttribute(QStringLiteral("DateFiled"), k.DateFiled);
            date.setAttribute(QStringLiteral("TimeFormate"), k.TimeFormate);
            date.setAttribute(QStringLiteral("DateFiledTimeFormate"), k.DateFiledTimeFormate);
            date.setAttribute(QStringLiteral("SplitStr"), k.SplitStr);
            // This and the other optional attributes are written even when empty, because
            // optionalBlock stops at the first absent one. Leaving out an empty BdsKind would lose
            // the font settings on the next read.
            date.setAttribute(QStringLiteral("BdsKind"), k.BdsKind);
            date.setAttribute(QStringLiteral("fontname"), k.fontname);
            date.setAttribute(QStringLiteral("fontsize"), QString::number(k.fontsize));
            // Seventeen significant digits bring a double back exactly. With the default six,
            // 16711680 would be written as 1.67117e+07 and read back as 16711700.
            date.setAttribute(QStringLiteral("fontcolor"), QString::number(k.fontcolor, 'g', 17));
            date.setAttribute(QStringLiteral("ShowLine"), boolText(k.ShowLine));
            date.setAttribute(QStringLiteral("resulttext"), k.resulttext);
            // Each option becomes a child node of its own, in list order, so an option text may
            // hold any separator character.
            for (const auto& [name, list] : {std::pair{QStringLiteral("datevalue"), &k.datevalue},
                                             std::pair{QStringLiteral("bdsvalues"), &k.bdsvalues}})
                for (const QString& v : *list) {
                    QDomElement child = xml.createElement(name);
                    child.setAttribute(QStringLiteral("values"), v);
                    date.appendChild(child);
                }
            group.appendChild(date);
        }
    }
    DateXML->XMLDocument1 = xml;
    return true;
}

// Replaces the contents of groups in document order. At the first error it returns false with the
// reason in lastError_; groups completed before that stay in the list, and the one being read is
// dropped. A GUID taken from the root is not put back.
bool TDoc::parseInto(const QDomDocument& xml, QList<TDocGroup>& groups, bool readResult, bool setGuid) {
    groups.clear();
    const QDomElement root = xml.documentElement();
    bool ok = true;
    // A null document is valid input: the list ends up empty, GUID is left alone and the result is
    // true.
    if (!root.isNull()) {
        // The root's GUID is required even when setGuid is false and its value goes unused.
        if (!root.hasAttribute(QStringLiteral("GUID"))) {
            lastError_ = QStringLiteral("元素描述缺少属性“GUID”");
            ok = false;
        } else if (setGuid) {
            GUID = root.attribute(QStringLiteral("GUID"));
        }
        // Every child element of the root is taken as a group and every child of that as a key;
        // their tag names are not looked at.
        for (QDomElement g = root.firstChildElement(); ok && !g.isNull(); g = g.nextSiblingElement()) {
            TDocGroup group;
            KeyReader groupReader(g);
            if (!groupReader.text("GUID", group.guid)) {
                lastError_ = groupReader.error;
                ok = false;
                break;
            }
            for (QDomElement e = g.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                TDocKey k;
                KeyReader r(e);
                // The chain stops at the first attribute that fails, so r.error names exactly that
                // one.
                ok = r.text("GUID", k.GUID) && r.text("DateGroupNo", k.DateGroupNo) && r.text("kind", k.kind) &&
                     r.flag("Must", k.Must) && r.flag("IsMutile", k.IsMutile) && r.text("DefineStr", k.DefineStr) &&
                     r.text("DateFiled", k.DateFiled) && r.text("TimeFormate", k.TimeFormate) &&
                     r.text("DateFiledTimeFormate", k.DateFiledTimeFormate) && r.text("SplitStr", k.SplitStr);
                // The test of ok keeps this loop from running after a failed attribute, where a
                // good option would set ok back to true and hide the error.
                for (QDomElement v = e.firstChildElement(); ok && !v.isNull(); v = v.nextSiblingElement()) {
                    QStringList* list = v.tagName() == QLatin1String("datevalue")   ? &k.datevalue
                                        : v.tagName() == QLatin1String("bdsvalues") ? &k.bdsvalues
                                                                                    : nullptr;
                    if (!list) continue;
                    QString value;
                    ok = KeyReader(v).text("values", value);
                    // The reader used for the option is a temporary and its message goes with it,
                    // so the reason is put into r, which is what the check below reports.
                    if (!ok) r.error = QStringLiteral("元素描述的选项缺少属性“values”");
                    list->append(value);
                }
                if (!ok) {
                    lastError_ = r.error;
                    break;
                }
                // Not a required attribute: when it is absent, the text is simply empty. Without
                // readResult, the key keeps an empty result even if the node has one.
                if (readResult) k.resulttext = e.attribute(QStringLiteral("resulttext"));
                // Runs after the check of ok because it cannot fail the key; whatever it does not
                // reach keeps the defaults of TDocKey.
                r.optionalBlock(k);
                group.Keys.append(k);
            }
            if (!ok) break;
            groups.append(group);
        }
    }
    return ok;
}

// Reads the open record with its results and takes over the root's GUID. SetSidecar or BuildXml
// has to have filled XMLDocument1 first, or Groups comes out empty.
bool TDoc::ParseXml() {
    return parseInto(DateXML->XMLDocument1, Groups, true, true);
}

// A sub-template's root GUID is not taken: the open record keeps its own identity.
bool TDoc::ParseSubTemplateXml() {
    // Works on the second document and a list of its own, so Groups is not touched, and results
    // stored in the sub-template are not read.
    return parseInto(DateXML->XMLDocument2, SubTemplateGroups, false, false);
}
