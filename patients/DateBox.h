#pragma once
// A date box that may stay empty: the date typed as year-month-day, with the buttons
// "今天" and "清除".

#include <QWidget>

class QLineEdit;
class QToolButton;

class DateBox : public QWidget {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    QString text() const;                 // as typed, trimmed
    void setText(const QString& text);
    void clear();
    bool isEmpty() const;
    // The date as "yyyy-MM-dd"; false when the text is no date (empty text is valid).
    bool dateText(QString& out) const;

    QLineEdit* edit() const { return edit_; }

signals:
    void returnPressed();

private:
    QLineEdit* edit_;
    QToolButton* today_;
    QToolButton* clear_;
};
