/*
 * Answers Qt's accessibility queries about the board widget and tells a running screen reader what
 * changed. A factory installed with Qt looks a widget up in a static list; for a board found there
 * it makes an interface that creates its hole children on demand and reads everything through the
 * owner's IBoardSource. Reading a hole's name leaves a copy in the owner, and Refresh later
 * compares the copies with the current facts. The interfaces look their owner up again at each
 * query, so they answer emptily once it is gone. Spoken messages take a separate way, as
 * notification objects that stay registered for a while.
 */
#include "ui/access/BoardAccessible.h"
#include "game/Texts.h"
#include "ui/access/LeafAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <deque>
#include <utility>

namespace orv {

namespace {

// Sizes both the child ids and the remembered names, so the valid indexes of either run from 0 to
// 120.
constexpr int HoleTotal = 121;

// The boards that answer as the accessible board, with their owners.
std::vector<std::pair<const QWidget*, TBoardAccessibility*>>& Boards() {
    // Built at the first call, so it exists whenever a board registers. It has no lock, which is
    // one reason for keeping to the window thread.
    static std::vector<std::pair<const QWidget*, TBoardAccessibility*>> boards;
    return boards;
}

class TBoardAccessible;

// One hole, a child of the board's interface.
class THoleAccessible final : public TLeafAccessible {
public:
    THoleAccessible(TBoardAccessible& board, int index) : Board_(board), Index_(index) {}

    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override {
        return name == pressAction() ? QStringList{QStringLiteral("Space")} : QStringList{};
    }

private:
    TBoardAccessibility* Owner() const;
    // Stays valid for the hole's whole life: the board interface deletes its holes in its own
    // destructor.
    TBoardAccessible& Board_;
    const int Index_;
};

class TBoardAccessible final : public QAccessibleWidget {
public:
    explicit TBoardAccessible(QWidget* board) : QAccessibleWidget(board, QAccessible::Grouping) {}
    // Qt's cache owns the holes, but each refers back to this object, so they have to go first. An
    // id of 0 marks a hole that was never asked for and has nothing to delete.
    ~TBoardAccessible() override {
        for (const QAccessible::Id id : Ids_)
            if (id != 0)
                QAccessible::deleteAccessibleInterface(id);
    }

    TBoardAccessibility* Owner() const { return TBoardAccessibility::Of(widget()); }

    int childCount() const override { return HoleTotal; }
    // A hole's interface is made when it is first asked for, then found again by its id. Indexes
    // -1 and 121 give null, 0 and 120 the first and last hole. The const_cast is needed because
    // the hole keeps a non-const reference while Qt declares this query const.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= HoleTotal)
            return nullptr;
        QAccessible::Id& id = Ids_[static_cast<std::size_t>(index)];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(
                new THoleAccessible(const_cast<TBoardAccessible&>(*this), index));
        return QAccessible::accessibleInterface(id);
    }
    // Compares with the holes made so far only. One that was never made has no interface that
    // could be passed in here.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < HoleTotal; ++i) {
            const QAccessible::Id id = Ids_[static_cast<std::size_t>(i)];
            if (id != 0 && QAccessible::accessibleInterface(id) == child)
                return i;
        }
        return -1;
    }
    // Qt asks in screen coordinates while the source counts from the widget's corner, hence the
    // mapping.
    QAccessibleInterface* childAt(int x, int y) const override {
        const TBoardAccessibility* owner = Owner();
        if (owner == nullptr)
            return nullptr;
        const int index = owner->Source().HoleAt(widget()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const TBoardAccessibility* owner = Owner();
        if (owner == nullptr || !owner->Source().BoardHasFocus())
            return nullptr;
        return child(owner->Source().CursorIndex()); // none before the first game
    }
    // The name is fixed. The description comes from the owner, where -1 stands for the board
    // itself, and other texts keep the widget's own answer.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return QString::fromUtf8(Texts::BoardName);
        const TBoardAccessibility* owner = Owner();
        if (t == QAccessible::Description && owner != nullptr)
            return owner->Description(-1);
        return QAccessibleWidget::text(t);
    }

