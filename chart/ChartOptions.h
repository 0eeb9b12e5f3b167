#pragma once
// What differs between the workstations' forms of the vital-sign chart: the doctor
// workstation's data entry, page and modal window, and the older forms the nurse and
// records office workstations embed (older day columns, slot "24", the short event list,
// the week-labelled page, paper sizes, the records office's stay without an admission count).

#include <QString>
#include <QStringList>
#include <functional>

struct ChartOptions {
    // The stay: admission number and count; the records office lists, pages and replaces
    // days by the number alone. Every form writes the admission count of the day it saves.
    bool admissionCount = true;

    // --- data entry ---
    // The older day columns (zryl, pc_db, pc_nl, pc_qt, ps, qt, tz, ssts) in place of edt_….
    bool olderDayColumns = false;
    bool coolingColumn = true;                    // "物理降温", stored in wljw
    // The hour the slot that ends the day is stored with; its row reads "0" on every desk,
    // as the page's time row does.
    QString lastSlotHour = QStringLiteral("0");
    bool fullEventList = true;                    // eleven events, else eight
    // Every desk checks each value against what a body can have; the doctor's form says it
    // in its own short texts for the temperatures, the pulse and the heart rate.
    bool classicMessages = true;
    bool hospitalDays = true;                     // "住院日数:" from the admission date
    bool orderDayList = true;                     // the day list by date
    bool operatorFilterIsUser = false;            // "录入人" starts with the user's name
    // The right "新增" needs (empty: none), and the workstation's check of it (work card,
    // right name); another user may authorise inside it. Without one the right is refused.
    QString addRight;
    std::function<bool(const QString& gzkh, const QString& right)> checkPower;

    // --- the page ---
    // The older page: the title fields with sex, age and ward, "第    周", the older row and
    // scale titles and day columns, the day count from the admission date, slots in stored
    // hour order with "24" last, no cooling mark, and every event at the top of the grid.
    bool olderPage = false;
    bool pagingByIdNo = false;   // the earlier pages are the first days by key, not by date
    // The nurse's and records office's print: the paper ("16K" stretches the page to the
    // typed size, "A4" prints it at its own size at the top left), kept for the next start,
    // a print preview, and a PDF file where no printer is installed.
    bool paperChoice = false;

    // --- the window ---
    bool embedded = false;       // a page of the main window: no border, no timer, 4008 on "返回"
    bool countFromAdmissionBox = true;   // "从入院当日起计算天数"

    QStringList events() const;

    static ChartOptions Doctor();
    static ChartOptions Nurse();
    static ChartOptions RecordsOffice();
};
