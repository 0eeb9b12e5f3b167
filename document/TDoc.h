#pragma once
// One open document (record, nursing record, template, web template, sub-template) beside
// its page editor: the element groups the body's tagged items refer to, the stay it
// belongs to, its XML documents and its own handle on the codec library. It moves a
// document between a table row (a stored body and the XML side-car) and a page editor.
//
// Stored bodies are told apart by their first three bytes only (never by iszip):
// "eJz" the codec's encoding of a compressed body (templates), "-8 " the editor's stored
// form uncompressed, anything else one zlib stream of the stored form.
//
// Owners create one per page or designer and never copy it.

#include "core/TDateXML.h"
#include "document/TDocGroup.h"
#include "document/TDocKey.h"
#include "outside/Plexcodec/Plexcodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

struct TDocReadSteps;
struct TDocRow;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace os {
class OutsideLibrary;
}
namespace richtext {
class Document;
class PageView;
struct Item;
}

class TDoc {
public:
    // What differs between the workstations' forms of the document object.
    struct Options {
        // Loads the codec library: encoded bodies are decoded and templates encoded.
        bool codec = true;
        // Template saves pass the compressed body through Encode.
        bool encodeTemplates = true;
        enum class Records {
            Medical,        // doctor: records in EMR_BGBLB, new ones too, with the server time
            Nursing,        // nurse: open and new records written to EMR_NURSEHULI only
            RecordsOffice,  // open records written to EMR_BGBLB, new ones as nursing records
        };
        Records records = Records::Medical;
        QString recordInflateMessage = QStringLiteral("模板解压缩失败！");

        static Options Doctor();
        static Options Nurse();
        static Options RecordsOffice();
        static Options Administration();
    };

    struct TMyFiledDate {
        QString FieldName;
        QString FieldValue;
    };

    struct TDataGroupInfo {
        QString DataGroupID;
        QString DataGroupName;
        QString BelongDataGroupID;
        QString UID;
        QString DataGroupText;
    };

    // The typical-case header. The member of the same name below holds it.
    struct DataGroupInfo {
        QString keshiname;
        int mbkind = 0;
        QString sex;
        QString mbname;
        QString mbnamepy;
        QString peoplename;
        QString hospitalname;
    };

    // What a new record's save did.
    struct SavedRecord {
        bool written = false;  // false: declined, refused or failed; the table is unchanged
        QString number;        // key of the row written
        // Written inside the caller's transaction: the caller shows ShowSaved once it has
        // committed, never before.
        bool successPending = false;
    };
    // "保存成功！"
    static void ShowSaved();

    // Who last wrote a record and when, as its row says.
    struct RecordChange {
        QString by;
        QDateTime at;
    };

    explicit TDoc(const Options& options = Options::Doctor());
    ~TDoc();
    TDoc(const TDoc&) = delete;
    TDoc& operator=(const TDoc&) = delete;

    const Options& options() const { return options_; }

    // --- templates and sub-templates ---
    // Loaders answer whether the editor received the document; on false it is unchanged
    // and the user has been told why.
    bool LoadTemplate(richtext::PageView& editor, const QString& number);
    bool LoadWebTemplate(richtext::PageView& editor, const QString& number);
    // The first template of the exchange file open on the data module's file connection.
    bool LoadFirstTemplate(richtext::PageView& editor);
    // False when nothing was written (the user has been told); the modified flag then stays.
    bool SaveTemplate(richtext::PageView& editor, const QString& number);
    bool LoadSubTemplate(richtext::PageView& editor, const QString& number);
    bool SaveSubTemplate(richtext::PageView& editor, const QString& number);
    // Inserts the sub-template's body at the caret of the target's active part, filled
    // from the stay, as one undo step; `scratch` is a page editor the document may empty.
    bool InsertSubTemplate(richtext::PageView& target, const QString& number, richtext::PageView& scratch);
    // Appends the sub-template's element groups to Groups; the document keeps its GUID.
    bool MergeSubTemplateKeys(const QString& number);

    // --- the designed content of an element group (Emr_Groups.GsRL and XML) ---
    // A group without content yet gives an empty page.
    bool LoadGroupBody(richtext::PageView& editor, const QString& guid);
    // Written compressed but never encoded, so every workstation reads it back. False when
    // nothing was written (the user has been told); the modified flag then stays.
    bool SaveGroupBody(richtext::PageView& editor, const QString& guid);

