// The element side-car. A side-car that reads is built and written again so that it reads
// to the same groups and text; any element text comes back (characters XML cannot hold as
// blanks), and what the writer makes always reads back.

#include "document/TDoc.h"
#include "document/XmlText.h"
#include "platform/os/ProgramInfo.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

bool readBack(TDoc& doc, const QByteArray& bytes) {
    return doc.SetSidecar(doc.DateXML->XMLDocument1, bytes) && doc.ParseXml();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApp();
    static const bool folder = [] {
        os::setProgramFolderForTesting(fuzz::scratchFolder());
        return true;
    }();
    (void)folder;
    const QByteArray in = fuzz::bytes(data, size);
    // Before the first NUL: a side-car; after it: a text given to an element.
    const qsizetype nul = in.indexOf('\0');

    TDoc doc(TDoc::Options::RecordsOffice());  // no codec: the side-car needs none
    if (readBack(doc, nul < 0 ? in : in.left(nul))) {
        fuzz::check(doc.BuildXml(), "the groups read are built again");
        const QByteArray once = doc.SidecarBytes();
        fuzz::check(!once.isEmpty(), "a built side-car is written");
        TDoc back(TDoc::Options::RecordsOffice());
        fuzz::check(readBack(back, once), "what is written reads back");
        fuzz::check(back.Groups == doc.Groups, "the groups read back as they were built");
        fuzz::check(back.BuildXml() && back.SidecarBytes() == once, "build, read and build changes the text");
    }

    if (nul >= 0) {
        const QString text = QString::fromUtf8(in.mid(nul + 1));
        TDoc keys(TDoc::Options::RecordsOffice());
        keys.GUID = text;
        TDocKey k;
        k.GUID = QStringLiteral("K");
        k.resulttext = text;
        k.DefineStr = text;
        k.datevalue = {text};
        keys.AddKey(k);
        fuzz::check(keys.BuildXml(), "a side-car is built");
        TDoc back(TDoc::Options::RecordsOffice());
        fuzz::check(readBack(back, keys.SidecarBytes()), "a side-car with any text reads back");
        const QString expected = XmlText::legal(text);
        fuzz::check(back.GUID == expected, "the document's identity comes back");
        fuzz::check(back.Groups.size() == 1 && back.Groups[0].Keys.size() == 1, "the element comes back");
        const TDocKey& b = back.Groups[0].Keys[0];
        fuzz::check(b.resulttext == expected && b.DefineStr == expected && b.datevalue == QStringList{expected},
                    "an element's texts come back");
    }
    return 0;
}
