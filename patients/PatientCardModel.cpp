/*
 * Serves the cards to the view through roles: text lines, face, state and archive mark are worked
 * out from the stored stay at each request. Rows are positions in the vector, and every lookup
 * goes through one bounds-checked accessor. New cards arrive as a full reset, whereas a change of
 * the archive flag is announced row by row.
 */
#include "patients/PatientCardModel.h"

PatientCardModel::PatientCardModel(BrListOptions::CardLines lines, bool archivedMark, QObject* parent)
    : QAbstractListModel(parent), lines_(lines), archivedMark_(archivedMark) {}

int PatientCardModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(cards_.size());
}

const TRoomDate* PatientCardModel::card(int row) const {
    // An invalid index has row -1 and gets null here, which data() turns into an empty value.
    return row >= 0 && size_t(row) < cards_.size() ? &cards_[size_t(row)] : nullptr;
}

// The reset makes views drop their selection and indexes; pointers obtained from card() must not
// be used after it.
void PatientCardModel::setCards(std::vector<TRoomDate> cards) {
    beginResetModel();
    cards_ = std::move(cards);
    endResetModel();
}

bool PatientCardModel::setArchived(const QString& zyh, const QString& ruyuanCount, bool archived) {
    bool changed = false;
    for (size_t i = 0; i < cards_.size(); ++i) {
        TRoomDate& c = cards_[i];
        // Cards that already have the wanted flag are skipped too, so repeating a call emits
        // nothing and returns false.
        if (c.ZhuYuanNo != zyh || (!c.RuYuanCount.isEmpty() && c.RuYuanCount != ruyuanCount) || c.GuiDang == archived)
            continue;
        c.GuiDang = archived;
        changed = true;
        const QModelIndex at = index(int(i), 0);
        emit dataChanged(at, at, {ArchivedRole});
    }
    return changed;
}

QString PatientCardModel::shortDiagnosis(const QString& diagnosis) {
    const QString d = diagnosis.trimmed();
    // Six characters stay whole; seven, such as "ABCDEFG", become "ABCDE..".
    return (d.size() > 6 ? d.left(5) + QStringLiteral("..") : d).trimmed();
}

QStringList PatientCardModel::lines(const TRoomDate& c) const {
    if (lines_ == BrListOptions::CardLines::Ward)
        return {QStringLiteral("床  号:") + c.chuanghao.trimmed(), QStringLiteral("姓  名:") + c.PeopleName.trimmed(),
                QStringLiteral("性  别:") + c.Sex.trimmed(), QStringLiteral("住院号:") + c.ZhuYuanNo.trimmed(),
                QStringLiteral("病案号:") + c.BingAnHao.trimmed()};
    // Differs from the ward layout in the third and fifth lines, which show age and diagnosis in
    // place of sex and case number.
    return {QStringLiteral("床  号:") + c.chuanghao.trimmed(), QStringLiteral("姓  名:") + c.PeopleName.trimmed(),
            QStringLiteral("年  龄:") + c.age.trimmed(), QStringLiteral("住院号:") + c.ZhuYuanNo.trimmed(),
            QStringLiteral("诊  断:") + shortDiagnosis(c.RuYuanZhenDuan)};
}

QVariant PatientCardModel::data(const QModelIndex& index, int role) const {
    const TRoomDate* c = card(index.row());
    if (!c || index.parent().isValid()) return {};
    switch (role) {
    case LinesRole: return lines(*c);
    case FemaleRole: return c->Sex.trimmed() == QStringLiteral("女");
    case InHospitalRole: return c->PeopleEmrState == QStringLiteral("在院");
    case ArchivedRole: return archivedMark_ && c->GuiDang;
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: return lines(*c).join(QLatin1Char('\n'));
    default: return {};
    }
}