    // --- records ---
    // Keeps the version of the row it read: a later save goes over that version only.
    bool LoadRecord(richtext::PageView& editor, const QString& number, bool nursing);
    // False when nothing was written. A save finds the row as it was read or last written
    // by this document, or it writes nothing and SaveConflict() tells who changed it since
    // (no box is shown then: the caller offers what to do).
    bool SaveRecord(richtext::PageView& editor, const QString& number, bool showMessage);
    // The nurse workstation's form: `nursing` false writes the inpatient record it may edit.
    bool SaveRecord(richtext::PageView& editor, const QString& number, bool showMessage, bool nursing);
    // Writes the editor as the stay's record of that name, replacing one of the same name
    // after a question. The row and its key are written in one transaction (the caller's
    // when it has opened one), so the caller binds the page to the row written.
    SavedRecord SaveNewRecord(richtext::PageView& editor, const QString& zyh, const QString& ruyuanCount,
                              const QString& ywyNo, const QString& name, const QString& templateNo);
    bool FindRecord(const QString& zyh, const QString& ruyuanCount, const QString& ywyNo, const QString& name,
                    QString& number);
    // Set when the last SaveRecord found the row changed by another save since this
    // document read it; cleared by every load and save.
    const std::optional<RecordChange>& SaveConflict() const { return saveConflict_; }

    // --- element side-car ---
    // False when the skeleton "data/doc.xml" cannot be read; LastError tells why.
    bool BuildXml();
    // False when a required attribute is missing or does not convert; the groups read so
    // far stay in the list.
    bool ParseXml();
    bool ParseSubTemplateXml();
    QString LastError() const { return lastError_; }

    // --- element groups and keys ---
    void AddKey(const TDocKey& key);
    bool GetKey(const QString& guid, TDocKey& key) const;
    TDocKey* FindKey(const QString& guid);
    // Drops the elements that no item of the editor (header, footer, body) carries.
    void PurgeUnusedKeys(richtext::PageView& editor);
    // Tree nodes hold their TDocGroup (root nodes) or the group's guid (children) in Qt::UserRole.
    void FillGroupTree(QTreeWidget* tree);
    void FillGroupRzTree(QTreeWidget* tree);
    void AddGroupNodes(QTreeWidgetItem* node);
    void AddGroupNodesRz(QTreeWidgetItem* node);
    void FillDataGroupTree(QTreeWidget* tree);
    void FillGroupList(QListWidget* list, const QString& dataGroupId);

    // --- the stay and element filling ---
    // Binds the document to a stay (empty count: the first admission) and reads its
    // patient fields and data groups.
    void SetPatient(const QString& zhuYuanNo, const QString& ruYuanCount);
    void LoadPatientFields();
    // The stay's data groups into DataGroups, from the stay's own stored document (never
    // from the shared working file). A stay without a stored row leaves DataGroups empty
    // and gives the document a fresh data-group document of its own.
    bool LoadPatientDataGroups();
    // Fills the data elements ("数据字段", "时间数据", "医院名称", "数据组") of header, body
    // and footer, tables included; one undo step per part.
    void FillElements(richtext::PageView& editor);
    // Fills one item; false when it was left as it was.
    bool FillElementItem(richtext::Document& doc, const richtext::Item& item);
    // Sets HasDataGroupElement when the item shows a "数据组" element of that group;
    // never clears it.
    void TestDataGroupElement(const richtext::Item& item, const QString& dataGroupId);

