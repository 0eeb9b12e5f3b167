#include "patients/StayDocumentsWatch.h"

#include "core/StayArchive.h"
#include "core/TDMod.h"
#include "core/TDataBase.h"
#include "platform/db/DbQuery.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// The business item of the basic-information documents.
const QString kBasicInformationItem = QStringLiteral("62");

}  // namespace

StayDocumentsWatch::StayDocumentsWatch(QWidget* tree, Scope scope)
    : QObject(tree), tree_(tree), scope_(scope), timer_(new QTimer(this)) {
    timer_->setInterval(IntervalMs);
    connect(timer_, &QTimer::timeout, this, [this] { Check(); });
    timer_->start();
    // Back at this desk from another one: look at once.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window && tree_ && tree_->window()->windowHandle() == window) QTimer::singleShot(0, this, [this] { Check(); });
    });
}

QByteArray StayDocumentsWatch::Digest(TDataBase& db, const QString& zyh, const QString& count, Scope scope) {
    if (zyh.isEmpty()) return {};
    const bool stay = scope == Scope::Stay;
    bool numeric = false;
    const int admission = count.trimmed().toInt(&numeric);
    const QString where = stay ? QStringLiteral(" where zyh = ? and ruyuancount = ?") : QStringLiteral(" where zyh = ?");
    const QVariantList values = stay ? QVariantList{zyh, numeric ? QVariant(admission) : QVariant(-1)} : QVariantList{zyh};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Read on the connection itself: a failed read every few seconds must show no box.
    const struct {
        QString sql;
        QVariantList values;
    } reads[] = {
        {QStringLiteral("select BH, BLMC, YWYNO from EMR_BGBLB") + where + QStringLiteral(" and YWYNO <> ? order by BH"),
         values + QVariantList{kBasicInformationItem}},
        {QStringLiteral("select BH, BLMC, YWYNO from EMR_NURSEHULI") + where + QStringLiteral(" order by BH"), values},
        {QStringLiteral("select count(*) from Emr_TwdDate") + where, values},
    };
    for (const auto& read : reads) {
        db::Query q(&db.MainConnection);
        q.setSql(read.sql);
        q.setValues(read.values);
        if (!q.open()) return {};
        hash.addData(QByteArrayLiteral("|"));
        for (bool row = q.first(); row && !q.eof(); row = q.next())
            for (int c = 0; c < q.fieldCount(); ++c) {
                const QByteArray text = q.field(c).toString().toUtf8();
                hash.addData(QByteArray::number(text.size()) + ':');
                hash.addData(text);
            }
    }
    return hash.result();
}

QByteArray StayDocumentsWatch::current() const {
    if (!DMod || !DMod->db) return {};
    return Digest(*DMod->db, DMod->ZhuYuanNo, DMod->RuYuanCount, scope_);
}

std::optional<bool> StayDocumentsWatch::archivedNow() const {
    if (!DMod || !DMod->db || DMod->ZhuYuanNo.isEmpty()) return std::nullopt;
    bool numeric = false;
    const int admission = DMod->RuYuanCount.trimmed().toInt(&numeric);
    const QVariant count = scope_ == Scope::Stay ? QVariant(numeric ? admission : -1) : QVariant();
    switch (StayArchive::Peek(DMod->db->MainConnection, DMod->ZhuYuanNo, count)) {
    case StayArchive::State::Open: return false;
    case StayArchive::State::Archived: return true;
    case StayArchive::State::Unreadable: break;
    }
    return std::nullopt;
}

void StayDocumentsWatch::Reset() {
    shown_ = current();
    // What this desk holds of the stay: a card read before another desk archived it is
    // told at the next check.
    archived_ = DMod ? std::optional<bool>(DMod->GuiDang) : std::nullopt;
}

bool StayDocumentsWatch::mayCheck() const {
    // A rebuild under an open dialog or menu would take away the node it works on; the
    // main windows themselves run modally.
    if (!tree_ || !tree_->window()->isVisible() || QApplication::activePopupWidget()) return false;
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != tree_->window()) return false;
    return DMod && DMod->db && !DMod->ZhuYuanNo.isEmpty() && !DMod->db->MainConnection.inTransaction();
}

bool StayDocumentsWatch::Check() {
    if (!mayCheck()) return false;
    // Also while the tree is rolled away: a page of the stay may be open.
    if (archived_) {
        if (const std::optional<bool> archived = archivedNow(); archived && archived != archived_) {
            archived_ = archived;
            emit ArchiveChanged(*archived);
        }
    }
    if (shown_.isEmpty() || !tree_ || !tree_->isVisible()) return false;
    const QByteArray now = current();
    if (now.isEmpty() || now == shown_) return false;
    shown_ = now;
    emit Changed();
    return true;
}
