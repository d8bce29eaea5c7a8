#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>

namespace dat {

// Menus and menu items carry an object name by role, which tests find them by.
inline QMenu* AddNamedMenu(QMenuBar* bar, const QString& caption, const char* objectName) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(objectName);
    return menu;
}

inline QAction* AddNamedAction(QMenu* menu, const QString& caption, const char* objectName) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(objectName);
    return action;
}

// An item that its caller places in the menu itself (before another item, say).
inline QAction* NewNamedAction(QMenu* menu, const QString& caption, const char* objectName) {
    auto* action = new QAction(caption, menu);
    action->setObjectName(objectName);
    return action;
}

} // namespace dat