    // --- data groups of a stay or a typical case ---
    // Each document keeps its own data-group document in DateXML. The working file
    // "datagroup.xml" (a scratch file of the user's) receives a copy whenever the document is built, loaded or
    // changed, for whoever looks at it; the document itself never reads it back, so one
    // document never takes another stay's or a typical case's groups from it.
    // A fresh document from the catalogue Emr_DataGroup (all texts empty); DataGroups is
    // refilled. False (after the box) when the skeleton cannot be read.
    bool BuildDataGroupXml();
    // The group's text in the stay of the data module's current patient. A stay without
    // stored groups gives an empty text and the document a fresh build.
    QString GetPatientDataGroupText(const QString& code);
    // The group's text in the document as last built, loaded or changed.
    QString GetDataGroupText(const QString& code);
    void SetDataGroupText(const QString& code, const QString& text);
    // The typical-case header of `doc` (callers pass the document itself) into the header.
    void WriteDataGroupInfo(const TDoc& doc);
    // A typical case by name, scope and department into the document and DataGroups;
    // false when there is none (nothing changes then) or it cannot be read.
    bool LoadTypicalCaseDataGroups(const QString& name, int kind, const QString& department);
    // An exchanged typical case's XML text into the document; false (after the box) when it
    // is not well-formed.
    bool LoadDataGroupXml(const QByteArray& xml);
    // The same for a stored text (its declaration, if any, is not read).
    bool LoadDataGroupXml(const QString& xml);
    void KeepDataGroups(QStringList codes);
    // Sets HasDataGroupElement to whether the body shows a "数据组" element of the group.
    void FindDataGroupElement(richtext::PageView& editor, const QString& code);
    // Writes the data groups into EMR_DataGroupInfo for the document's stay (the data
    // module's current one when none is set), inserting the row when missing. A document
    // holding a typical case or another stay's groups gives the stay its own stored groups
    // with the texts set since. False (after the box) when nothing was written.
    bool StorePatientDataGroups();
    // Writes the document as the typical case of that name, scope and department in
    // EMR_DataGroupMB, the header columns from DataGroupInfo. False when nothing was written.
    bool StoreTypicalCase(const QString& name, int kind, const QString& department);
    // Writes the header (name included) and the document into the stored typical case of
    // that name, scope and department, as after a change of its properties. False when it
    // is gone or nothing was written.
    bool UpdateTypicalCase(const QString& name, int kind, const QString& department);
    // The data-group document as stored.
    QByteArray DataGroupXmlBytes() const;
    // Codes name XML elements; the catalogue refuses others when a row is stored.
    static bool IsValidDataGroupCode(const QString& code);
    // An admission count as the stay tables hold it (a number; empty is the first).
    static QVariant StayCountValue(const QString& count);

    // --- element insertion and editing (on the editor's active part) ---
    void InsertKey(richtext::PageView& editor);
    // The selected text presets the element editor's text to split into options.
    void QuickInsertKey(richtext::PageView& editor, const QString& selected);
    // Editing always makes a copy with a new GUID; the item is pointed at the copy and the
    // old element waits for the next save's purge.
    void EditKey(richtext::PageView& editor);
    void DeleteKey(richtext::PageView& editor);
    void InsertSpecialExpression(richtext::PageView& editor);
    void EditSpecialExpression(richtext::PageView& editor);

    QString GUID;
    QString YwyNo;
    QList<TMyFiledDate> PatientFields;
    QStringList UsedTags;
    QList<TDataGroupInfo> DataGroups;
    // Null when the library could not be loaded. Documents open at the same time share
    // the handle, so closing one never unloads the entry points of another.
    std::shared_ptr<os::OutsideLibrary> CodecLibrary;
    // The codec's entry points, each looked up just before it is called.
    PlexcodecEntry Encode = nullptr;
    PlexcodecEntry Decode = nullptr;
    PlexcodecEntry EncodeExChange = nullptr;
    PlexcodecEntry DecodeExChange = nullptr;
    std::unique_ptr<TDateXML> DateXML;
    QString ZhuYuanNo;
    QString RuYuanCount;
    QList<TDocGroup> Groups;
    QList<TDocGroup> SubTemplateGroups;
    struct DataGroupInfo DataGroupInfo;
    bool HasDataGroupElement = false;

    // The side-car text as stored in a side-car column.
    QByteArray SidecarBytes() const;
    // Gives a side-car column's bytes to an XML document; false (LastError) when they are
    // not well-formed. Empty bytes give an empty document.
    bool SetSidecar(QDomDocument& xml, const QByteArray& bytes);

    // An entry point of the codec library, or null without the library.
    PlexcodecEntry CodecEntry(const char* name) const;

    static constexpr qsizetype MaxEncodedTemplate = 1500 * 1024;

private:
    // The text a data element's item gets, or none when the item is left.
    std::optional<QString> filledText(const richtext::Item& item, std::optional<QString>& hospital);
    // The element of the caret item (first match by GUID), or null.
    TDocKey* caretKey(const richtext::PageView& editor);
    void insertElementText(richtext::PageView& editor, const TDocKey& key);

