#pragma once
// The card list as a list model: one row per card, read by position. The model holds
// the cards; the page replaces them after every query.

#include "patients/BrListOptions.h"
#include "patients/TRoomDate.h"

#include <QAbstractListModel>
#include <vector>

class PatientCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        LinesRole = Qt::UserRole + 1,   // QStringList: the five text lines
        FemaleRole,                     // bool: the woman's face
        InHospitalRole,                 // bool: light blue card
        ArchivedRole,                   // bool: "已归档" shown
    };

    explicit PatientCardModel(BrListOptions::CardLines lines, bool archivedMark, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setCards(std::vector<TRoomDate> cards);
    const std::vector<TRoomDate>& cards() const { return cards_; }
    // The archived flag of every card of that stay (the admission count alone when the
    // cards hold none); false when no card changed.
    bool setArchived(const QString& zyh, const QString& ruyuanCount, bool archived);
    // Null beyond the list.
    const TRoomDate* card(int row) const;

    QStringList lines(const TRoomDate& card) const;
    static QString shortDiagnosis(const QString& diagnosis);

private:
    std::vector<TRoomDate> cards_;
    BrListOptions::CardLines lines_;
    bool archivedMark_;
};