private:
    // Mutable because the const child() fills it in; 0 means not made yet.
    mutable std::array<QAccessible::Id, HoleTotal> Ids_{};
};

TBoardAccessibility* THoleAccessible::Owner() const {
    return Board_.Owner();
}

bool THoleAccessible::isValid() const {
    return Board_.isValid() && Owner() != nullptr;
}

QWindow* THoleAccessible::window() const {
    return Board_.window();
}

QAccessibleInterface* THoleAccessible::parent() const {
    return &Board_;
}

// Handing out a name also subscribes the hole to later changes: NoteTold keeps the very string the
// client received, and Refresh compares with that. A hole whose name was never read causes no
// events.
QString THoleAccessible::text(QAccessible::Text t) const {
    TBoardAccessibility* owner = Owner();
    if (owner == nullptr)
        return {};
    switch (t) {
    case QAccessible::Name: {
        const std::vector<THoleFacts>& holes = owner->Source().Holes();
        if (Index_ >= static_cast<int>(holes.size()))
            return {};
        const QString name =
            QString::fromStdString(HoleName(holes[static_cast<std::size_t>(Index_)]));
        owner->NoteTold(Index_, name);
        return name;
    }
    case QAccessible::Description:
        return owner->Description(Index_);
    default:
        return {};
    }
}

