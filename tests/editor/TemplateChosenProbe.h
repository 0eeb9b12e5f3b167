#pragma once
// Stands in for the main window of the record-adding dialog: keeps the texts of the
// WM_EMR_TEMPLATECHOSEN messages it receives.

#include "core/EmrMessages.h"
#include "platform/ui/WindowMessage.h"

#include <QObject>
#include <QStringList>

class TemplateChosenProbe : public QObject {
public:
    QStringList chosen;

protected:
    bool event(QEvent* e) override {
        if (e->type() != ui::WindowMessage::eventType()) return QObject::event(e);
        auto* m = static_cast<ui::WindowMessage*>(e);
        if (m->message() == WM_EMR_TEMPLATECHOSEN) chosen << WindowMessageText(m->lParam());
        return true;
    }
};
