// Tfm_EditSub: auto-save of a stored record.
#include "editor/Tfm_EditSub.h"

#include "core/TDMod.h"
#include "editor/thread_BlAutoSave.h"
#include "platform/db/DbQuery.h"

void Tfm_EditSub::StartAutoSave() {
    if (m_autoSave || !DMod || !DMod->db) return;
    db::Query q;
    bool on = false;
    if (DMod->db->Query(q, QStringLiteral(" select * from Emr_GConfig "), true) > 0)
        on = q.field(QStringLiteral("blzdbc")).toBool();
    // A new record has no row to snapshot for, also after its first save.
    if (RecordKind != 0 || !on) return;
    m_autoSave = new thread_BlAutoSave(false, Number, SRichViewEdit1);
    m_autoSave->start(QThread::HighPriority);
}

// The worker is stopped and joined here, before the body it reads goes away.
void Tfm_EditSub::StopAutoSave() {
    if (!m_autoSave) return;
    m_autoSave->Stop();
    delete m_autoSave;
    m_autoSave = nullptr;
}
