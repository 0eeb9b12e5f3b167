#pragma once
// A titled group of radio buttons chosen by index, as the design forms use for their
// one-of-n choices (element kind, required or not, single or multiple choice).

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    int ItemIndex() const;          // -1 when none is chosen
    void SetItemIndex(int index);   // emits ItemIndexChanged when the choice changes
    QString ItemText(int index) const;
    int IndexOf(const QString& text) const;   // -1 when no item has that text
    int Count() const;
    QRadioButton* Button(int index) const;

signals:
    void ItemIndexChanged(int index);

private:
    QButtonGroup* buttons_;
};
