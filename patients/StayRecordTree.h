#pragma once
// The document tree of the nurse and records office main windows for the data module's
// current patient: one root per row of the workstation's root table, the stay's records by
// business category, item and document under the document roots, the chart weeks under
// "三测单" and, in the records office, the two order sheets under "医嘱".

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <vector>

class StayDocumentsWatch;

class StayRecordTree : public QTreeWidget {
    Q_OBJECT
public:
    struct Options {
        QString rootTable;
        QStringList documentRoots;   // the roots that list the stay's documents
        // The nurse counts the chart days of the stay that she entered herself; the records
        // office those of the inpatient number alone.
        bool weeksOfOwnEntries = true;
        bool ordersRoot = false;     // "医嘱" gets "长期医嘱" and "短期医嘱"
        bool everyAdmission = false; // the documents of every admission of the inpatient number
        // A document's tool tip says who wrote and last changed it, and when.
        bool authorTips = false;

        static Options Nurse();
        static Options RecordsOffice();
    };

    struct TTreeRootDate {
        QString BH, LXBH, MC;
    };
    // One document row of a kind; the flags tell whether it made its category, item and
    // document node.
    struct TMydate {
        QString ywhdflbh, ywhdfl, subbh, submc, blbh, blmc, ywyno;
        bool CategoryMade = false;
        bool ItemMade = false;
        bool DocumentMade = false;
    };

    // Node data: what the node is, and the index of its root or row (the week number of a
    // week).
    enum class NodeKind { Root = 1, Category, Item, Document, Week, OrderSheet };
    static constexpr int KindRole = Qt::UserRole;
    static constexpr int IndexRole = Qt::UserRole + 1;

    static QString NursingRoot() { return QStringLiteral("护理记录"); }
    static QString MedicalRoot() { return QStringLiteral("住院病历"); }
    static QString ChartRoot() { return QStringLiteral("三测单"); }
    static QString OrdersRoot() { return QStringLiteral("医嘱"); }
    static QString LongTermOrders() { return QStringLiteral("长期医嘱"); }
    static QString TemporaryOrders() { return QStringLiteral("短期医嘱"); }

    explicit StayRecordTree(QWidget* parent, Options options);

    // Rebuilt for the data module's current patient; empty without one. What another desk
    // saves for that patient shows within seconds, the chosen document still chosen.
    void LoadRecordTree();
    void AddItemNodes(QTreeWidgetItem* categoryNode, const QString& categoryCode);
    void AddDocumentNodes(QTreeWidgetItem* itemNode, const QString& itemId);

    const QList<TTreeRootDate>& Roots() const { return roots_; }
    const std::vector<TMydate>& Rows(const QString& kind) const;
    // The row of a category, item or document node; null for the other nodes.
    const TMydate* RowOf(const QTreeWidgetItem* node) const;
    static NodeKind KindOf(const QTreeWidgetItem* node);
    static QString RootText(const QTreeWidgetItem* node);
    // The tool tip of a document: its author and creation time, its last changer and time.
    static QString AuthorTip(const QString& author, const QDateTime& created, const QString& changer,
                             const QDateTime& changed);
    // A week node's number: its text without the first and last character (第12周 gives 12).
    static QString WeekText(const QTreeWidgetItem* node);
    // The clickable leaf under the current item, or null (none, a root, a node with children).
    QTreeWidgetItem* ChosenLeaf() const;

private:
    std::vector<TMydate>& rowsOf(const QString& kind);
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, NodeKind kind, int index, int image);
    void addDocuments(QTreeWidgetItem* root, const QString& kind);
    void addChartWeeks(QTreeWidgetItem* root);
    void reloadKeepingSelection();
    // The author tips of the stay's documents of a kind, by record number.
    QHash<QString, QString> authorTips(const QString& kind) const;

    Options options_;
    QList<TTreeRootDate> roots_;
    std::vector<TMydate> nursingRows_;
    std::vector<TMydate> medicalRows_;
    QString currentKind_;
    StayDocumentsWatch* watch_ = nullptr;
    QHash<QString, QString> tips_;   // of currentKind_
};
