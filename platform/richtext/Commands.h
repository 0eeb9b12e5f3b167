#pragma once
// The editing command set the record window and the designers bind to their menus and
// tool bars: one QAction per command, with a Chinese text and a stable id, acting on the
// active part of the page view it is given; enabled and checked states follow the view.
//
//   richtext::Commands commands(window);
//   commands.setView(pageView);
//   menuBar->addMenu(commands.menu(richtext::Commands::FontMenu, window));
//   toolBar->addAction(commands.action("char.bold"));
//
// Dialogs run through CommandDialogs, so tests answer them without a modal loop.

#include "platform/richtext/Editing.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace richtext {

class PageView;

class Commands : public QObject {
    Q_OBJECT
public:
    explicit Commands(QObject* parent = nullptr);
    ~Commands() override;

    void setView(PageView* view);
    PageView* view() const { return m_view; }

    QAction* action(const QString& id) const;  // null for an unknown id
    QStringList ids() const { return m_order; }
    // Runs a command as its menu item would; false when it is unknown or disabled.
    bool trigger(const QString& id);

    enum MenuKind { EditMenu, FontMenu, ParagraphMenu, InsertMenu, TableMenu };
    QMenu* menu(MenuKind kind, QWidget* parent) const;
    enum ToolBarKind { MainBar, FormattingBar, TableBar, FontBar };
    // The font bar holds the font name and size lists ("fontName", "fontSize").
    QToolBar* toolBar(ToolBarKind kind, QWidget* parent) const;

    // The caller's style conversion handler (used by the justification command, code 14).
    void setConversionHandler(Editing::ConversionHandler handler) { m_conversion = std::move(handler); }

    // Brings enabled and checked states in line with the view (done on its signals).
    void updateStates();

signals:
    // The states were brought in line with the view (the font bar's lists follow).
    void statesUpdated();

private:
    QAction* add(const QString& id, const QString& text, const std::function<void(PageView&)>& run,
                 bool checkable = false);
    void build();
    QWidget* dialogParent() const;
    std::optional<QColor> pickColor(const char* id, const QString& title, const QColor& initial, bool allowNone) const;

    QPointer<PageView> m_view;
    QHash<QString, QAction*> m_actions;
    QStringList m_order;
    QList<QMetaObject::Connection> m_viewConnections;
    Editing::ConversionHandler m_conversion;
    QString m_lastFind;
    FindOptions m_lastOptions;
};

}  // namespace richtext
