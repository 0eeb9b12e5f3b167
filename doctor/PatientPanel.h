#pragma once
// The panel "病人信息" under the record tree: the current stay's key facts in a two-column
// grid, captions left and values right. Hidden while no patient is chosen.

#include <QString>
#include <QStringList>
#include <QWidget>

class QTableWidget;

class PatientPanel : public QWidget {
    Q_OBJECT
public:
    explicit PatientPanel(QWidget* parent = nullptr);

    // The captions of column 0, rows 0 to 9 (the blanks belong to the texts).
    static QStringList Captions();
    // Writes the captions into column 0; done at creation.
    void FillCaptions();
    // Refreshes column 1 from the data module's current stay; hides the panel without one.
    void ShowPatientInfo();

    // The age text of the three age numbers: years, else months and days.
    static QString AgeText(int years, int months, int days);

    QTableWidget* advstrngrd1 = nullptr;

    static constexpr int RowCount = 10;
};