    // Where the data-group document came from.
    struct DataGroupSource {
        enum Kind { None, Fresh, Stay, TypicalCase };
        Kind kind = None;
        QString zhuYuanNo, ruYuanCount;
        bool isStay(const QString& zyh, const QString& count) const;
    };
    bool loadSkeleton(QDomDocument& xml);
    // A fresh data-group document; the catalogue goes to `catalogue` when given. A missing
    // skeleton is shown when `report` is set.
    bool freshDataGroups(QDomDocument& xml, QList<TDataGroupInfo>* catalogue, bool report = true);
    // The stored document of a stay: false when the read failed or it is not well-formed
    // (after the box); `found` tells whether a non-empty document is stored.
    bool readStayDataGroups(const QString& zyh, const QString& count, QDomDocument& xml, bool& found);
    // The document now holds `xml`, which came from `source`; nothing is set since.
    void holdDataGroups(const QDomDocument& xml, const DataGroupSource& source, bool writeFile);
    void writeDataGroupFile() const;
    // The typical case's row written from the header and the document; a missing row is
    // appended when `insert` is set, and `rename` gives the row the header's name.
    bool writeTypicalCaseRow(const QString& name, int kind, const QString& department, bool insert, bool rename);
    void dataGroupError(const QString& text);

    bool readRow(TDocRow& row, const QString& sql, const QVariantList& values, bool local = false);
    // The row's body into the editor; saves stay refused until a body is read whole.
    bool loadBody(richtext::PageView& editor, const QString& sql, const QVariantList& values,
                  const TDocReadSteps& steps, bool local = false);
    bool readBody(richtext::PageView& editor, TDocRow& row, const TDocReadSteps& steps);
    static void codecMissing();
    // False (the editor emptied) when the stored form does not read whole.
    static bool loadStored(richtext::PageView& editor, const QByteArray& stored);
    // True (after the message) while the last body read was refused: a save would write
    // what the editor holds over a row it does not show.
    bool refuseSaveOverUnread();
    bool decode(QByteArray& body, const QString& failureMessage);
    bool encode(const QByteArray& in, QByteArray& out);
    bool prepareWrite(richtext::PageView& editor, bool infoBox = false);
    bool compressBody(richtext::PageView& editor, const QString& failureMessage, QByteArray& out);
    bool parseInto(const QDomDocument& xml, QList<TDocGroup>& groups, bool readResult, bool setGuid);
    void fillGroupTree(QTreeWidget* tree);
    void addGroupNodes(QTreeWidgetItem* node);
    QString recordTable(bool nursing) const;
    QString newRecordTable() const;
    // Inside the save's transaction: true (after the message) when the stay was archived
    // since its record was opened; the record of `no` in `table`, or the stay itself.
    bool refuseArchivedRecord(const QString& table, const QString& no);
    bool refuseArchivedStay(const QString& zyh, const QString& ruyuanCount);
    // The stored record this document holds: its row and a digest of the row's body,
    // side-car and change stamp as read or last written here.
    struct RecordVersion {
        QString table;
        QString number;
        QByteArray digest;
    };
    static QByteArray recordDigest(const TDocRow& row);
    // Reads the row inside the caller's transaction (locked until it ends on the server);
    // false when the read failed (shown by the database object).
    bool readRecordRow(const QString& table, const QString& no, TDocRow& row);
    // Inside the save's transaction: true when the row is no longer the version this
    // document holds (SaveConflict() is set), or the read failed.
    bool recordChangedSince(const QString& table, const QString& no);
    // After a write inside the transaction: the row as written becomes the version held.
    bool keepWrittenVersion(const QString& table, const QString& no);
    // Who wrote the row and when, on the server's clock; a new row also who made it.
    // False (after the message) when the time cannot be had.
    static bool stampAuthor(QList<QPair<QString, QVariant>>& values, bool created);

    Options options_;
    QString lastError_;
    bool bodyRefused_ = false;
    std::optional<RecordVersion> recordVersion_;
    std::optional<RecordChange> saveConflict_;
    DataGroupSource dataGroupSource_;
    // Texts set since the document was last built or loaded.
    QList<std::pair<QString, QString>> dataGroupEdits_;
};