QRect THoleAccessible::rect() const {
    const TBoardAccessibility* owner = Owner();
    if (owner == nullptr)
        return {};
    // Only the corner needs mapping to the screen; the size is the same in both coordinate
    // systems.
    const QRect local = owner->Source().HoleRect(Index_);
    return QRect(owner->Board().mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State THoleAccessible::state() const {
    QAccessible::State s;
    s.focusable = true;
    const TBoardAccessibility* owner = Owner();
    if (owner == nullptr) {
        s.invisible = true;
        return s;
    }
    // At most the hole under the cursor is focused, and only while the board widget has the
    // keyboard.
    s.focused = owner->Source().BoardHasFocus() && owner->Source().CursorIndex() == Index_;
    s.invisible = !owner->Board().isVisible();
    return s;
}

// Other action names are ignored, and so is a press after the owner has gone.
void THoleAccessible::doAction(const QString& name) {
    if (TBoardAccessibility* owner = Owner(); owner != nullptr && name == pressAction())
        owner->Source().PressHole(Index_);
}

// What the screen reader is to say: a notification that appears with its words. Qt 6.4 sends
// the new name or description of an object as the object itself, which Orca cannot speak; a
// notification that appears it speaks whole.
class TNoticeAccessible final : public QAccessibleInterface {
public:
    explicit TNoticeAccessible(QWidget& owner) : Board_(&owner) {}

    bool isValid() const override { return Board_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return Board_ != nullptr ? Board_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return Board_ != nullptr ? QAccessible::queryAccessibleInterface(Board_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? Text : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

    QString Text;

private:
    // Turns null by itself when the widget is deleted, which makes the notice invalid and leaves
    // it without window or parent.
    QPointer<QWidget> Board_;
};

// Qt offers this factory objects of many kinds; null leaves the object to other factories. The
// widget test has to precede the static_cast.
QAccessibleInterface* BoardFactory(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    return TBoardAccessibility::Of(widget) != nullptr ? new TBoardAccessible(widget) : nullptr;
}

// Accepts null, since HoleInterface gives null where Qt has no interface for the board.
void Tell(QAccessibleInterface* target, QAccessible::Event type) {
    if (target == nullptr)
        return;
    QAccessibleEvent event(target, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

TBoardAccessibility::TBoardAccessibility(QWidget& board, IBoardSource& source)
    : Board_(board), Source_(source), Told_(HoleTotal) {
    // The static makes the installation happen once per program, however many boards are
    // constructed.
    static const bool installed = [] {
        QAccessible::installFactory(BoardFactory);
        return true;
    }();
    (void)installed;
    Boards().emplace_back(&board, this);
}

// Once the entry is out of the list, Of() returns null for this board, and interfaces a client
// still holds report themselves invalid instead of reaching a dead owner.
TBoardAccessibility::~TBoardAccessibility() {
    auto& boards = Boards();
    boards.erase(std::remove_if(boards.begin(), boards.end(),
                                [this](const auto& b) { return b.second == this; }),
                 boards.end());
}

TBoardAccessibility* TBoardAccessibility::Of(const QWidget* board) {
    for (const auto& [widget, owner] : Boards())
        if (widget == board)
            return owner;
    return nullptr;
}

// A negative index gives the board; an index past the last hole gives null from child().
QAccessibleInterface* TBoardAccessibility::HoleInterface(int index) const {
    QAccessibleInterface* board = QAccessible::queryAccessibleInterface(&Board_);
    if (board == nullptr)
        return nullptr;
    return index < 0 ? board : board->child(index);
}

void TBoardAccessibility::NoteTold(int index, const QString& name) {
    if (index >= 0 && index < HoleTotal)
        Told_[static_cast<std::size_t>(index)] = name;
}

QString TBoardAccessibility::Description(int index) const {
    return index < 0 ? Source_.BoardDescription() : QString();
}

// Example: a client has read holes 10 and 40, and a move empties 10 and fills 14. Only 10 gets an
// event: 40 still has the same name, and the name of 14 was never read.
void TBoardAccessibility::Refresh() {
    if (!QAccessible::isActive())
        return;
    // Only the names a client has read can be out of date in its cache.
    const std::vector<THoleFacts>& holes = Source_.Holes();
    for (std::size_t i = 0; i < Told_.size() && i < holes.size(); ++i) {
        if (Told_[i].isEmpty())
            continue;
        const QString name = QString::fromStdString(HoleName(holes[i]));
        if (name == Told_[i])
            continue;
        // Stored before the event goes out, so the next Refresh finds the two equal and does not
        // tell the same change twice.
        Told_[i] = name;
        Tell(HoleInterface(static_cast<int>(i)), QAccessible::NameChanged);
    }
}

void TBoardAccessibility::FocusMoved() {
    if (!QAccessible::isActive() || !Source_.BoardHasFocus() || Source_.CursorIndex() < 0)
        return;
    Tell(HoleInterface(Source_.CursorIndex()), QAccessible::Focus);
}

void TBoardAccessibility::Announce(const QString& text) {
    if (!QAccessible::isActive() || text.isEmpty())
        return;
    SpeakToScreenReader(Board_, text);
    // Kept even when SpeakToScreenReader stays silent because no window is active.
    LastNotice_ = text;
}

void SpeakToScreenReader(QWidget& from, const QString& text) {
    // While the program has the keyboard: a box that has just opened over the window does not
    // silence what the window still has to say.
    if (!QAccessible::isActive() || text.isEmpty() || QApplication::activeWindow() == nullptr)
        return;
    // A fresh notification for every announcement, a child of `from`: a reader may keep what
    // it has read of an object, so one that changed its words could be read with the old ones.
    // The last few stay, for a reader still reading them; Qt's cache owns them, and those of
    // a widget that has gone are dropped.
    struct TNotice {
        QPointer<QWidget> Owner;
        QAccessible::Id Id;
    };
    // Shared by all widgets, so the limit of eight counts every notice of the program together.
    static std::deque<TNotice> notices;
    constexpr std::size_t Kept = 8;
    // Notices of deleted widgets go first and so take up none of the eight places.
    for (auto it = notices.begin(); it != notices.end();) {
        if (it->Owner == nullptr) {
            QAccessible::deleteAccessibleInterface(it->Id);
            it = notices.erase(it);
        } else {
            ++it;
        }
    }
    auto* notice = new TNoticeAccessible(from);
    notice->Text = text;
    // Registering hands the object to Qt's cache; the id is kept because deletion goes by id.
    notices.push_back({&from, QAccessible::registerAccessibleInterface(notice)});
    Tell(notice, QAccessible::ObjectShow);
    // One notice is added per call, so removing one is enough: the ninth pushes out the first.
    if (notices.size() > Kept) {
        QAccessible::deleteAccessibleInterface(notices.front().Id);
        notices.pop_front();
    }
}

} // namespace orv
