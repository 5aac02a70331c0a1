#pragma once
// A childless accessible item with no object of its own (a hole of the board, a row of the
// replay's move list): its parent's interface makes it on demand and owns it through Qt's cache of
// interfaces. One action, the press; what it says, where it stands and what the press does are
// the subclass's.
//
// Window thread only.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QString>
#include <QStringList>

namespace orv {

class TLeafAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
};

} // namespace orv
