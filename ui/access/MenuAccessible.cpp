/*
 * Gives marked menu actions an accessible interface whose name carries their on/off state.
 * ReadWithState marks the action with a dynamic property and installs the factory, which then
 * builds an interface for marked actions alone. That interface stores no text or state of its own:
 * each query reads the action and the menu found for it, so a toggle shows in the next answer.
 */
#include "ui/access/MenuAccessible.h"

#include "game/Texts.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWindow>

namespace orv {

namespace {

// Drops the mnemonic marker, which would otherwise be read as part of the name: "&Zvuk" becomes
// "Zvuk".
QString Caption(const QAction& item) {
    QString caption = item.text();
    caption.remove(QLatin1Char('&'));
    return caption;
}

const char* const StateProperty = "orvanta_read_with_state";

class TCheckItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit TCheckItemAccessible(QAction& item) : Item_(&item) {}

    // Turns false once the action is destroyed or sits in no menu; the other queries check for the
    // same cases before they use either.
    bool isValid() const override { return Item_ != nullptr && Menu() != nullptr; }
    QObject* object() const override { return Item_; }
    QWindow* window() const override {
        QMenu* menu = Menu();
        return menu != nullptr ? menu->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        QMenu* menu = Menu();
        return menu != nullptr ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (Item_ == nullptr)
            return {};
        if (t == QAccessible::Name) {
            // Built anew at each query from isChecked(), so the name needs no update when the item
            // is toggled.
            return QString::fromStdString(
                OptionName(Caption(*Item_).toStdString(), Item_->isChecked()));
        }
        if (t == QAccessible::Accelerator)
            return Item_->shortcut().toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QMenu* menu = Menu();
        if (menu == nullptr || Item_ == nullptr)
            return {};
        // actionGeometry answers in the menu's coordinates, while accessibility clients expect
        // screen ones.
        const QRect r = menu->actionGeometry(Item_);
        return QRect(menu->mapToGlobal(r.topLeft()), r.size());
    }
    // A menu item still: the menu finds its children by that role.
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        QMenu* menu = Menu();
        if (Item_ == nullptr || menu == nullptr) {
            s.invisible = true;
            return s;
        }
        s.focusable = true;
        // The state is in the name; told as a check too, a reader would say it twice.
        s.checkable = true;
        s.disabled = !Item_->isEnabled();
        s.invisible = !Item_->isVisible() || !menu->isVisible();
        // Keyboard focus stays with the menu as a whole, so its active action stands for the
        // focused item.
        s.focused = menu->isVisible() && menu->activeAction() == Item_;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: with two base classes, the action interface's address differs from
        // that of the object's first base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        // Press is accepted too, though only toggle is listed. trigger() runs the action as a
        // choice from the menu does, and does nothing while it is disabled.
        if (Item_ != nullptr && (name == toggleAction() || name == pressAction()))
            Item_->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QMenu* Menu() const {
        if (Item_ == nullptr)
            return nullptr;
        // An action may also belong to other widgets, so the first associated object that is a
        // menu is taken.
        for (QObject* o : Item_->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(o))
                return menu;
        return nullptr;
    }
    // Becomes null by itself when the action is destroyed, as a reader may still hold this
    // interface then.
    QPointer<QAction> Item_;
};

QAccessibleInterface* CheckItemFactory(const QString&, QObject* object) {
    auto* item = qobject_cast<QAction*>(object);
    // An unmarked action has no such property, which reads as false; null leaves the object to
    // Qt's other factories.
    if (item == nullptr || !item->property(StateProperty).toBool())
        return nullptr;
    return new TCheckItemAccessible(*item);
}

} // namespace

QString StateChangedText(const QAction& item) {
    return QString::fromStdString(OptionChangedText(Caption(item).toStdString(), item.isChecked()));
}

void ReadWithState(QAction& item) {
    // The static's initialiser runs once, so marking many items installs one factory.
    static const bool installed = [] {
        QAccessible::installFactory(CheckItemFactory);
        return true;
    }();
    (void)installed;
    item.setProperty(StateProperty, true);
}

} // namespace orv
